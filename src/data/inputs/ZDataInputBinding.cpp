/*
 * Binds an input to a data set of a measurement or to a single-value source, and keeps the adapter
 * chain, event handlers, use count and caches in step with that binding. SetDataSource picks the
 * binding routine, which notes in a BindingChange what it replaced; that record then decides
 * whether caches are reset and associations updated. Letting go runs in a fixed order, data set
 * first and source second. Most source events are passed on to the owner, which decides what
 * happens to the input. Error inputs are inputs too, with cloned adapters that give error values
 * the same treatment as the data.
 */
#include "data/inputs/ZDataInput.h"

#include "core/events/ZDelegate.h"
#include "data/adapters/ZConstantDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/bundles/base/IInputOwner.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/storage/ZReferenceCache.h"
#include "data/values/DataSourceTypes.h"

namespace {

using ZData::IDataMeasurement;
using ZData::IDataSource;
using ZData::IUserEnteredDataMeasurement;

using TypeChangingDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IDataSource&, ZData::ZDataSourceTypeChangingArgs&>;
using UnitDelegate = ZTwoArgDelegate<ZDataInput, ZDataInput, IDataSource&, ZData::ZUnitChangedEventArgs&>;
using DeletedDelegate = ZTwoArgDelegate<ZDataInput, ZDataInput, IDataSource&, ZData::ZDataSourceDeletedEventArgs&>;
using FormatterDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IDataSource&, ZData::ZNumberFormatterChangedEventArgs&>;
using AccuracyDelegate = ZTwoArgDelegate<ZDataInput, ZDataInput, IDataSource&, ZData::ZErrorChangedEventArgs&>;
using DataSetAddedDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IDataMeasurement&, ZData::ZDataSetAddedEventArgs&>;
using DataSetDeletedDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IDataMeasurement&, ZData::ZDataSetDeletedEventArgs&>;
using SingletonDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IDataMeasurement&, ZData::ZDataSetSingletonValueChangedEventArgs&>;
using IndependentTypeDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IDataMeasurement&, ZData::ZIndependentVariableTypeChangedEventArgs&>;
using DataTypeDelegate =
    ZTwoArgDelegate<ZDataInput, ZDataInput, IUserEnteredDataMeasurement&, ZData::ZDataTypeChangedEventArgs&>;

bool IsVideo(const IDataSource* source)
{
    return source != nullptr && (source->GetDataSourceType() == ZDataSourceType::Video ||
                                 source->GetDataSourceType() == ZDataSourceType::VideoReserved);
}

bool IsSingleValue(const IDataSource* source)
{
    // Decides which of the two binding routines handles a source.
    return source != nullptr && IsSingleValueSourceType(source->GetDataSourceType());
}

IUserEnteredDataMeasurement* AsUserEntered(IDataMeasurement* measurement)
{
    // The type is checked before the cast, so a measurement of another type gives null even if it
    // has the interface.
    return measurement != nullptr && measurement->GetDataSourceType() == ZDataSourceType::UserEnteredData
               ? dynamic_cast<IUserEnteredDataMeasurement*>(measurement)
               : nullptr;
}

// Takes the adapter out of its chain and deletes it when the chain owns it.
void RemoveAdapter(ZDataAdapter* adapter)
{
    adapter->RemoveFromChain();
    if (adapter->IsOwnedByChain())
        delete adapter;
}

// Inserts an adapter the caller made; one the chain refuses is deleted.
void InsertOwned(ZDataInput& input, ZDataAdapter* adapter)
{
    if (adapter == nullptr)
        return;
    input.AddUpstreamAdapter(adapter);
    // A refused adapter is recognised by having no downstream neighbour after the call.
    if (adapter->GetDownstream() == nullptr)
        delete adapter;
}

// Nothing but a source adapter, or nothing at all, above the input.
bool HoldsOnlySourceAdapter(const ZDataInput& input)
{
    // An empty chain also passes, so a new error input counts as one that still needs its copy.
    for (const ZDataAdapter* adapter = input.GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream()) {
        const qint32 type = adapter->GetAdapterType();
        if (type != ZDataAdapterType::DataSet && type != ZDataAdapterType::Constant)
            return false;
    }
    return true;
}

}  // namespace

