/*
 * Works out which sampling rates the connected sensors can share and moves the set's common, group
 * and per-sensor rates within those limits. The limits are read from the hardware on request, cut
 * down to the standard rates between them and kept as option lists, which the stepping methods
 * then walk. Rates compare by period: the greater one is the slower one, so 0.1 s (10 Hz) > 0.05 s
 * (20 Hz). Writes to sensors pass through SetSamplingRateForSensors, which asks the controller's
 * state first, pauses sampling around the change and then raises the change events. The option
 * lists are stored state, so they must be refreshed before stepping whenever the sensors change.
 */
#include "experiment/ZExperimentSettings.h"

#include "data/repository/IRepositoryRunControl.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/StandardSamplingRates.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZSensorSettings.h"
#include "experiment/triggers/ZTriggerManager.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/IDatasheetDatabase.h"

#include <QtCore/QDebug>

#include <limits>

using namespace ExperimentControls;

namespace {

// Sensors of this datasheet group take no part in experiment settings.
constexpr int GroupOfSensorsOutsideSettings = 30;

// The connected sensors whose sampling clock is shared.
QVector<Drosk::ISensor*> RateSharingSensors()
{
    QVector<Drosk::ISensor*> sharing;
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // Without a hardware root the list is empty, which callers treat like having no sensors: the
    // limits stay at the ends of the standard table and AdjustCommonSamplingRate leaves the rate
    // alone.
    if (hardware == nullptr)
        return sharing;
    for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors())
        if (sensor != nullptr && sensor->IsConnected() && sensor->SharesSampleRate(sensor->GetSampleRate(true), false))
            sharing.append(sensor);
    return sharing;
}

QVector<Drosk::ISensor*> ConnectedSensors()
{
    QVector<Drosk::ISensor*> connected;
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors())
            if (sensor != nullptr && sensor->IsConnected())
                connected.append(sensor);
    return connected;
}

bool IsOutsideSettings(const Drosk::ISensor& sensor)
{
    const IDatasheetDatabase* datasheets = IDatasheetDatabase::Instance();
    // Without a datasheet database no sensor counts as outside, so each one takes part in the
    // limits.
    return datasheets != nullptr && datasheets->IsSensorInGroup(sensor.GetId(), GroupOfSensorsOutsideSettings);
}

bool IsFastMonitorActive()
{
    // No controller yet simply means no fast monitor. The mode is read from the controller's
    // active set, which need not be the set that is asking.
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr &&
           control->GetActiveExperimentSettings().GetRecordingMode() == RecordingModeFastMonitor;
}

void LogSkippedSensor(const char* operation, const Drosk::ISensor& sensor)
{
    const QString name = sensor.GetName();
    qDebug() << operation << " Sensor " << name << " skipped";
}

SamplingRate SecondsRate(double period)
{
    return SamplingRate(period, UnitIds::Seconds);
}

// Controller states in which a recording or a replay uses the rates.
bool IsRecordingOrPlayingBack(int state)
{
    return state == WaitingForTrigger || state == Recording || state == PlayingBack;
}

}  // namespace

void ZExperimentSettings::InitStandardSamplingRates()
{
    static bool filled = false;
    if (filled)
        return;
    // Set before the work below, so a nested call made while the default set is being created
    // returns at once instead of starting over.
    filled = true;
    StandardSamplingRates();
    GetDefaultExperimentSettings().m_commonRate = GetDefaultCommonSamplingRate();
}

SamplingRate ZExperimentSettings::GetDefaultCommonSamplingRate()
{
    const QVector<Drosk::ISensor*> connected = ConnectedSensors();
    if (connected.isEmpty())
        return SamplingRate(20.0, UnitIds::Hertz);
    // Starts from the shortest period and moves to any longer one. Sensors at 0.05 s and 0.5 s
    // give 0.5 s, that is 2 Hz.
    SamplingRate slowest = SamplingRate::MaxHertz;
    for (Drosk::ISensor* sensor : connected) {
        const SamplingRate current = RateOfPeriod(sensor->GetSampleRate(true));
        if (current > slowest)
            slowest = current;
    }
    return slowest;
}

