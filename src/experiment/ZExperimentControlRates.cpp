// Sensor sampling rates as the controller sets and reports them: the rates
// offered for a sensor, one sensor's rate with its veto, every sensor's
// rate, a measurement's rate, and stepping through the active set's options.
#include "experiment/ZExperimentControl.h"

#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/sources/IDataSource.h"
#include "data/repository/IRepository.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/StandardSamplingRates.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <limits>

using namespace ExperimentControls;

namespace {

// Keeps SetSensorSamplingRate from being entered again by a subscriber of
// its own events.
bool g_sensorRateChangeRunning = false;

// Holds the flag for one scope, so that each return path of SetSensorSamplingRate clears it. The
// destructor clears it unconditionally, so guards must not nest: an inner one would end the outer
// one's protection early.
class SensorRateChangeGuard {
public:
    SensorRateChangeGuard() { g_sensorRateChangeRunning = true; }
    ~SensorRateChangeGuard() { g_sensorRateChangeRunning = false; }
    // A copy's destructor would clear the flag while the original still needs it set.
    SensorRateChangeGuard(const SensorRateChangeGuard&) = delete;
    SensorRateChangeGuard& operator=(const SensorRateChangeGuard&) = delete;
};

bool IsArmedRecordingOrPlayingBack(int state)
{
    return state == WaitingForTrigger || state == Recording || state == PlayingBack;
}

// The hardware sensor behind a sensor measurement of the repository, or null.
Drosk::ISensor* SensorOfMeasurement(const QUuid& measurement)
{
    const ZData::IRepository* repository = CurrentRepository();
    if (repository == nullptr)
        return nullptr;
    // The cast gives null for a measurement that is missing or is no sensor measurement, and that
    // null carries through the two steps below.
    const auto* sensorMeasurement = dynamic_cast<const ZData::ISensorMeasurement*>(repository->GetSensorMeasurement(measurement));
    const Drosk::IMeasurement* hardware =
        sensorMeasurement != nullptr ? sensorMeasurement->GetHardwareMeasurement() : nullptr;
    return hardware != nullptr ? hardware->GetSensor() : nullptr;
}

}  // namespace

QVector<Drosk::ISensor*> ZExperimentControl::ConnectedSensors()
{
    QVector<Drosk::ISensor*> connected;
    // Without hardware the list stays empty, so the loops over it in this class do nothing.
    if (const Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors())
            if (sensor != nullptr && sensor->IsConnected())
                connected.append(sensor);
    return connected;
}

QVector<SamplingRate> ZExperimentControl::GetSamplingRateOptions(Drosk::ISensor* sensor, bool capAtOneHour,
                                                                 bool considerFastMonitor)
{
    QVector<SamplingRate> options;
    if (sensor == nullptr)
        return options;
    // Limits are periods in seconds, so the slowest rate is the largest number. With the cap, a
    // sensor that allows 7200 s is cut to 3600 s, while one that allows 600 s keeps 600 s.
    double slowest = sensor->GetMinSampleRate();
    if (capAtOneHour && slowest > 3600.0)
        slowest = 3600.0;
    const bool fastMonitor =
        considerFastMonitor && GetActiveExperimentSettings().GetRecordingMode() == RecordingModeFastMonitor;
    CollectStandardRatesBetween(sensor->GetMaxSampleRate(true, fastMonitor), slowest, options);
    return options;
}

SamplingRate ZExperimentControl::GetMeasurementSamplingRate(const QUuid& measurement)
{
    if (const Drosk::ISensor* sensor = SensorOfMeasurement(measurement))
        return SamplingRate(sensor->GetSampleRate(true), UnitIds::Seconds);
    // With no sensor behind the measurement the answer is the largest double, and in Hertz,
    // whereas a real answer is a period in seconds.
    return SamplingRate(std::numeric_limits<double>::max(), UnitIds::Hertz);
}

SamplingRate ZExperimentControl::GetFastestSensorRate()
{
    // The fastest rate is the smallest period: sensors at 0.5, 0.01 and 2 s give 0.01 s. With no
    // sensor connected the starting value itself is returned.
    double fastest = std::numeric_limits<double>::max();
    for (const Drosk::ISensor* sensor : ConnectedSensors())
        fastest = std::min(fastest, sensor->GetSampleRate(true));
    return SamplingRate(fastest, UnitIds::Seconds);
}