// ---- Binding ----

void ZDataInput::SetDataSource(IDataSource* source, const QUuid& dataSetId, bool keepChain)
{
    // Video sources are not bound here; the present binding stays untouched.
    if (IsVideo(source))
        return;
    // Taken before anything is rebound, because UpdateAssociations has to remove the association
    // under the token it was made with.
    const ZDataToken oldToken = GetSourceToken();
    BindingChange change;
    // A null source unbinds. The bound source's type then selects the routine, so a single value
    // is released by the one that bound it.
    if (IsSingleValue(source != nullptr ? source : m_source))
        BindSingleValue(source, change);
    else
        BindMeasurement(source, dataSetId, keepChain, change);

    m_orderedAxis = HasDataSetSource() && m_dataSet != nullptr && m_dataSet->HasOrderedIndependentValues();
    // A new source is followed for its number format again, even if the format had been set by
    // hand for the previous one.
    if (change.sourceChanged)
        m_useSourceNumberFormatter = true;
    if (change.sourceChanged || change.dataSetChanged) {
        // Cached values belong to the old binding and go before the mode is chosen. Without a data
        // set adapter, as with a single value, mode 0 is used.
        ResetCaches();
        const ZDataSetAdapter* adapter = DataSetAdapter();
        m_readCaches.SelectMode(adapter != nullptr ? adapter->GetAccessMode() : 0);
    }
    UpdateAssociations(oldToken, change);
}

// Changes the measurement if needed, then the data set. A source that has no data sets, or that is
// no measurement, leaves the binding as it is, while a null source releases it.
void ZDataInput::BindMeasurement(IDataSource* source, const QUuid& dataSetId, bool keepChain, BindingChange& change)
{
    IDataMeasurement* measurement = nullptr;
    if (source != nullptr) {
        if (!IsSourceTypeWithDataSets(source->GetDataSourceType()))
            return;
        measurement = dynamic_cast<IDataMeasurement*>(source);
        if (measurement == nullptr)
            return;
    }
    // The same measurement is not bound again, which would add its handlers and count its use
    // twice; only the data set is dealt with below.
    if (m_measurement == nullptr || measurement != m_measurement) {
        ReleaseSource(keepChain, change);
        m_source = source;
        m_measurement = measurement;
        if (measurement != nullptr) {
            change.sourceChanged = true;
            SubscribeSourceEvents(*measurement);
            SubscribeMeasurementEvents(*measurement);
            // With a kept chain the current number format is kept as well.
            if (!keepChain)
                UseSourceNumberFormatter();
            // Paired with the DecrementUseCount in DetachSource.
            measurement->IncrementUseCount();
        }
    }
    if (m_measurement == nullptr)
        return;

    if (m_dataSet != nullptr) {
        const bool sameDataSet = m_dataSet->GetDataSetID() == dataSetId;
        // Asking again for the data set already bound changes nothing, so its adapter and caches
        // survive.
        if (sameDataSet && !change.sourceChanged)
            return;
        if (!sameDataSet) {
            change.dataSetChanged = true;
            // Removes the old data set's adapter from the chain before the new one is added.
            DetachDataSet();
        }
    }
    // A null id leaves the input bound to the measurement alone.
    if (dataSetId.isNull())
        return;

    // The id counts as pending until the data set is found. If the measurement cannot supply it,
    // m_pendingDataSetId remembers which one was wanted.
    QUuid pending = dataSetId;
    // An unlinked input only looks the data set up and adds no adapter, so nothing is read through
    // its chain.
    if (m_unlinked) {
        m_dataSet = m_measurement->GetDataSet(dataSetId);
        if (m_dataSet != nullptr)
            pending = QUuid();
    } else if (ZDataAdapter* adapter = m_measurement->CreateDataSetAdapter(dataSetId)) {
        AddUpstreamAdapter(adapter);
        change.dataSetChanged = true;
        m_dataSet = m_measurement->GetDataSet(dataSetId);
        pending = QUuid();
    }
    m_pendingDataSetId = pending;
}

