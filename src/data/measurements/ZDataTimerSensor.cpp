#include "data/measurements/ZDataTimer.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/ISensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/IDatasheetDatabase.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>

#include <algorithm>

namespace {
using SensorDataDelegate =
    ZTwoArgDelegate<ZDataTimer, ZDataTimer, Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>;

constexpr int kTimeVariable = 1;
constexpr int kDoublesPerSample = 2;

// A connected sensor and the sensor columns fed by it, in registry order.
struct SensorEntry {
    Drosk::ISensor* sensor = nullptr;
    QList<ZData::ISensorMeasurement*> columns;
};

QList<SensorEntry> SensorEntries()
{
    QList<SensorEntry> entries;
    ZDataRepository* repository = ZDataRepository::Instance();
    if (repository == nullptr)
        return entries;
    for (ZDataSource* source : repository->GetLiveSensorColumns()) {
        auto* column = dynamic_cast<ZData::ISensorMeasurement*>(source);
        Drosk::ISensor* sensor = column != nullptr ? column->GetHardwareSensor() : nullptr;
        if (sensor == nullptr)
            continue;
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [sensor](const SensorEntry& e) { return e.sensor == sensor; });
        if (entry == entries.end()) {
            entries.append(SensorEntry{sensor, {}});
            entry = std::prev(entries.end());
        }
        entry->columns.append(column);
    }
    return entries;
}

bool IsEnabled(const ZData::ISensorMeasurement* column)
{
    const Drosk::IMeasurement* hardware = column->GetHardwareMeasurement();
    return hardware != nullptr && hardware->IsEnabled();
}

bool IsCandidate(const SensorEntry& entry)
{
    const Drosk::ISensor& sensor = *entry.sensor;
    return !entry.columns.isEmpty() && sensor.IsConnected() && sensor.IsInterfaceReady() &&
           !sensor.IsPhotogateTimer() && std::any_of(entry.columns.cbegin(), entry.columns.cend(), IsEnabled);
}

// Sensors of this datasheet group (on-board ones) are followed only while no
// other sensor can be.
constexpr int kOnBoardSensorGroup = 22;

bool IsOnBoard(const Drosk::ISensor& sensor)
{
    const IDatasheetDatabase* datasheets = IDatasheetDatabase::Instance();
    return datasheets != nullptr && datasheets->IsSensorInGroup(sensor.GetId(), kOnBoardSensorGroup);
}

// Whether the candidate is followed rather than the sensor chosen so far:
// any other sensor before an on-board one, else the shorter period. The
// preference holds both ways, so the choice does not hang on the order.
bool Replaces(const SensorEntry& candidate, const SensorEntry* chosen)
{
    if (chosen == nullptr)
        return true;
    const bool candidateOnBoard = IsOnBoard(*candidate.sensor);
    if (IsOnBoard(*chosen->sensor) != candidateOnBoard)
        return !candidateOnBoard;
    return candidate.sensor->GetSampleRate(true) < chosen->sensor->GetSampleRate(true);
}

// The first column of the sensor that delivers timed samples.
Drosk::IMeasurement* TimedMeasurementOf(const SensorEntry& entry)
{
    for (const ZData::ISensorMeasurement* column : entry.columns) {
        Drosk::IMeasurement* hardware = column->GetHardwareMeasurement();
        if (hardware != nullptr && hardware->IsEnabled() && hardware->IsLive() &&
            hardware->GetIndependentVariableType() == kTimeVariable)
            return hardware;
    }
    return nullptr;
}
}  // namespace

void ZDataTimer::FollowFastestSensor()
{
    const SensorEntry* chosen = nullptr;
    const QList<SensorEntry> entries = SensorEntries();
    for (const SensorEntry& entry : entries) {
        if (IsCandidate(entry) && Replaces(entry, chosen))
            chosen = &entry;
    }
    Drosk::IMeasurement* measurement = chosen != nullptr ? TimedMeasurementOf(*chosen) : nullptr;
    if (measurement == nullptr)
        return;
    StopFollowingSensor();
    m_followedStream = measurement->GetDataStreamProvider();
    m_followedStream->NewData.AddHandler(SensorDataDelegate(this, &ZDataTimer::OnSensorData));
    const double sensorPeriod = measurement->GetSamplePeriod();
    if (!IsUsablePeriod(sensorPeriod))
        return;
    SetPeriod(std::min(sensorPeriod, DefaultPeriod));
    if (sensorPeriod <= DefaultPeriod)
        SetUseOwnTimer(false);
}

void ZDataTimer::StopFollowingSensor()
{
    if (m_followedStream == nullptr)
        return;
    m_followedStream->NewData.RemoveHandler(SensorDataDelegate(this, &ZDataTimer::OnSensorData));
    m_followedStream = nullptr;
}

void ZDataTimer::OnSensorData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
{
    if (args.samples == nullptr || args.count <= 0)
        return;
    m_sensorTime.store(args.samples[(args.count - 1) * kDoublesPerSample]);
    // The clock belongs to the data-engine thread: only the time crosses,
    // and while one hand-over waits, later samples just renew its time.
    if (m_sensorTimePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(&ThreadContext(), [this] { ApplySensorTime(); }, Qt::AutoConnection);
}

void ZDataTimer::ApplySensorTime()
{
    m_sensorTimePosted.store(false);
    AdvanceToValue(ZDataValue(m_sensorTime.load() + ZClockTimerBase::GetStartValue().ToDouble()), false);
}
