#pragma once

#include "core/text/ZNumberFormatter.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/datasets/ZDataSetLock.h"
#include "data/inputs/ZDataInputCursor.h"
#include "data/inputs/ZDataInputModeReadCaches.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <memory>
#include <vector>

class IDataStats;
class IInputOwner;
class ZDataSetAdapter;
class ZDataSymbol;
class ZReferenceCache;
class ZUnitConverter;
class ZUnitConverterAdapter;

namespace ZData {
class IDataBundle;
class IDataMeasurement;
class IDataSource;
class IIndependentMeasurement;
class IUserEnteredDataMeasurement;
class ZDataSetAddedEventArgs;
class ZDataSetSingletonValueChangedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceTypeChangingArgs;
class ZDataTypeChangedEventArgs;
class ZErrorChangedEventArgs;
class ZIndependentVariableTypeChangedEventArgs;
class ZNumberFormatterChangedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// The bottom of an adapter chain: how a bundle reads, edits and presents one
// column. The input binds itself to a source (a measurement and one of its
// data sets, or a single-value source), keeps the chain's source adapter in
// step with the bound data set, follows the source's events and reports
// every notice to its owner, the bundle. It carries the column's number
// formatter, accuracy settings with two error inputs that read the error data
// sets, unit conversion and statistics, and it can hold an aligned copy of
// the column, the output, which its reads then answer from.
//
// The bundle creates and deletes its inputs (IsOwnedByChain is false) and
// uses them on its own thread; binding happens only there. Its alignment and
// displays may read an input from worker threads: the output and the write
// cache are guarded by the input's recursive read-write lock, the read cache
// by a lock of its own.
class ZDataInput : public ZDataAdapter {
public:
    static constexpr qint32 Rank = 2147483647;
    // QueueWrite flushes the write cache when it holds this many rows.
    static constexpr int WriteCacheLimit = 10000;

    // Limits of the accuracy settings and error inputs.
    static constexpr int UpperLimit = 0;
    static constexpr int LowerLimit = 1;

    // Unbound, no output. The owner may be null: such an input handles the
    // deletion of its source and data set itself.
    explicit ZDataInput(IInputOwner* owner);
    // Releases the statistics and error inputs, unbinds, and deletes the
    // adapters the chain owns.
    ~ZDataInput() override;

    // ---- Identity ----
    IInputOwner* GetOwner() const { return m_owner; }
    ZData::IDataSource* GetDataSource() const { return m_source; }
    ZData::IDataMeasurement* GetMeasurement() const { return m_measurement; }
    // The topmost adapter reads a data set, or a video snapshot has one bound.
    bool HasDataSetSource() const;
    // The source when it is a column with data sets, else null.
    ZData::IDataSource* IsSourceMeasurement() const;
    // True without a source, else the source's validity.
    bool IsSourceReady() const;
    QUuid GetCurrentDataSetId() const;
    // The chain's converter unit, else the source's default unit; -1 without
    // a source.
    int GetUnitID() const;
    // The source's EUID and type, the bound data set's id and GetUnitID;
    // null ids and type 0 for what is not bound.
    ZDataToken GetSourceToken() const;
    // A null EUID matches no source, the any-source EUID any source, and an
    // EUID the source with it.
    bool MatchesSourceToken(const ZDataToken& token) const;
    // A data set asked for that did not exist yet.
    QUuid GetPendingDataSetId() const { return m_pendingDataSetId; }

