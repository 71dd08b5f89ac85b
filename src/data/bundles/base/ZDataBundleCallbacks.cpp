/*
 * Answers the notices that reach a bundle from its inputs and from its recovery listeners. When a
 * data set or column goes away or changes type, the input's state is saved in a listener before
 * the input is bound elsewhere, and a later notice to that listener reads the state back and
 * releases it. Data changes are turned into queued realignment records that start at the first
 * aligned row they can affect, or are passed straight on when no realignment is needed. The rest
 * converts dependent offsets between units and undoes grouped deletions and exclusions through the
 * inputs that still match.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/recovery/ZBundleEditUndo.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataCodeNames.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZUnitsDatabase.h"

#include <QtXml/QDomDocument>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int NoError = static_cast<int>(ZDataResultCode::NoError);
constexpr int TransactionIdNotFound = static_cast<int>(ZDataResultCode::TransactionIDNotFound);

// Null when the input has no unit converter. ReportUnitChange uses the result unchecked, so it may
// only be called once a converter has been found.
ZUnitConverterAdapter* UnitConverterOf(ZDataInput& input)
{
    return dynamic_cast<ZUnitConverterAdapter*>(input.FindAdapterOfType(ZDataAdapterType::UnitConverter, true));
}

bool IsFollowedGroup(int groupType, bool hasDataSetSource)
{
    // Types 2 and 3 are followed only by an input without a data set source; 1, 14 and 15 are
    // followed either way.
    return groupType == 1 || groupType == 14 || groupType == 15 ||
           ((groupType == 2 || groupType == 3) && !hasDataSetSource);
}

ZData::IDataSource* LookUpSource(const QUuid& euid)
{
    // A null id or a missing repository gives null, which the type-change code treats as having no
    // replacement to bind.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
}

}  // namespace

// ---- New and deleted data sets ----

void ZDataBundle::OnInputDataSetAdded(ZDataInput& input, ZData::ZDataSetAddedEventArgs& args)
{
    // An input bound before its data set existed (the bundle's own time or
    // wavelength column gets the data sets of the inputs bound after it)
    // takes it now, whatever order its owner bound the inputs in.
    if (!input.GetPendingDataSetId().isNull() && input.GetPendingDataSetId() == args.dataSetId) {
        BindInput(&input, input.GetDataSource(), args.dataSetId, true, true, false);
        return;
    }
    // With m_specialGroupOnly set, the follow setting and the group rules drop out: type 0x600 is
    // followed even when m_followNewDataSets is off, and no other type is.
    const bool follows = m_specialGroupOnly
                             ? args.dataGroupType == 0x600
                             : m_followNewDataSets && IsFollowedGroup(args.dataGroupType, input.HasDataSetSource());
    if (!follows)
        return;
    // Modes 3 and 1 move the input to the new data set. In other modes the input is bound again to
    // the data set its own token names, and nothing happens if it names none.
    const int mode = input.GetTrackingMode();
    if (mode == 3 || mode == 1) {
        // Kept to compare with the state after binding. An input showing number 7 ignores a new
        // data set of the same group type numbered 5, but takes one numbered 8, or one numbered 0,
        // which is exempt from the comparison.
        ZData::IDataInfo* before = input.GetDataInfo();
        // A new run's data set is followed, not a copy standing in for an
        // older run's (a user-entered column keeps one when a run it made is
        // deleted): that would take the input off the newer run it shows.
        if (before != nullptr && before->GetDataGroupType() == args.dataGroupType && args.dataGroupNumber > 0 &&
            args.dataGroupNumber < before->GetDataGroupNumber())
            return;
        BindInput(&input, input.GetDataSource(), args.dataSetId, true, false, false);
        // Binding may leave the input on the data it had, so listeners are told only of a real
        // change.
        if (input.GetDataInfo() != before) {
            ZData::ZInputDataSetChangedEventArgs changed(input.GetBundleIndex(), args.dataSetId, input.GetDataInfo(),
                                                         before);
            RaiseInputDataSetReplaced(changed);
        }
        return;
    }
    // The id is held by value, as BindInput is about to set the input's token anew.
    const QUuid pinned = input.GetSourceToken().GetDataSetID();
    if (!pinned.isNull())
        BindInput(&input, input.GetDataSource(), pinned, true, false, false);
}

void ZDataBundle::OnInputDataSetDeleted(ZDataInput& input, ZData::ZDataSetDeletedEventArgs& args)
{
    // Both are read before anything is rebound; the notice below needs the old data set and the
    // rebinding needs the old source.
    ZData::IDataInfo* dataSet = input.GetDataInfo();
    ZData::IDataSource* source = input.GetDataSource();
    if (dataSet == nullptr || source == nullptr)
        return;
    // The state must be saved while the input still shows the deleted data set. Saved after
    // BindInput, it would describe the successor and an undelete would restore the wrong one.
    if (args.keptForUndelete)
        AddListener(input.GetBundleIndex()).WatchDataSet(*source, args.dataSetId, SaveInputState(input));
    ZData::ZInputDataSetDeletedEventArgs deleted(input.GetBundleIndex(), args.dataSetId, dataSet,
                                                 args.keptForUndelete);
    // Raised before the rebinding, so handlers still find the input on the data set that is going
    // away.
    RaiseInputDataSetDeleted(deleted);
    const ZData::IDataMeasurement* measurement = input.GetMeasurement();
    // Only mode 3 moves on to the measurement's current data set; in other modes the input keeps
    // its source with a null data set id.
    const QUuid next =
        input.GetTrackingMode() == 3 && measurement != nullptr ? measurement->GetCurrentDataSetID() : QUuid();
    // The deleted data set may still be the measurement's current one.
    BindInput(&input, source, next == args.dataSetId ? QUuid() : next, true, false, false);
}

// Reads the saved state back into the input, tells of the change if the data differ, and drops the
// listener. The listener goes last because it owns the saved state.
void ZDataBundle::OnRecoverableDataSetUndeleted(ZRecoverableDataListener& listener, ZData::ZDataSetUndeletedEventArgs&)
{
    // The listener knows its input by index, so the input may be gone by now; the listener is then
    // released without a restore.
    if (ZDataInput* input = GetInput(listener.GetInputIndex())) {
        ZData::IDataInfo* before = input->GetDataInfo();
        ReadInputElement(input, listener.GetSavedState());
        if (input->GetDataInfo() != before) {
            ZData::ZInputDataSetChangedEventArgs restored(input->GetBundleIndex(),
                                                          input->GetSourceToken().GetDataSetID(),
                                                          input->GetDataInfo(), before);
            RaiseInputDataSetRestored(restored);
        }
    }
    ReleaseListener(listener);
}

// The data set kept for an undelete is now deleted in turn. The bundle is told again, this time
// with the kept flag false, and the listener has nothing left to wait for.
void ZDataBundle::OnRecoverableDataSetDeleted(ZRecoverableDataListener& listener, ZData::ZDataSetDeletedEventArgs& args)
{
    if (IsValidInput(listener.GetInputIndex())) {
        ZData::ZInputDataSetDeletedEventArgs deleted(listener.GetInputIndex(), args.dataSetId, args.dataSet, false);
        RaiseInputDataSetDeleted(deleted);
    }
    ReleaseListener(listener);
}

// ---- Deleted columns ----

void ZDataBundle::OnInputDataSourceDeleted(ZDataInput& input, ZData::ZDataSourceDeletedEventArgs& args)
{
    // Held in a local because BindInput clears the input's source, while the notice raised
    // afterwards still has to name it.
    ZData::IDataSource* source = input.GetDataSource();
    if (source == nullptr)
        return;
    if (args.keptForUndelete) {
        // Token and state are both taken before the input is unbound, since unbinding leaves
        // neither the data set id nor the column to save.
        const QUuid dataSetId = input.GetSourceToken().GetDataSetID();
        AddListener(input.GetBundleIndex()).WatchDataSource(*source, dataSetId, SaveInputState(input));
    }
    // Here the input is unbound before the notice goes out, the reverse of the order used for a
    // deleted data set, so handlers see it without a source.
    BindInput(&input, nullptr, QUuid(), true, false, false);
    ZData::ZInputDataSourceDeletedEventArgs deleted(input.GetBundleIndex(), source, args.keptForUndelete);
    RaiseInputDataSourceDeleted(deleted);
}

void ZDataBundle::OnRecoverableSourceUndeleted(ZRecoverableDataListener& listener,
                                               ZData::ZDataSourceUndeletedEventArgs&)
{
    if (ZDataInput* input = GetInput(listener.GetInputIndex())) {
        ZData::IDataSource* before = input->GetDataSource();
        ReadInputElement(input, listener.GetSavedState());
        // An input that already had this source back is left without a notice, and the time inputs
        // are not rebound for it.
        if (input->GetDataSource() != before) {
            // Time inputs without a data set source of their own have to show the same data set as
            // the restored column, so they are moved before handlers hear of the restore.
            const QUuid dataSetId = input->GetSourceToken().GetDataSetID();
            if (!dataSetId.isNull())
                BindTimeInputsTo(dataSetId);
            ZData::ZInputDataSourceChangedEventArgs restored(input->GetBundleIndex(), input->GetDataSource(), before);
            RaiseInputSourceRestored(restored);
        }
    }
    ReleaseListener(listener);
}

// Gives the data set to the inputs on a time column that have no data set source. Their column
// stays as it is; only the data set changes.
void ZDataBundle::BindTimeInputsTo(const QUuid& dataSetId)
{
    for (const auto& other : m_inputs) {
        ZData::IDataSource* source = other->GetDataSource();
        if (source != nullptr && source->GetDataSourceType() == ZDataSourceType::Time && !other->HasDataSetSource())
            BindInput(other.get(), source, dataSetId, true, false, false);
    }
}

// The column waiting for an undelete is deleted in turn: one more notice with the kept flag false,
// then the listener is dropped.
void ZDataBundle::OnRecoverableSourceDeleted(ZRecoverableDataListener& listener,
                                             ZData::ZDataSourceDeletedEventArgs& args)
{
    if (IsValidInput(listener.GetInputIndex())) {
        ZData::ZInputDataSourceDeletedEventArgs deleted(listener.GetInputIndex(), args.source, false);
        RaiseInputDataSourceDeleted(deleted);
    }
    ReleaseListener(listener);
}

// ---- Type changes ----

void ZDataBundle::OnInputDataSourceTypeChanging(ZDataInput& input, ZData::ZDataSourceTypeChangingArgs& args)
{
    // Only the notice that is not marked finished is acted on, so one type change is not bound and
    // recorded twice.
    if (args.finished)
        return;
    ZData::IDataSource* replacement = LookUpSource(args.token.GetEUID());
    // Built before BindInput so that it captures the old source and data set id; the id after the
    // change is filled in once the input is bound.
    ZData::ZInputDataSourceTypeChangingEventArgs changing(input.GetBundleIndex(), input.GetDataSource(), replacement,
                                                          input.GetSourceToken().GetDataSetID());
    if (replacement != nullptr) {
        // The listener watches the replacement, not the old column, because that is where the next
        // type change will be announced. With no replacement there is nothing to watch, and the
        // input is simply left without a source.
        ZRecoverableDataListener& listener = AddListener(input.GetBundleIndex());
        listener.WatchTypeChange(*replacement, SaveInputState(input));
        StackListener(listener);
    }
    BindInput(&input, replacement, args.token.GetDataSetID(), false, true, false);
    changing.dataSetIdAfter = input.GetSourceToken().GetDataSetID();
    RaiseInputDataSourceTypeChanging(changing);
}

// Puts back the state saved before the type change. The notice is built first for the old values,
// and its id after the change is read once the saved state is in place.
void ZDataBundle::OnRecoverableSourceTypeChanged(ZRecoverableDataListener& listener,
                                                 ZData::ZDataSourceTypeChangingArgs& args)
{
    if (ZDataInput* input = GetInput(listener.GetInputIndex())) {
        ZData::ZInputDataSourceTypeChangingEventArgs changing(input->GetBundleIndex(), input->GetDataSource(),
                                                              LookUpSource(args.token.GetEUID()),
                                                              input->GetSourceToken().GetDataSetID());
        ReadInputElement(input, listener.GetSavedState());
        changing.dataSetIdAfter = input->GetSourceToken().GetDataSetID();
        RaiseInputDataSourceTypeChanging(changing);
    }
    // Must come after the last use of the listener, which this call destroys. It also lets the
    // listener stacked below hear changes again.
    ReleaseStackedListener(listener);
}

// ---- Unit changes ----

void ZDataBundle::OnInputUnitChanged(ZDataInput& input, ZData::ZUnitChangedEventArgs& args)
{
    ZUnitConverterAdapter* converter = UnitConverterOf(input);
    if (converter == nullptr)
        return;
    // While a listener of this input waits, this notice is its second one.
    const ZRecoverableDataListener* waiting =
        NewestListener(input.GetBundleIndex(), ZRecoverableDataListener::UnitChanging, nullptr);
    // The waiting listener handles this notice itself in OnRecoverableUnitChanged. Going on here
    // would add another listener and undo the saved display unit it restores.
    if (waiting != nullptr && waiting->HearsChanges())
        return;
    ZData::IDataSource* source = input.GetDataSource();
    ZUnitConverter& units = converter->GetConverter();
    // Both units are read before either is set, as the choice of display unit and the notices
    // compare with them.
    const int oldBase = units.GetBaseUnit();
    const int oldDisplay = units.GetConverterUnit();
    if (source != nullptr) {
        // The display unit is stored so that a later unit change of this source can bring it back.
        // The base unit is not stored, since that later notice carries it.
        ZRecoverableDataListener& listener = AddListener(input.GetBundleIndex());
        listener.WatchUnitChange(*source, oldDisplay);
        StackListener(listener);
    }
    // Held to the end of the method, so statistics stay paused while the two units are set one
    // after the other and while the change is reported.
    const StatisticsPause pause(*this);
    units.SetBaseUnit(args.newUnit);
    // The display unit follows when it was the same as the base or when the new unit belongs to
    // another group. With base A and display A, a change to B shows B; with base A and display C,
    // a change to B within the group keeps C.
    if (!ZUnitsDatabase::AreUnitsInSameGroup(args.oldUnit, args.newUnit) || oldDisplay == oldBase)
        units.SetConverterUnit(args.newUnit);
    ReportUnitChange(input, oldBase, oldDisplay);
}

// Takes the new base unit from the notice but the display unit from the listener, so a display
// unit replaced by the earlier change comes back.
void ZDataBundle::OnRecoverableUnitChanged(ZRecoverableDataListener& listener, ZData::ZUnitChangedEventArgs& args)
{
    ZDataInput* input = GetInput(listener.GetInputIndex());
    ZUnitConverterAdapter* converter = input != nullptr ? UnitConverterOf(*input) : nullptr;
    if (converter != nullptr) {
        ZUnitConverter& units = converter->GetConverter();
        const int oldBase = units.GetBaseUnit();
        const int oldDisplay = units.GetConverterUnit();
        const StatisticsPause pause(*this);
        units.SetBaseUnit(args.newUnit);
        units.SetConverterUnit(listener.GetSavedUnit());
        ReportUnitChange(*input, oldBase, oldDisplay);
    }
    ReleaseStackedListener(listener);
}

// Tells of the display unit first, then of the base unit, each against the values the caller read
// before setting them.
void ZDataBundle::ReportUnitChange(ZDataInput& input, int oldBase, int oldDisplay)
{
    const ZUnitConverter& units = UnitConverterOf(input)->GetConverter();
    const int i = input.GetBundleIndex();
    // When both old units were custom, the display notice is sent even if the id is the same as
    // before.
    if (units.GetConverterUnit() != oldDisplay ||
        (oldBase == UnitIds::CustomUnit && oldDisplay == UnitIds::CustomUnit)) {
        ZData::ZInputUnitChangedEventArgs display(i, oldDisplay, units.GetConverterUnit());
        RaiseInputDisplayUnitChanged(display);
    }
    if (units.GetBaseUnit() != oldBase) {
        ZData::ZInputUnitChangedEventArgs base(i, oldBase, units.GetBaseUnit());
        RaiseInputSourceUnitChanged(base);
    }
    // Only an input with a data set source leads to a realignment here; for others the notices are
    // all that is sent.
    if (input.HasDataSetSource())
        ResetAlignment(2, 0, false);
}

// ---- The listener list ----

std::unique_ptr<QDomDocument> ZDataBundle::SaveInputState(ZDataInput& input)
{
    // The document owns the element, so it is handed over whole; a listener can then keep the
    // state for ReadInputElement for as long as it waits.
    auto document = std::make_unique<QDomDocument>();
    QDomElement state = document->createElement(QStringLiteral("BundleInputSaveState"));
    document->appendChild(state);
    WriteInputElement(&input, state);
    return document;
}

// The reference stays good while more listeners are added, because the list holds pointers. It
// ends when the listener is released.
ZRecoverableDataListener& ZDataBundle::AddListener(int inputIndex)
{
    m_recoveryListeners.push_back(std::make_unique<ZRecoverableDataListener>(*this, inputIndex));
    return *m_recoveryListeners.back();
}

// Searches from the back, where AddListener appends, so the first match is the newest. The
// exception lets a listener just added find the one before it.
ZRecoverableDataListener* ZDataBundle::NewestListener(int inputIndex, int mode,
                                                      const ZRecoverableDataListener* except) const
{
    for (auto it = m_recoveryListeners.rbegin(); it != m_recoveryListeners.rend(); ++it) {
        ZRecoverableDataListener* listener = it->get();
        if (listener != except && listener->GetInputIndex() == inputIndex && listener->GetMode() == mode)
            return listener;
    }
    return nullptr;
}

// Of the listeners for one input and mode, only the newest may hear changes. Otherwise a single
// notice would run several restores over each other. The new listener must already be in the list.
void ZDataBundle::StackListener(ZRecoverableDataListener& listener)
{
    if (ZRecoverableDataListener* previous = NewestListener(listener.GetInputIndex(), listener.GetMode(), &listener))
        previous->SetHearsChanges(false);
}

void ZDataBundle::ReleaseStackedListener(ZRecoverableDataListener& listener)
{
    // Copied out because ReleaseListener destroys the object they are read from.
    const int inputIndex = listener.GetInputIndex();
    const int mode = listener.GetMode();
    const bool wasNewest = NewestListener(inputIndex, mode, nullptr) == &listener;
    ReleaseListener(listener);
    // With L1 and L2 stacked, releasing L2 makes L1 hear changes again, while releasing L1 first
    // changes nothing, as L2 is still the one that hears.
    if (wasNewest) {
        if (ZRecoverableDataListener* previous = NewestListener(inputIndex, mode, nullptr))
            previous->SetHearsChanges(true);
    }
}

void ZDataBundle::ReleaseListener(ZRecoverableDataListener& listener)
{
    // Found by address, so a listener that is no longer in the list is left alone. Callers must
    // not touch the reference afterwards.
    const auto found = std::find_if(m_recoveryListeners.begin(), m_recoveryListeners.end(),
                                    [&listener](const auto& held) { return held.get() == &listener; });
    if (found == m_recoveryListeners.end())
        return;
    // Taken out before it is deleted: its unsubscriptions may reach the list.
    std::unique_ptr<ZRecoverableDataListener> released = std::move(*found);
    m_recoveryListeners.erase(found);
}

// ---- Data changes and frames ----

namespace {

// The first of the master's rows 0 .. last whose independent value is not
// below the bound; last + 1 when none. The master's values are in order, so
// these rows are the last ones: they are found by steps doubling back from
// last and a bisection, a few reads for a change near the end.
unsigned FirstMasterRowNotBelow(ZDataInput& master, double bound, unsigned last)
{
    // A row that cannot be read or has no valid value counts as not below, which moves the result
    // towards earlier rows and so to more realignment.
    const auto below = [&master, bound](unsigned row) {
        ZDataValue time;
        return master.ReadIndependentValueAtIndex(static_cast<int>(row), time) == ZDataResultCode::NoError &&
               time.IsValid() && time.GetStoredValue() < bound;
    };
    unsigned high = last + 1;  // not below, or past the rows
    unsigned low = 0;          // below once found
    bool lowFound = false;
    // With last 100 and the answer 97, the probes are 100, 98 and 94. Row 94 is below the bound,
    // which leaves 94 to 98 for the bisection; it reads 96 and 97 and returns 97.
    for (unsigned step = 1; !lowFound;) {
        // Stops at row 0, since the subtraction would wrap round in unsigned arithmetic.
        const unsigned probe = high > step ? high - step : 0;
        if (below(probe)) {
            low = probe;
            lowFound = true;
        } else if (probe == 0) {
            return 0;
        } else {
            high = probe;
            step *= 2;
        }
    }
    // Row low is known to be below and high is not, or lies past the rows. Both hold through the
    // loop, so high is the answer once they are neighbours.
    while (high - low > 1) {
        const unsigned middle = low + (high - low) / 2;
        (below(middle) ? low : high) = middle;
    }
    return high;
}

}  // namespace

// Finds the earliest aligned row whose cell for this input may have used a row from first on. It
// errs towards 0, which realigns everything, whenever that cannot be worked out.
unsigned ZDataBundle::FirstRowReadingChange(ZDataInput& input, unsigned first, unsigned aligned)
{
    // The cells before an input's first sample are extrapolated from its
    // rows 0 and 1.
    if (first <= 1)
        return 0;
    // The master's row e gives aligned row e. The master's rows before first
    // kept their times, so the rows before first - 1 kept every input's
    // cell, the master's own found at its own time; row first - 1 is
    // realigned too, as a row of equal time may now be found there.
    if (&input == m_masterInput)
        return first - 1;
    // A cell at a time below the input's row first - 1 was taken from rows
    // before first, the cells at or after it may have been from row first on
    // (as an exact match or a neighbour of an interpolation). The rows before
    // first kept their times; an unordered master has cells of any time in
    // any row.
    ZDataValue kept;
    if (m_masterInput == nullptr || !m_masterInput->HasOrderedAxis() ||
        input.ReadIndependentValueAtIndex(static_cast<int>(first) - 1, kept) != ZDataResultCode::NoError ||
        !kept.IsValid())
        return 0;
    // The tolerance widens the range, as a master time slightly below the kept one can still match
    // it. For a kept time of 5.0 and a tolerance of 0.1, rows from 4.9 on are taken again.
    return FirstMasterRowNotBelow(*m_masterInput, kept.GetStoredValue() - m_valueTolerance, aligned);
}

// Sorts a change three ways: passed on unaligned when there is no alignment, passed on at once
// when it cannot move aligned rows, and otherwise queued as a record from the first affected row.
void ZDataBundle::OnInputDataChanged(ZDataInput& input, ZData::ZDataChangedEventArgs& args)
{
    // As unsigned, a last index of -1 becomes the largest value, so an open-ended change also lies
    // at or after any first row.
    const unsigned first = static_cast<unsigned>(args.firstIndex);
    const unsigned last = static_cast<unsigned>(args.lastIndex);
    const int kind = args.changeKind;
    const unsigned ignoreFlag = args.visibilityOnly ? ZBundleChangeRecord::IgnoreForCalculation : 0u;
    if (m_effectiveAlignmentMode == NoAlignment) {
        // Without alignment the input's rows are the bundle's rows, so they are reported as they
        // are; open-ended and backward ranges are dropped.
        if (args.lastIndex != -1 && last >= first) {
            ZData::ZBundleDataChangedEventArgs passed(args.firstIndex, args.lastIndex, args.lastIndex, 3, 1, 3, false);
            m_lastReportedIndex = args.lastIndex;
            RaiseDataChanged(passed);
        }
        return;
    }
    const bool measurementOrNone = input.GetDataSource() == nullptr || input.IsSourceMeasurement() != nullptr;
    const bool attributeChange = kind == ZDataChangeKind::Attribute_Selection ||
                                 kind == ZDataChangeKind::Attribute_Exclusion ||
                                 kind == ZDataChangeKind::Attribute_Preview;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const bool replaySwitching = repository != nullptr && repository->IsReplaySwitching();
    // Changes of sources other than measurements, and those of selection, exclusion or preview
    // attributes, do not go through the queue. They are reported directly with the last aligned
    // row.
    if (!measurementOrNone || attributeChange) {
        if (args.rebuild) {
            RemoveAllPreviews();
            m_previewsReset = true;
        }
        // These two members hold only while the notice is being raised, so handlers can ask the
        // bundle about it; they are cleared straight after.
        m_currentChangeFlag = replaySwitching;
        ZData::ZBundleDataChangedEventArgs passed(args.firstIndex, args.lastIndex, m_lastAlignedIndex, kind, 1, kind,
                                                  args.visibilityOnly);
        RaiseDataChanged(passed);
        m_currentChangeFlag = false;
        m_previewsReset = false;
        return;
    }
    m_alignmentIdle = false;
    const unsigned aligned = static_cast<unsigned>(input.GetLastOutputIndex());
    // The highest row any input has been aligned to. Inputs without output are skipped, because
    // their index as unsigned would beat every real row.
    unsigned newest = ZBundleChangeRecord::Open;
    for (const auto& other : m_inputs) {
        const unsigned row = static_cast<unsigned>(other->GetLastOutputIndex());
        if (row != ZBundleChangeRecord::Open && (newest == ZBundleChangeRecord::Open || row > newest))
            newest = row;
    }
    // By default the work starts after the rows already aligned: 99 gives 100. An input with no
    // output has -1, and adding 1 to its unsigned form wraps to 0.
    unsigned start = aligned + 1;
    // Rows appended after the input's last sample are read by no aligned
    // cell yet: an aligned cell past the input's old end either ends the
    // alignment (common length) or stays empty.
    if (aligned != ZBundleChangeRecord::Open && kind != ZDataChangeKind::Appended)
        start = std::min(start, input.HasOutput() ? FirstRowReadingChange(input, first, aligned) : first);
    bool inside = false;
    unsigned limit = ZBundleChangeRecord::Open;
    if (kind == ZDataChangeKind::Deleted) {
        // A deletion queues two records: this one with sub kind 4, then the common one below with
        // sub kind 3, both from the same start row.
        QueueChange(start, last, 1, 4, ZBundleChangeRecord::Open, ignoreFlag);
    } else {
        // The change reaches into rows already given out. With newest 99 and start 40, the limit
        // is 39 and CutBack is set below; with start 100 nothing is cut back.
        inside = newest != ZBundleChangeRecord::Open && newest >= start;
        limit = inside ? start - 1 : ZBundleChangeRecord::Open;
    }
    int subKind = kind;
    // An append counts as sub kind 1 only outside a running frame; within one it is handled like a
    // deletion, as sub kind 3.
    if (kind == ZDataChangeKind::Deleted || (kind == ZDataChangeKind::Appended && m_frameInProgress))
        subKind = 3;
    else if (kind == ZDataChangeKind::Appended)
        subKind = 1;
    unsigned flags = (replaySwitching ? ZBundleChangeRecord::AnnounceAsCurrent : 0u) |
                     (inside ? ZBundleChangeRecord::CutBack : 0u);
    // A rebuild overrides whatever range was worked out above: everything is cut back and aligned
    // again from row 0, and the previews are evaluated anew.
    if (args.rebuild) {
        flags |= ZBundleChangeRecord::CutBack | ZBundleChangeRecord::ReevaluatePreviews;
        subKind = 3;
        limit = ZBundleChangeRecord::Open;
        start = 0;
    }
    QueueChange(start, last, 1, subKind, limit, flags | ignoreFlag);
}

// Passes the edit on at once, without a queued record, so this notice alone causes no realignment.
void ZDataBundle::OnInputEdited(ZDataInput&, ZData::ZDataChangedEventArgs& args)
{
    ZData::ZBundleDataChangedEventArgs edited(args.firstIndex, args.lastIndex, m_lastAlignedIndex, args.changeKind, 1,
                                              args.changeKind, args.visibilityOnly);
    RaiseDataChanged(edited);
}

void ZDataBundle::OnInputLiveStarted(ZDataInput&)
{
    // The frame flags are set before the alignment is reset, so the reset already runs with the
    // frame open.
    m_frameComplete = false;
    m_frameInProgress = true;
    ResetAlignment(0, 0, false);
    ApplyTrackedDataGroup(TrackedDataGroup());
}

void ZDataBundle::OnInputLiveStopped(ZDataInput&)
{
    // The input marked its own frame complete before it told the bundle.
    const bool allComplete = std::all_of(m_inputs.begin(), m_inputs.end(),
                                         [](const auto& input) { return input->IsFillComplete(); });
    if (!allComplete) {
        m_frameComplete = false;
        return;
    }
    m_frameComplete = true;
    m_frameInProgress = false;
    // Forgets what was aligned during the frame, so the open-ended record queued next starts every
    // input from its first row.
    for (const auto& input : m_inputs)
        input->SetLastOutputIndex(-1);
    QueueChange(0, ZBundleChangeRecord::Open, 1, m_burstMode != 0 ? 8 : 3, ZBundleChangeRecord::Open, 0);
    // Handled now instead of waiting for the change timer, so the finished frame is aligned before
    // the tracked data group is applied.
    ProcessPendingChanges();
    ApplyTrackedDataGroup(TrackedDataGroup());
}

// ---- Notices passed on ----

void ZDataBundle::OnInputDataTypeChanged(ZDataInput& input, ZData::ZDataTypeChangedEventArgs& args)
{
    if (ZUnitConverterAdapter* converter = UnitConverterOf(input))
        converter->SetValueType(args.newType);
}

// Moves the input's token between the independent sources. For a change from type 1 to type 2,
// sources of type 1 lose it and those of type 2 gain it; if both types are equal nothing moves.
void ZDataBundle::OnInputIndependentVariableTypeChanged(ZDataInput& input,
                                                        ZData::ZIndependentVariableTypeChangedEventArgs& args)
{
    if (m_inputsDetached || input.GetDataSource() == nullptr)
        return;
    const ZDataToken token = input.GetSourceToken();
    for (ZData::IIndependentMeasurement* source : std::as_const(m_independentSources)) {
        const auto* measurement = dynamic_cast<const ZData::IDataMeasurement*>(source);
        if (measurement == nullptr)
            continue;
        const int type = measurement->GetIndependentVariableType();
        if (type == args.oldType && type != args.newType)
            source->RemoveAssociation(token);
        else if (type == args.newType && type != args.oldType)
            source->AddAssociation(token);
    }
}

void ZDataBundle::OnInputSingletonValueChanged(ZDataInput& input, ZData::ZDataSetSingletonValueChangedEventArgs&)
{
    const ZData::IDataInfo* info = input.GetDataInfo();
    // Covers the input's samples: 5 samples give rows 0 to 4, and an input without data or samples
    // still reports 0 to 0.
    const int count = info != nullptr ? static_cast<int>(input.GetSampleCount()) : 0;
    ZData::ZBundleDataChangedEventArgs changed(0, count > 0 ? count - 1 : 0, 0, 3, 1, 3, false);
    RaiseDataChanged(changed);
}

void ZDataBundle::OnInputStatsChanged(ZDataInput&, ZData::ZDataStatsEventArgs& args)
{
    RaiseStatistics(args);
}

void ZDataBundle::OnInputNumberFormatterChanged(ZDataInput&, ZData::ZInputNumberFormatterChangedEventArgs& args)
{
    RaiseInputNumberFormatChanged(args);
}

void ZDataBundle::OnInputErrorOptionsChanged(ZDataInput&, ZData::ZErrorOptionsChangedEventArgs& args)
{
    RaiseErrorOptionsChanged(args);
}

// ---- Offsets and undo ----

int ZDataBundle::SetInputDataOffset(int i, double value)
{
    return ApplyInputDataOffset(i, value, false);
}

int ZDataBundle::AddInputDataOffset(int i, double value)
{
    return ApplyInputDataOffset(i, value, true);
}

// Sets or adds an offset given in the input's unit. The conversion comes before the addition,
// because the data set's present offset is already in its own unit.
int ZDataBundle::ApplyInputDataOffset(int i, double value, bool add)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return static_cast<int>(ZDataResultCode::InputIndexInvalid);
    const ZData::IDataInfo* info = input->GetDataInfo();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!input->HasDataSetSource() || info == nullptr || repository == nullptr)
        return static_cast<int>(ZDataResultCode::NoDataConnection);
    // The value is shown in the input's unit; the data set stores its own.
    ZDataValue converted(value);
    input->ToSourceUnits(converted);
    // A value that cannot be converted becomes NaN. Adding the old offset keeps it NaN, and that
    // is what the repository receives.
    double offset = converted.IsValid() ? converted.ToDouble() : std::numeric_limits<double>::quiet_NaN();
    if (add)
        offset += info->GetDependentDataOffset();
    const ZDataToken token = input->GetSourceToken();
    return repository->SetDependentDataOffset(token.GetEUID(), token.GetDataSetID(), offset);
}

// The way back from ApplyInputDataOffset: the stored offset converted to the input's unit. No
// input or no data gives 0, a failed conversion NaN.
double ZDataBundle::GetInputDataOffset(int i) const
{
    ZDataInput* input = GetInput(i);
    const ZData::IDataInfo* info = input != nullptr ? input->GetDataInfo() : nullptr;
    if (info == nullptr)
        return 0.0;
    ZDataValue offset(info->GetDependentDataOffset());
    input->ToInputUnits(offset);
    return offset.IsValid() ? offset.ToDouble() : std::numeric_limits<double>::quiet_NaN();
}

// Returns the first match in bundle order, so when several inputs show the same data the lowest
// index wins. The flags decide how strictly the repository compares.
ZDataInput* ZDataBundle::FindInputForToken(const ZDataToken& token, int flags) const
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || token.GetEUID().isNull())
        return nullptr;
    for (const auto& input : m_inputs) {
        if (repository->TokensMatch(input->GetSourceToken(), token, flags))
            return input.get();
    }
    return nullptr;
}

int ZDataBundle::DeleteInputRanges(const std::vector<ZBundleIndexRange>& ranges)
{
    return ZBundleEditUndo(*this).DeleteInputRanges(ranges);
}

int ZDataBundle::UndoLastDeletion()
{
    // An empty stack counts as success here, while UndoLastExclusion answers TransactionIdNotFound
    // for the same case. The check is also needed because UndoGroup takes the last group without
    // testing.
    return m_deletionUndoStack.empty() ? NoError : UndoGroup(m_deletionUndoStack, true);
}

int ZDataBundle::UndoLastExclusion()
{
    return m_exclusionUndoStack.empty() ? TransactionIdNotFound : UndoGroup(m_exclusionUndoStack, false);
}

int ZDataBundle::UndoGroup(std::vector<ZBundleEditGroup>& stack, bool deletion)
{
    // The group leaves the stack before any record is tried, so it is used up even if some records
    // fail.
    ZBundleEditGroup group = std::move(stack.back());
    stack.pop_back();
    // Undone in reverse, since each edit was made on the rows its predecessors had left.
    for (auto record = group.records.rbegin(); record != group.records.rend(); ++record) {
        ZDataInput* input = FindInputForToken(record->token, 0x30);
        // No input shows this data any more. The record keeps the result it already had, which the
        // search below still looks at.
        if (input == nullptr)
            continue;
        const ZDataResultCode result =
            deletion ? input->RecoverDeletedBlock(record->blockId) : input->UndoExclusion(record->blockId);
        record->result = static_cast<int>(result);
        // Selections are moved back only for deletions, because an exclusion leaves the rows where
        // they are.
        if (ZSelectionManager* manager = ZSelectionManager::ExistingInstance();
            deletion && manager != nullptr && !record->selectionId.isNull())
            manager->RestoreShiftedSelections(record->selectionId);
    }
    const auto failed = [](const ZBundleEditRecord& record) {
        return record.result != NoError && record.result != TransactionIdNotFound;
    };
    // One failure does not stop the others; only the code to return is picked here. With failures
    // in records 0 and 2, a deletion returns that of record 0 and an exclusion that of record 2.
    if (deletion) {
        const auto found = std::find_if(group.records.begin(), group.records.end(), failed);
        return found != group.records.end() ? found->result : NoError;
    }
    const auto found = std::find_if(group.records.rbegin(), group.records.rend(), failed);
    return found != group.records.rend() ? found->result : NoError;
}
