/*
 * Builds, changes and removes the adapters in the chains of a bundle's inputs, and tells listeners
 * about the result. Settings requests pass through a factory and the small chain helpers, while
 * the unit converter and the date-time offset are created by update methods that read the input's
 * data source. Methods that edit a chain hold a StatisticsPause as a local, so it spans the edit
 * and the events raised after it, and ends on early returns too. Changes that can move rows finish
 * with an alignment reset. Detaching inputs is handled here as well, guarded by flags that make
 * repeated calls do nothing.
 */
#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZPreviewDataFixedStringValueAdapter.h"
#include "data/adapters/ZPreviewDataFixedValueAdapter.h"
#include "data/adapters/ZPreviewDataSlidingWindowAdapter.h"
#include "data/adapters/ZPreviewFixedLengthAdapter.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QDateTime>

namespace {

// Inserts an adapter into the input's chain; false (and the adapter is
// deleted) when the chain refuses it.
bool InsertUpstream(ZDataInput& input, ZDataAdapter* adapter)
{
    if (adapter == nullptr)
        return false;
    input.AddUpstreamAdapter(adapter);
    // The downstream link serves as the success test: an adapter that still has none after the
    // call was not taken into the chain.
    if (adapter->GetDownstream() != nullptr)
        return true;
    delete adapter;
    return false;
}

// Unlinks the adapter before a possible delete, so the chain is not left pointing at freed memory.
// Only adapters owned by the chain are deleted; others stay alive for their owner. Callers must
// treat the pointer as dead afterwards.
void RemoveFromInput(ZDataAdapter* adapter)
{
    adapter->RemoveFromChain();
    if (adapter->IsOwnedByChain())
        delete adapter;
}

void ChangeSettings(ZDataAdapter& adapter, const ZAdapterSettings& settings)
{
    adapter.SetSettingValue1(settings.first);
    // The second value is written only to adapters that report at least two settings; for a
    // one-setting adapter it is ignored.
    if (adapter.GetSettingCount() >= 2)
        adapter.SetSettingValue2(settings.second);
}

}  // namespace

// Returns a new adapter that belongs to the caller until a chain accepts it. The meaning of first,
// second and third depends on the type. Types not listed, such as UnitConverter and
// DateTimeOffset, give null, which InsertUpstream turns into a plain failure.
ZDataAdapter* ZDataBundle::MakeAdapter(const ZAdapterSettings& settings)
{
    switch (settings.adapterType) {
    case ZDataAdapterType::QuickCalculation:
        return new ZQuickCalcAdapter(settings.rank, settings.first.toInt());
    case ZDataAdapterType::UserOffset:
    case ZDataAdapterType::ZeroOffset:
        return new ZAdapterOffset(settings.adapterType, settings.first.toDouble());
    case ZDataAdapterType::Smooth: {
        auto* smoothing = new ZSmoothAdapter(settings.rank);
        // A value that does not convert leaves the window the adapter was constructed with.
        // Without this check the failed conversion would pass 0 on as the window.
        bool converts = false;
        const unsigned window = settings.first.toUInt(&converts);
        if (converts)
            smoothing->SetSmoothPoints(window);
        return smoothing;
    }
    case ZDataAdapterType::PreviewFixedValue:
        return new ZPreviewDataFixedValueAdapter(settings.first.toUInt(), settings.second.toUInt(),
                                                 ZDataValue(settings.third.toDouble()));
    case ZDataAdapterType::PreviewFixedLength:
        return new ZPreviewFixedLengthAdapter(settings.first.toUInt(), settings.second.toDouble());
    case ZDataAdapterType::PreviewSlidingWindow:
        return new ZPreviewDataSlidingWindowAdapter(settings.first.toUInt(), settings.second.toUInt());
    case ZDataAdapterType::PreviewFixedStringValue:
        return new ZPreviewDataFixedStringValueAdapter(settings.first.toUInt(), settings.second.toUInt(),
                                                       ZStringDataValue(settings.third.toString()));
    default:
        return nullptr;
    }
}

// Runs the caller's edit synchronously inside the pause for this input. The function must not be
// empty, since calling an empty std::function throws.
void ZDataBundle::ChangeAdapterChain(ZDataInput& input, const std::function<void()>& change)
{
    const StatisticsPause pause(*this, &input);
    change();
}