    // ---- What the bundle keeps per input ----
    qint32 GetBundleIndex() const { return m_bundleIndex; }
    void SetBundleIndex(qint32 index) { m_bundleIndex = index; }
    // 0 stays on its data set, 1 and 3 follow the newest one.
    qint32 GetTrackingMode() const { return m_trackingMode; }
    void SetTrackingMode(qint32 mode) { m_trackingMode = mode; }
    // The bundle's interpolation keeps its search position here.
    qint32 GetInterpolationHint() const { return m_interpolationHint; }
    void SetInterpolationHint(qint32 hint) { m_interpolationHint = hint; }
    // The alignment's own walk over this input's rows (owner's thread only).
    ZDataInputCursor& AlignmentCursor() { return m_alignmentCursor; }
    // The column's independent values are ordered: searches and reads by
    // index go through the read cache.
    bool HasOrderedAxis() const { return m_orderedAxis; }
    bool IsTimeAligned() const { return m_timeAligned; }
    void SetTimeAligned(bool aligned) { m_timeAligned = aligned; }
    // The type of the preview adapter the bundle put into the chain; 0 none.
    qint32 GetPreviewAdapterType() const { return m_previewAdapterType; }
    void SetPreviewAdapterType(qint32 type) { m_previewAdapterType = type; }
    bool IsSelectionAttached() const { return m_selectionAttached; }
    void SetSelectionAttached(bool attached) { m_selectionAttached = attached; }
    QUuid GetSelectionId() const { return m_selectionId; }
    void SetSelectionId(const QUuid& id) { m_selectionId = id; }
    // The last output row the bundle wrote.
    qint32 GetLastOutputIndex() const { return m_lastOutputIndex; }
    void SetLastOutputIndex(qint32 row) { m_lastOutputIndex = row; }
    // False between the chain's fill-started and fill-completed notices.
    bool IsFillComplete() const { return m_fillComplete; }
    // The independent columns the bundle keeps for itself; binding keeps
    // their associations with this input's column. Nothing when it is the
    // same list.
    void SetIndependentSources(const QList<ZData::IIndependentMeasurement*>& sources);

    // ---- Caches ----
    // Empties the write cache, the read caches of every access mode and the
    // cached first and last independent values; the output keeps its rows.
    void ResetCaches();
    // Empties the read caches and the cached first and last independent
    // values only: queued writes stay.
    void ForgetIndependentBounds();
    // Empties the output and every cache; queued rows are dropped, not
    // flushed.
    void ClearOutput();
    void ReleaseStatistics();

    // ---- Binding ----
    // Binds the source and one of its data sets; video sources (200, 201)
    // are ignored. A data set the measurement does not have yet stays
    // pending until a later binding finds it. keepChain keeps the adapters
    // below the source adapter when the source changes.
    void SetDataSource(ZData::IDataSource* source, const QUuid& dataSetId, bool keepChain);
    // Takes the source adapter out and deletes it, forgets the data set and
    // deletes the output.
    void DetachDataSet();
    // Unsubscribes from the source and gives back its use count; unless
    // keepChain, deletes the chain's adapters and detaches the error inputs.
    void DetachSource(bool keepChain);
    // Unlinked: the data set is known but not read, so no source adapter, no
    // output and no statistics.
    void SetUnlinked(bool unlinked);
    // From now on the input no longer passes its column's data-set notices
    // on (data set added or deleted, singleton value, independent type),
    // also after later bindings; a deleted data set is still let go of.
    void DetachDataSetEvents();
    bool AreDataSetEventsDetached() const { return m_dataSetEventsDetached; }
    bool IsUnlinked() const { return m_unlinked; }
    // 0 live, 1 completed buffer, 2 full replay, for the chain's data-set
    // adapter; a change empties the write cache, and reads go to the read
    // cache of the new mode, which kept what it read before.
    void SetReadAccessMode(int kind);
    // The base's insertion; an error input gets a copy of the adapter as well.
    void AddUpstreamAdapter(ZDataAdapter* adapter) override;

    // ---- Number format ----
    // 1 the lower error input's, 0 the upper's (each made when missing), else
    // this input's.
    ZNumberFormatter GetEffectiveNumberFormatter(int which);
    // Tells the owner when the formatter changes; fromSource is kept in any
    // case.
    void SetNumberFormatter(const ZNumberFormatter& formatter, bool fromSource);
    // The source's formatter, or the defaults without a source.
    void UseSourceNumberFormatter();
    bool IsUsingSourceNumberFormatter() const { return m_useSourceNumberFormatter; }
    // Only when both error inputs exist.
    void SetErrorInputsNumberFormatter(const ZNumberFormatter& formatter);