void ZDataInput::BindSingleValue(IDataSource* source, BindingChange& change)
{
    // A source of another kind is ignored and the present binding stays; null passes on and
    // releases the bound source.
    if (source != nullptr && !IsSingleValue(source))
        return;
    if (m_source != nullptr) {
        if (m_source == source)
            return;
        // The chain is never kept here, so the adapters of the previous source do not stay above
        // the new constant.
        ReleaseSource(false, change);
    }
    m_source = source;
    m_measurement = nullptr;
    if (source == nullptr)
        return;
    change.sourceChanged = true;
    if (auto* value = dynamic_cast<ZData::ISingleValueDataSource*>(source)) {
        SubscribeSourceEvents(*value);
        InsertOwned(*this, value->CreateConstantAdapter());
    }
    UseSourceNumberFormatter();
    source->IncrementUseCount();
}

// Lets go of the data set first, while the source is still bound, because DetachSource clears the
// pointers to the source and the measurement. What is lost is added to the change record, which
// callers may already have filled in part.
void ZDataInput::ReleaseSource(bool keepChain, BindingChange& change)
{
    if (m_source == nullptr)
        return;
    change.sourceChanged = true;
    if (HasDataSetSource())
        change.dataSetChanged = true;
    DetachDataSet();
    DetachSource(keepChain);
}

// Keeps the independent sources informed of the measurement they belong with. A new source
// replaces the association, while a new data set of the same measurement only updates the id
// within it.
void ZDataInput::UpdateAssociations(const ZDataToken& oldToken, const BindingChange& change)
{
    if (!change.sourceChanged && !change.dataSetChanged)
        return;
    const IDataSource* measurementSource = m_measurement;
    for (ZData::IIndependentMeasurement* independent : std::as_const(m_independentSources)) {
        if (independent == nullptr)
            continue;
        // A measurement that is its own independent source must not be associated with itself.
        const bool isMeasurement = dynamic_cast<const IDataSource*>(independent) == measurementSource;
        if (change.sourceChanged) {
            // Not subject to the test above: an independent source that has now become the
            // measurement still has to drop its association with the old one. A null id means
            // nothing was bound before.
            if (!oldToken.GetEUID().isNull())
                independent->RemoveAssociation(oldToken);
            if (m_measurement != nullptr && !isMeasurement)
                independent->AddAssociation(m_dataSet != nullptr ? m_dataSet->GetDataToken()
                                                                 : m_measurement->GetDataToken());
        } else if (m_measurement != nullptr && !isMeasurement) {
            // Without a data set the association stays but gets a null id.
            independent->UpdateAssociationDataSet(oldToken,
                                                  m_dataSet != nullptr ? m_dataSet->GetDataSetID() : QUuid());
        }
    }
}

void ZDataInput::DetachDataSet()
{
    // The statistics worker reads through the chain into the data set, which
    // a deletion notice is about to destroy: it stops before the data set's
    // adapter goes and starts again once nothing reaches the data set.
    const bool statisticsPaused = PauseStatistics();
    // The far end of the chain is where data enters, and it is the input itself when there are no
    // adapters. Only a data set or constant adapter is taken off, so unit conversions and other
    // adapters remain for the next data set.
    ZDataAdapter* top = GetChainEnd(true);
    if (top != this &&
        (top->GetAdapterType() == ZDataAdapterType::DataSet || top->GetAdapterType() == ZDataAdapterType::Constant))
        RemoveAdapter(top);
    m_dataSet = nullptr;
    m_pendingDataSetId = QUuid();
    {
        // The lock covers only the clearing of the output and is released before the statistics
        // start again.
        ZDataSetWriteLocker locker(m_lock);
        _ClearOutput();
        DeleteOutput();
    }
    if (statisticsPaused)
        RestartStatistics();
}

