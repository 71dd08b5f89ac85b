#pragma once

#include "core/events/ZEvent.h"
#include "data/bundles/IAlignedRowSource.h"
#include "data/bundles/ZBundleEventArgs.h"
#include "data/bundles/ZBundleRecoveryEventArgs.h"

#include <QtCore/QUuid>

class ZDataAdapter;
class ZDataInput;
class ZSelection;
class ZDataToken;
class ZDataValue;
class ZStringDataValue;

namespace ZData {

class IDataRead;
class IDataSource;
class ZDataStatsEventArgs;
class ZErrorOptionsChangedEventArgs;
class ZFindNearestPointEventArgs;
class ZInterpolatedValuesResultArgs;
class ZInputNumberFormatterChangedEventArgs;
class ZSelectionEventArgs;
class ZSelectionUpdatedEventArgs;

// The face of a bundle of aligned inputs that its holders use: displays,
// calculated columns, analyses, conditions and the exporter. Per-input
// operations answer an index not below the input count with false, 0, the
// empty token or 6 (InputIndexInvalid); setters then do nothing.
class IDataBundle : public IAlignedRowSource {
public:
    virtual ~IDataBundle() = default;

    // Aligned rows were added, changed or dropped.
    ZEvent<IDataBundle&, ZBundleDataChangedEventArgs&> DataChanged;
    // Progress of a complete alignment.
    ZEvent<IDataBundle&, ZProgressEventArgs&> Progress;
    // Binding: the source-changed hook's column change (or the repository's
    // replacement), the data-set hook's data-set change, and what a binding
    // gave or took.
    ZEvent<IDataBundle&, ZInputDataSourceChangedEventArgs&> InputDataSourceChanged;
    ZEvent<IDataBundle&, ZInputDataSourceReplacedEventArgs&> InputDataSourceReplaced;
    ZEvent<IDataBundle&, ZInputDataSetChangedEventArgs&> InputDataSetChanged;
    ZEvent<IDataBundle&, ZInputUnitChangedEventArgs&> InputDisplayUnitChanged;
    ZEvent<IDataBundle&, ZInputDataSourceChangedEventArgs&> InputDataSourceSet;
    ZEvent<IDataBundle&, ZInputDataSourceChangedEventArgs&> InputDataSourceRemoved;
    ZEvent<IDataBundle&, ZInputDataSetChangedEventArgs&> InputDataSetSet;
    ZEvent<IDataBundle&, ZInputDataSetChangedEventArgs&> InputDataSetRemoved;
    // SetInputAdapterSettings changed an adapter.
    ZEvent<IDataBundle&, ZInputAdapterChangedEventArgs&> InputAdapterChanged;
    // What the inputs' columns and data sets did: a unit change of the
    // column, a new run followed, deletions (recoverable or final), a
    // restoration after undo, and a change of the column's type.
    ZEvent<IDataBundle&, ZInputUnitChangedEventArgs&> InputSourceUnitChanged;
    ZEvent<IDataBundle&, ZInputDataSetChangedEventArgs&> InputDataSetReplaced;
    ZEvent<IDataBundle&, ZInputDataSetChangedEventArgs&> InputDataSetRestored;
    ZEvent<IDataBundle&, ZInputDataSetDeletedEventArgs&> InputDataSetDeleted;
    ZEvent<IDataBundle&, ZInputDataSourceDeletedEventArgs&> InputDataSourceDeleted;
    ZEvent<IDataBundle&, ZInputDataSourceChangedEventArgs&> InputSourceRestored;
    ZEvent<IDataBundle&, ZInputDataSourceTypeChangingEventArgs&> InputDataSourceTypeChanging;
    ZEvent<IDataBundle&, ZDataStatsEventArgs&> Statistics;
    ZEvent<IDataBundle&, ZInputNumberFormatterChangedEventArgs&> InputNumberFormatChanged;
    ZEvent<IDataBundle&, ZErrorOptionsChangedEventArgs&> ErrorOptionsChanged;
    // A nearest-point search of the kind finished.
    ZEvent<IDataBundle&, ZFindNearestPointEventArgs&> NearestPointFound;
    // Answers of the kind's interpolation requests.
    ZEvent<IDataBundle&, ZInterpolatedValuesResultArgs&> InterpolatedValues;
    // The kind's selection notices, run from the bundle's task queue: a
    // selection added, updated, activated, deactivated or removed.
    ZEvent<IDataBundle&, ZSelectionEventArgs&> SelectionAdded;
    ZEvent<IDataBundle&, ZSelectionUpdatedEventArgs&> SelectionUpdated;
    ZEvent<IDataBundle&, ZSelectionEventArgs&> SelectionActivated;
    ZEvent<IDataBundle&, ZSelectionEventArgs&> SelectionDeactivated;
    ZEvent<IDataBundle&, ZSelectionEventArgs&> SelectionRemoved;