    // ---- Error inputs ----
    // The input that reads the lower (1) or upper (0) error data set, made
    // when missing; null for other limits. An error input carries one copy
    // of this input's chain below its own source adapter.
    ZDataInput* GetErrorInput(int limit);
    // Binds one error input to the token's data set (the owner chooses one
    // when the token names none); the settings stop following the source.
    void SetErrorDataSets(const ZDataToken& token, int limit);
    // The source's accuracy settings, without a notice; makes the error inputs.
    void LoadAccuracyFromSource();
    // The same copies, binding the error data sets of type 3; the settings
    // follow the source again. Tells the owner.
    void ReloadAccuracyFromSource();
    bool IsUsingGlobalDefaultAccuracy() const { return m_usingGlobalDefaultAccuracy; }
    // While set, the accuracy settings follow the source's; the flag alone,
    // no notice.
    void SetUsingGlobalDefaultAccuracy(bool use) { m_usingGlobalDefaultAccuracy = use; }

    // ---- Reads (from the output when there is one, else the chain) ----
    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    // Texts are formatted with this input's formatter. Without an output a
    // number column is read as numbers and formatted, a text column read as
    // text; InvalidIndex without a source.
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // Up to count values from first into values, each exactly as
    // GetRowValue gives it, with an output under one hold of the lock: the
    // number of leading values read with NoError. The slots from the first
    // row that fails on may be written.
    unsigned GetDependentValueRun(unsigned first, unsigned count, ZDataValue* values);
    // The value of one row as GetDependentValue gives it, for a bundle's
    // single-row reads: without an output no lock of the input is taken, and
    // an ordered column is read from the read cache, so that reading rows one
    // at a time costs one chain read per block of rows instead of the data
    // set's lock per row.
    // A row the read cache holds is copied inline, with no call.
    ZDataResultCode GetRowValue(unsigned row, ZDataValue& value)
    {
        if (!m_hasFrontCache.load(std::memory_order_acquire) && m_orderedAxis &&
            m_readCaches.Current().TryReadHeld(row, true, value))
            return ZDataResultCode::NoError;
        return ReadRowValue(row, value);
    }
    // With an output the output answers. A user-entered column, and a
    // calculation over entered values, holds a value at every existing index.
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const override;
    // InvalidOperation with an output: it cannot be searched.
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    // Always the chain's last stored value, formatted.
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;

    // The reads of the bundle's alignment and interpolation: the chain's
    // values, through the read cache while the bound data set's independent
    // values are ordered. The cache is reloaded under its lock, so worker
    // threads may read while the owner's thread reloads or resets it.
    ZDataResultCode ReadDependentValueAtIndex(int index, ZDataValue& value);
    ZDataResultCode ReadIndependentValueAtIndex(int index, ZDataValue& value);
    // The chain's independent values of the first and the last index; kept
    // while ordered until the chain reports a change.
    ZDataResultCode GetFirstIndependentValue(ZDataValue& value);
    ZDataResultCode GetLastIndependentValue(ZDataValue& value);
    // The index of an independent value and its dependent value; while
    // ordered answered from the read cache by bisection, ValueNotFound when
    // no value equals it within the tolerance.
    ZDataResultCode FindIndexForValue(const ZDataValue& value, int& index, ZDataValue& dependent);