// Unsubscribing and the use count both need m_source, so the pointers are cleared after them. With
// keepChain set, the adapters, the number format and the error inputs are left for the next
// source.
void ZDataInput::DetachSource(bool keepChain)
{
    if (!keepChain)
        DeleteChain();
    m_pendingDataSetId = QUuid();
    UnsubscribeEvents();
    // The use count is held exactly while bound, whoever lets go of the
    // source: a replacement, the error inputs' detachment or destruction.
    if (m_source != nullptr)
        m_source->DecrementUseCount();
    m_measurement = nullptr;
    m_source = nullptr;
    if (keepChain)
        return;
    for (ZDataInput* errorInput : {m_minErrorInput.get(), m_maxErrorInput.get()}) {
        if (errorInput == nullptr)
            continue;
        // Error inputs follow the input they belong to, in the same order: data set first, then
        // source. Each gives back its own source's use count.
        errorInput->DetachDataSet();
        errorInput->DetachSource(false);
    }
    // m_source is null by now, so this falls back to the default digits.
    UseSourceNumberFormatter();
}

// Removes adapters from the far end towards the input until none is left: with A next to the
// input, then B and C, the order is C, B, A. Adapters that the chain does not own are unlinked but
// not deleted.
void ZDataInput::DeleteChain()
{
    while (ZDataAdapter* upstream = GetUpstream()) {
        ZDataAdapter* top = upstream->GetChainEnd(true);
        RemoveAdapter(top);
    }
}

// Each handler added here must also be removed in UnsubscribeEvents with the same delegate type
// and method, or the source would go on calling an input that has let go of it or been destroyed.
void ZDataInput::SubscribeSourceEvents(IDataSource& eventSource)
{
    eventSource.DataSourceTypeChanging.AddHandler(TypeChangingDelegate(this, &ZDataInput::OnSourceTypeChanging));
    eventSource.DefaultUnitChanged.AddHandler(UnitDelegate(this, &ZDataInput::OnSourceUnitChanged));
    eventSource.DataSourceDeleted.AddHandler(DeletedDelegate(this, &ZDataInput::OnSourceDeleted));
    eventSource.NumberFormatterChanged.AddHandler(
        FormatterDelegate(this, &ZDataInput::OnSourceNumberFormatterChanged));
}

void ZDataInput::SubscribeMeasurementEvents(IDataMeasurement& measurement)
{
    measurement.ErrorChanged.AddHandler(AccuracyDelegate(this, &ZDataInput::OnSourceAccuracyChanged));
    if (IUserEnteredDataMeasurement* userEntered = AsUserEntered(&measurement))
        userEntered->ZDataTypeChanged.AddHandler(DataTypeDelegate(this, &ZDataInput::OnDataTypeChanged));
    // Heard even when detached: the input must never keep a deleted data set.
    measurement.ZDataSetDeleted.AddHandler(DataSetDeletedDelegate(this, &ZDataInput::OnDataSetDeleted));
    // The flag outlives the measurement, so an input detached from these events stays so when it
    // is bound to another one.
    if (!m_dataSetEventsDetached)
        SubscribeDataSetEvents(measurement);
}

// Only these three handlers are dropped by DetachDataSetEvents. They are kept apart from the
// deletion handler for that reason.
void ZDataInput::SubscribeDataSetEvents(IDataMeasurement& measurement)
{
    measurement.ZDataSetAdded.AddHandler(DataSetAddedDelegate(this, &ZDataInput::OnDataSetAdded));
    measurement.ZDataSetSingletonValueChanged.AddHandler(
        SingletonDelegate(this, &ZDataInput::OnSingletonValueChanged));
    measurement.ZIndependentVariableTypeChanged.AddHandler(
        IndependentTypeDelegate(this, &ZDataInput::OnIndependentVariableTypeChanged));
}