const QVector<SamplingRate>& ZExperimentSettings::GetStandardSamplingRates() const
{
    return StandardSamplingRates();
}

QVector<SamplingRate> ZExperimentSettings::CopyStandardSamplingRates() const
{
    return StandardSamplingRates();
}

// The fast limit is the slowest of the sensors' own fastest rates, because each sharing sensor
// must be able to keep up. With fastest periods of 0.01 s and 0.05 s the result is 0.05 s. Without
// sharing sensors it is the last entry of the standard table.
SamplingRate ZExperimentSettings::getFastestCommonSamplingRate()
{
    SamplingRate fastest = StandardSamplingRates().last();
    const bool fastMonitor = IsFastMonitorActive();
    for (Drosk::ISensor* sensor : RateSharingSensors()) {
        if (IsOutsideSettings(*sensor))
            continue;
        if (!sensor->SharesSampleRate(sensor->GetSampleRate(true), false)) {
            LogSkippedSensor("ZExperimentSettings::getFastestCommonSamplingRate", *sensor);
            continue;
        }
        // GetMaxSampleRate yields a period in seconds, and its second argument selects the fast
        // monitor limit, so the result can change with the recording mode alone.
        const SamplingRate sensorFastest = SecondsRate(sensor->GetMaxSampleRate(true, fastMonitor));
        if (sensorFastest > fastest)
            fastest = sensorFastest;
    }
    return fastest;
}

// Mirror of the fast limit: the shortest of the sensors' longest periods wins. Longest periods of
// 10 s and 2 s give 2 s, provided the first standard rate is slower than that.
SamplingRate ZExperimentSettings::getSlowestCommonSamplingRate()
{
    SamplingRate slowest = StandardSamplingRates().first();
    for (Drosk::ISensor* sensor : RateSharingSensors()) {
        if (!sensor->SharesSampleRate(sensor->GetSampleRate(true), false)) {
            LogSkippedSensor("ZExperimentSettings::getSlowestCommonSamplingRate", *sensor);
            continue;
        }
        const double period = sensor->GetMinSampleRate();
        // A period of zero or less sets no slow limit. Taken as a rate it would compare as faster
        // than everything and pull the limit down to it.
        if (period > 0.0 && slowest > SecondsRate(period))
            slowest = SecondsRate(period);
    }
    return slowest;
}

void ZExperimentSettings::UpdateCommonRateOptions()
{
    const SamplingRate fastest = getFastestCommonSamplingRate();
    const SamplingRate slowest = getSlowestCommonSamplingRate();
    // The bounds go in as periods, so the fast end is the smaller number and comes first.
    CollectStandardRatesBetween(PeriodOf(fastest), PeriodOf(slowest), m_commonRateOptions);
}

// Same narrowing as for the common rate, but over the group's members and with the limits that
// apply outside fast monitor. Members without a live sensor do not narrow the range, and an empty
// group gets the whole standard range.
void ZExperimentSettings::UpdateGroupRateOptions()
{
    SamplingRate slowest = StandardSamplingRates().first();
    SamplingRate fastest = StandardSamplingRates().last();
    for (ISensorSettings* member : std::as_const(m_sensorGroup)) {
        Drosk::ISensor* sensor = member != nullptr ? member->GetSensor() : nullptr;
        if (sensor == nullptr)
            continue;
        const SamplingRate memberSlowest = SecondsRate(sensor->GetMinSampleRate());
        if (slowest > memberSlowest)
            slowest = memberSlowest;
        const SamplingRate memberFastest = SecondsRate(sensor->GetMaxSampleRate(true, false));
        if (memberFastest > fastest)
            fastest = memberFastest;
    }
    CollectStandardRatesBetween(PeriodOf(fastest), PeriodOf(slowest), m_groupRateOptions);
}

