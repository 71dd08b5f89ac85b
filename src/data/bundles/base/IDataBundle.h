#pragma once

#include "core/events/ZEvent.h"
#include "data/bundles/base/IAlignedRowSource.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

#include <vector>

class ZDataAdapter;
class ZDataInput;
class ZDataMeasurement;
class ZDataSymbol;
class ZNumberFormatter;
class ZPhysicalQuantity;
class ZSingleValueDataSource;
class IBundleDescriptionWriter;
struct ZDataStatsResult;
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
    // The kinds that show selections pass their scope's selection tasks on,
    // once per input on the selection's data.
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
    // Ends a running UpdateData after its current chunk, from a progress
    // handler or another thread; the rows aligned so far stay.
    virtual void CancelUpdateData() = 0;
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
    // Shift the stored values of the data set the input reads by a value in
    // the input's unit: 6 for a bad i, 8 without a data set, else the
    // repository's answer. Kinds with a time axis move the other input's
    // data set in time instead.
    virtual int SetInputDataOffset(int i, double offset) = 0;
    virtual int AddInputDataOffset(int i, double offset) = 0;
    // The data set's offset in the input's unit; 0 for a bad i.
    virtual double GetInputDataOffset(int i) = 0;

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
    // Rows a and b (either order) lie in one selection, asked as SelectRange
    // asks. Safe on a worker thread: it reads the selection sets only under
    // the selection manager's lock.
    virtual bool IndicesInSameSelection(const ZDataToken& token, const QUuid& setId, int a, int b) = 0;
    // The manager's selection of input i's set (a set is made when the input
    // has none), as it is, over two values (a value range) or over two rows
    // (a row range), applied to the input; the copy returned names this
    // bundle as its owner. The default selection for a bad i or without a
    // scope.
    virtual ZSelection GetInputSelection(int i) = 0;
    virtual ZSelection GetInputSelection(int i, const ZDataValue& begin, const ZDataValue& end) = 0;
    virtual ZSelection GetInputSelection(int i, int begin, int end) = 0;
    // The selections of input i's set; empty for a bad i.
    virtual std::vector<ZSelection> GetInputSelections(int i) = 0;
    // The number of selections in input i's set; 0 for a bad i.
    virtual int GetInputSelectionCount(int i) = 0;
    // Input i has a selection adapter and its set holds the selection.
    virtual bool IsInputSelectionActive(const QUuid& selectionId, int i) = 0;
    // The selection manager holds a set under the selection's id.
    virtual bool ApplySelection(const ZSelection& selection) = 0;
    // 1 when rows first..last are selected: with scoped selections in any
    // set of the bundle's scope for the token, else in the set under the id.
    virtual int SelectRange(const ZDataToken& token, const QUuid& selectionId, int first, int last) = 0;
    // Scoped selections only: every input's selection adapter is made anew;
    // answers the input count, else 0.
    virtual int RefreshSelections() = 0;

    // ---- Options kept for the holder ----
    // The holder's rows come in live (a calculated column over a recording);
    // stored only, false when made.
    virtual void SetLiveData(bool live) = 0;
    virtual bool IsLiveData() = 0;
    // Read by the holder's timed refresh; 1 when made.
    virtual void SetRefreshMode(int mode) = 0;
    virtual int GetRefreshMode() = 0;
    // True makes the holder's refresh kind 2; false (when made) lets the
    // bundle's modes choose.
    virtual void SetRefreshOverride(bool refreshOverride) = 0;
    virtual bool GetRefreshOverride() = 0;
    // The holder's handling of user-entered inputs: on or off (off when
    // made), the rows it asks of them (0), and whether a time input takes
    // part (false).
    virtual void SetUserEnteredMode(bool enabled) = 0;
    virtual bool GetUserEnteredMode() = 0;
    virtual void SetUserEnteredRowCount(int rows) = 0;
    virtual int GetUserEnteredRowCount() = 0;
    virtual void SetUserEnteredTimeOption(bool option) = 0;
    virtual bool GetUserEnteredTimeOption() = 0;
    // Once: the inputs stop hearing their columns' data-set notices, for
    // holders that bind every data set themselves.
    virtual void DetachAllInputs() = 0;

    // ---- Persistence and description ----
    // The bundle's modes and one "BundleInput" child per input; the FFT and
    // histogram kinds add their own element, the curve fit stores nothing.
    virtual void SaveToXml(QDomElement& element) = 0;
    // Into the existing inputs; realigns at once unless detached.
    virtual void LoadFromXml(const QDomElement& element) = 0;
    virtual void SaveInputToXml(int i, QDomElement& element) = 0;
    virtual void LoadInputFromXml(int i, const QDomElement& element) = 0;
    // The bundle, each input and each adapter of its chain as nodes of the
    // writer's tree, the bundle's node carrying the index.
    virtual void DescribeBundle(IBundleDescriptionWriter& writer, int index) = 0;
    // One "BundleSet" node with each bundle below it under its own index;
    // nothing for an empty list.
    virtual void DescribeBundleSet(IBundleDescriptionWriter& writer, const QList<IDataBundle*>& bundles,
                                   const QList<int>& indices) = 0;

    // ---- More modes ----
    virtual void SetFollowNewDataSets(bool follow) = 0;
    virtual bool GetFollowNewDataSets() = 0;
    // Stored and reported only; true when made.
    virtual void SetAppendedAsChanged(bool appended) = 0;
    virtual bool GetAppendedAsChanged() = 0;
    virtual void SetSpecialGroupOnly(bool only) = 0;
    virtual void SetForceDataGroup2(bool force) = 0;
    virtual bool GetForceDataGroup2() = 0;
    // Some attached input's data set is being collected into / is filled by
    // a timer.
    virtual bool IsAnyInputCollecting() = 0;
    virtual bool IsAnyInputTimedFill() = 0;
    // Some input reads a data set that is still being collected.
    virtual bool IsAnyInputGrowing() = 0;

    // ---- More reads of an input ----
    // The values of count rows from first, as texts or as numbers.
    virtual int GetInputValueTexts(int i, int first, int count, QVector<ZStringDataValue>& texts) = 0;
    virtual int GetInputValues(int i, int first, int count, QVector<ZDataValue>& values) = 0;
    // Whether the count rows from row hold no value (the input's block
    // query).
    virtual int QueryInputRow(int i, int row, int count, bool& empty) = 0;
    // The input reads its data set directly and its independent values
    // ascend.
    virtual bool InputHasOrderedValues(int i) = 0;
    // 6 for a bad i, 8 without source.
    virtual int GetInputDisplayRange(int i, ZDataValue& low, ZDataValue& high) = 0;
    virtual int GetInputTypicalRange(int i, ZDataValue& low, ZDataValue& high) = 0;
    virtual bool GetInputSymbol(int i, ZDataSymbol& symbol) = 0;

    // ---- Tokens, names and units ----
    // With includeDeleted, a deleted column or data set is named by the
    // newest recovery listener of the input that keeps it.
    virtual ZDataToken GetInputTokenIncludingDeleted(int i, bool includeDeleted) = 0;
    // The input's token; an independent column is named by the repository's
    // built-in column of its kind.
    virtual ZDataToken GetInputGenericToken(int i) = 0;
    // The column's own token (or the built-in one) with the input's unit.
    virtual ZDataToken GetInputSourceToken(int i) = 0;
    // The unit of the input matching the token under flags 0x30, else 0x10,
    // else 0x01, also stored into the token; 0 when none matches.
    virtual int GetUnitForToken(ZDataToken& token) = 0;
    // Rebinds the input to the repository's column with that EUID.
    virtual void SetInputSourceById(int i, const QUuid& euid) = 0;
    virtual void GetInputUnitName(int i, QString& name) = 0;
    // Flags 1: with the channel name; 4: decorated for a quick calculation.
    virtual QString GetInputDisplayName(int i, int form, int flags) = 0;
    virtual QString DecorateInputName(int i, const QString& text, int flags) = 0;
    virtual QString GetInputUnitText(int i, int flags) = 0;

    // ---- Number formats ----
    virtual void SetInputNumberFormatter(int i, const ZNumberFormatter& formatter) = 0;
    virtual ZNumberFormatter GetInputNumberFormatter(int i) = 0;
    virtual ZNumberFormatter GetSourceNumberFormatter(int i) = 0;
    virtual void UseSourceNumberFormatter(int i) = 0;
    virtual bool IsUsingSourceNumberFormatter(int i) = 0;
    // which: 1 the lower error bar's, 0 the upper's.
    virtual ZNumberFormatter GetInputNumberFormatterFor(int i, int which) = 0;
    virtual ZNumberFormatter GetInputEffectiveNumberFormatter(int i) = 0;
    virtual void SetInputErrorNumberFormatter(int i, const ZNumberFormatter& formatter) = 0;

    // ---- Accuracy and error bars (which: 1 lower, 0 upper) ----
    // The input count for a bad i.
    virtual int RefreshInputAccuracy(int i) = 0;
    virtual double GetInputErrorValue(int i, int row, int which) = 0;
    // The column's accuracy limit of that accuracy type.
    virtual double GetInputAccuracyBound(int i, int which, int type) = 0;
    virtual double GetInputAccuracyValue(int i, int which) = 0;
    virtual void SetInputAccuracyLimit(int i, int which, double value) = 0;
    virtual ZDataToken GetInputErrorDataSetToken(int i, int which) = 0;
    // A token without data set gets the one the bundle resolves.
    virtual void SetInputErrorDataSet(int i, int which, const ZDataToken& token) = 0;
    virtual ZDataToken GetInputAccuracyToken(int i, int which) = 0;
    virtual int GetInputAccuracyDefault(int i) = 0;
    virtual int GetInputAccuracyType(int i) = 0;
    virtual void SetInputAccuracyType(int i, int type) = 0;
    // Answers the former value (the input count for a bad i).
    virtual int SetInputUseGlobalAccuracy(int i, bool use) = 0;
    virtual bool GetInputUseGlobalAccuracy(int i) = 0;

    // ---- Statistics ----
    virtual ZDataStatsResult GetInputStatistics(int i) = 0;
    // The input raises its current statistics again / starts them over.
    virtual void PublishInputStatistics(int i) = 0;
    virtual void RestartInputStatistics(int i) = 0;
    // Mode 0 stops the input's statistics, any other runs them (made when
    // missing).
    virtual void SetInputStatisticsMode(int i, int mode) = 0;
    // The extremes of the input's statistics, flag false and 0; both values
    // empty, flag true and 5 while the statistics hold none; 6 for a bad i.
    virtual int GetInputDataExtent(int i, ZDataValue& low, ZDataValue& high, bool& flag) = 0;
    // One-dimensional kinds fill the list with the input's statistics
    // entries; the others leave it as it is.
    virtual void GetInputStatisticsList(int i, QList<ZPhysicalQuantity>& list) = 0;

    // ---- Editing ----
    // The data set takes edits and no quick calculation, smoothing or offset
    // stands between.
    virtual bool IsInputDirectlyEditable(int i) = 0;

    // ---- The objects behind an input ----
    // The column object when it is a sensor column (1000), a calculated
    // column (1007) or a user-entered column (1001); else null.
    virtual ZDataMeasurement* GetInputSensorMeasurement(int i) = 0;
    virtual ZDataMeasurement* GetInputCalculation(int i) = 0;
    virtual ZDataMeasurement* GetInputUserEntered(int i) = 0;
    virtual ZDataMeasurement* GetInputMeasurementObject(int i) = 0;
    // For a constant or an immediate calculation.
    virtual ZSingleValueDataSource* GetInputSingleValueObject(int i) = 0;

    // ---- Selection state ----
    virtual bool HasSelections() = 0;
    virtual QUuid GetSelectionId() = 0;
    virtual void SetScopedSelections(bool scoped) = 0;
    virtual bool GetScopedSelections() = 0;
    virtual QUuid GetSelectionScopeId() = 0;
};

}  // namespace ZData