// Adds, changes or removes one adapter, identified by its type, and returns true only after the
// change is made and announced. A bad index, an Add when the type is already present, a Remove or
// Change when it is absent, and an unknown action return false without raising an event.
bool ZDataBundle::SetInputAdapterSettings(int i, const ZAdapterSettings& settings)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return false;
    const StatisticsPause pause(*this, input);
    ZDataAdapter* existing = input->FindAdapterOfType(settings.adapterType, true);
    // Copied now because Remove may delete the adapter, and Change overwrites its values, before
    // the event needs the old state.
    const ZAdapterSettings before = existing != nullptr ? existing->GetAdapterSettings() : ZAdapterSettings::Null;
    int action = settings.action;
    // Resolved to a concrete action first, so the switch handles just three cases: with an adapter
    // of the type present this becomes Change, otherwise Add.
    if (action == ZAdapterSettings::AddOrChange)
        action = existing != nullptr ? ZAdapterSettings::Change : ZAdapterSettings::Add;
    ZAdapterSettings after = ZAdapterSettings::Null;
    switch (action) {
    case ZAdapterSettings::Add: {
        if (existing != nullptr)
            return false;
        ZDataAdapter* made = MakeAdapter(settings);
        // After a failure the pointer is null or already deleted, so it must not be touched here.
        if (!InsertUpstream(*input, made))
            return false;
        after = made->GetAdapterSettings();
        break;
    }
    case ZAdapterSettings::Remove:
        // An adapter the chain does not own cannot be removed through settings.
        if (existing == nullptr || !existing->IsOwnedByChain())
            return false;
        RemoveFromInput(existing);
        break;
    case ZAdapterSettings::Change:
        if (existing == nullptr)
            return false;
        ChangeSettings(*existing, settings);
        // Read back from the adapter rather than copied from the request, so listeners see what it
        // actually holds.
        after = existing->GetAdapterSettings();
        break;
    default:
        return false;
    }
    ZData::ZInputAdapterChangedEventArgs changed(i, settings.adapterType, before, after);
    RaiseInputAdapterChanged(changed);
    // Alignment by anything other than index may depend on the changed values, so rows are matched
    // again. Otherwise one event covers the whole input: 100 samples give rows 0 to 99, and an
    // empty input gives a last row of -1.
    if (m_effectiveAlignmentMode != ByIndex && AnyInputHasDataSetSource()) {
        ResetAlignment(6, 0, false);
    } else {
        // Rows aligned by index stay where they are: only their values moved.
        ZData::ZBundleDataChangedEventArgs args(0, static_cast<int>(input->GetSampleCount()) - 1, m_lastAlignedIndex,
                                                ZData::ZBundleDataChangedEventArgs::PassedThrough, 6, 3, false);
        RaiseDataChanged(args);
    }
    return true;
}

// Returns 0 on success and also when there is nothing to do, either because the input has no
// converter or because the unit is already set. Only a bad index gives an error code.
int ZDataBundle::SetInputDisplayUnit(int i, int unit)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return static_cast<int>(ZDataResultCode::InputIndexInvalid);
    auto* converter =
        dynamic_cast<ZUnitConverterAdapter*>(input->FindAdapterOfType(ZDataAdapterType::UnitConverter, true));
    if (converter == nullptr || converter->GetConverter().GetConverterUnit() == unit)
        return 0;
    const StatisticsPause pause(*this);
    const int before = converter->GetConverter().GetConverterUnit();
    converter->GetConverter().SetConverterUnit(unit);
    input->SetErrorInputsUnit(unit);
    if (input->HasDataSetSource())
        ResetAlignment(2, 0, false);
    input->RefreshStatisticsSource();
    // The unit is read again from the converter, so the event reports the one in effect.
    ZData::ZInputUnitChangedEventArgs args(i, before, converter->GetConverter().GetConverterUnit());
    RaiseInputDisplayUnitChanged(args);
    return 0;
}

