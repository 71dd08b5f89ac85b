/*
 * Starts, continues and ends a recording on the column. SetRecordingState makes a new data set
 * with its storages, SetRecordingDataSet continues an existing one, and both register it with the
 * base class before they attach the hardware's stream. The later calls find it again through
 * GetRecordingDataSet, until EndRecording detaches the stream, tidies the data set and clears the
 * registration. A recording with an end limit also waits for its first samples, which OnFirstData
 * reports to the repository.
 */
#include "data/measurements/sensor/ZSensorMeasurement.h"

#include "core/events/ZDelegate.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZStorageCacheBase.h"
#include "hardware/api/IMeasurement.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int ReplayState = 4;

bool IsPreviewOrReplay(int state)
{
    return state == PreviewState || state == ReplayState;
}

// The nearest whole number of periods; the start itself for a period that
// spaces no grid.
double SnappedToPeriod(double start, double period)
{
    if (!std::isfinite(period) || period <= 0.0)
        return start;
    // Adding a half before truncating rounds to the nearest period: a start of 1.26 at period 0.5
    // gives trunc(3.02) = 3 periods, so 1.5. A quotient that overflows leaves the start as it is.
    const double periods = std::trunc(start / period + 0.5);
    return std::isfinite(periods) ? periods * period : start;
}

// The samples a recording ending at endLimit holds at one per period; 0 when
// either is no usable number. Beyond the largest reservation the storages
// grow as they fill.
unsigned ExpectedSampleCount(double endLimit, double period)
{
    if (!std::isfinite(endLimit) || endLimit <= 0.0 || !std::isfinite(period) || period <= 0.0)
        return 0;
    // The extra one counts the sample at the start: limit 10 at period 0.5 gives 20 + 1 = 21.
    const double samples = std::floor(endLimit / period) + 1.0;
    // The minimum is taken in double, before the cast, because converting a value beyond the range
    // of unsigned is undefined.
    return static_cast<unsigned>(std::min(samples, static_cast<double>(ZStorageCacheBase::MaxReserveCount)));
}

// Disk reserved ahead of the samples, and reserved again whenever it fills.
constexpr double RunReserveStepSeconds = 10.0;

// A storage laid out at the whole run's size is written without growing
// (each growth faults the file in again), while its disk is reserved only
// some seconds ahead of the samples: a long end limit takes no more disk
// than the run records. Interval storages hold no values, and text records
// vary in size.
void ReserveForRun(IDataStorage* storage, unsigned samples, double period)
{
    auto* cache = dynamic_cast<ZStorageCacheBase*>(storage);
    if (samples == 0 || cache == nullptr || !cache->HasFixedElementSize())
        return;
    // A period of 0.5 gives a step of 20 samples, a period of 20 gives ceil(0.5) = 1; a run
    // shorter than the step caps it. The division relies on samples being nonzero, which
    // ExpectedSampleCount grants only for a positive, finite period.
    const double stepSamples = std::ceil(RunReserveStepSeconds / period);
    const unsigned step = static_cast<unsigned>(std::min(stepSamples, static_cast<double>(samples)));
    // One more, as an append asks for room with the count before it.
    if (!cache->ReserveAhead(samples + 1, step + 1))
        qWarning().noquote() << QStringLiteral(
            "ZSensorMeasurement::MakeRecordingDataSet: no room for %1 samples; the storage grows as it fills")
                                    .arg(samples);
}
}  // namespace

bool ZSensorMeasurement::UsesIntervalStorage(int state) const
{
    // PreviewState is left out: there SetRecordingValue supplies an independent value for each
    // row.
    return (state == 1 || state == 3 || state == ReplayState) && m_hardware != nullptr && m_hardware->IsLive();
}

ZDataSet* ZSensorMeasurement::MakeRecordingDataSet(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                                   int state, double endLimit)
{
    // Unbound, the period is 0, so ExpectedSampleCount returns 0 and nothing is reserved.
    const int independentType = m_hardware != nullptr ? m_hardware->GetIndependentVariableType() : 1;
    const double period = m_hardware != nullptr ? m_hardware->GetSamplePeriod() : 0.0;
    IDataStorage* independent = nullptr;
    IDataStorage* dependent = nullptr;
    CreateStoragesForKind(independentType, independent, dependent, period, UsesIntervalStorage(state));
    if (independent == nullptr || dependent == nullptr) {
        qWarning().noquote() << QStringLiteral("ZSensorMeasurement::MakeRecordingDataSet: no storage for %1")
                                    .arg(dataSetId.toString());
        return nullptr;
    }
    const unsigned expected = ExpectedSampleCount(endLimit, period);
    ReserveForRun(independent, expected, period);
    ReserveForRun(dependent, expected, period);
    // The caller's group type counts only when it is the unsaved one; otherwise the column's own
    // data group is used.
    const int type = dataGroupType == UnsavedGroupType ? UnsavedGroupType : GetDataGroup();
    QUuid made;
    CreateDataSetWithStorages(made, type, dataGroupNumber, dataSetId, QString(), independentType, true, independent,
                              dependent, QString());
    return GetDataSetByID(made);
}