    // ---- The bound column ----
    // A data set with evenly spaced dependent values and only adapters that
    // pass live data; never unlinked.
    bool IsLiveCapable() const;
    bool IsTimeIndependent() const;
    // 1 time, 2 row index (also for single-value sources), 7 and 8
    // parameter-based, 0 unknown; sourceId names the column that provides
    // the independent values.
    int GetIndependentVariable(QUuid& sourceId) const;
    bool HasTimeIndependentVariable() const;
    bool GetDataSymbol(ZDataSymbol& symbol) const;
    // The measurement's typical range in the input's unit; a single-value
    // source's value for both; NoDataConnection otherwise.
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const;
    // The source's default display range as the chain shows it.
    ZDataResultCode GetDefaultDisplayRange(ZDataValue& minimum, ZDataValue& maximum) const;
    // The data set's independent spacing when it is even; else 0.
    double GetSamplePeriod() const;
    // The dependent spacing in the input's unit when live capable; else 0.
    double GetRegularValueInterval() const;
    // The frame a frame adapter upstream presents: first index, count and
    // start value; -1, 0 and 0 without a complete frame range.
    void GetFrameRange(int& first, int& count, double& frameStart) const;
    bool HasFrameAdapter() const;
    // The input reads a data set that is still being collected: recorded
    // into or filled while monitored.
    bool IsDataSetGrowing() const;
    // Live capable: the first row's value as the input shows it, from which
    // the rows step by GetRegularValueInterval; else, or without a usable
    // first row, 0.
    double GetLiveStartValue() const;

    // ---- Chain events ----
    // While ordered, an append keeps the read cache; any other change
    // empties it. Then the owner is told, then this input's handlers.
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;
    void RaiseFillStarted() override;
    void RaiseFillCompleted() override;
    // The output's references point into the new upstream.
    void SetUpstream(ZDataAdapter* upstream) override;
    void DetachUpstream() override;

