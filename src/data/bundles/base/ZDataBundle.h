#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/bundles/alignment/ISliceClock.h"
#include "data/bundles/alignment/ZAlignedRunWalk.h"
#include "data/bundles/alignment/ZBundleChangeQueue.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/base/IInputOwner.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZBundleIndexRange.h"
#include "data/bundles/base/ZBundleTaskArgs.h"
#include "data/bundles/recovery/IRecoverableDataListenerOwner.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class ZDataAdapter;
class ZDataInput;
class IBundleDescriptionNode;
class IBundleDescriptionWriter;
class ZRecoverableDataListener;
class ZDataValue;
class ZStringDataValue;
class ZTimer;
struct ZTimerElapsedEventArgs;
class ZSelectionScope;
class ZSelectionSet;
class ZInterpolationController;
class ZDataSource;
class ZUnitConverter;

namespace ZData {
class IDataInfo;
class IDataRead;
class IDataBundleOwner;
class ZInterpolatedValuesResultArgs;
class IDataSource;
class IIndependentMeasurement;
class IRepository;
class DataCollectionEventArgs;
class ManualSamplingTargetsChangedEventArgs;
}  // namespace ZData

// One edit of one input that the bundle can undo: the input's token and the
// block the input's delete or exclude operation answered.
struct ZBundleEditRecord {
    ZDataToken token;
    QUuid blockId;
    // A selection deleted together with the data; null when none.
    QUuid selectionId;
    int result = 0;
};

// The edits of one user action, undone together.
struct ZBundleEditGroup {
    QUuid id;
    std::vector<ZBundleEditRecord> records;
};

// The bundle's copy of the repository's data-collection record.
struct ZBundleCollectionState {
    int state = 0;
    int previousState = 0;
    QUuid collectingDataSetId;
    double previewSpan = 0.0;
    bool spanEnabled = false;
    QVector<ZDataToken> targets;
};

