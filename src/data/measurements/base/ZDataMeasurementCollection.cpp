/*
 * Carries a measurement through collection and replay, keeps its data sets' colours in step with
 * its own, and builds the storage pairs for new data sets. Recording and replay share
 * m_recordingDataSet and m_recordingState: a replay binds its data set where a recording would,
 * and IsReplaying reads both. The base versions of the collection calls mainly store the state.
 * Colour changes run through PaintDataSet, and the repository is asked for the timer, the
 * end-limit check and the caches.
 */
#include "data/measurements/base/ZDataMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZIntervalCache.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"

#include <limits>

namespace {
constexpr int kTextValues = -1;

// Null hardware or a null frame mode counts as not framing, so capacity can be asked for with no
// device present.
bool HardwareFramesSamples()
{
    const Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    const Drosk::IFrameMode* frameMode = hardware != nullptr ? hardware->GetFrameMode() : nullptr;
    return frameMode != nullptr && frameMode->IsFrameModeActive();
}
}  // namespace

// ---- Collection ----

void ZDataMeasurement::SetRecordingState(const QUuid&, int, int, int state, double, bool, double, bool)
{
    m_recordingState = state;
}

void ZDataMeasurement::SetRecordingDataSet(const QUuid& dataSetId, int state)
{
    // An id not held here leaves no data set bound, yet the state is still taken over.
    m_recordingDataSet = GetDataSetByID(dataSetId);
    m_recordingState = state;
}

void ZDataMeasurement::BeginTimedFill(double, double, int state, double)
{
    m_recordingState = state;
}

int ZDataMeasurement::SetRecordingValue(int, const ZDataValue&)
{
    return 0;
}

void ZDataMeasurement::StopRecordingAt(double)
{
    ResetRecordingState();
}

void ZDataMeasurement::BeginRecordingUnbound(const QUuid&, int, int, int state)
{
    m_recordingState = state;
}

void ZDataMeasurement::StopRecording()
{
    // The largest double stands for "no end limit given". The call is virtual, so a subclass that
    // overrides only StopRecordingAt handles both ways of stopping.
    StopRecordingAt(std::numeric_limits<double>::max());
}

void ZDataMeasurement::ResetRecordingState()
{
    m_recordingState = 0;
    m_hasEndLimit = false;
    m_endLimitReached = false;
}

void ZDataMeasurement::AttachReplayTimer(const QUuid& dataSetId, ZData::IDataReplayControl* timer)
{
    // Id and timer are stored before the test, so they are kept even for a data set that is not
    // bound to the clock.
    m_replayDataSetId = dataSetId;
    m_replayTimer = timer;
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (dataSet == nullptr || dataSet->GetIndependentVariableType() != kTimeVariable ||
        dataSet->GetDataGroupType() == CreatedGroupType)
        return;
    m_recordingDataSet = dataSet;
    m_replayTimerAttached = true;
    dataSet->AttachTimer(timer);
}

void ZDataMeasurement::DetachReplayTimer()
{
    if (!m_replayTimerAttached)
        return;
    m_replayTimer = nullptr;
    m_replayTimerAttached = false;
    // Clock columns set the attached flag without binding a data set, so there may be none to
    // detach here.
    if (m_recordingDataSet != nullptr)
        m_recordingDataSet->DetachTimer();
    m_recordingDataSet = nullptr;
    m_replayDataSetId = QUuid();
}

// ---- The data sets' container ----

void ZDataMeasurement::StartRepositoryTimer()
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->StartErrorTimer();
}

bool ZDataMeasurement::IsReplaying() const
{
    // Binding a clock is not enough: with a live data set, state 2 or 4 answers true, state 1 or 0
    // false.
    return m_recordingDataSet != nullptr && m_recordingDataSet->IsLive() &&
           (m_recordingState == 2 || m_recordingState == 4);
}

void ZDataMeasurement::NotifyEndLimitReached()
{
    // Set before the repository is called, so that a check reading IsEndLimitReached already sees
    // it.
    m_endLimitReached = true;
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->CheckEndLimits();
}

ColorValue ZDataMeasurement::GetNewDataSetColor() const
{
    return ZDataSource::GetUsePreferredColor() ? ZDataSource::GetPreferredColor() : kNoColor;
}

// ---- Colours ----

void ZDataMeasurement::SetDataSetSymbols(const QMap<QUuid, ZDataSymbol>& symbols)
{
    // The qualified call changes just the flag. This class's own override would first give every
    // data set a new palette colour, and those missing from the map would keep it.
    ZDataSource::SetUsePreferredColor(false);
    for (auto it = symbols.cbegin(); it != symbols.cend(); ++it) {
        if (ZDataSet* dataSet = GetDataSetByID(it.key()))
            dataSet->SetSymbol(it.value());
    }
}