bool ZExperimentSettings::AllSensorsHaveSameRate(SamplingRate& rate) const
{
    // A single sensor does not count as agreement. The output rate is written only when the answer
    // is true, so callers keep their value otherwise.
    if (m_sensorSettings.size() < 2)
        return false;
    const SamplingRate first = m_sensorSettings.first()->GetSamplingRate();
    for (ISensorSettings* settings : m_sensorSettings)
        if (!(settings->GetSamplingRate() == first))
            return false;
    rate = first;
    return true;
}

// Every branch keeps the common rate within the range the sensors share:
// a rate faster than the fastest limit becomes that limit, one slower than
// the slowest limit becomes that.
void ZExperimentSettings::AdjustCommonSamplingRate(int reason, Drosk::ISensor* sensor)
{
    // Refreshed before any early return, so the options follow the sensors even when the rate
    // itself is left alone.
    UpdateCommonRateOptions();
    SamplingRate common = m_commonRate;
    const SamplingRate fastest = getFastestCommonSamplingRate();
    const SamplingRate slowest = getSlowestCommonSamplingRate();
    const QVector<Drosk::ISensor*> sharing = RateSharingSensors();
    if (sharing.isEmpty())
        return;
    if (sharing.size() == 1) {
        // For these two ids the rate comes from the one sensor that shares its clock, not from the
        // sensor passed in. For others, a common rate outside the limits is replaced by the passed
        // sensor's current rate; one within them stays.
        if (sensor != nullptr && (sensor->GetId() == 2062 || sensor->GetId() == 2063))
            common = RateOfPeriod(sharing.first()->GetSampleRate(true)).ToHertz();
        else if (sensor != nullptr && (common > slowest || !(common >= fastest)))
            common = RateOfPeriod(sensor->GetSampleRate(true));
    } else {
        // Entering fast monitor is handled like a change of active sensor: the sensor's own rate
        // becomes the common one, then is clamped.
        const bool takeOver = reason == 2 || (reason == 5 && m_recordingMode == RecordingModeFastMonitor);
        if (reason == 5 && !takeOver) {
            // On leaving fast monitor only the fast end can be exceeded. With a limit of 0.05 s, a
            // common period of 0.01 s becomes 0.05 s, while 0.1 s stays.
            if (!(common >= fastest))
                common = fastest;
        } else if (takeOver && sensor != nullptr) {
            // A sensor without attached settings has no rate to hand over, so the common rate
            // stays as it was.
            if (ISensorSettings* attached = m_sensorSettings.value(sensor->GetUuid(), nullptr)) {
                common = attached->GetSamplingRate();
                if (common > slowest)
                    common = slowest;
                if (fastest > common)
                    common = fastest;
            }
        } else if ((reason == 0 || reason == 3) && sensor != nullptr) {
            // A sensor that does not share its clock has no say in the common rate; neither the
            // rate nor the range event follows.
            if (!sensor->SharesSampleRate(sensor->GetSampleRate(true), false))
                return;
            // Compares against the fast monitor limit of the joining sensor alone. At a common
            // 0.05 s, a sensor whose shortest period is 0.1 s slows the set to 0.1 s.
            const SamplingRate sensorFastest = SecondsRate(sensor->GetMaxSampleRate(true, true));
            if (sensorFastest > m_commonRate)
                common = sensorFastest;
            const double sensorSlowest = sensor->GetMinSampleRate();
            if (sensorSlowest > 0.0 && m_commonRate > SecondsRate(sensorSlowest))
                common = SecondsRate(sensorSlowest);
        } else if (reason == 4 && sensor != nullptr) {
            if (fastest > m_commonRate)
                common = fastest;
            if (PeriodOf(slowest) > 0.0 && m_commonRate > slowest)
                common = slowest;
        }
    }
    // The rate is set before the range event is raised, so listeners that read the set find the
    // new rate. Both steps run even if the rate did not change.
    SetCommonSamplingRate(common);
    ZCommonSamplingRateRangeEventArgs args(slowest, fastest);
    ZExperimentControl* control = ZExperimentControl::Instance();
    control->CommonSamplingRateRangeChanged.Raise(*control, args);
}