void ZDataInput::UnsubscribeDataSetEvents(IDataMeasurement& measurement)
{
    measurement.ZDataSetAdded.RemoveHandler(DataSetAddedDelegate(this, &ZDataInput::OnDataSetAdded));
    measurement.ZDataSetSingletonValueChanged.RemoveHandler(
        SingletonDelegate(this, &ZDataInput::OnSingletonValueChanged));
    measurement.ZIndependentVariableTypeChanged.RemoveHandler(
        IndependentTypeDelegate(this, &ZDataInput::OnIndependentVariableTypeChanged));
}

void ZDataInput::DetachDataSetEvents()
{
    if (m_dataSetEventsDetached)
        return;
    // Set even when no measurement is bound, so that one bound later does not subscribe these
    // events either.
    m_dataSetEventsDetached = true;
    if (m_measurement != nullptr)
        UnsubscribeDataSetEvents(*m_measurement);
}

// Has to run while m_source and m_measurement are still set, since the handlers are removed
// through them.
void ZDataInput::UnsubscribeEvents()
{
    if (m_source == nullptr)
        return;
    m_source->DataSourceTypeChanging.RemoveHandler(TypeChangingDelegate(this, &ZDataInput::OnSourceTypeChanging));
    m_source->DefaultUnitChanged.RemoveHandler(UnitDelegate(this, &ZDataInput::OnSourceUnitChanged));
    m_source->DataSourceDeleted.RemoveHandler(DeletedDelegate(this, &ZDataInput::OnSourceDeleted));
    m_source->NumberFormatterChanged.RemoveHandler(
        FormatterDelegate(this, &ZDataInput::OnSourceNumberFormatterChanged));
    if (m_measurement == nullptr)
        return;
    m_measurement->ErrorChanged.RemoveHandler(AccuracyDelegate(this, &ZDataInput::OnSourceAccuracyChanged));
    m_measurement->ZDataSetDeleted.RemoveHandler(DataSetDeletedDelegate(this, &ZDataInput::OnDataSetDeleted));
    UnsubscribeDataSetEvents(*m_measurement);
    if (IUserEnteredDataMeasurement* userEntered = AsUserEntered(m_measurement))
        userEntered->ZDataTypeChanged.RemoveHandler(DataTypeDelegate(this, &ZDataInput::OnDataTypeChanged));
}

// An unlinked input still knows its data set but has no adapter for it and no statistics. Linking
// it again rebuilds the chain from the id of that data set.
void ZDataInput::SetUnlinked(bool unlinked)
{
    if (unlinked == m_unlinked)
        return;
    // Changed before SetDataSource runs, because BindMeasurement reads the flag to decide whether
    // to create an adapter.
    m_unlinked = unlinked;
    if (unlinked) {
        // The call below, with a null id, detaches the data set and clears m_dataSet, so the
        // pointer is saved and put back afterwards.
        ZData::IDataInfo* dataSet = m_dataSet;
        SetDataSource(m_source, QUuid(), false);
        m_dataSet = dataSet;
        ReleaseStatistics();
    } else if (m_dataSet != nullptr) {
        const QUuid dataSetId = m_dataSet->GetDataSetID();
        // If it stayed set, BindMeasurement would find the same data set already bound and return
        // without creating its adapter.
        m_dataSet = nullptr;
        SetDataSource(m_source, dataSetId, false);
    }
}

void ZDataInput::SetReadAccessMode(int kind)
{
    ZDataSetAdapter* adapter = DataSetAdapter();
    // An input without a data set adapter, for example one bound to a constant, has no access mode
    // to change.
    if (adapter == nullptr || adapter->GetAccessMode() == kind)
        return;
    adapter->SetAccessMode(kind);
    // Each mode has a read cache of its own, and the alignment's cursor knows
    // the mode it read in: what they hold is still what their modes read.
    m_readCaches.SelectMode(adapter->GetAccessMode());
    // The output is shared with readers, so the write cache is emptied under the write lock.
    ZDataSetWriteLocker locker(m_lock);
    m_writeCache.clear();
}

ZDataSetAdapter* ZDataInput::DataSetAdapter()
{
    // Null when nothing is bound or when the chain starts at a constant adapter.
    return dynamic_cast<ZDataSetAdapter*>(FindAdapterOfType(ZDataAdapterType::DataSet, true));
}

