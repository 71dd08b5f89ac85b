#include "data/measurements/clocks/ZDataTimer.h"

#include "core/events/ZDelegate.h"
#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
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

constexpr int kDoublesPerSample = 2;

// Kinds of the summary that lists the sensors with their columns.
constexpr qint32 kSensorsKind = 2;
constexpr qint32 kDataSourcesKind = 11;
// Visible sources only, of the run data groups, unfiltered.
constexpr int kVisibleSourcesMode = 0;
constexpr int kRunDataGroups = 1;
constexpr int kNoFilter = -1;

// A sensor of the summary and the sensor columns its entry lists, in order.
struct SensorEntry {
    Drosk::ISensor* sensor = nullptr;
    QList<ZData::ISensorMeasurement*> columns;
};

QList<SensorEntry> SensorEntries()
{
    QList<SensorEntry> entries;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return entries;
    ZDataSummaryDefinition definition;
    definition.AddChild(kSensorsKind)->AddChild(kDataSourcesKind);
    ZDataSummary summary;
    repository->ConstructDataSummary(&summary, &definition, kVisibleSourcesMode, kRunDataGroups, kNoFilter,
                                     kNoFilter, {});
    for (int index = 0; index < summary.GetChildCount(); ++index) {
        const ZDataSummary* sensorEntry = summary.GetChildSummary(index);
        if (sensorEntry == nullptr || sensorEntry->GetSensor() == nullptr)
            continue;
        SensorEntry entry{sensorEntry->GetSensor(), {}};
        for (int child = 0; child < sensorEntry->GetChildCount(); ++child) {
            const ZDataSummary* sourceEntry = sensorEntry->GetChildSummary(child);
            auto* column = sourceEntry != nullptr
                               ? dynamic_cast<ZData::ISensorMeasurement*>(sourceEntry->GetDataSource())
                               : nullptr;
            if (column != nullptr)
                entry.columns.append(column);
        }
        entries.append(entry);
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