bool ZExperimentSettings::CanUseCommonSamplingRate()
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    if (control->GetControllerOptionA() && RateSharingSensors().size() == 1)
        return false;
    const int state = control->GetState();
    // A common rate needs at least two attached sensors and a non-empty option list.
    return (state == Idle || state == Recording || state == Monitoring) && !m_commonRateOptions.isEmpty() &&
           m_sensorSettings.size() > 1;
}

// Compares the controller's active and running sets, not this one. A true result makes
// StepCommonRate do nothing.
bool ZExperimentSettings::StepsCommonRateWhileRecording() const
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    return control->GetActiveExperimentSettings().GetId() == control->GetRunningExperimentSettings().GetId() &&
           IsRecordingOrPlayingBack(control->GetState());
}

namespace {
bool StepOption(const QVector<SamplingRate>& options, SamplingRate& rate, bool faster)
{
    return faster ? RateOptionList::StepFaster(options, rate) : RateOptionList::StepSlower(options, rate);
}
}  // namespace

void ZExperimentSettings::StepCommonRate(bool faster)
{
    if (StepsCommonRateWhileRecording())
        return;
    SamplingRate rate = m_commonRate;
    const QVector<SamplingRate> options = m_commonRateOptions;
    // StepOption changes the local rate, and the set takes it over only if the step succeeded.
    if (StepOption(options, rate, faster))
        SetCommonSamplingRate(rate);
}

bool ZExperimentSettings::CanStepCommonRate(const QVector<Drosk::ISensor*>& sensors, bool faster)
{
    if (!CanChangeSamplingRates(sensors))
        return false;
    SamplingRate rate = m_commonRate;
    return StepOption(m_commonRateOptions, rate, faster);
}

bool ZExperimentSettings::CanStepGroupRate(bool faster)
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    if (!control->IsIdle() || !IsActiveSettings() || m_sensorGroup.isEmpty())
        return false;
    // The first member stands for the whole group, since SetSensorGroup gives all members one
    // rate.
    SamplingRate rate = m_sensorGroup.first()->GetSamplingRate();
    return StepOption(m_groupRateOptions, rate, faster);
}

bool ZExperimentSettings::CanChangeSamplingRates(const QVector<Drosk::ISensor*>&)
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    switch (control->GetState()) {
    case Idle:
        // While idle, only the active set may change rates.
        return IsActiveSettings();
    case WaitingForTrigger:
    case Recording:
    case PlayingBack:
        return false;
    case Monitoring:
        // An active trigger of this set holds the rates while it monitors.
        for (const ZTriggerManager* manager : control->GetTriggerManagers(GetId()))
            if (manager->IsActive())
                return false;
        return true;
    default:
        return true;
    }
}

bool ZExperimentSettings::CanApplyRatesToHardware()
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    if (control->IsIdle())
        return true;
    // While monitoring, the hardware runs on the running set's rates, so changes reach it only if
    // that is also the active set.
    return control->GetState() == Monitoring &&
           control->GetActiveExperimentSettings().GetId() == control->GetRunningExperimentSettings().GetId();
}

bool ZExperimentSettings::SetSensorGroup(const QList<ExperimentUID>& sensors)
{
    // Checked in full before the old group is cleared, so one unknown sensor leaves the group and
    // its rates untouched.
    for (const ExperimentUID& sensor : sensors)
        if (!m_sensorSettings.contains(sensor))
            return false;
    m_sensorGroup.clear();
    for (const ExperimentUID& sensor : sensors)
        m_sensorGroup.insert(sensor, m_sensorSettings.value(sensor));
    UpdateGroupRateOptions();
    SamplingRate rate = m_commonRate;
    // If the common rate is not among the group's options, the middle one is taken: index 2 of
    // five, and also index 2 of four.
    if (!m_groupRateOptions.isEmpty() && !RateOptionList::Contains(m_groupRateOptions, rate))
        rate = m_groupRateOptions[m_groupRateOptions.size() / 2];
    for (ISensorSettings* member : std::as_const(m_sensorGroup))
        member->SetSamplingRate(rate, false);
    return true;
}