// Adapters added to the input are mirrored in the error inputs that exist, each receiving its own
// clone so that no adapter sits in two chains. An error input made later catches up through
// CopyChainInto.
void ZDataInput::AddUpstreamAdapter(ZDataAdapter* adapter)
{
    ZDataAdapter::AddUpstreamAdapter(adapter);
    if (adapter == nullptr)
        return;
    for (ZDataInput* errorInput : {m_maxErrorInput.get(), m_minErrorInput.get()})
        if (errorInput != nullptr)
            InsertOwned(*errorInput, adapter->Clone());
}

void ZDataInput::SetUpstream(ZDataAdapter* upstream)
{
    const ZDataAdapter* before = GetUpstream();
    ZDataAdapter::SetUpstream(upstream);
    // Compares the actual link rather than the argument, so the output's source is touched only if
    // the upstream really changed.
    if (GetUpstream() == before)
        return;
    ZDataSetWriteLocker locker(m_lock);
    SetOutputReferenceSource(GetUpstream());
}

void ZDataInput::DetachUpstream()
{
    if (GetUpstream() == nullptr)
        return;
    ZDataAdapter::DetachUpstream();
    // An upstream destroyed while linked must not stay the output's source.
    ZDataSetWriteLocker locker(m_lock);
    SetOutputReferenceSource(nullptr);
}

// ---- Source events ----

void ZDataInput::OnSourceTypeChanging(IDataSource&, ZData::ZDataSourceTypeChangingArgs& args)
{
    // With no owner the notice ends here, as in the other handlers that merely pass an event on.
    if (m_owner != nullptr)
        m_owner->OnInputDataSourceTypeChanging(*this, args);
}

void ZDataInput::OnSourceUnitChanged(IDataSource&, ZData::ZUnitChangedEventArgs& args)
{
    if (m_owner != nullptr)
        m_owner->OnInputUnitChanged(*this, args);
}

void ZDataInput::OnSourceDeleted(IDataSource&, ZData::ZDataSourceDeletedEventArgs& args)
{
    // An owner decides for itself what becomes of the input, so nothing is detached here in that
    // case. Without one the input has to let go of the dying source on its own.
    if (m_owner != nullptr) {
        m_owner->OnInputDataSourceDeleted(*this, args);
        return;
    }
    DetachDataSet();
    DetachSource(false);
}

void ZDataInput::OnSourceNumberFormatterChanged(IDataSource&, ZData::ZNumberFormatterChangedEventArgs&)
{
    // A format set by hand is not replaced by the source's.
    if (m_useSourceNumberFormatter)
        UseSourceNumberFormatter();
}

void ZDataInput::OnSourceAccuracyChanged(IDataSource&, ZData::ZErrorChangedEventArgs&)
{
    // Setting a limit or an error data set on the input clears this flag, and from then on the
    // source's changes are ignored.
    if (m_usingGlobalDefaultAccuracy)
        ReloadAccuracyFromSource();
}

void ZDataInput::OnDataSetAdded(IDataMeasurement&, ZData::ZDataSetAddedEventArgs& args)
{
    if (m_owner != nullptr)
        m_owner->OnInputDataSetAdded(*this, args);
}

void ZDataInput::OnDataSetDeleted(IDataMeasurement&, ZData::ZDataSetDeletedEventArgs& args)
{
    // The measurement reports the deletion of any of its data sets; only the bound one matters.
    if (m_dataSet == nullptr || args.dataSetId != m_dataSet->GetDataSetID())
        return;
    // A detached input's holder follows deletions itself; the input only
    // lets go of the data set.
    if (m_owner != nullptr && !m_dataSetEventsDetached)
        m_owner->OnInputDataSetDeleted(*this, args);
    else
        DetachDataSet();
}

void ZDataInput::OnSingletonValueChanged(IDataMeasurement&, ZData::ZDataSetSingletonValueChangedEventArgs& args)
{
    if (m_owner != nullptr)
        m_owner->OnInputSingletonValueChanged(*this, args);
}