// The common base of every data bundle: an ordered list of inputs, each bound
// to a column and one of its data sets, kept aligned on one independent axis
// so that row i of every input belongs to the same moment or sample number.
// The kinds add the bundle's read face and raise its events through the
// hooks below. Lives on the data-engine thread and takes no lock of its own.
class ZDataBundle : public IInputOwner,
                    public IBundleDetail,
                    public IRecoverableDataListenerOwner,
                    public ZEventHandlerHost {
public:
    // Alignment modes.
    static constexpr int NoAlignment = 0;
    static constexpr int ByIndex = 1;
    static constexpr int ByOwnIndependent = 2;
    static constexpr int ByTimeInput = 3;

    // Data sets an input is bound to when none is named.
    static const QUuid IndexColumnDataSet;
    static const QUuid FrequencyColumnDataSet;
    static const QUuid OwnIndependentDataSet;
    // A token with this EUID keeps the input's source and changes its data set.
    static const QUuid RunSelectorEuid;

    explicit ZDataBundle(ZData::IDataBundleOwner* owner);
    ~ZDataBundle() override;
    ZDataBundle(const ZDataBundle&) = delete;
    ZDataBundle& operator=(const ZDataBundle&) = delete;

    // ---- Identity and owner ----
    QUuid GetBundleId() const override { return m_bundleId; }
    ZData::IDataBundleOwner* GetOwner() const { return m_owner; }
    void ClearOwner() { m_owner = nullptr; }
    // The owner has handed the bundle back; it waits for a later tick to be
    // deleted, while what the owner lent it may already be freed.
    virtual void LetGoOfBorrowedParts() {}
    double PrepareMaster() override;
    double GetMasterPeriod() const override;

    // ---- Inputs ----
    int GetInputCount() const override { return static_cast<int>(m_inputs.size()); }
    ZDataInput* GetInput(int i) const override;
    bool IsValidInput(int i) const { return i >= 0 && i < GetInputCount(); }
    // A new unbound input owned by the bundle, appended at the end.
    ZDataInput* CreateInput();
    // The new input's index, or -1 (unknown source, video source, or a kind
    // with fixed inputs).
    virtual int AddInput(const ZDataToken& token);
    virtual void RemoveInput(int i);
    // Binds the input; unless useGivenDataSet, the data set is resolved from
    // the given id and GenericTokenMode.
    // value is the repository's replacement flag, passed to the replaced
    // event.
    void BindInput(ZDataInput* input, ZData::IDataSource* source, const QUuid& dataSetId, bool useGivenDataSet,
                   bool raiseEvents, bool replaced, int value = 0);
    void SetInputSource(int i, const ZDataToken& token);
    void RebindInput(int i, const QUuid& dataSetId);
    void ClearInputSource(int i);
    bool AnyInputHasDataSetSource() const;
    // The independent source of that kind kept for this bundle; asks the
    // repository for a private one when there is none (null when it makes
    // none). A time or date-time one gets the own independent input.
    ZData::IIndependentMeasurement* GetIndependentSource(int kind);
    const QList<ZData::IIndependentMeasurement*>& GetIndependentSources() const { return m_independentSources; }
    // The input bound to the bundle's own time or date-time column; null
    // until one was made.
    ZDataInput* GetOwnIndependentInput() const { return m_ownIndependentInput.get(); }
    // Binds input i to the repository's column with that EUID and the
    // data set the input reads now, resolved as for a new source.
    void SetInputSourceById(int i, const QUuid& euid);
    // The repository's built-in column token of the source's independent
    // kind; the null token for a source that is not an independent column.
    static ZDataToken BuiltInIndependentToken(const ZData::IDataSource& source);
    // Inputs on the old column are re-bound to the new one of the same
    // generic type, unless the owner refuses.
    void ReplaceInputSource(const QUuid& oldId, const QUuid& newId, int flag);

    // ---- Adapters ----
    // The adapter a settings record describes (its action is the category,
    // its rank the code); null for a type the bundle does not make.
    static ZDataAdapter* MakeAdapter(const ZAdapterSettings& settings);
    bool SetInputAdapterSettings(int i, const ZAdapterSettings& settings);
    void ChangeAdapterChain(ZDataInput& input, const std::function<void()>& change) override;
    // 0 or 6 (bad index).
    int SetInputDisplayUnit(int i, int unit);

    // ---- Detaching and previews ----
    void SetInputsDetached(bool detached);
    bool AreInputsDetached() const { return m_inputsDetached; }
    void SetPreviewLength(int length) { m_previewLength = length; }
    int GetPreviewLength() const { return m_previewLength; }
    void SetPreviewEnabled(bool enabled) { m_previewEnabled = enabled; }
    bool IsPreviewEnabled() const { return m_previewEnabled; }
    void SetPreviewAlways(bool always) { m_previewAlways = always; }
    bool GetPreviewAlways() const { return m_previewAlways; }
    bool ArePreviewsReset() const { return m_previewsReset; }
    // Chooses and installs the live preview the collection state asks for:
    // in manual sampling every input's, before a start the given input's.
    void ApplyPreview(ZDataInput& input);
    // Takes the preview the input carries out of its chain.
    void RemovePreview(ZDataInput& input);
    // Once: every input, and every input made later, stops hearing its
    // column's data-set notices, and added inputs get no statistics.
    void DetachAllInputs();
    bool AreInputEventsDetached() const { return m_inputEventsDetached; }

    // ---- Searching ----
    // The row of input i whose value is nearest the target on one side
    // (upward the smallest greater value); ascending values of a data set
    // read directly are searched by halves, others in blocks.
    int FindNearestValue(int i, const ZDataValue& target, bool upward, ZDataValue& value, ZStringDataValue& text,
                         int& row, bool& more);

    // ---- Modes ----
    int GetGenericTokenMode() const override { return m_genericTokenMode; }
    void SetGenericTokenMode(int mode) { m_genericTokenMode = mode; }
    int GetAlignmentMode() const { return m_alignmentMode; }
    void SetAlignmentMode(int mode);
    int GetEffectiveAlignmentMode() const { return m_effectiveAlignmentMode; }
    int GetCommonLengthMode() const { return m_commonLengthMode; }
    void SetCommonLengthMode(int mode) { m_commonLengthMode = mode; }
    double GetValueTolerance() const { return m_valueTolerance; }
    int GetBurstMode() const override { return m_burstMode; }
    void SetBurstMode(int mode) override;
    bool GetForceDataGroup2() const { return m_forceDataGroup2; }
    void SetForceDataGroup2(bool force);
    void BeginUpdate() { m_updateSuspended = true; }
    void EndUpdate(bool quiet);
    void SetUpdatePending() { m_updatePending = true; }
    void ClearUpdatePending();
    bool IsUpdatePending() const { return m_updatePending; }

    // ---- Tracking ----
    int GetAllInputTrackingMode() const { return m_allInputTrackingMode; }
    // Stores and copies to every input; answers the input count.
    int SetAllInputTrackingMode(int mode);
    // Tracking 0 for true (stay), 3 for false (follow the newest run).
    int SetAllInputsTracking(bool stay);
    bool IsAllInputLocked() const { return m_allInputTrackingMode == 3; }
    void LockInput(int i);
    void UnlockInput(int i);
    bool IsInputLocked(int i) const;
    // The tracked data group the rule gives now.
    int TrackedDataGroup() const;
    void ApplyTrackedDataGroup(int group);

    // ---- Alignment ----
    void QueueChange(unsigned first, unsigned last, int kind, int subKind, unsigned limit, unsigned flags);
    void ResetAlignment(int kind, int subKind, bool reportDropped);
    void AlignStep();
    void ProcessPendingChanges();
    // Aligns every row up to limit at once, in chunks.
    void UpdateData(int limit, bool showProgress);
    // Seen after the chunk that runs; a request outside UpdateData is
    // dropped by the next one.
    void CancelUpdateData() { m_updateCancelRequested = true; }
    void ComputeEffectiveAlignmentMode();
    void SelectMasterInput();
    ZDataInput* GetMasterInput() const { return m_masterInput; }
    int GetTimeInputCount() const { return m_timeInputCount; }
    int GetAlignedCount() const;
    int GetLastAlignedIndex() const { return m_lastAlignedIndex; }
    int GetLastReportedIndex() const { return m_lastReportedIndex; }
    bool IsAlignmentIdle() const override { return m_alignmentIdle; }
    bool GetCurrentChangeFlag() const { return m_currentChangeFlag; }
    double GetSliceBudget() const { return m_sliceBudget; }
    const ZBundleChangeQueue& GetChangeQueue() const { return m_changeQueue; }
    void SetSliceClock(std::unique_ptr<ISliceClock> clock) { m_sliceClock = std::move(clock); }
    // The change timer runs while changes are queued.
    bool IsChangeTimerActive() const;

    // ---- Input owner ----
    void OnInputDataSetAdded(ZDataInput& input, ZData::ZDataSetAddedEventArgs& args) override;
    void OnInputDataSetDeleted(ZDataInput& input, ZData::ZDataSetDeletedEventArgs& args) override;
    void OnInputUnitChanged(ZDataInput& input, ZData::ZUnitChangedEventArgs& args) override;
    void OnInputDataSourceDeleted(ZDataInput& input, ZData::ZDataSourceDeletedEventArgs& args) override;
    void OnInputDataSourceTypeChanging(ZDataInput& input, ZData::ZDataSourceTypeChangingArgs& args) override;
    void OnInputDataChanged(ZDataInput& input, ZData::ZDataChangedEventArgs& args) override;
    void OnInputEdited(ZDataInput& input, ZData::ZDataChangedEventArgs& args) override;
    void OnInputLiveStarted(ZDataInput& input) override;
    void OnInputLiveStopped(ZDataInput& input) override;
    void OnInputDataTypeChanged(ZDataInput& input, ZData::ZDataTypeChangedEventArgs& args) override;
    void OnInputStatsChanged(ZDataInput& input, ZData::ZDataStatsEventArgs& args) override;
    void OnInputNumberFormatterChanged(ZDataInput& input, ZData::ZInputNumberFormatterChangedEventArgs& args) override;
    void OnInputSingletonValueChanged(ZDataInput& input, ZData::ZDataSetSingletonValueChangedEventArgs& args) override;
    void OnInputIndependentVariableTypeChanged(ZDataInput& input,
                                               ZData::ZIndependentVariableTypeChangedEventArgs& args) override;
    void OnInputErrorOptionsChanged(ZDataInput& input, ZData::ZErrorOptionsChangedEventArgs& args) override;
    void SetIndependentSources(const QList<ZData::IIndependentMeasurement*>& sources) override;
    bool HasSelections() const override;
    QUuid ResolveErrorDataSetToken(int inputIndex, int limit, const ZDataToken& token) override;

    // ---- Recovery of deleted and changed data ----
    void OnRecoverableDataSetUndeleted(ZRecoverableDataListener& listener,
                                       ZData::ZDataSetUndeletedEventArgs& args) override;
    void OnRecoverableDataSetDeleted(ZRecoverableDataListener& listener,
                                     ZData::ZDataSetDeletedEventArgs& args) override;
    void OnRecoverableSourceUndeleted(ZRecoverableDataListener& listener,
                                      ZData::ZDataSourceUndeletedEventArgs& args) override;
    void OnRecoverableSourceDeleted(ZRecoverableDataListener& listener,
                                    ZData::ZDataSourceDeletedEventArgs& args) override;
    void OnRecoverableSourceTypeChanged(ZRecoverableDataListener& listener,
                                        ZData::ZDataSourceTypeChangingArgs& args) override;
    void OnRecoverableUnitChanged(ZRecoverableDataListener& listener, ZData::ZUnitChangedEventArgs& args) override;
    void ReleaseListener(ZRecoverableDataListener& listener) override;
    // Oldest first.
    const std::vector<std::unique_ptr<ZRecoverableDataListener>>& GetRecoveryListeners() const
    {
        return m_recoveryListeners;
    }
    bool GetFollowNewDataSets() const { return m_followNewDataSets; }
    void SetFollowNewDataSets(bool follow) { m_followNewDataSets = follow; }
    bool GetSpecialGroupOnly() const { return m_specialGroupOnly; }
    void SetSpecialGroupOnly(bool only) { m_specialGroupOnly = only; }
    bool GetAppendedAsChanged() const { return m_appendedAsChanged; }
    void SetAppendedAsChanged(bool appended) { m_appendedAsChanged = appended; }
    // The input's token; with includeDeleted, a deleted column or data set
    // is named by the newest recovery listener of the input keeping it.
    ZDataToken GetInputTokenIncludingDeleted(int i, bool includeDeleted) const;
    // Shift the stored values of the data set input i reads, given in the
    // input's unit: 6 bad index, 8 without data set, else the repository's
    // answer.
    int SetInputDataOffset(int i, double value);
    int AddInputDataOffset(int i, double value);
    // The data set's offset in the input's unit; 0 for a bad i or without
    // a data set.
    double GetInputDataOffset(int i) const;
    // Deletes aligned rows of the inputs as one undoable group; the index
    // selections after each deleted block move down with it and come back
    // with its undo. Answers the first failure.
    int DeleteInputRanges(const std::vector<ZBundleIndexRange>& ranges);
    // The deletion and exclusion operations push one group per action.
    void PushDeletionGroup(ZBundleEditGroup group) { m_deletionUndoStack.push_back(std::move(group)); }
    void PushExclusionGroup(ZBundleEditGroup group) { m_exclusionUndoStack.push_back(std::move(group)); }
    int GetDeletionUndoDepth() const { return static_cast<int>(m_deletionUndoStack.size()); }
    int GetExclusionUndoDepth() const { return static_cast<int>(m_exclusionUndoStack.size()); }
    // 0 on an empty stack, else the first failing result (14 is no failure).
    int UndoLastDeletion();
    // 14 on an empty stack, else the last failing result (14 is no failure).
    int UndoLastExclusion();
    // The first input whose token matches under the repository's flags.
    ZDataInput* FindInputForToken(const ZDataToken& token, int flags) const;

    // ---- Persistence ----
    // The bundle's modes as attributes and one "BundleInput" child per input.
    virtual void SaveToXml(QDomElement& element);
    // Into the existing inputs; realigns at once unless detached.
    virtual void LoadFromXml(const QDomElement& element);
    void SaveInputToXml(int i, QDomElement& element);
    void LoadInputFromXml(int i, const QDomElement& element);
    void WriteInputElement(ZDataInput* input, QDomElement& element);
    void ReadInputElement(ZDataInput* input, const QDomElement& element);

    // ---- Data collection ----
    void OnDataCollectionStarted(ZData::IRepository& repository, ZData::DataCollectionEventArgs& args);
    void OnDataCollectionStopped(ZData::IRepository& repository, ZData::DataCollectionEventArgs& args);
    void OnManualSamplingTargetsChanged(ZData::IRepository& repository,
                                        ZData::ManualSamplingTargetsChangedEventArgs& args);
    // Shows row token.GetRow() of the token's input in its fixed preview.
    void ShowManualSamplingValue(const ZDataToken& token);
    const ZBundleCollectionState& GetCollectionState() const { return m_collectionState; }
    const ZDataToken& GetManualSamplingToken() const { return m_manualSamplingToken; }
    void SetManualSamplingToken(const ZDataToken& token) { m_manualSamplingToken = token; }
    // Takes every preview adapter (1013 to 1016) out of every input.
    void RemoveAllPreviews();
    void ClearChangeQueue() { m_changeQueue.Clear(); }

    // ---- Diagnostic description ----
    // The bundle's node at the level, under the parent (null: none), then
    // one node per link of each input's chain at the levels below it.
    void Describe(IBundleDescriptionWriter& writer, int level, IBundleDescriptionNode* parent, int index);

    // ---- Teardown ----
    // The first step of every kind's destructor: the inputs' statistics
    // workers stop; timers, queue, undo groups, listeners, subscriptions and
    // private independent columns go; the inputs stay.
    void TearDown();
    // After the kind's own clean-up: every input is unbound and deleted.
    void ReleaseInputs();
    bool IsTornDown() const { return m_tornDown; }
    bool AreInputsReleased() const { return m_inputsReleased; }
    void OnIndependentSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    // ---- Snapshot columns ----
    // Snapshot kinds: the pair of columns a spectrum or a histogram is
    // copied into.
    static constexpr int HistogramSnapshot = 1;
    static constexpr int FFTSnapshot = 2;
    // Copies y against x (each x shifted by xShift) into a new data set, of
    // one new id, in each of the source column's pair of snapshot columns
    // of that kind, made on first use: x values into the first, y values
    // into the second, each against the row index; values are converted to
    // the columns' base units by the converters given. 0 on success, 12 for
    // no known kind, 11 when x and y differ in length or a column makes no
    // data set, else the failing read's or append's code (a failed second
    // append takes the first column's new rows out again).
    static unsigned CreateSnapshotColumns(QUuid& dataSetId, int kind, unsigned number, const QString& nameTemplate,
                                          ZDataSource& source, double xShift, ZData::IDataRead& y,
                                          ZData::IDataRead& x, const ZUnitConverter* yConverter,
                                          const ZUnitConverter* xConverter);
    // ---- Selections and deferred tasks ----
    // Task kinds.
    static constexpr int SelectionTask = 1;
    static constexpr int SelectionWithdrawnTask = 2;
    static constexpr int InterpolationDisposalTask = 3;
    // Follows the scope's selections: the inputs' selection adapters are
    // taken out for the old scope and put back for the new one.
    void SetSelectionScope(const QUuid& scopeId);
    QUuid GetSelectionScopeId() const { return m_selectionScopeId; }
    // When set, an input gets a selection adapter even without a set.
    void SetScopedSelections(bool scoped) { m_scopedSelections = scoped; }
    bool GetScopedSelections() const { return m_scopedSelections; }
    // The last value-range selection; other updates reset it.
    const ZSelection& GetLastSelection() const { return m_lastSelection; }
    void SetLastSelection(const ZSelection& selection) { m_lastSelection = selection; }
    // A new selection set in the scope for input i, followed by the bundle;
    // null for a bad index or without a scope.
    QUuid GetInputSelectionSetId(int i);
    // The set behind the input's selection adapter, or null.
    ZSelectionSet* FindInputSelectionSet(const ZDataInput& input) const;
    void RemoveSelectionAdapter(ZDataInput& input);
    void EnsureSelectionAdapter(ZDataInput& input, ZSelectionSet* set);
    void ApplyScopeSelections(ZDataInput& input);
    // Applies a copy of a non-empty selection to input i; the bundle becomes
    // its owner.
    void ApplySelectionCopy(int i, ZSelection& selection);
    // Stores the selection for input i, its rows mapped into the input's
    // source rows first when they are bundle rows.
    void UpdateSelection(int i, ZSelection& selection, int updateKind);
    void DeleteSelection(int i, const QUuid& selectionId);
    bool InputHasActiveSelection(int i) const;
    bool IndicesInSameSelection(const ZDataToken& token, const QUuid& setId, int a, int b) const;
    // The rows of the input, as range records appended to the list: runs of
    // excluded values (whole input, read in chunks), runs of excluded or of
    // included values inside the selections, and the selections' rows.
    void CollectExcludedRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges) const;
    void CollectExcludedSelectedRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                       bool internalOnly) const;
    void CollectIncludedSelectedRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                       bool internalOnly) const;
    void CollectSelectionRanges(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges, bool internalOnly) const;
    // Queues a task and starts the task timer; a withdrawal equal to a
    // queued one is dropped.
    void QueueTask(int kind, std::unique_ptr<ZUpdateAlignedDataAttributeTaskArgs> args);
    // Runs the first queued task; the task timer's handler.
    void RunNextTask();
    int GetQueuedTaskCount() const { return static_cast<int>(m_tasks.size()); }
    bool IsTaskTimerActive() const;
    // Handlers of the scope's and the sets' selection events.
    void OnScopeSelectionAdded(ZSelectionScope& scope, ZData::ZSelectionEventArgs& args);
    void OnScopeSelectionUpdated(ZSelectionScope& scope, ZData::ZSelectionUpdatedEventArgs& args);
    void OnScopeActivationChanged(ZSelectionScope& scope, ZData::ZSelectionEventArgs& args);
    void OnScopeSelectionRemoved(ZSelectionScope& scope, ZData::ZSelectionEventArgs& args);
    void OnSetSelectionAdded(ZSelectionSet& set, ZData::ZSelectionEventArgs& args);
    void OnSetSelectionUpdated(ZSelectionSet& set, ZData::ZSelectionUpdatedEventArgs& args);
    void OnSetActivationChanged(ZSelectionSet& set, ZData::ZSelectionEventArgs& args);
    void OnSetSelectionRemoved(ZSelectionSet& set, ZData::ZSelectionEventArgs& args);
    // The id of input i's set: the input's own when the manager holds a set
    // under it, else a new one (GetInputSelectionSetId); null for a bad index
    // or without a scope.
    QUuid FindOrMakeInputSelectionSetId(int i);
    // The manager's selection under that id; false (selection untouched)
    // when there is no id.
    bool LookUpInputSelection(int i, ZSelection& selection);
    // The selections of input i's set; empty for a bad index.
    std::vector<ZSelection> GetInputSelections(int i) const;
    // Moves the rows of an unmapped row selection into the input's source
    // rows, as UpdateSelection does.
    void MapSelectionToSourceRows(ZDataInput& input, ZSelection& selection) const;
    // The input's column is a time (1002) or a row-index (1006) column.
    static bool IsTimeOrIndexInput(const ZDataInput& input);
    // The number of selections in input i's set; 0 for a bad index.
    int GetInputSelectionCount(int i) const;
    // Input i has a selection adapter and its set holds the selection.
    bool IsInputSelectionActive(const QUuid& selectionId, int i) const;
    // The manager holds a set under the selection's id.
    bool ApplySelection(const ZSelection& selection) const;
    // 1 when rows first..last are selected: with scoped selections in any
    // set of the scope for the token, else in the set under the id.
    int SelectRange(const ZDataToken& token, const QUuid& selectionId, int first, int last) const;
    // Scoped selections only: every input's selection adapter is made anew
    // (taken out only, without a scope); answers the input count, else 0.
    int RefreshSelections();
    // ---- Growing data sets ----
    // The input reads a data set still being collected; false for a bad
    // index.
    bool IsInputDataSetGrowing(int i) const;
    bool AnyInputDataSetGrowing() const;
    // ---- Interpolation ----
    // Asks the interpolation controller, made on first need, for the values
    // of input (the dependent one) where otherInput (the independent one)
    // reaches data; the answer comes to HandleInterpolatedValues.
    void RequestInterpolation(int kind, ZDataInput* input, ZDataInput* otherInput, const ZDataValue& data);
    ZInterpolationController* GetInterpolationController() const { return m_interpolationController.get(); }
    // Handlers of the controller's events; an idle controller is disposed of
    // by a task, never inside its own event.
    void OnInterpolatedValues(ZInterpolationController& controller, ZData::ZInterpolatedValuesResultArgs& args);
    void OnInterpolationIdle(ZInterpolationController& controller);
    // ---- Teardown ----
    // From now on the bundle queues and aligns nothing: its columns are about
    // to go (the repository's reset and shutdown). There is no way back.
    void Freeze();
    bool IsFrozen() const { return m_frozen; }