void ZExperimentSettings::SetSensorSamplingRate(Drosk::ISensor* sensor, SamplingRate rate)
{
    SetSamplingRateForSensors({sensor}, rate);
}

void ZExperimentSettings::SetSamplingRateForSensors(const QVector<Drosk::ISensor*>& sensors, SamplingRate rate)
{
    // The counter blocks re-entry: a handler of the events raised below that calls back here
    // returns at once. It is raised only after this check, so a refused call leaves it balanced.
    if (!CanChangeSamplingRates(sensors) || m_rateReentryCount != 0)
        return;
    ++m_rateReentryCount;
    if (m_useCommonRate) {
        for (Drosk::ISensor* sensor : sensors) {
            if (sensor == nullptr || !sensor->IsInterfaceReady())
                continue;
            const double slowestPeriod = sensor->GetMinSampleRate();
            // The clamped rate carries over from sensor to sensor, so later sensors start from
            // what earlier ones allowed. The fast limit is applied second and wins if both would
            // act.
            if (slowestPeriod > 0.0 && rate > SecondsRate(slowestPeriod))
                rate = SecondsRate(slowestPeriod);
            const SamplingRate fastestRate = SecondsRate(sensor->GetMaxSampleRate(true, true));
            if (fastestRate > rate)
                rate = fastestRate;
        }
    }
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    // Both answers are taken once, before sampling stops, so the stop and the later restart stay
    // paired.
    const bool sampling = hardware != nullptr && hardware->IsSampling();
    const bool apply = CanApplyRatesToHardware();
    if (sampling && apply)
        hardware->StopSampling(false, false);
    for (Drosk::ISensor* sensor : sensors) {
        if (sensor == nullptr)
            continue;
        ISensorSettings* settings = m_sensorSettings.value(sensor->GetUuid(), nullptr);
        if (settings == nullptr)
            continue;
        if (apply) {
            sensor->SetSampleRate(PeriodOf(rate));
            // Reads back what the sensor accepted, and that value goes on to the next sensors and
            // into the event. If 0.03 s is asked and the sensor settles on 0.04 s, its settings
            // store 0.04 s and the next sensor is asked for 0.04 s.
            rate = SecondsRate(sensor->GetSampleRate(true));
            if (sampling)
                if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
                    runControl->NotifySampleRateChanged();
        }
        settings->SetSamplingRate(rate, false);
    }
    if (sampling && apply)
        hardware->StartSampling(false);
    ZExperimentControl* control = ZExperimentControl::Instance();
    // An empty sensor id is sent because the change may cover several sensors; the rate is the one
    // left after the last of them.
    Conditions::ZSensorSamplingRateEventArgs args(ExperimentUID(), rate, this);
    SensorSamplingRateChanged.Raise(*control, args);
    NotifySettingsChanged();
    --m_rateReentryCount;
}

void ZExperimentSettings::OnSensorRateChanging(IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs& args)
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    const int state = control->GetState();
    const bool changing = control->IsChangingState();
    // Vetoes a change while this set is waiting for its trigger or recording. During a state
    // change the veto is lifted, so the controller's own transitions are not blocked by it.
    if ((state == WaitingForTrigger || state == Recording) && !changing &&
        control->GetRunningExperimentSettings().GetId() == m_id) {
        args.veto = true;
        return;
    }
    NotifySettingsChanged();
    if (state != Monitoring && !changing)
        args.apply = true;
}

void ZExperimentSettings::OnSensorRateChanged(IExperimentControl&, Conditions::ZSensorSamplingRateEventArgs& args)
{
    NotifySettingsChanged();
    // Listeners get a copy naming this set with both flags cleared, so the sender's arguments keep
    // their veto and apply values.
    Conditions::ZSensorSamplingRateEventArgs copy = args;
    copy.settings = this;
    copy.veto = false;
    copy.apply = false;
    ZExperimentControl* control = ZExperimentControl::Instance();
    SensorSamplingRateChanged.Raise(*control, copy);
}