    // ---- Edits ----
    // Each answers InvalidIndex for index -1 (or a range that is not one),
    // NoDataConnection without a data set, InvalidOperation for a time or
    // row-index column, else the data set's answer, logged when it fails.
    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                     const ZStringDataValue& text) override;
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent,
                                      const ZStringDataValue& text) override;
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode ClearRange(unsigned first, unsigned last) override;
    ZDataResultCode DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery) override;
    ZDataResultCode RecoverDeletedBlock(const QUuid& transactionId) override;
    // Only NoDataConnection is checked; nothing is logged.
    ZDataResultCode UndoExclusion(const QUuid& transactionId) override;
    // Exclusion as the bundle asks for it, with the checks of the edits.
    ZDataResultCode ExludeData(QUuid& transactionId, unsigned first, unsigned last);
    ZDataResultCode IncludeData(QUuid& transactionId, unsigned first, unsigned last);
    // The bound data set's exclusion queries; false without one.
    bool HasExcludedData() const;
    bool HasExcludedInRange(unsigned first, unsigned last) const;
    bool HasIncludedInRange(unsigned first, unsigned last) const;

    // ---- Output ----
    // Makes the output, single or double-buffered, and empties it in any case.
    void EnsureReferenceCache(bool doubleBuffered);
    void ReleaseReferenceCache();
    bool HasOutput() const;
    // The rebuilt output becomes the only one; nothing is cleared.
    void EndDoubleBuffering();
    // Queues one row (flushing first at WriteCacheLimit); no lock: only the
    // bundle's alignment writes. Always NoError. Inline with the next, as
    // the alignment queues a row per input and aligned row.
    ZDataResultCode QueueWrite(const ZDataValue& value)
    {
        if (m_writeCache.size() >= static_cast<std::size_t>(WriteCacheLimit))
            _FlushWriteCache();
        m_writeCache.push_back(value);
        return ZDataResultCode::NoError;
    }
    // A row that refers to the upstream index, pending when the value is;
    // an interpolated value, or no index (-1), is queued as a value row.
    void QueueWriteReference(const ZDataValue& value, int upstreamIndex) { QueueWrite(OutputRow(value, upstreamIndex)); }
    // The row QueueWriteReference queues.
    static ZDataValue OutputRow(const ZDataValue& value, int upstreamIndex)
    {
        // An interpolated value stands for no single sample.
        if ((value.GetAttributes() & ZDataValue::Interpolated) != 0 || upstreamIndex == -1)
            return value;
        return ZDataValue(ZDataValue::Reference | (value.GetAttributes() & ZDataValue::Pending), upstreamIndex);
    }
    // Appends the queued rows to the output being filled; a failure is
    // logged once until the output is cleared, and the rows are dropped.
    void FlushWriteCache();
    // The queued rows and then count rows made by OutputRow, appended under
    // one lock as FlushWriteCache appends: a run of aligned rows at once.
    void AppendOutputRows(const ZDataValue* rows, unsigned count);
    // Double-buffered: the rebuilt output is published, the former one
    // becomes the one to fill, emptied.
    void SwapOutputBuffers();
    // Removes the rows after keepThrough (-1: every row; -2 or past the end:
    // none); queued rows count as rows of the output.
    ZDataResultCode TruncateOutput(int keepThrough);
    // The rows of the output being filled; the input's count without one.
    unsigned GetOutputRowCount() const;
    // The last output row that refers to the upstream index, -1 when none;
    // the index itself without an output.
    int FindOutputIndexForReference(int upstreamIndex) const;
    // The upstream index referred to at or next to the row; the row itself
    // without an output.
    int GetNearestReferenceIndex(int row, bool forward) const;

    // ---- Units ----
    // From the source's unit into the input's, and back; unchanged without a
    // unit converter in the chain.
    void ToInputUnits(ZDataValue& value) const;
    void ToSourceUnits(ZDataValue& value) const;
    // Each error input whose unit converts to the unit shows it.
    void SetErrorInputsUnit(int unit);

    // ---- Accuracy ----
    // 0 the source's default accuracy, 1 percent of the value, 2 an absolute
    // value, 3 the error data sets.
    int GetAccuracyType() const { return m_accuracyType; }
    void SetAccuracyType(int type);
    // The limit of the current type, or the source's default accuracy in
    // its display unit for type 0.
    double GetAccuracyValue(int limit) const;
    void SetAccuracyLimit(int limit, double value);
    // The half-width of one point's error bar.
    double GetErrorBarValue(int index, int limit) const;
    ZDataToken GetErrorDataSetToken(int limit) const;
    bool GetErrorBarsShown() const { return m_errorBarsShown; }
    void SetErrorBarsShown(bool shown);
    int GetSourceAccuracyType() const;
    double GetSourceAccuracyLimit(int type, int limit) const;
    ZDataToken GetSourceErrorReference(int limit) const;
    // Removes and deletes the adapter of that type from each error input.
    void RemoveErrorInputAdapter(int type);

    // ---- Statistics ----
    // In unlinked mode none of these makes statistics.
    void SubscribeStatistics(ZData::IDataRead* companion);
    // Reports existing results, or makes the statistics and starts them.
    void StartStatistics();
    void AttachStatisticsToBundle(ZData::IDataBundle* bundle);
    void SetStatisticsActive(bool active);
    void SetStatisticsOption(int option);
    void ResumeStatistics();
    void RestartStatistics();
    void RefreshStatisticsSource();
    void StopStatistics();
    // Stops the statistics worker and waits until it no longer reads; true
    // when it was running (RestartStatistics starts it again).
    bool PauseStatistics();
    // The statistics with the bound data set's flags; the row-index
    // column's are complete without counting.
    ZDataStatsResult GetStatistics() const;
    // Completes the statistics delivered on this input's DataStats event and
    // hands them to the owner; they are not raised again.
    void RaiseDataStats(ZData::IDataRead& reader, ZData::ZDataStatsEventArgs& args) override;

    // ---- Fixed answers as an adapter ----
    qint32 GetAdapterType() const override;
    bool IsOwnedByChain() const override;
    // The input is the bottom of its chain and leaves it only when destroyed.
    void AddDownstreamAdapter(ZDataAdapter* adapter) override;
    void RemoveFromChain() override;