    virtual QUuid GetBundleId() = 0;
    virtual bool IsEmpty() = 0;
    virtual int GetAlignmentMode() = 0;
    virtual void SetAlignmentMode(int mode) = 0;
    virtual int GetCommonLengthMode() = 0;
    virtual void SetCommonLengthMode(int mode) = 0;
    virtual int GetGenericTokenMode() = 0;
    virtual void SetGenericTokenMode(int mode) = 0;
    // Tracking 0 (true) or 3 (false) for new and existing inputs; answers the
    // input count.
    virtual int SetAllInputsTracking(bool stay) = 0;
    virtual bool IsAllInputLocked() = 0;
    virtual bool GetCurrentChangeFlag() = 0;
    // GetInputValue and GetAlignedCount come from IAlignedRowSource.
    virtual int GetInputValueText(int i, int row, ZStringDataValue& text) = 0;
    virtual int GetInputSampleCount(int i) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate(bool quiet) = 0;
    // The new input's index, or -1.
    virtual int AddInput(const ZDataToken& token) = 0;
    virtual void RemoveInput(int i) = 0;
    virtual int GetInputCount() = 0;
    virtual void SetInputSource(int i, const ZDataToken& token) = 0;
    virtual void ClearInputSource(int i) = 0;
    virtual void RebindInput(int i, const QUuid& dataSetId) = 0;
    virtual bool InputHasNoSource(int i) = 0;
    virtual bool IsInputSourceReady(int i) = 0;
    virtual void UnlockInput(int i) = 0;
    virtual void LockInput(int i) = 0;
    virtual bool IsInputLocked(int i) = 0;
    virtual void SetInputTrackingMode(int i, int mode) = 0;
    virtual int GetInputTrackingMode(int i) = 0;
    virtual int SetAllInputTrackingMode(int mode) = 0;
    virtual int GetAllInputTrackingMode() = 0;
    virtual bool InputHasSource(int i) = 0;
    virtual bool InputHasDataSetSource(int i) = 0;
    virtual ZDataToken GetInputToken(int i) = 0;
    virtual int GetInputUnitID(int i) = 0;
    virtual int GetInputSourceType(int i) = 0;
    virtual void SetUpdatePending() = 0;
    virtual void ClearUpdatePending() = 0;
    // Over the inputs, m = min(n, the input's upstream count): the largest and
    // the sum; answers whether the mode in force is not alignment by index.
    virtual bool GetSampleCountLimits(int n, int& largest, int& sum) = 0;
    // Aligns every row up to limit at once.
    virtual void UpdateData(int limit, bool showProgress) = 0;
    virtual bool IsAlignmentIdle() = 0;
    virtual int GetLastAlignedIndex() = 0;
    virtual void SetBurstMode(int mode) = 0;
    virtual int GetBurstMode() = 0;
    virtual int GetBundleKind() = 0;

    // ---- Sources and adapters of the inputs ----
    // Every input's source is ready; true without inputs.
    virtual bool AreInputSourcesReady() = 0;
    // Some input's token matches under the flags; false for a null EUID.
    virtual bool HasInputForToken(const ZDataToken& token, int flags) = 0;
    virtual bool InputSourceTracksRuns(int i) = 0;
    virtual bool IsInputSourceEditable(int i) = 0;
    virtual bool IsInputSingleValueSource(int i) = 0;
    // No source, or a measurement column (1000 to 1017).
    virtual bool IsInputMeasurementOrEmpty(int i) = 0;
    // The source is an independent column of date-time kind.
    virtual bool IsInputDateTime(int i) = 0;
    virtual IDataSource* GetInputDataSource(int i) = 0;
    virtual IDataRead* GetInputUpstream(int i) = 0;
    // Adds the adapter upstream of the input; the input count for a bad i.
    virtual int AddInputAdapter(int i, ZDataAdapter* adapter) = 0;
    // Category (the action) 1 add, 2 remove, 3 change, 4 add or change;
    // false for another category or a refused operation.
    virtual bool SetInputAdapterSettings(int i, const ZAdapterSettings& settings) = 0;
    // The settings of the adapter of that type upstream of the input.
    virtual bool GetInputAdapterSettings(int i, int type, ZAdapterSettings& settings) = 0;
    // The smoothing window upstream of the input; 0 without one.
    virtual int GetInputSmoothPoints(int i) = 0;
    // The offset of the date-time offset adapter; 0 without one.
    virtual double GetInputTimeOffset(int i) = 0;
    // 0, or 6 for a bad i.
    virtual int SetInputDisplayUnit(int i, int unit) = 0;

    // ---- Detaching and live previews ----
    virtual void SetInputsDetached(bool detached) = 0;
    virtual bool AreInputsDetached() = 0;
    virtual void SetPreviewLength(int length) = 0;
    virtual int GetPreviewLength() = 0;
    virtual void SetPreviewEnabled(bool enabled) = 0;
    virtual bool IsPreviewEnabled() = 0;
    virtual void SetPreviewAlways(bool always) = 0;
    virtual bool GetPreviewAlways() = 0;
    virtual bool ArePreviewsReset() = 0;

    // ---- Searching an input ----
    // The row whose value is nearest the target on one side: upward the
    // smallest greater value, downward the greatest smaller one. 0 with an
    // empty target (nothing found, row -1), 6 for a bad i, 8 without data
    // set, 2 without samples; flag: rows remain beyond the found one.
    virtual int FindNearestValue(int i, const ZDataValue& target, bool upward, ZDataValue& value,
                                 ZStringDataValue& text, int& row, bool& more) = 0;

    // ---- Selections ----
    // Follows the scope's selections (null: none).
    virtual void SetSelectionScope(const QUuid& scopeId) = 0;
    // Stores the selection for input i; bundle rows are mapped into the
    // input's source rows first.
    virtual void UpdateSelection(int i, ZSelection& selection, int updateKind) = 0;
    virtual void DeleteSelection(int i, const QUuid& selectionId) = 0;
    virtual bool InputHasActiveSelection(int i) = 0;

    // ---- Options kept for the holder ----
    // The holder's rows come in live (a calculated column over a recording);
    // stored only, false when made.
    virtual void SetLiveData(bool live) = 0;
    virtual bool IsLiveData() = 0;
};

}  // namespace ZData