void ZSensorMeasurement::StartStream(ZDataSet& dataSet)
{
    dataSet.AttachStreamProvider(m_hardware->GetDataStreamProvider());
}

void ZSensorMeasurement::MarkPreview(ZDataSet& dataSet, int state)
{
    if (IsPreviewOrReplay(state) && !IsNeverPreviews())
        dataSet.SetPendingMode(true);
}

void ZSensorMeasurement::SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                                           double, bool, double endLimit, bool collecting)
{
    if (!IsHardwareConnected())
        return;
    SetRecordingStateValue(state);
    ZDataSet* dataSet = MakeRecordingDataSet(dataSetId, dataGroupType, dataGroupNumber, state, endLimit);
    if (dataSet == nullptr)
        return;
    // The qualified call is needed: this class's override would treat the data set as one to
    // continue, attach the stream itself and set it live even when it should only be monitored.
    ZDataMeasurement::SetRecordingDataSet(dataSet->GetDataSetID(), state);
    dataSet->ResetFillCount();
    // Samples may arrive from here on. Their notices are posted to the data-engine thread, so the
    // handler that AwaitFirstData adds below is in place before the first one is delivered.
    StartStream(*dataSet);
    if (collecting)
        dataSet->SetLive(true);
    else
        dataSet->SetMonitoring(true);
    ClearEndLimitFlags();
    if (endLimit != 0.0) {
        dataSet->SetEndLimit(endLimit);
        SetEndLimit(true);
    }
    AwaitFirstData(*dataSet, endLimit);
    MarkPreview(*dataSet, state);
}

namespace {
using FirstDataDelegate =
    ZTwoArgDelegate<ZSensorMeasurement, ZSensorMeasurement, ZDataSet&, ZData::ZDataChangedEventArgs&>;
}  // namespace

void ZSensorMeasurement::AwaitFirstData(ZDataSet& dataSet, double endLimit)
{
    SetReady(false);
    // Readiness starts afresh with each recording. With an end limit of 0 no handler is added, and
    // the repository is not told from here.
    SetWaitingForReady(endLimit != 0.0);
    if (IsWaitingForReady())
        dataSet.DataSetChanged.AddHandler(FirstDataDelegate(this, &ZSensorMeasurement::OnFirstData));
}

void ZSensorMeasurement::OnFirstData(ZDataSet& dataSet, ZData::ZDataChangedEventArgs&)
{
    // A change notice may come before any sample; the handler then stays for the next one.
    if (dataSet.GetSampleCount() == 0)
        return;
    // Built from the same object and method as the delegate added in AwaitFirstData. Removing it
    // keeps later blocks from reporting the source again.
    dataSet.DataSetChanged.RemoveHandler(FirstDataDelegate(this, &ZSensorMeasurement::OnFirstData));
    // A later recording may have started meanwhile with its own wait.
    if (&dataSet != GetRecordingDataSet() || !IsWaitingForReady() || IsReady())
        return;
    SetReady(true);
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->OnSourceReady(this);
}

void ZSensorMeasurement::SetRecordingDataSet(const QUuid& dataSetId, int state)
{
    if (!IsHardwareConnected())
        return;
    ZDataMeasurement::SetRecordingDataSet(dataSetId, state);
    ZDataSet* dataSet = GetRecordingDataSet();
    if (dataSet == nullptr)
        return;
    if (!IsExpectingFramedData() && dataSet->GetSampleCount() > 0) {
        // New values continue after the old ones, in storages of their own.
        IDataStorage* independent = nullptr;
        IDataStorage* dependent = nullptr;
        // The independent type is the data set's own, so the new segment matches the older ones,
        // while the period is the hardware's present one.
        CreateStoragesForKind(dataSet->GetIndependentVariableType(), independent, dependent,
                              m_hardware->GetSamplePeriod(), UsesIntervalStorage(state));
        // AddSegment takes the dependent storage first, the reverse of CreateStoragesForKind.
        // Without both storages the recording goes on with no new segment.
        if (independent != nullptr && dependent != nullptr)
            dataSet->AddSegment(dependent, independent);
    }
    dataSet->ResetFillCount();
    StartStream(*dataSet);
    dataSet->SetLive(true);
    MarkPreview(*dataSet, state);
}