private:
    // Which source and data set a binding replaced.
    struct BindingChange {
        bool sourceChanged = false;
        bool dataSetChanged = false;
    };

    // ---- Binding ----
    void BindMeasurement(ZData::IDataSource* source, const QUuid& dataSetId, bool keepChain, BindingChange& change);
    void BindSingleValue(ZData::IDataSource* source, BindingChange& change);
    // Counts out of the bound source and unbinds it.
    void ReleaseSource(bool keepChain, BindingChange& change);
    void UpdateAssociations(const ZDataToken& oldToken, const BindingChange& change);
    void SubscribeSourceEvents(ZData::IDataSource& eventSource);
    void SubscribeMeasurementEvents(ZData::IDataMeasurement& measurement);
    void SubscribeDataSetEvents(ZData::IDataMeasurement& measurement);
    void UnsubscribeDataSetEvents(ZData::IDataMeasurement& measurement);
    void UnsubscribeEvents();
    void DeleteChain();
    std::unique_ptr<ZDataInput>& ErrorInputSlot(int limit);
    // The error input of the limit, made when missing, with one copy of the
    // chain whenever its own chain holds no more than a source adapter.
    ZDataInput& EnsureErrorInput(int limit);
    void CopyChainInto(ZDataInput& errorInput) const;
    void CopyAccuracyFromSource();
    void NotifyErrorOptions(bool accuracyChanged, int limit, double value);

    // ---- Source events ----
    void OnSourceTypeChanging(ZData::IDataSource& source, ZData::ZDataSourceTypeChangingArgs& args);
    void OnSourceUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs& args);
    void OnSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    void OnSourceNumberFormatterChanged(ZData::IDataSource& source, ZData::ZNumberFormatterChangedEventArgs& args);
    void OnSourceAccuracyChanged(ZData::IDataSource& source, ZData::ZErrorChangedEventArgs& args);
    void OnDataSetAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args);
    void OnDataSetDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args);
    void OnSingletonValueChanged(ZData::IDataMeasurement& measurement,
                                 ZData::ZDataSetSingletonValueChangedEventArgs& args);
    void OnIndependentVariableTypeChanged(ZData::IDataMeasurement& measurement,
                                          ZData::ZIndependentVariableTypeChangedEventArgs& args);
    void OnDataTypeChanged(ZData::IUserEnteredDataMeasurement& measurement, ZData::ZDataTypeChangedEventArgs& args);

    // ---- Reads ----
    // The chain's value at an index, through the read cache while ordered.
    ZDataResultCode ReadAtIndex(int index, ZDataValue& value, bool dependent);
    // GetRowValue past its inline copy.
    ZDataResultCode ReadRowValue(unsigned row, ZDataValue& value);
    // A row's dependent value read without the output: through the read
    // cache while ordered, emptied where the read fails; else the chain's.
    ZDataResultCode ChainRowValue(unsigned row, ZDataValue& value);
    // A row's value from the output, or from the chain once the output went;
    // apart from ChainRowValue so that a read without an output sets up
    // nothing for the lock.
    [[gnu::noinline]] ZDataResultCode OutputRowValue(unsigned row, ZDataValue& value);
    // A first or last independent value, kept while ordered.
    ZDataResultCode BoundaryIndependentValue(bool last, ZDataValue& value);
    // A span (a half-width or a spacing) in the converter's unit: scaled, with
    // no unit offset added.
    static double ConvertSpan(const ZUnitConverter& converter, double span);
    // The source's value type decides: text columns read text upstream,
    // number columns read numbers and format them.
    bool IsTextColumn() const;
    // A text column with a source: its texts come through the output's
    // references too, never from the formatter.
    bool HasTextSource() const;
    ZDataResultCode CheckTextRead() const;
    ZUnitConverterAdapter* FindUnitConverter() const;
    ZData::IDataSource* GetSingleValueSource() const;
    bool CountsEveryIndexAsValue() const;
    void SetOutputReferenceSource(ZData::IDataRead* source);

    // ---- Edits ----
    // The checks every edit makes first, in order.
    ZDataResultCode CheckEdit(bool argumentsValid) const;
    // The edit after the checks; a failure is logged with the message, its
    // %1 the code and its name, the following places the details.
    template <class Edit>
    ZDataResultCode RunEdit(bool argumentsValid, Edit edit, const QString& failure, const QStringList& details);

    // ---- Output ----
    void _ClearOutput();
    // The read caches and the alignment's cursor.
    void ClearReadCaches();
    // A frame starts or ends without a change notice: the live segment was
    // emptied for it, or it became the completed one, so what the read
    // caches and the cursor hold of it, in any mode, is gone.
    void ForgetFrame();
    // The chain's data-set adapter, null without one.
    ZDataSetAdapter* DataSetAdapter();
    void _FlushWriteCache();
    // Appends the rows to the output being filled, logging a failure once.
    void _AppendToOutput(const ZDataValue* rows, qint64 count);
    // Deletes both outputs; the caller holds the write lock.
    void DeleteOutput();

    // ---- Statistics ----
    bool MakeStatistics();
    void CompleteStatistics(ZData::ZDataStatsEventArgs& args) const;
    void SubscribeStatisticsDelegate();
    QString SourceName() const;

    IInputOwner* m_owner;
    qint32 m_bundleIndex = -1;
    ZNumberFormatter m_numberFormatter;
    bool m_useSourceNumberFormatter = true;
    std::unique_ptr<IDataStats> m_statistics;
    ZData::IDataSource* m_source = nullptr;
    // The same column as m_source when its type has data sets.
    ZData::IDataMeasurement* m_measurement = nullptr;
    ZData::IDataInfo* m_dataSet = nullptr;
    QList<ZData::IIndependentMeasurement*> m_independentSources;
    qint32 m_interpolationHint = -1;
    bool m_fillComplete = true;
    bool m_unlinked = false;
    bool m_dataSetEventsDetached = false;
    std::unique_ptr<ZDataInput> m_minErrorInput;
    std::unique_ptr<ZDataInput> m_maxErrorInput;
    bool m_usingGlobalDefaultAccuracy = true;
    qint32 m_previewAdapterType = 0;
    // Guarded by m_lock: the two outputs and the write cache.
    std::unique_ptr<ZReferenceCache> m_frontCache;
    // Whether there is a front cache, for readers that skip the lock without
    // one; written under the lock with m_frontCache.
    std::atomic<bool> m_hasFrontCache{false};
    // The output being filled; the front cache itself unless double-buffered.
    ZReferenceCache* m_backCache = nullptr;
    std::unique_ptr<ZReferenceCache> m_separateBackCache;
    qint32 m_lastOutputIndex = -1;
    bool m_timeAligned = false;
    bool m_orderedAxis = false;
    // Locked by themselves: readers on worker threads share them while the
    // owner reloads them. A switch of the read access mode keeps them.
    ZDataInputModeReadCaches m_readCaches;
    // Owner's thread only: emptied with the read caches by chain notices and
    // rebinding, not by the alignment's switches of the access mode.
    ZDataInputCursor m_alignmentCursor;
    std::vector<ZDataValue> m_writeCache;
    bool m_flushErrorLogged = false;
    qint32 m_trackingMode = 3;
    // The recursive read-write lock data sets use, seen by ThreadSanitizer.
    mutable ZDataSetLock m_lock;
    double m_minAccuracy[3] = {0.0, 0.0, 0.0};
    double m_maxAccuracy[3] = {0.0, 0.0, 0.0};
    ZDataToken m_minErrorToken;
    ZDataToken m_maxErrorToken;
    qint32 m_accuracyType = 0;
    bool m_errorBarsShown = false;
    QUuid m_pendingDataSetId;
    bool m_selectionAttached = false;
    QUuid m_selectionId;
};