protected:
    // While an input is bound the kinds keep some of their events back.
    bool IsBinding() const { return m_binding; }
    // Event-raising hooks: each kind raises the event on its read face.
    virtual void RaiseDataChanged(ZData::ZBundleDataChangedEventArgs& args) = 0;
    virtual void RaiseProgress(ZData::ZProgressEventArgs& args) = 0;
    virtual void RaiseInputDisplayUnitChanged(ZData::ZInputUnitChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSourceSet(ZData::ZInputDataSourceChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSourceRemoved(ZData::ZInputDataSourceChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSetSet(ZData::ZInputDataSetChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSetRemoved(ZData::ZInputDataSetChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSourceChanged(ZData::ZInputDataSourceChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSourceReplaced(ZData::ZInputDataSourceReplacedEventArgs& args) = 0;
    virtual void RaiseInputDataSetChanged(ZData::ZInputDataSetChangedEventArgs& args) = 0;
    virtual void RaiseInputAdapterChanged(ZData::ZInputAdapterChangedEventArgs& args) = 0;
    virtual void RaiseInputSourceUnitChanged(ZData::ZInputUnitChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSetReplaced(ZData::ZInputDataSetChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSetRestored(ZData::ZInputDataSetChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSetDeleted(ZData::ZInputDataSetDeletedEventArgs& args) = 0;
    virtual void RaiseInputDataSourceDeleted(ZData::ZInputDataSourceDeletedEventArgs& args) = 0;
    virtual void RaiseInputSourceRestored(ZData::ZInputDataSourceChangedEventArgs& args) = 0;
    virtual void RaiseInputDataSourceTypeChanging(ZData::ZInputDataSourceTypeChangingEventArgs& args) = 0;
    virtual void RaiseStatistics(ZData::ZDataStatsEventArgs& args) = 0;
    virtual void RaiseInputNumberFormatChanged(ZData::ZInputNumberFormatterChangedEventArgs& args) = 0;
    virtual void RaiseErrorOptionsChanged(ZData::ZErrorOptionsChangedEventArgs& args) = 0;
    // The two-dimensional kind's collection option; 1 clears the preview
    // span of a pre-start collection.
    void SetBundleCollectionOption(int option) { m_bundleCollectionOption = option; }
    int GetBundleCollectionOption() const { return m_bundleCollectionOption; }
    // Called after a record flagged for it was aligned; nothing in the base.
    virtual void AfterAlignment() {}
    // Called at the end of a binding that changed the input's column;
    // nothing in the base.
    virtual void OnInputRebound(ZDataInput& input, ZData::IDataSource* oldSource);
    // Hands a private independent column of this bundle that no input reads
    // any more to the repository for deletion; false (nothing done) for any
    // other column.
    bool ReleasePrivateSource(ZData::IDataSource* source);
    // Selection hooks the task timer runs with the event copy; the kinds
    // that show selections implement them, the base does nothing.
    virtual void HandleSelectionAdded(ZData::ZSelectionEventArgs&) {}
    virtual void HandleSelectionUpdated(ZData::ZSelectionUpdatedEventArgs&) {}
    virtual void HandleSelectionActivated(ZData::ZSelectionEventArgs&) {}
    virtual void HandleSelectionDeactivated(ZData::ZSelectionEventArgs&) {}
    virtual void HandleSelectionRemoved(ZData::ZSelectionEventArgs&) {}
    // The interpolation answers; the kinds with a cursor implement it.
    virtual void HandleInterpolatedValues(ZInterpolationController&, ZData::ZInterpolatedValuesResultArgs&) {}
    // Runs the after-alignment hook once the newest queued change is aligned;
    // at once when no change is queued.
    void RunAfterNextAlignment();

    // Keeps every input's statistics worker from reading while an input's
    // binding, adapter chain or adapter settings change (a worker may read
    // another input as its companion): stops them and waits, and when it
    // ends restarts those that were running and are still inputs, and the
    // changed input, when given, in any case.
    class StatisticsPause {
    public:
        explicit StatisticsPause(ZDataBundle& bundle, const ZDataInput* changed = nullptr);
        ~StatisticsPause();
        StatisticsPause(const StatisticsPause&) = delete;
        StatisticsPause& operator=(const StatisticsPause&) = delete;

    private:
        ZDataBundle& m_bundle;
        std::vector<const ZDataInput*> m_restarted;
    };

private:
    struct Range {
        int minimum = -1;
        int maximum = -1;
        bool complete = true;
    };

    // The binding's steps after the input took its new source and data set.
    void OnInputSourceChanged(ZDataInput& input, ZData::IDataSource* oldSource, bool replaced, int value);
    void OnInputDataSetChanged(ZDataInput& input, ZData::IDataInfo* oldDataSet);
    void RaiseBindingEvents(ZDataInput& input, ZData::IDataSource* oldSource, ZData::IDataInfo* oldDataSet);
    void UpdateTimeOfDayOffset(ZDataInput& input);
    void UpdateUnitConverter(ZDataInput& input);
    void EnsureOwnTimeSource();
    ZData::IIndependentMeasurement* AdoptIndependentSource(ZData::IIndependentMeasurement* source);
    ZData::IDataSource* OwnIndependentReplacement(ZData::IDataSource* source);
    QUuid ResolveDataSet(ZDataInput& input, ZData::IDataSource& source, const QUuid& given,
                         ZData::IDataSource* oldSource) const;
    QUuid RunOfOtherInput(ZDataInput& input, ZData::IDataSource& source) const;
    bool BlocksQueueing() const;
    bool BlocksStepping() const;
    void StartChangeTimer();
    void OnChangeTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void CutBack(int row);
    ZBundleChangeRecord* CurrentChangeRecord();
    void FinishRecord();
    void Announce(int first, int last, int reason, const ZBundleChangeRecord& record);
    bool AnnouncesInBurst(const ZBundleChangeRecord& record) const;
    // The data group the alignment reads in, now applied to the inputs.
    int SwitchToAlignmentGroup();
    void AlignByIndex(bool commonLength);
    void AlignByValue(bool emptyWhenMissing, bool commonLength);
    // Makes the inputs' alignment cursors read in the group and notes for
    // the step which inputs it aligns and their last independent values.
    void PrepareValueWalk(int group);
    // The first aligned row, up to aligned, that may hold a cell of the
    // input made from its row first or a later one: the row to realign from
    // after a change of the input's rows from first on.
    unsigned FirstRowReadingChange(ZDataInput& input, unsigned first, unsigned aligned);
    // The master's independent value of row e: from its cursor, or read.
    ZDataResultCode ReadMasterValue(unsigned e, ZDataValue& v);
    // Appends row e of the master's value v to the input's aligned rows;
    // false when the input's data do not reach v yet or its value cannot be
    // interpolated there (then, without common length, the cell is empty).
    bool AlignInputRow(ZDataInput& input, const ZDataValue& v, bool emptyWhenMissing, bool commonLength,
                       unsigned e, unsigned& writtenRows);
    // Queues a cell computed for row e (empty when it could not be); with
    // common length such a row ends the step instead. Whether the row is
    // complete for the input.
    bool StoreComputedCell(ZDataInput& input, bool computed, bool commonLength, ZDataValue& cell,
                           unsigned& writtenRows);
    // AlignInputRow answered from the rows the input's cursor holds, with
    // the same cells and result (in complete); false, with nothing done,
    // when the rows in hand do not decide it.
    bool AlignInputRowFromCursor(std::size_t i, const ZDataValue& v, bool emptyWhenMissing, bool commonLength,
                                 unsigned e, unsigned& writtenRows, bool& complete);
    // Aligns up to rows rows from e, the same cells as the row walk gives,
    // while the master's cursor holds their values and every aligned input's
    // cursor decides its cells; answers the rows aligned (all complete), 0
    // when row e needs the row walk.
    unsigned AlignRunFromCursors(unsigned e, unsigned rows, bool emptyWhenMissing, std::vector<unsigned>& written);
    void MarkInputsAlignedByValue();
    double MasterStartOffset() const;
    bool IsMasterTimeBased() const;
    // Steps until the queue is empty; a step that changes nothing ends the
    // run, since every later one would do the same.
    void RunStepsUnbounded();
    // What a step that works changes: the queue or the aligned rows.
    struct AlignmentMark {
        int queued = 0;
        ZBundleChangeRecord front;
        int lastAligned = -1;
        int lastReported = -1;
        bool operator==(const AlignmentMark&) const = default;
    };
    AlignmentMark CurrentAlignmentMark();

    ZData::IDataBundleOwner* m_owner;
    QUuid m_bundleId;
    double m_valueTolerance = 1e-8;
    std::vector<std::unique_ptr<ZDataInput>> m_inputs;
    std::unique_ptr<ZDataInput> m_ownIndependentInput;
    QList<ZData::IIndependentMeasurement*> m_independentSources;
    // Those the repository made for this bundle; deleted with it.
    QList<ZData::IIndependentMeasurement*> m_privateSources;
    int m_genericTokenMode = 1;
    // Atomic: workers ask GetAlignedCount while the alignment writes.
    std::atomic<int> m_burstMode = 0;
    bool m_frameComplete = true;
    bool m_frameInProgress = false;
    int m_allInputTrackingMode = 3;
    bool m_updateSuspended = false;
    bool m_releasingInputs = false;
    bool m_frozen = false;
    int m_alignmentMode = ByIndex;
    int m_effectiveAlignmentMode = ByIndex;
    int m_commonLengthMode = 1;
    std::unique_ptr<ZTimer> m_taskTimer;
    std::unique_ptr<ZTimer> m_changeTimer;
    std::unique_ptr<ISliceClock> m_sliceClock;
    // Per input, for the running alignment step (kept to reuse its room):
    // whether the step aligns it, and the column's last independent value
    // when it could be read.
    struct StepInput {
        bool aligned = false;
        bool lastKnown = false;
        ZDataValue last;
        ZAlignedRunWalk run;
    };
    std::vector<StepInput> m_stepInputs;
    double m_sliceBudget = 10.0;
    std::atomic<int> m_alignedCount = 0;
    int m_timeInputCount = 0;
    bool m_aligning = false;
    bool m_updatePending = false;
    std::atomic<bool> m_updateCancelRequested{false};
    bool m_alignmentIdle = true;
    int m_lastReportedIndex = -1;
    int m_lastAlignedIndex = -1;
    ZDataInput* m_masterInput = nullptr;
    ZBundleChangeQueue m_changeQueue;
    bool m_forceDataGroup2 = false;
    bool m_binding = false;
    bool m_inputsDetached = false;
    bool m_inputEventsDetached = false;
    bool m_currentChangeFlag = false;
    bool m_previewsReset = false;
    bool m_previewEnabled = false;
    bool m_previewAlways = false;
    int m_previewLength = 0;

    void ApplyManualSamplingPreviews();
    // While samples are kept by hand: every preview starts after the rows
    // all inputs have kept, and the target's value is shown again; false
    // (nothing done) at other times.
    bool PlacePreviewsAfterKeptRows();
    void ApplyPreStartPreview(ZDataInput& input);
    // Replaces the input's preview unless it already is the one described.
    void InstallPreview(ZDataInput& input, const ZAdapterSettings& settings);

    // ---- Recovery, collection and teardown ----
    std::unique_ptr<QDomDocument> SaveInputState(ZDataInput& input);
    ZRecoverableDataListener& AddListener(int inputIndex);
    // The newest listener of the input in that mode other than the given one.
    ZRecoverableDataListener* NewestListener(int inputIndex, int mode, const ZRecoverableDataListener* except) const;
    void StackListener(ZRecoverableDataListener& listener);
    void ReleaseStackedListener(ZRecoverableDataListener& listener);
    void ReportUnitChange(ZDataInput& input, int oldBase, int oldDisplay);
    void BindTimeInputsTo(const QUuid& dataSetId);
    int UndoGroup(std::vector<ZBundleEditGroup>& stack, bool deletion);
    int ApplyInputDataOffset(int i, double value, bool add);
    void ForgetTimeBounds();
    void FollowIndependentSourceDeletion(ZData::IDataSource& column, bool follow);
    void RemoveInputAt(int i);
    void SetCollectionSubscriptions(bool subscribe);
    void LoadAccuracy(ZDataInput& input, const QDomElement& element);
    void LoadAdapters(ZDataInput& input, const QDomElement& element);

    std::vector<std::unique_ptr<ZRecoverableDataListener>> m_recoveryListeners;
    std::vector<ZBundleEditGroup> m_deletionUndoStack;
    std::vector<ZBundleEditGroup> m_exclusionUndoStack;
    bool m_followNewDataSets = true;
    bool m_specialGroupOnly = false;
    bool m_appendedAsChanged = true;
    ZBundleCollectionState m_collectionState;
    ZDataToken m_manualSamplingToken;
    int m_bundleCollectionOption = 0;
    ZData::IRepository* m_collectionSource = nullptr;
    bool m_tornDown = false;
    bool m_inputsReleased = false;
    // ---- Selections and deferred tasks ----
    struct Task {
        int kind;
        std::unique_ptr<ZUpdateAlignedDataAttributeTaskArgs> args;
    };
    void SubscribeScope(bool subscribe);
    void SubscribeSet(ZSelectionSet& set);
    void StartTaskTimer();
    void OnTaskTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void AppendTask(int kind, std::unique_ptr<ZUpdateAlignedDataAttributeTaskArgs> args);
    bool IsMatchingInput(const ZDataInput& input, const ZSelection& selection) const;
    void OnSelectionAdded(ZData::ZSelectionEventArgs& args, ZSelectionSet* set);
    void OnSelectionUpdated(ZData::ZSelectionUpdatedEventArgs& args, ZSelectionSet* set);
    void OnActivationChanged(ZData::ZSelectionEventArgs& args);
    // Queues the removal; answers the inputs the scope no longer selects.
    std::vector<ZDataInput*> OnSelectionRemoved(ZData::ZSelectionEventArgs& args, ZSelectionSet* set);
    // The selections of the input's set the collectors take; none for a
    // time or row-index input.
    std::vector<ZSelection> CollectedSelections(const ZDataInput& input, bool internalOnly) const;
    void CollectSelectedRuns(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges, bool internalOnly,
                             bool excluded) const;
    void MapToReferenceRows(ZDataInput& input, ZSelection& selection) const;
    // Stops, and waits for, every selection worker reading the input.
    void StopSelectionWorkers(const ZDataInput& input) const;

    QUuid m_selectionScopeId;
    bool m_scopedSelections = false;
    ZSelection m_lastSelection;
    std::deque<Task> m_tasks;

    // ---- Interpolation ----
    void DisposeInterpolationController();
    // Waits until the interpolation worker no longer reads the input.
    void StopInterpolationReading(const ZDataInput& input);

    std::unique_ptr<ZInterpolationController> m_interpolationController;
};