void ZDataMeasurement::ApplyPreferredColor(ColorValue color)
{
    // The flag must be on first, since SetPreferredColor paints nothing while it is off. Setting
    // it through the base source avoids a first repaint in the old colour.
    ZDataSource::SetUsePreferredColor(true);
    SetPreferredColor(color);
}

namespace {
void PaintDataSet(ZDataSet& dataSet, ColorValue color)
{
    // Works on a copy so that the rest of the symbol survives; a data set without a symbol starts
    // from a default one.
    ZDataSymbol symbol = dataSet.GetSymbol() != nullptr ? *dataSet.GetSymbol() : ZDataSymbol();
    symbol.SetColor(color);
    dataSet.SetSymbol(symbol);
}
}  // namespace

void ZDataMeasurement::SetUsePreferredColor(bool use)
{
    // Without this test, clearing a flag that is already clear would use up palette colours and
    // recolour everything.
    if (use == ZDataSource::GetUsePreferredColor())
        return;
    ZDataSource::SetUsePreferredColor(use);
    for (ZDataSet* dataSet : std::as_const(m_dataSets))
        PaintDataSet(*dataSet, use ? ZDataSource::GetPreferredColor() : ZDataSymbol::NextPaletteColor());
}

void ZDataMeasurement::SetPreferredColor(ColorValue color)
{
    // Stored even while the flag is off, ready for SetUsePreferredColor(true) to paint with later.
    ZDataSource::SetPreferredColor(color);
    if (!ZDataSource::GetUsePreferredColor())
        return;
    for (ZDataSet* dataSet : std::as_const(m_dataSets)) {
        if (dataSet->GetSymbolColor() != color)
            PaintDataSet(*dataSet, color);
    }
}

void ZDataMeasurement::SetDataSetColor(const QUuid& dataSetId, ColorValue color)
{
    ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (dataSet == nullptr || dataSet->GetSymbolColor() == color)
        return;
    PaintDataSet(*dataSet, color);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The record is built only when someone listens; the data set is already painted by then.
    if (repository == nullptr || repository->DataSourceColorChanged.HandlerCount() == 0)
        return;
    ZData::ZDataSourceColorChangedEventArgs changed(GetDataMeasurementInterface(), dataSetId, color);
    repository->DataSourceColorChanged.Raise(*repository, changed);
}

int ZDataMeasurement::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    // Measurements take settings silently: the hardware or the owner that
    // hands them over announces its own change.
    StoreNumberFormatter(formatter);
    return 0;
}

// ---- Storages ----

void ZDataMeasurement::CreateStorages(int independentVariableType, int valueKind, IDataStorage*& independent,
                                      IDataStorage*& dependent, double samplePeriod, bool useInterval)
{
    // Cleared first, so every early return hands back two nulls.
    independent = nullptr;
    dependent = nullptr;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || (valueKind != kNumericValues && valueKind != kTextValues))
        return;
    const int initial = repository->GetInitialCapacity(samplePeriod, HardwareFramesSamples());
    // A negative answer becomes 0; cast directly, -1 would turn into a huge unsigned capacity.
    const unsigned capacity = initial > 0 ? static_cast<unsigned>(initial) : 0u;
    std::unique_ptr<IDataStorage> values(repository->CreateDataCache(valueKind, capacity, kCacheEpsilon, false, false));
    std::unique_ptr<IDataStorage> index;
    // Evenly spaced times need only the period. Other independent values get a numeric cache, even
    // beside text values.
    if (independentVariableType == kTimeVariable && useInterval)
        index.reset(repository->CreateIntervalCache(samplePeriod));
    else
        index.reset(repository->CreateDataCache(kNumericValues, capacity, kCacheEpsilon, false, false));
    // Both or neither: if one cache could not be made, the unique_ptr frees the other, and
    // ownership passes to the caller only below.
    if (!values || !index)
        return;
    independent = index.release();
    dependent = values.release();
}

void ZDataMeasurement::CreateStoragesForKind(int independentVariableType, IDataStorage*& independent,
                                             IDataStorage*& dependent, double samplePeriod, bool useInterval)
{
    // The natural type serves as the value kind. The base answers 0 for it, which CreateStorages
    // refuses, so both storages stay null unless a subclass answers 1 or -1.
    CreateStorages(independentVariableType, GetNaturalIndependentVariableType(independentVariableType), independent,
                   dependent, samplePeriod, useInterval);
}