void ZDataInput::OnIndependentVariableTypeChanged(IDataMeasurement&,
                                                  ZData::ZIndependentVariableTypeChangedEventArgs& args)
{
    if (m_owner != nullptr)
        m_owner->OnInputIndependentVariableTypeChanged(*this, args);
}

void ZDataInput::OnDataTypeChanged(IUserEnteredDataMeasurement&, ZData::ZDataTypeChangedEventArgs& args)
{
    if (m_owner != nullptr)
        m_owner->OnInputDataTypeChanged(*this, args);
}

// ---- Number format ----

ZNumberFormatter ZDataInput::GetEffectiveNumberFormatter(int which)
{
    // Asking for a limit's format creates that error input if it does not exist yet, so this
    // getter can change the input.
    if (which == LowerLimit || which == UpperLimit)
        return EnsureErrorInput(which).m_numberFormatter;
    return m_numberFormatter;
}

void ZDataInput::SetNumberFormatter(const ZNumberFormatter& formatter, bool fromSource)
{
    // The owner is told only of a real change, and after the new format is in place, with a copy
    // of the old one.
    if (formatter != m_numberFormatter) {
        const ZNumberFormatter old = m_numberFormatter;
        m_numberFormatter = formatter;
        if (m_owner != nullptr) {
            ZData::ZInputNumberFormatterChangedEventArgs args(m_bundleIndex, old, formatter, fromSource);
            m_owner->OnInputNumberFormatterChanged(*this, args);
        }
    }
    // Updated even when the format is equal, since its origin may have changed. It comes after the
    // notice, so the owner should take the origin from the arguments and not from this flag.
    m_useSourceNumberFormatter = fromSource;
}

void ZDataInput::UseSourceNumberFormatter()
{
    ZNumberFormatter formatter;
    // Default digits apply when no source is bound; otherwise the source's format replaces this
    // one entirely.
    formatter.ResetDigitsToDefaults();
    if (m_source != nullptr)
        formatter = m_source->GetNumberFormatter();
    SetNumberFormatter(formatter, true);
}

void ZDataInput::SetErrorInputsNumberFormatter(const ZNumberFormatter& formatter)
{
    // Does not create error inputs, and sets the format on both or on neither.
    if (m_minErrorInput == nullptr || m_maxErrorInput == nullptr)
        return;
    // Marked as not from the source, so the error inputs' own sources do not replace it later.
    m_minErrorInput->SetNumberFormatter(formatter, false);
    m_maxErrorInput->SetNumberFormatter(formatter, false);
}

// ---- Error inputs ----

std::unique_ptr<ZDataInput>& ZDataInput::ErrorInputSlot(int limit)
{
    // Anything but LowerLimit gives the upper slot, so callers check the limit beforehand.
    return limit == LowerLimit ? m_minErrorInput : m_maxErrorInput;
}

ZDataInput* ZDataInput::GetErrorInput(int limit)
{
    return limit == LowerLimit || limit == UpperLimit ? &EnsureErrorInput(limit) : nullptr;
}

// Makes the error input on first use, under the same owner, and fills its chain when that holds no
// more than a source adapter. Calling it again on a filled one changes nothing.
ZDataInput& ZDataInput::EnsureErrorInput(int limit)
{
    std::unique_ptr<ZDataInput>& slot = ErrorInputSlot(limit);
    if (slot == nullptr) {
        slot = std::make_unique<ZDataInput>(m_owner);
        slot->m_bundleIndex = 0;
        slot->m_trackingMode = 0;
    }
    // Copying the chain again into an error input that still holds its copy
    // would convert and offset its values twice.
    if (HoldsOnlySourceAdapter(*slot))
        CopyChainInto(*slot);
    return *slot;
}

