/*
 * Finds the repository's data timer and drives it around limited recordings, makes numbered
 * clock-timer columns, and packs the sensor data of a run into transports. The timer is searched
 * for on each call instead of being cached, so its users here cope with a null result. In a
 * limited recording HoldDataTimerForLimit comes first, OnSourceReady then starts the clock, and
 * CheckEndLimits ends it. The Create methods for transports allocate with new, return the raw
 * pointer and keep no copy of it; ApplyDataTransport takes a transport by reference and writes its
 * blocks back.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/clocks/ZClockTimerMeasurement.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"
#include "data/values/DataSourceTypes.h"

#include <functional>
#include <limits>
#include <utility>

namespace {
// Numbers the clock-timer columns of the process; never reset, so a name
// is not given twice even across workbooks.
unsigned g_clockTimerCounter = 0;
}  // namespace

// ---- Clock timers ----

ZDataToken ZDataRepository::CreateClockTimerMeasurement(bool tracksRuns, bool useFixedLengthDataSets)
{
    auto* column = new ZClockTimerMeasurement(ZExperimentUIDManager::Instance().CreateUID(), tracksRuns,
                                              useFixedLengthDataSets);
    // Raised before it is used, so the first timer of the process is number 1.
    ++g_clockTimerCounter;
    // The replacement works on a copy, because QString::replace changes the string in place and
    // the stored format must keep its %1. When the counter goes from 2 to 3, a format such as
    // "Clock %1" gives "Clock 3".
    const QString name = QString(m_names.userClockTimeFormat).replace(QStringLiteral("%1"),
                                                                      QString::number(g_clockTimerCounter));
    return RegisterNewMeasurement(name, column);
}

// ---- The data timer ----

void ZDataRepository::HoldDataTimerForLimit(double limit)
{
    // A limited recording's clock waits until the columns with end limits
    // have their first data (OnSourceReady), and holds one period short of
    // the limit until they all reached it (CheckEndLimits).
    if (limit < 0.0 || limit >= std::numeric_limits<double>::max())
        return;
    // A negative limit or the largest double has returned above and leaves the timer as it is. The
    // end mark is cleared too, so that CheckEndLimits can set it anew for this recording.
    if (ZDataTimer* dataTimer = GetDataTimerObject()) {
        dataTimer->SetEndReached(false);
        dataTimer->SetRunning(false);
    }
}

void ZDataRepository::OnSourceReady(ZDataSource*)
{
    // The source passed in is not looked at: each call checks the whole list again, so the last
    // source to become ready starts the clock, whatever the order. Sources that are not waited for
    // do not hold it back.
    for (const ZDataSource* source : std::as_const(m_dataSources)) {
        if (source->IsWaitingForReady() && !source->IsReady())
            return;
    }
    if (ZDataTimer* dataTimer = GetDataTimerObject())
        dataTimer->SetRunning(true);
}

ZDataTimer* ZDataRepository::GetDataTimerObject() const
{
    for (ZDataSource* source : m_dataSources) {
        // The first live timer wins. Deleted sources can still be in the list and are passed over.
        if (!source->IsDeleted() && source->GetDataSourceType() == ZDataSourceType::DataTimer)
            return dynamic_cast<ZDataTimer*>(source);
    }
    return nullptr;
}

ZData::IDataReplayControl* ZDataRepository::GetReplayControl() const
{
    return GetDataTimerObject();
}

ZData::IDataTimer* ZDataRepository::GetDataTimer() const
{
    return GetDataTimerObject();
}

void ZDataRepository::AddDataTimerClient(ZData::IDataTimeSyncAndControl* client)
{
    ZDataTimer* timer = GetDataTimerObject();
    // Without a timer the client is dropped, not remembered for a timer made later.
    if (client != nullptr && timer != nullptr)
        timer->AddClient(client);
}

void ZDataRepository::RemoveDataTimerClient(ZData::IDataTimeSyncAndControl* client)
{
    ZDataTimer* timer = GetDataTimerObject();
    if (client != nullptr && timer != nullptr)
        timer->RemoveClient(client);
}

void ZDataRepository::CheckEndLimits()
{
    ZDataTimer* timer = GetDataTimerObject();
    if (timer == nullptr)
        return;
    // The timer is left out so that an end limit of its own cannot hold it back. With three
    // limited columns, the call ends here until the third one has reached its limit.
    for (ZDataMeasurement* column : LiveColumns(false)) {
        if (column != timer && column->HasEndLimit() && !column->IsEndLimitReached())
            return;
    }
    // Also reached when no column has an end limit, as nothing returns from the loop then.
    timer->SetEndReached(true);
}

// ---- Data transports ----

namespace {
using BlockAdder = std::function<void(ZMultiMeasurementDataTransport&, ZData::ISensorMeasurement*, ZDataSet*)>;

// Every sensor column's data set of the run, deleted columns included, in registry order.
void AddSensorBlocks(const QList<ZDataSource*>& sources, unsigned runNumber,
                     ZMultiMeasurementDataTransport& transport, const BlockAdder& add)
{
    for (ZDataSource* source : sources) {
        auto* column = dynamic_cast<ZDataMeasurement*>(source);
        auto* face = dynamic_cast<ZData::ISensorMeasurement*>(source);
        if (column == nullptr || face == nullptr ||
            source->GetDataSourceType() != ZDataSourceType::SensorMeasurement)
            continue;
        // A column without a data set for this run adds no block, so a transport can have fewer
        // blocks than there are sensor columns.
        auto* dataSet =
            dynamic_cast<ZDataSet*>(column->FindDataSetByGroup(ZDataMeasurement::RunGroupType, int(runNumber)));
        if (dataSet != nullptr)
            add(transport, face, dataSet);
    }
}
}  // namespace

ZMultiMeasurementDataTransport* ZDataRepository::CreateSensorDataTransport(unsigned runNumber, bool noLimit,
                                                                           int maximumCount)
{
    auto* transport = new ZMultiMeasurementDataTransport(noLimit);
    // Each block starts at row 0, and data sets that are still empty get one too, unlike in
    // CreateSensorDataTransportWithRates.
    AddSensorBlocks(m_dataSources, runNumber, *transport,
                    [maximumCount](ZMultiMeasurementDataTransport& to, ZData::ISensorMeasurement* face,
                                   ZDataSet* dataSet) { to.AddMeasurement(face, dataSet, 0, maximumCount); });
    return transport;
}

ZMultiMeasurementDataTransport* ZDataRepository::CreateSensorDataTransportWithRates(
    unsigned runNumber, bool noLimit, const QMap<QUuid, int>& startIndices)
{
    auto* transport = new ZMultiMeasurementDataTransport(noLimit);
    // Capturing the map by reference is enough, because AddSensorBlocks calls the function before
    // it returns and does not store it.
    AddSensorBlocks(m_dataSources, runNumber, *transport,
                    [&startIndices](ZMultiMeasurementDataTransport& to, ZData::ISensorMeasurement* face,
                                    ZDataSet* dataSet) {
                        if (!dataSet->HasData())
                            return;
                        // A column missing from the map starts at 0, and so does one with a
                        // negative index: 250 stays 250, -1 becomes 0. Casting -1 straight to a
                        // 32-bit unsigned would give 4294967295.
                        const int start = startIndices.value(face->GetEUID(), 0);
                        to.AddMeasurement(face, dataSet, start > 0 ? unsigned(start) : 0u, 0);
                    });
    return transport;
}

ZMultiMeasurementDataTransport* ZDataRepository::CreateDataTransport()
{
    return new ZMultiMeasurementDataTransport(false);
}

void ZDataRepository::ApplyDataTransport(ZData::IMultiMeasurementDataTransport& transport)
{
    // Each block checks its own length and alphabet before it writes, so a
    // bad block leaves its data set as it was and the others still go in.
    for (int index = 0; index < transport.GetTransportCount(); ++index) {
        if (ZData::IMeasurementDataTransport* block = transport.GetTransport(index))
            block->WriteToDataSet();
    }
}