void ZSensorMeasurement::BeginRecordingUnbound(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber,
                                               int state)
{
    SetRecordingStateValue(state);
    // The end limit of 0 means no room is reserved; the storages grow as they fill.
    ZDataSet* dataSet = MakeRecordingDataSet(dataSetId, dataGroupType, dataGroupNumber, state, 0.0);
    if (dataSet == nullptr)
        return;
    ZDataMeasurement::SetRecordingDataSet(dataSet->GetDataSetID(), state);
    dataSet->ResetFillCount();
    dataSet->SetLive(true);
    ClearEndLimitFlags();
    MarkPreview(*dataSet, state);
}

void ZSensorMeasurement::StopRecordingAt(double endLimit)
{
    EndRecording(endLimit);
}

void ZSensorMeasurement::StopRecording()
{
    // The largest double stands for no limit, the same value BeginTimedFill tests for.
    EndRecording(std::numeric_limits<double>::max());
}

void ZSensorMeasurement::EndRecording(double endLimit)
{
    if (IsReplayTimerAttached())
        return;
    if (ZDataSet* dataSet = GetRecordingDataSet()) {
        const bool changing = IsPreviewOrReplay(GetRecordingState());
        if (changing)
            SetChangingRecording(true);
        dataSet->SetLive(false);
        dataSet->SetMonitoring(false);
        // Detached ahead of the removals below, since the provider's thread appends blocks while
        // attached and could leave new pending values behind them.
        dataSet->DetachStreamProvider();
        dataSet->RemovePendingValues();
        dataSet->RemoveEmptySegments();
        dataSet->CancelRefill();
        dataSet->SetEndLimit(endLimit);
        ClearRecordingDataSet();
        SetChangingRecording(false);
    }
    // Reached without a recording data set too. The class name must stay, as a virtual call would
    // come back through StopRecordingAt into this method without end.
    ZDataMeasurement::StopRecordingAt(endLimit);
}

void ZSensorMeasurement::BeginTimedFill(double start, double step, int state, double endLimit)
{
    if (!IsHardwareConnected())
        return;
    SetRecordingStateValue(state);
    SetChangingRecording(true);
    if (ZDataSet* dataSet = GetRecordingDataSet()) {
        dataSet->StartTimedFill(SnappedToPeriod(start, m_hardware->GetSamplePeriod()), step);
        // The largest double leaves the data set's limit and the flag untouched; unlike in
        // SetRecordingState, 0 is applied as a limit here.
        if (endLimit != std::numeric_limits<double>::max()) {
            dataSet->SetEndLimit(endLimit);
            SetEndLimit(true);
        }
    }
    SetChangingRecording(false);
}

int ZSensorMeasurement::SetRecordingValue(int index, const ZDataValue& value)
{
    // The state is tested first, so outside PreviewState a negative index also yields
    // InvalidOperation.
    if (GetRecordingState() != PreviewState)
        return static_cast<int>(ZDataResultCode::InvalidOperation);
    ZDataSet* dataSet = GetRecordingDataSet();
    if (dataSet == nullptr)
        return static_cast<int>(ZDataResultCode::UnitializedStorage);
    // A negative row would reach the data set as a huge index.
    if (index < 0)
        return static_cast<int>(ZDataResultCode::InvalidIndex);
    ZDataValue independent = value;
    return static_cast<int>(dataSet->KeepPendingValue(static_cast<unsigned>(index), independent));
}

bool ZSensorMeasurement::IsRecordingRestartPending() const
{
    const ZDataSet* dataSet = GetRecordingDataSet();
    return dataSet != nullptr && dataSet->IsResetIntervalOnNextData();
}

void ZSensorMeasurement::SetRecordingRestartPending(bool pending)
{
    // Without a recording data set the request is dropped, not kept for the next recording.
    if (ZDataSet* dataSet = GetRecordingDataSet())
        dataSet->SetResetIntervalOnNextData(pending);
}