void ZDataInput::CopyChainInto(ZDataInput& errorInput) const
{
    // Goes from the adapter nearest the input towards the source. Clones that the error input's
    // chain refuses are deleted by InsertOwned.
    for (const ZDataAdapter* adapter = GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream())
        InsertOwned(errorInput, adapter->Clone());
}

// Points one limit at the data set named by the token. The token is stored even if the repository
// does not find its source, in which case the error input is left without one.
void ZDataInput::SetErrorDataSets(const ZDataToken& token, int limit)
{
    if (limit != LowerLimit && limit != UpperLimit)
        return;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    IDataSource* source = repository != nullptr ? repository->GetDataSource(token.GetEUID()) : nullptr;
    ZDataToken& stored = limit == LowerLimit ? m_minErrorToken : m_maxErrorToken;
    // A copy is needed because the reference is overwritten on the next line, and the comparison
    // at the end needs the earlier token.
    const ZDataToken replaced = stored;
    stored = token;
    ZDataInput& errorInput = EnsureErrorInput(limit);
    QUuid dataSetId = token.GetDataSetID();
    // A token may name only a source; the owner then picks the data set. Without an owner the id
    // stays null and only the source is bound.
    if (dataSetId.isNull() && m_owner != nullptr)
        dataSetId = m_owner->ResolveErrorDataSetToken(m_bundleIndex, limit, token);
    errorInput.SetDataSource(source, dataSetId, false);
    // A new source took the error input's chain with it.
    EnsureErrorInput(limit);
    m_usingGlobalDefaultAccuracy = false;
    // The binding is redone in any case, but the owner hears of it only if the source, data set or
    // unit type differs.
    if (token.GetEUID() != replaced.GetEUID() || token.GetDataSetID() != replaced.GetDataSetID() ||
        token.GetUnitType() != replaced.GetUnitType())
        NotifyErrorOptions(true, limit, 0.0);
}

// Needs a bound source, which both callers check. Only types 0 to 2 have numbers to copy; type 3
// is covered by the two references.
void ZDataInput::CopyAccuracyFromSource()
{
    m_accuracyType = m_source->GetAccuracyType();
    for (int type = 0; type < 3; ++type) {
        m_minAccuracy[type] = m_source->GetMinAccuracy(type);
        m_maxAccuracy[type] = m_source->GetMaxAccuracy(type);
    }
    m_minErrorToken = m_source->GetMinAccuracyReference();
    m_maxErrorToken = m_source->GetMaxAccuracyReference();
}

// Copies the settings and prepares both error inputs, but neither binds them to their data sets
// nor tells the owner. ReloadAccuracyFromSource does both.
void ZDataInput::LoadAccuracyFromSource()
{
    if (m_source == nullptr)
        return;
    CopyAccuracyFromSource();
    EnsureErrorInput(LowerLimit);
    EnsureErrorInput(UpperLimit);
}

void ZDataInput::ReloadAccuracyFromSource()
{
    if (m_source == nullptr)
        return;
    CopyAccuracyFromSource();
    if (m_accuracyType == 3) {
        SetErrorDataSets(m_maxErrorToken, UpperLimit);
        SetErrorDataSets(m_minErrorToken, LowerLimit);
    }
    // Must follow the calls above: SetErrorDataSets clears the flag, and the input would then miss
    // the source's next accuracy change.
    m_usingGlobalDefaultAccuracy = true;
    if (m_owner == nullptr)
        return;
    // This notice names neither the input nor a limit or type.
    ZData::ZErrorOptionsChangedEventArgs args(0, m_errorBarsShown, false, 0, 0.0, 0);
    m_owner->OnInputErrorOptionsChanged(*this, args);
}

void ZDataInput::NotifyErrorOptions(bool accuracyChanged, int limit, double value)
{
    if (m_owner == nullptr)
        return;
    // The current accuracy type goes with every notice sent here, even one that only shows or
    // hides the error bars.
    ZData::ZErrorOptionsChangedEventArgs args(m_bundleIndex, m_errorBarsShown, accuracyChanged, limit, value,
                                              m_accuracyType);
    m_owner->OnInputErrorOptionsChanged(*this, args);
}