// Brings the converter in line with the input's current source, creating it if needed. A new
// converter starts in the source's default unit; an existing one keeps its place in the chain and
// only gets the new base unit and value type.
void ZDataBundle::UpdateUnitConverter(ZDataInput& input)
{
    ZData::IDataSource* source = input.GetDataSource();
    if (source == nullptr)
        return;
    const StatisticsPause pause(*this);
    auto* converter =
        dynamic_cast<ZUnitConverterAdapter*>(input.FindAdapterOfType(ZDataAdapterType::UnitConverter, true));
    const bool made = converter == nullptr;
    // -1 stands for "no earlier unit" in the event when the converter is new.
    const int before = made ? -1 : converter->GetConverter().GetConverterUnit();
    if (made) {
        converter = new ZUnitConverterAdapter();
        if (!InsertUpstream(input, converter))
            return;
        converter->GetConverter().SetConverterUnit(source->GetDefaultUnit());
    }
    converter->GetConverter().SetBaseUnit(source->GetBaseUnit());
    converter->SetValueType(source->GetValueType());
    // Setting the base unit can alter the display unit, so the comparison comes after it. An
    // existing converter whose unit stayed the same raises no event.
    if (!made && converter->GetConverter().GetConverterUnit() == before)
        return;
    ZData::ZInputUnitChangedEventArgs args(input.GetBundleIndex(), before, source->GetDefaultUnit());
    RaiseInputDisplayUnitChanged(args);
}

void ZDataBundle::UpdateTimeOfDayOffset(ZDataInput& input)
{
    ZData::IDataSource* source = input.GetDataSource();
    if (source == nullptr || source->GetDataSourceType() != ZDataSourceType::Time || !source->TracksRuns() ||
        !input.HasDataSetSource())
        return;
    const StatisticsPause pause(*this);
    ZDataAdapter* existing = input.FindAdapterOfType(ZDataAdapterType::DateTimeOffset, true);
    const auto* independent = dynamic_cast<const ZData::IIndependentMeasurement*>(source);
    // The source no longer supplies date-times, so an offset left from before would shift its
    // values wrongly.
    if (independent == nullptr || independent->GetIndependentKind() != ZData::IIndependentMeasurement::DateTimeKind) {
        if (existing != nullptr)
            RemoveFromInput(existing);
        return;
    }
    auto* offset = dynamic_cast<ZAdapterOffset*>(existing);
    if (offset == nullptr) {
        offset = new ZAdapterOffset(ZDataAdapterType::DateTimeOffset, 0.0);
        if (!InsertUpstream(input, offset))
            return;
    }
    const ZData::IDataInfo* info = input.GetDataInfo();
    const QDateTime start = info != nullptr ? info->GetStartTime() : QDateTime();
    // Start time in seconds since the epoch, with the fraction kept by the floating-point
    // division: 1500 ms becomes 1.5. Without data info or a valid start time the offset is 0,
    // which also clears an earlier one.
    offset->SetOffset(start.isValid() ? static_cast<double>(start.toMSecsSinceEpoch()) / 1000.0 : 0.0);
}

void ZDataBundle::DetachAllInputs()
{
    if (m_inputEventsDetached)
        return;
    // Set before the loop, so a nested call returns at once.
    m_inputEventsDetached = true;
    for (const auto& input : m_inputs)
        input->DetachDataSetEvents();
}

void ZDataBundle::SetInputsDetached(bool detached)
{
    if (detached == m_inputsDetached)
        return;
    m_inputsDetached = detached;
    for (const auto& input : m_inputs)
        input->SetUnlinked(detached);
    for (ZData::IIndependentMeasurement* source : std::as_const(m_independentSources)) {
        // Sources of other classes fail the cast and are skipped.
        if (auto* column = dynamic_cast<ZIndependentMeasurement*>(source))
            column->SuspendDataSets(detached);
    }
    if (m_ownIndependentInput)
        m_ownIndependentInput->SetUnlinked(detached);
    // Comes last, so alignment is rebuilt with the inputs and independent sources already in their
    // new state.
    ResetAlignment(5, 0, true);
}

void ZDataBundle::RemoveAllPreviews()
{
    static constexpr int PreviewTypes[] = {ZDataAdapterType::PreviewFixedValue, ZDataAdapterType::PreviewFixedLength,
                                           ZDataAdapterType::PreviewSlidingWindow,
                                           ZDataAdapterType::PreviewFixedStringValue};
    const StatisticsPause pause(*this);
    for (const auto& input : m_inputs) {
        for (const int type : PreviewTypes) {
            if (ZDataAdapter* preview = input->FindAdapterOfType(type, true))
                RemoveFromInput(preview);
        }
        // Reset for every input, including those where no preview adapter was found.
        input->SetPreviewAdapterType(0);
    }
}