int ZExperimentControl::SetSensorSamplingRate(Drosk::ISensor* sensor, SamplingRate rate, bool apply, void* context)
{
    // Tested before the guard is made, because the guard sets the very flag read here. A
    // subscriber that calls back in gets NotSupported, and the outer call goes on.
    if (g_sensorRateChangeRunning)
        return NotSupported;
    const SensorRateChangeGuard guard;
    if (IsArmedRecordingOrPlayingBack(m_state) || sensor == nullptr)
        return Ignored;
    ZSamplingRateEventArgs changing;
    changing.sensor = sensor->GetUuid();
    changing.oldRate = SamplingRate(0.0, -1);
    changing.newRate = rate;
    changing.context = context;
    // Raised before the sensor is touched, so a veto leaves both the sensor and the stored rate
    // sensor as they were.
    SamplingRateChanging.Raise(*this, changing);
    if (changing.veto)
        return Ignored;
    SamplingRate newRate = rate;
    // Without apply the sensor keeps its period and the event carries the rate asked for. With it
    // the rate is read back, so subscribers hear what the sensor reports.
    if (apply) {
        sensor->SetSampleRate(PeriodOf(rate));
        newRate = SamplingRate(sensor->GetSampleRate(true), UnitIds::Seconds);
    }
    const SamplingRate shortest = GetFastestSensorRate();
    // The sensor becomes the rate sensor even without apply. Its stored rate is what the sensor
    // reports, which may then differ from newRate.
    m_rateSensor = sensor->GetUuid();
    m_rateSensorRate = SamplingRate(sensor->GetSampleRate(true), UnitIds::Seconds);
    ZSamplingRateEventArgs changed;
    changed.sensor = sensor->GetUuid();
    changed.oldRate = shortest;
    changed.newRate = newRate;
    changed.context = context;
    SamplingRateChanged.Raise(*this, changed);
    return Ok;
}

int ZExperimentControl::SetAllSensorsSamplingRate(SamplingRate rate, bool apply)
{
    if (IsArmedRecordingOrPlayingBack(m_state))
        return Ignored;
    const SamplingRate period = rate.ToSeconds();
    for (Drosk::ISensor* sensor : ConnectedSensors()) {
        // A veto for one sensor does not hold up the others, and the final Ok does not tell how
        // many took the rate.
        if (SetSensorSamplingRate(sensor, period, apply, nullptr) != Ok)
            continue;
        m_rateSensor = sensor->GetUuid();
        m_rateSensorRate = SamplingRate(sensor->GetSampleRate(true), UnitIds::Seconds);
    }
    // Several sensors took the rate: none of them is the rate sensor, its
    // stored rate stays.
    m_rateSensor = ExperimentUID();
    return Ok;
}

int ZExperimentControl::SetMeasurementSamplingRate(const QUuid& measurement, SamplingRate rate, bool apply)
{
    if (m_state != Idle && m_state != Monitoring)
        return NotSupported;
    Drosk::ISensor* sensor = SensorOfMeasurement(measurement);
    if (sensor == nullptr)
        return NotSupported;
    // Whatever else comes back, a veto included, reaches the caller as HardwareError.
    return SetSensorSamplingRate(sensor, rate, apply, nullptr) == Ok ? Ok : HardwareError;
}

int ZExperimentControl::GetRateSensorSamplingRate(SamplingRate& rate)
{
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // When the stored identifier finds no sensor, the last stored rate is the answer.
    const Drosk::ISensor* sensor = hardware != nullptr ? hardware->FindSensorByUuid(m_rateSensor) : nullptr;
    rate = sensor != nullptr ? SamplingRate(sensor->GetSampleRate(true), UnitIds::Seconds) : m_rateSensorRate;
    return Ok;
}

int ZExperimentControl::GetNextFasterSamplingRate(SamplingRate& rate)
{
    // An id of 0 means that no set is active, so no lookup is made.
    IExperimentSettings* active = m_activeSettingsId != 0 ? FindExperimentSettings(m_activeSettingsId) : nullptr;
    if (active == nullptr)
        return ItemDoesNotExist;
    return RateList::NextFaster(active->GetCommonRateOptions(), rate) ? Ok : Ignored;
}

int ZExperimentControl::GetNextSlowerSamplingRate(SamplingRate& rate)
{
    IExperimentSettings* active = m_activeSettingsId != 0 ? FindExperimentSettings(m_activeSettingsId) : nullptr;
    if (active == nullptr)
        return ItemDoesNotExist;
    return RateList::NextSlower(active->GetCommonRateOptions(), rate) ? Ok : Ignored;
}

int ZExperimentControl::ApplySensorSamplingRate(Drosk::ISensor* sensor, SamplingRate& rate)
{
    // Sets the sensor without raising events or changing the rate sensor. On failure the caller's
    // rate stays untouched.
    if (sensor == nullptr || sensor->SetSampleRate(PeriodOf(rate)) != 0)
        return HardwareError;
    SamplingRate taken(sensor->GetSampleRate(true), UnitIds::Seconds);
    // Converted before the assignment, while rate still holds the caller's unit: a sensor that
    // reports 0.5 s to a caller using Hertz gives 2 Hz.
    taken.ConvertToUnit(rate.GetUnit());
    rate = taken;
    return Ok;
}
