#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "core/threads/ZTimer.h"
#include "data/datasets/IDataEdit.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/IDataReadFilter.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/datasets/ZDataSetFullReplayFace.h"
#include "data/datasets/ZDataSetLock.h"
#include "data/datasets/ZDataSetNotifier.h"
#include "data/datasets/ZDataSetSharedValue.h"
#include "data/datasets/ZDataSetTransaction.h"
#include "data/storage/ZDataSegment.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class IDataSetContainer;
class IDataStorage;
class ZDataStats;
class ZDependentTextBlock;
class ZDataSetUndoSteps;

namespace Drosk {
class IDataStreamProvider;
class IDrosk;
class MeasurementEventArgs;
class ZNewDataEventArgs;
}  // namespace Drosk

namespace ZData {
class IDataParameterControl;
class IDataReplayControl;
class ZDataParameterValueChangedEventArgs;
class ZDataReplayTimeUpdatedEventArgs;
}  // namespace ZData

// The values of one column for one data group, most often one run: an
// ordered list of segments, each a pair of storages (dependent values and
// their independent values) continuing the indices of the one before.
// Measurements make and own their data sets; consumers read them through
// the IDataRead face, with the replay limit, or the full-replay face.
//
// Threads: reads come from the data-engine thread and from workers and hold
// the lock for reading; every change of the segments or the storages holds
// it for writing. Change notices are raised after the lock is released, on
// the thread that made the data set (see ZDataSetNotifier). The scalar state
// that the sample-delivering and replay threads write is atomic.
//
// The operations are kept in one file per concern: ZDataSet.cpp (structure,
// stream provider, run names), ZDataSetSegments.cpp (the segment list),
// ZDataSetInfo.cpp (IDataInfo), ZDataSetReads.cpp (IDataRead and the
// full-replay reads), ZDataSetReplay.cpp (the replay limit) and
// ZDataSetCompleted.cpp (completed-segment reads, time search, block export,
// filter).
class ZDataSet : public ZData::IDataInfo,
                 public ZData::IDataRead,
                 public ZData::IDataReadFilter,
                 public ZData::IDataEdit,
                 public ZDataSegmentOwner,
                 public ISavable,
                 public ZEventHandlerHost {
public:
    // The data set of a new data group. It takes ownership of both storages,
    // which become its first segment.
    ZDataSet(const QUuid& id, const int& dataGroupNumber, int dataGroupType, bool readOnly,
             int independentVariableType, IDataStorage* independentStorage, IDataStorage* dependentStorage,
             IDataSetContainer* owner);
    // A data set to be filled from a workbook: no identity, no segment, data
    // group type 4095, read-only.
    explicit ZDataSet(IDataSetContainer* owner);
    // Raises DataSetDeleted before the segments and storages go.
    ~ZDataSet() override;
    ZDataSet(const ZDataSet&) = delete;
    ZDataSet& operator=(const ZDataSet&) = delete;

    // Every change of values or of their visibility, just before the same
    // record is raised on DataChanged of the IDataRead face.
    ZEvent<ZDataSet&, ZData::ZDataChangedEventArgs&> DataSetChanged;
    ZEvent<ZDataSet&, ZData::ZDataStartTimeChangedEventArgs&> DataSetStartTimeChanged;
    ZEvent<ZDataSet&, ZData::ZDataSetDeletedEventArgs&> DataSetDeleted;
    ZEvent<ZDataSet&, ZNullTypelist> DataSetFillStarted;
    ZEvent<ZDataSet&, ZNullTypelist> DataSetFillCompleted;
    // Raised by DeleteAll alone, in place of DataSetChanged and DataChanged.
    ZEvent<ZDataSet&, ZData::ZDataChangedEventArgs&> DataSetCleared;

    // --- Stream provider (called by the owning measurement)
    // Detaches the provider attached before; a null provider changes nothing.
    // Its blocks are appended, its frames refill the data set (BeginRefill,
    // EndRefill) and its current value is what GetDataExtent answers.
    void AttachStreamProvider(Drosk::IDataStreamProvider* provider);
    // Also forgets the kept values.
    void DetachStreamProvider();

    // --- Segment list
    // A new segment of the two storages, placed after the last segment's
    // values; the caller owns it.
    std::unique_ptr<ZDataSegment> MakeSegment(IDataStorage* dependent, IDataStorage* independent);
    // Recording resumed into an existing data set continues in a new
    // segment, which becomes the live one.
    void AddSegment(IDataStorage* dependent, IDataStorage* independent);
    // The segment holding the index, or null. The caller holds the lock or is
    // the data set's only user.
    ZDataSegment* FindSegment(unsigned index) const;
    // The segments covering first..last: the one holding first up to the one
    // holding last (or to the end). Locking as for FindSegment.
    void CollectSegments(unsigned first, unsigned last, QList<ZDataSegment*>& segments) const;
    // Drops empty segments from the end, keeping at least one.
    void RemoveEmptySegments();
    // Asked by a segment that must go.
    void RemoveSegment(ZDataSegment& segment) override;
    // Replaces interval storages by stored copies; answers the segment count.
    int ConvertIntervalStorages();
    // Empties the data set down to one empty segment; raises DataSetCleared.
    // Answers 0.
    ZDataResultCode DeleteAll() override;
    // Makes this data set a copy of another, under a new id.
    void CopyFrom(const ZDataSet& source, const QUuid& newId, bool copySymbol, bool copyGroupNumber,
                  bool copyName);

    // --- IDataInfo
    QUuid GetDataSetID() const override;
    QString GetName() const override;
    void SetName(const QString& name) override;
    void SetStartTime(const QDateTime& startTime) override;
    QDateTime GetStartTime() const override;
    QDateTime GetStopTime() const override;
    bool IsReadOnly() const override;
    bool IsRunDataSet() const override;
    bool IsKeepSampled() const override { return m_keepSampled; }
    void SetKeepSampled(bool keepSampled) { m_keepSampled = keepSampled; }
    bool IsDataAvailable() const override;
    ZData::IDataMeasurement* GetDataMeasurement() override;
    ZData::IDataRead* GetDataRead() override;
    ZData::IDataReadFilter* GetDataReadFilter() override;
    ZDataToken GetDataToken() const override;
    bool MatchesToken(const ZDataToken& token) const override;
    ColorValue GetSymbolColor() override;
    void SetSymbol(const ZDataSymbol& symbol) override;
    ZDataSymbol* GetSymbol() override;
    qint32 GetIndependentVariableType() const override;
    bool HasUniformIndependentInterval() const override;
    bool HasOrderedIndependentValues() const override;
    double GetIndependentInterval() const override;
    bool AreDependentValuesAscending() const override;
    bool HasUniformDependentInterval() const override;
    double GetDependentInterval() const override;
    bool QueryOwnerFlag() const override;
    double GetOwnerValue() const override;
    bool IsLive() const override;
    bool IsMonitoring() const override;
    bool IsReplayLimited() const override;
    bool IsCollectingPending() const override;
    qint32 GetDataGroupType() const override;
    qint32 GetDataGroupNumber() const override;
    quint64 GetFillCount() const override;
    bool HasData() const override;
    bool HasDeletedBlocks() const override;
    bool HasExcludedValues() const override;
    bool HasExcludedInRange(unsigned first, unsigned last) const override;
    bool HasIncludedInRange(unsigned first, unsigned last) const override;
    bool HasTransactions() const override;
    bool HasOffsetTransactions() const override;
    qint32 GetRunMode() const override;
    bool IndependentSupportsDataOffset() const override;
    bool DependentSupportsDataOffset() const override;
    double GetIndependentDataOffset() const override;
    double GetDependentDataOffset() const override;
    bool IsRegularDataSet() const override;
    ZAggregateDataSet* AsAggregateDataSet() override;

    // Evenly spaced independent values that the owner also reports as evenly
    // spaced; false without an owner.
    bool HasUniformSampling() const;
    // 0 without segments, -1 for text values, else 1.
    qint32 GetDependentValueKind() const;
    // Stores and announces a new name; an equal name does nothing.
    void Rename(const QString& newName);

    // --- IDataRead and IDataReadFilter (the reads honour the replay limit)
    ZData::IDataInfo* GetDataInfo() override;
    unsigned GetSampleCount() const override;
    unsigned GetCommittedSampleCount() const override;
    void GetSampleCounts(unsigned& visible, unsigned& committed) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const override;
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode GetDataExtent(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    void TransformValue(ZDataValue& value) const override;
    ZDataResultCode GetOffsetTimeValue(unsigned index, ZDataValue& value) const override;

    bool IsFilterActive() const override;
    qint32 GetFilterMode() const override;
    void SetFilter(qint32 mode, const QList<int>& indices) override;
    qint32 GetFilterIndices(QList<int>& indices) const override;
    void SetFilter(qint32 mode, const QVector<int>& indices) override;
    qint32 GetFilterIndices(QVector<int>& indices) const override;
    void ClearFilter() override;

    // The reads of IDataRead over every stored value, past the replay limit.
    ZData::IFullReplayDataReadAccess* GetFullReplayAccess();

    // --- Replay limit (called by the replay clock's owner)
    // Only a time data set takes a clock, and only one at a time.
    void AttachTimer(ZData::IDataReplayControl* replayControl);
    // Makes every stored value visible again.
    void DetachTimer();

    // --- Completed segment, the last complete frame in frame mode
    // One past the last index the completed-segment reads see.
    unsigned GetEndIndex() const;
    ZDataResultCode GetCompletedDependentValue(unsigned index, ZDataValue& value) const;
    ZDataResultCode GetCompletedDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const;
    ZDataResultCode FindCompletedIndexForValue(const ZDataValue& independent, unsigned& index,
                                               ZDataValue& dependent) const;
    ZDataResultCode GetCompletedLastValue(ZDataValue& value) const;
    ZDataResultCode GetCompletedIndependentValue(unsigned index, ZDataValue& value) const;
    ZDataResultCode GetCompletedIndependentValues(unsigned first, unsigned count, QVector<ZDataValue>& values) const;

    // The index of the greatest time at or before time, or -1 (also for data
    // sets whose independent variable is not time).
    qint32 FindIndexAtOrBefore(const ZDataValue& time) const;
    // The raw 12-byte records of count values from first, and of up to
    // maxPending pending values at the end, as base64 text: the independent
    // part first when withIndependent. *text becomes a new zero-terminated
    // array that the caller deletes with delete[]. 10 for a block over
    // several segments, 2 for a first index past the values or a storage
    // that does not keep raw records; a block past the values is cut to them.
    ZDataResultCode EncodeBlock(unsigned first, unsigned count, unsigned maxPending, bool withIndependent,
                                char** text) const;
    // The same text straight into an array (no terminating zero counted);
    // text is empty on failure and for count 0.
    ZDataResultCode EncodeBlock(unsigned first, unsigned count, unsigned maxPending, bool withIndependent,
                                QByteArray& text) const;

    // --- Live collection (ZDataSetLive.cpp), driven by the owning measurement
    // on the data-engine thread; the provider's blocks may arrive on another.
    // The collection flags: recording into this data set, filling it without
    // recording, and storing appended values as pending.
    void SetLive(bool live);
    void SetMonitoring(bool monitoring);
    void SetPendingMode(bool pending);
    // Live appends keep values up to the limit. A time data set drops the
    // stored values beyond it at once; while a trigger trim waits in pending
    // mode, the limit is applied when the trim completes.
    void SetEndLimit(double limit);
    // Time data sets only: later samples are placed relative to start.
    void SetZeroOffset(double start);
    // When a trigger fires over monitored pending values: keeps those from
    // preTriggerSpan before triggerTime on, as soon as they are stored, and
    // places them and later samples relative to the trigger. Needs the
    // owning thread's event loop while it waits.
    void StartTimedFill(double triggerTime, double preTriggerSpan);
    void CommitPendingValues();
    // Also ends a waiting trigger trim and forgets the kept point.
    void RemovePendingValues();
    // Manual sampling: the current pending reading (or, without one, the
    // reading kept before) is written at index with independentValue, and
    // the other pending values go. InvalidIndex when the data set holds no
    // values, else the write's result.
    ZDataResultCode KeepPendingValue(unsigned index, ZDataValue& independentValue);
    // Frame mode: each frame fills the live segment while the completed
    // segment holds the frame before; EndRefill swaps the two, CancelRefill
    // drops the frame being filled.
    void BeginRefill();
    void EndRefill();
    void CancelRefill();
    // Ends a refill that fills the data set once (a recomputation, not a
    // stream of frames): the frame just filled is what live and completed
    // readers alike read from then on, and the frame before goes.
    void EndSingleRefill();
    // The start value of the frame this data set was made from; 0 for a
    // data set not made from a frame. Kept in memory only.
    void SetFrameStartValue(double value) { m_frameStartValue = value; }
    double GetFrameStartValue() const { return m_frameStartValue; }
    // A restart of the recorded values: before the next appended block, a
    // data set whose live times are an interval storage is emptied and takes
    // the owner's current sample period as its interval; other data sets
    // append as before. The next block and a new frame clear the request.
    void SetResetIntervalOnNextData(bool reset);
    bool IsResetIntervalOnNextData() const;
    // Set by a calculated column while its calculation writes this data set;
    // read by calculation workers whose inputs it feeds, hence atomic.
    void SetCalculationBusy(bool busy) { m_calculationBusy = busy; }
    bool IsCalculationBusy() const { return m_calculationBusy; }
    // A recording starting into this data set counts its frames from 0 again.
    void ResetFillCount();

    // --- Persistence (ZDataSetXml.cpp, the transactions ZDataSetTransactionXml.cpp)
    // The full form: the attributes, "DataSymbol", one "DataSegmentElement"
    // per segment and the kept "Statistics".
    void SaveToXml(QDomElement& element) const override;
    // Reads the full form. Bad numbers read as 0 and a bad id as the null
    // id; a segment without both storages is dropped and logged, and a
    // storage that refuses its file comes up empty. Answers false when
    // anything was dropped or refused; the data set is usable either way.
    bool LoadFromXml(const QDomElement& element) override;
    // "Name", "DataSetIndVarType", "DataSetID", "DataGroupNumber",
    // "DataGroup", "DataSetReadOnly", "ZeroOffsetValue", "DataHasBeenDeleted"
    // and a "DataSymbol" child.
    void SaveAttributes(QDomElement& element) const;
    void LoadAttributes(const QDomElement& element);
    void SaveGroupAndSymbol(QDomElement& element) const;
    void LoadGroupAndSymbol(const QDomElement& element);
    // One "TransactionRecord" child per transaction, oldest first. Records
    // an owner holds out for a recompute (held, when given) are older than
    // the data set's own and come first, so a save before the recompute
    // keeps them.
    void SaveTransactions(QDomElement& element, const ZDataSetTransactions* held = nullptr) const;
    // Appends the records read; records that cannot be used are skipped.
    void LoadTransactions(const QDomElement& element);
    // One kept storage of a deletion: "StorageType" and what the kind keeps.
    static void SaveStorageDescriptor(QDomElement& element, const ZDataSetStorageCopy& copy);
    // False when the kept values cannot be had back as saved: a storage that
    // refused its file, or a stored block of another count than expected.
    static bool LoadStorageDescriptor(const QDomElement& element, quint32 expectedCount, ZDataSetStorageCopy& copy);
    // The creating measurement's zero offset, kept for it and saved.
    void SetZeroOffsetValue(double value);
    double GetZeroOffsetValue() const;

    // --- Editing
    // The IDataEdit face edits as a user does: a read-only data set answers
    // DataIsReadOnly, deletions and exclusions are recorded as transactions.
    // The overloads with force also write into a read-only data set (the
    // owning measurement's own writes); those with noRecord make no
    // transaction (undo and replay). Every edit holds the write lock for its
    // storage work, drops segments it left empty, and raises at most one
    // change notice after releasing the lock; FileSystemError and
    // StorageBufferOverflow also reach the owner (StartRepositoryTimer).
    // DeleteAll and GetDataInfo of the face are declared above.
    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                     const ZStringDataValue& text) override
    {
        return WriteStringPoint(index, independent, text, false);
    }
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override
    {
        return WritePoint(index, independent, dependent, false);
    }
    // Overwrites the point whose independent value it is, else inserts where
    // the first segment's ascending independent values place it.
    ZDataResultCode WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text) override
    {
        return AppendStringPoint(independent, text, false);
    }
    ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent) override
    {
        return AppendPoint(independent, dependent, false);
    }
    ZDataResultCode AppendPoints(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent) override
    {
        return AppendPoints(independent, dependent, false);
    }
    ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent,
                                      const ZStringDataValue& text) override
    {
        return InsertStringPoint(index, independent, text, false);
    }
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override
    {
        return InsertPoint(index, independent, dependent, false);
    }
    ZDataResultCode InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                 const QVector<ZDataValue>& dependent) override
    {
        return InsertPoints(index, independent, dependent, false);
    }
    ZDataResultCode SetStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text) override
    {
        return SetStringPoint(index, independent, text, false);
    }
    ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override
    {
        return SetPoint(index, independent, dependent, false);
    }
    ZDataResultCode SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                              const QVector<ZDataValue>& dependent) override
    {
        return SetPoints(start, independent, dependent, false);
    }
    ZDataResultCode SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent) override
    {
        return SetDependentValues(start, dependent, false);
    }
    ZDataResultCode ClearPoint(unsigned index) override { return ClearPoint(index, false); }
    ZDataResultCode ClearRange(unsigned first, unsigned last) override { return ClearRange(first, last, false); }
    ZDataResultCode RemovePoint(unsigned index) override { return RemovePoint(index, false); }
    ZDataResultCode DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery) override
    {
        return DeleteBlock(transactionId, first, last, keepForRecovery, false);
    }
    ZDataResultCode RecoverDeletedBlock(const QUuid& transactionId) override;
    ZDataResultCode ExcludeRange(QUuid& transactionId, unsigned first, unsigned last) override
    {
        return ExcludeRange(transactionId, first, last, false);
    }
    ZDataResultCode IncludeRange(QUuid& transactionId, unsigned first, unsigned last) override
    {
        return IncludeRange(transactionId, first, last, false);
    }
    ZDataResultCode UndoExclusion(const QUuid& transactionId) override;

    // Point edits. Overwrites and clears need a segment holding the index
    // (else InvalidIndex); inserts go into the segment holding the index, or
    // the last one. Appends shift the independent value by the sample-time
    // offset. The write-or-insert pair tests and acts under separate locks.
    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text,
                                     bool force);
    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent, bool force);
    ZDataResultCode AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text, bool force);
    ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent, bool force);
    // InvalidOperation when both vectors are given with different lengths.
    ZDataResultCode AppendPoints(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent,
                                 bool force);
    ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text,
                                      bool force);
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent, bool force);
    // InvalidOperation for vectors of different lengths.
    ZDataResultCode InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                 const QVector<ZDataValue>& dependent, bool force);
    // A notice only when a value really changed.
    ZDataResultCode SetStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text,
                                   bool force);
    ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent, bool force);
    // Empties the point; a storage that drops empty values at its end may
    // shrink, and the notice then names the dropped tail as deleted.
    ZDataResultCode ClearPoint(unsigned index, bool force);
    // Removing an inner point of an interval storage turns it into stored values first.
    ZDataResultCode RemovePoint(unsigned index, bool force);

    // Block writes: over existing points (Modified) and past the end
    // (Appended), across segments. Without independent values only the
    // dependent side is written, and only over existing points. With
    // truncate the points after the block go. InvalidOperation for
    // independent values of another length than the dependent ones, for
    // truncate without independent values, or for dependent values alone
    // past the end.
    ZDataResultCode WriteValues(unsigned start, const QVector<ZDataValue>& independent,
                                const QVector<ZDataValue>& dependent, bool truncate, bool force);
    ZDataResultCode SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                              const QVector<ZDataValue>& dependent, bool force);
    ZDataResultCode SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent, bool force);
    // Empties first..last in slices of at most 100,000 points, with one
    // notice for the whole requested range.
    ZDataResultCode ClearRange(unsigned first, unsigned last, bool force);
    // DeleteAll, then the vectors as the only values (not forced). A
    // read-only data set answers DataIsReadOnly and keeps its values.
    ZDataResultCode ReplaceAllValues(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent);

    // Deletes first..last (cut to the values). With keepForRecovery the
    // removed values of each segment are kept in one deletion transaction,
    // whose id transactionId receives (the null id with noRecord); without
    // it transactionId is left alone. A data set whose dependent values are
    // computed (model range, evaluation) answers NoError and keeps them;
    // keeping values of evaluation or reference storages is
    // InvalidOperation. A failed deletion removes nothing.
    ZDataResultCode DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery,
                                bool noRecord);
    // RecoverDeletedBlock (above) undoes the newest transaction when it is
    // that deletion (else TransactionIDNotFound): every kept block goes back
    // at its index into the segment it came from, or nothing does and the
    // transaction stays.

    // Sets (clears) the excluded mark of first..last; transactionId is set to
    // the null id, and to the new exclusion transaction's id unless noRecord.
    // The transaction records the runs whose mark really changed.
    ZDataResultCode ExcludeRange(QUuid& transactionId, unsigned first, unsigned last, bool noRecord);
    ZDataResultCode IncludeRange(QUuid& transactionId, unsigned first, unsigned last, bool noRecord);

    // The data offset of every segment's dependent (independent) storage,
    // recorded as an offset transaction unless noRecord. InvalidOperation
    // when the first segment's storage takes no offset; an unchanged offset
    // changes and raises nothing.
    ZDataResultCode SetDependentDataOffset(double offset, bool noRecord);
    ZDataResultCode SetIndependentDataOffset(double offset, bool noRecord);

    // An owner that rebuilds the values moves the transactions out into the
    // holder, and back afterwards, when each is applied again without being
    // recorded anew (their results are not reported). Transactions the data
    // set made in between stay after the returned ones. Both answer true.
    bool TakeTransactions(ZDataSetTransactions& holder);
    bool ApplyTransactions(ZDataSetTransactions& holder);

    // The measurement data transport's block write: count raw 12-byte records
    // from first as unpadded base64, the independent block first when
    // withIndependent. Each block must be exactly the base64 of count records
    // (else StorageBufferError, and nothing is touched); a first index more
    // than a million points past the end is InvalidIndex. Points between the
    // end and first are filled with empty pairs. The notice (from
    // collection) follows a write the storages took part in, also a failed one.
    ZDataResultCode WriteEncodedBlock(unsigned first, unsigned count, bool withIndependent, const QByteArray& text);
    // Installs fresh storages in place of the last segment (an owner that
    // recomputed the column); takes both, and changes nothing when either is null.
    void ReplaceStorages(std::unique_ptr<IDataStorage> dependent, std::unique_ptr<IDataStorage> independent);
    // New storages of the same kinds (made by the repository) holding count
    // points from first of the live segment, or of the completed segment
    // (cut to what it holds). InvalidOperation without outputs or for a kind
    // that is not copied.
    ZDataResultCode CopyBlockToNewStorages(unsigned first, unsigned count,
                                           std::unique_ptr<IDataStorage>* independentOut,
                                           std::unique_ptr<IDataStorage>* dependentOut, bool fromCompletedSegment);
    // Time bases lay out their own time column: FillRange empties the data
    // set (transactions stay) and fills start..end, ExtendToValue grows or
    // shrinks the last segment to value; both stop at the end limit and tell
    // the owner once when they reach it.
    ZDataResultCode FillRange(double start, double end, bool markPending, bool force);
    ZDataResultCode ExtendToValue(double value, bool markPending, bool force);

    // Recomputes the replay-visible count from the replay time (taken from
    // the clock when none is known yet); Reset forgets the time first.
    void RefreshReplayLimit();
    void ResetReplayLimit();
    // How many stored values lie at or before the time, searching every
    // segment in order (a continued run has one per part). searched is false
    // when no segment holding values has an ascending independent storage.
    // Called under the lock.
    unsigned CountThroughTime(const ZDataValue& time, bool& searched) const;

protected:
    // The segment-list steps that other operations combine; the caller holds
    // the lock for writing.
    void RenumberSegments();
    void PruneEmptySegments();
    void ResetSegments();
    void RemoveTrailingEmptySegments();

    ZDataSetLock& GetLock() const { return m_lock; }

private:
    friend class ZDataSetFullReplayFace;
    friend class ZDependentTextBlock;

    // Which events a change notice is raised on.
    enum class NoticeEvents { DataSetAndReader, DataSetOnly, Cleared };
    // The segments holding first and last, as positions in m_segments.
    struct SegmentSpan {
        int first = -1;
        int last = -1;
        bool IsEmpty() const { return first < 0; }
        bool IsSingle() const { return first >= 0 && first == last; }
    };

    // Counts of the data set.
    unsigned StoredCount() const;
    unsigned VisibleCount() const;
    unsigned CommittedCount() const;
    // The visible count, or the stored count when full.
    unsigned Count(bool full) const;

    int SegmentPositionOf(unsigned index) const;
    SegmentSpan CoveringSegments(unsigned first, unsigned last) const;
    // EncodeBlock's work; destination gives room for the text's length plus
    // a terminating zero once every record is at hand.
    ZDataResultCode EncodeBlockInto(unsigned first, unsigned count, unsigned maxPending, bool withIndependent,
                                    const std::function<char*(qsizetype)>& destination) const;
    ZDataSegment* FirstSegment() const;
    void TakeOverFromLast(ZDataSegment* removed);
    void DeleteDetachedCompletedSegment();

    // The read workers of both faces; full reads past the replay limit.
    ZDataResultCode ReadDependentValue(unsigned index, ZDataValue& value, bool full) const;
    ZDataResultCode ReadIndependentValue(unsigned index, ZDataValue& value, bool full) const;
    ZDataResultCode ReadDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values,
                                        bool full) const;
    ZDataResultCode ReadDependentTexts(unsigned first, unsigned& count, QVector<ZStringDataValue>& texts,
                                       bool full) const;
    ZDataResultCode ReadIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values,
                                          bool full) const;
    template <class Value, class SegmentRead>
    ZDataResultCode ReadBlock(unsigned first, unsigned& count, QVector<Value>& values, bool full,
                              SegmentRead read) const;
    ZDataResultCode FindIndexForValueIn(const ZDataValue& independent, unsigned& index, ZDataValue& dependent,
                                        bool full) const;
    // Where the independent value lies below count: the index and the
    // segment holding it, or NoIndex and null.
    unsigned LocateIndependentValue(const ZDataValue& independent, unsigned count, ZDataSegment** segment) const;
    unsigned FindStoredIndependentValue(const ZDataValue& independent, unsigned count,
                                        ZDataSegment** segment) const;
    // The dependent value at index as text: a text storage's own text, else
    // the number in the owner's number format (empty without an owner).
    ZDataResultCode ReadDependentText(const ZDataSegment& segment, unsigned index, ZStringDataValue& text) const;
    // Fills the block from its first row for up to its count, within the
    // segment holding that row: each segment's storage decides whether its
    // values are texts.
    ZDataResultCode ReadDependentTextBlock(ZDependentTextBlock& block) const;

    // The completed-segment reads, bounded by GetEndIndex.
    using CompletedValueRead = ZDataResultCode (ZDataSegment::*)(unsigned, ZDataValue&) const;
    using CompletedBlockRead = ZDataResultCode (ZDataSegment::*)(unsigned, unsigned&, QVector<ZDataValue>&) const;
    ZDataResultCode ReadCompletedValue(unsigned index, ZDataValue& value, CompletedValueRead read) const;
    ZDataResultCode ReadCompletedValues(unsigned first, unsigned& count, QVector<ZDataValue>& values,
                                        CompletedBlockRead read) const;

    // Spacing of one side of the segments.
    template <class Side>
    bool HasUniformInterval(Side side) const;
    template <class Side>
    double UniformInterval(Side side) const;
    template <class Query>
    bool AnyCoveringSegment(unsigned first, unsigned last, Query query) const;
    // The query's answer for the first segment's storage of that side, or
    // none when it has none.
    template <class Answer, class Side, class Query>
    Answer AskFirstStorage(Side side, Query query, Answer none) const;

    // Raises the notice after the lock is free, on the owning thread.
    void Notify(const ZData::ZDataChangedEventArgs& change, NoticeEvents events = NoticeEvents::DataSetAndReader);
    void RaiseNotice(const ZData::ZDataChangedEventArgs& change, NoticeEvents events);
    // A visibility change of the replay limit.
    void NotifyVisibility(unsigned first, unsigned last, qint32 kind);
    // The owner's bulk-update flag; false without an owner.
    bool OwnerIsChangingRecording() const;
    ZData::IDataParameterControl* ParameterControl() const;
    // The run's parameter as the run-number face of the manager reads it.
    QVariant RunParameter(const QUuid& parameterID) const;
    void RaiseRenamed(const QString& newName);

    // Handlers bound as delegates.
    void OnNewData(Drosk::IDataStreamProvider& provider, Drosk::ZNewDataEventArgs& args);
    void OnCurrentValue(Drosk::IDataStreamProvider& provider, Drosk::ZNewDataEventArgs& args);
    // The provider's frame events: BeginRefill and EndRefill.
    void OnFrameStarted(Drosk::IDrosk& hardware, Drosk::MeasurementEventArgs& args);
    void OnFrameCompleted(Drosk::IDrosk& hardware, Drosk::MeasurementEventArgs& args);
    void OnRunParameterChanged(ZData::IDataParameterControl& manager, ZData::ZDataParameterValueChangedEventArgs& args);
    void OnReplayTimeUpdated(ZData::IDataReplayControl& clock, ZData::ZDataReplayTimeUpdatedEventArgs& args);
    void SubscribeToRunParameters();

    ZDataSetNotifier m_notifier;
    ZDataSetFullReplayFace m_fullReplay;

    QUuid m_dataSetId;
    qint32 m_dataGroupNumber;
    qint32 m_dataGroupType;
    // In index order; each starts after the values of the one before.
    std::vector<std::unique_ptr<ZDataSegment>> m_segments;
    // Receives appended samples: the last of m_segments.
    ZDataSegment* m_liveSegment = nullptr;
    // The live segment, or in frame mode the last complete frame, which is
    // then not in m_segments and is owned through this pointer.
    ZDataSegment* m_completedSegment = nullptr;
    double m_frameStartValue = 0.0;
    IDataSetContainer* m_owner;
    // The m_independentVariableType of a column over time.
    static constexpr qint32 TimeVariable = 1;
    qint32 m_independentVariableType;
    std::atomic<double> m_sampleTimeOffset{0.0};
    QString m_name;
    std::unique_ptr<ZDataSymbol> m_symbol;
    bool m_readOnly;
    std::atomic<bool> m_isLive{false};
    std::atomic<bool> m_isMonitoring{false};
    Drosk::IDataStreamProvider* m_streamProvider = nullptr;
    ZDataSetSharedValue<ZDataValue> m_currentValue;
    std::atomic<bool> m_replayLimited{false};
    ZDataSetSharedValue<ZDataValue> m_replayTime;
    std::atomic<unsigned> m_replayCount{0};
    ZData::IDataReplayControl* m_replayControl = nullptr;
    ZDataSetSharedValue<ZDataValue> m_keptValue;
    ZDataSetSharedValue<ZDataValue> m_keptIndependentValue;
    mutable ZDataSetLock m_lock;
    std::atomic<quint64> m_fillCount{0};
    bool m_dataHasBeenDeleted = false;
    bool m_keepSampled = false;
    // Oldest first.
    std::vector<std::unique_ptr<ZDataSetTransaction>> m_transactions;
    QDateTime m_startTime;
    qint32 m_filterMode = 0;
    QList<int> m_filterIndices;

    // --- Editing (ZDataSetEdits.cpp: the common frame and the point edits;
    // ZDataSetBlockEdits.cpp: block writes, clears, storage replacement and
    // the time-base fills; ZDataSetBlockDecoding.cpp: the encoded block
    // write; ZDataSetDeletionEdits.cpp and ZDataSetRecovery.cpp: deletion and
    // its recovery; ZDataSetExclusionEdits.cpp; ZDataSetTransactionEdits.cpp:
    // offsets and the transactions' take and re-apply)

    // The part of a range that one segment holds: data-set indices and the
    // storage position of the first.
    struct SegmentShare {
        ZDataSegment* segment;
        unsigned first;
        unsigned last;
        unsigned position;
        unsigned Count() const { return last - first + 1; }
    };
    // Where one kept block of a deletion goes back.
    struct RecoveryTarget {
        // Position in m_segments; with newSegment the place of a new one.
        int segment = -1;
        bool newSegment = false;
        unsigned position = 0;
    };

    // After the lock is released: storage-full codes go to the owner (on the
    // owning thread); a success refreshes the replay limit when asked and
    // raises the notice.
    ZDataResultCode FinishEdit(ZDataResultCode result, const std::optional<ZData::ZDataChangedEventArgs>& change,
                               bool refreshReplayLimit);
    void ReportStorageFull(ZDataResultCode result);
    // The notice of an edit: no flag but the owner's bulk-update flag.
    ZData::ZDataChangedEventArgs EditChange(unsigned first, unsigned last, qint32 kind) const;
    ZDataSegment* LastSegment() const;
    // The shares of the non-empty segments covering first..last (the caller
    // holds the lock); InvalidIndex when none does.
    ZDataResultCode CollectShares(unsigned first, unsigned last, std::vector<SegmentShare>& shares) const;
    // Before a removal of positions first..last: each interval storage of the
    // segment that would lose inner points becomes stored values.
    static ZDataResultCode StoreIntervalsLosingInnerPoints(ZDataSegment& segment, unsigned first, unsigned last);
    template <class Append>
    ZDataResultCode AppendAtEnd(bool force, Append append);
    template <class Dependent>
    ZDataResultCode InsertOnePoint(unsigned index, const ZDataValue& independent, const Dependent& dependent,
                                   bool force);
    template <class Dependent>
    ZDataResultCode SetOnePoint(unsigned index, const ZDataValue& independent, const Dependent& dependent,
                                bool force);
    template <class Dependent>
    ZDataResultCode WriteOnePoint(unsigned index, const ZDataValue& independent, const Dependent& dependent,
                                  bool force);

    // Deletion and recovery.
    ZDataResultCode KeepAndPrepareShares(const std::vector<SegmentShare>& shares, bool keep,
                                         ZDataSetDeletionRecord* deletion);
    static ZDataResultCode RemoveShares(const std::vector<SegmentShare>& shares);
    ZDataResultCode RestoreRange(const ZDataSetDeletedRange& range, ZDataSetUndoSteps& undo);
    RecoveryTarget FindRecoveryTarget(const ZDataSetDeletedRange& range) const;
    ZDataResultCode InsertRecoveredSegment(int place, const ZDataSetDeletedRange& range, ZDataSetUndoSteps& undo);
    // The newest transaction when it has that type and id, else null.
    ZDataSetTransaction* NewestTransaction(qint32 type, const QUuid& id) const;

    // Exclusion: marks first..last and collects the changed runs (data-set
    // indices); a failure takes the marks already made back.
    ZDataResultCode ChangeExclusion(QUuid& transactionId, unsigned first, unsigned last, bool noRecord,
                                    bool exclude);
    ZDataResultCode MarkShares(const std::vector<SegmentShare>& shares, bool exclude,
                               QVector<ZExclusionRecord>& runs);
    void UnmarkRuns(const QVector<ZExclusionRecord>& runs);

    ZDataResultCode SetDataOffset(bool dependent, double offset, bool noRecord);
    void ReapplyTransaction(const ZDataSetTransaction& transaction);

    // The time-base fills: clamps value to the end limit, answering whether
    // it was reached; tells the owner once, on the owning thread.
    bool ClampToEndLimit(double& value) const;
    void ReportEndLimitReached();

    // --- Editing state
    // Largest independent value the data set keeps: set by the live
    // collection, also honoured by the time-base fills. The largest finite
    // double means none.
    std::atomic<double> m_endLimit{std::numeric_limits<double>::max()};
    // The owner has been told that the end limit was reached.
    std::atomic<bool> m_endLimitReported{false};

    // Live collection
    // Armed by StartTimedFill; owned and used on the owning thread only.
    struct TriggerTrim {
        double triggerTime;
        double preTriggerSpan;
        // 0 when none.
        double deferredEndLimit;
    };
    // The samples of a block to append (count pairs from first), and whether
    // the block reached the end limit.
    struct SampleRun {
        const double* first = nullptr;
        unsigned count = 0;
        bool endLimitReached = false;
    };
    SampleRun ScanSamples(const double* samples, int count) const;
    // The run's samples, or a copy of them whose times read back through the
    // independent storage's own offset as time + sample time offset: the
    // provider's buffer is shared with other data sets. The caller holds the
    // write lock, which guards the copy.
    const double* PlacedSamples(const SampleRun& run, const IDataStorage* independent);
    void ReportAppendResult(ZDataResultCode result, unsigned count);
    void OnFillTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    // The trim's work on the last segment, under the write lock. False while
    // the target time is not stored yet; last is the end of the range to
    // announce, NoIndex when none.
    bool TrimToTrigger(const TriggerTrim& trim, unsigned& last, unsigned& dependentCount);
    void StopFillTimer();
    // The owner's sample period when it is usable as an interval, else 0.
    double UsableSamplePeriod() const;
    // A spare segment of new storages like the live ones; null when the
    // repository cannot make them. The caller holds the write lock.
    std::unique_ptr<ZDataSegment> MakeSpareSegment();
    // The first index whose time lies beyond the limit, or NoIndex; count is
    // the stored count.
    unsigned FirstIndexBeyond(double limit, unsigned& count) const;
    // The notice of a collection change of first..last (NoIndex twice for
    // none).
    void NotifyCollection(unsigned first, unsigned last, qint32 kind, bool rebuild);
    // A collection change that commits or removes pending values.
    void NotifyPendingValues(unsigned first, unsigned last, qint32 kind, bool rebuild);
    // Raises a fill event on the owning thread.
    void NotifyFill(ZEvent<ZDataSet&, ZNullTypelist> ZDataSet::*event);
    // The restart asked for by SetResetIntervalOnNextData, on the thread that
    // delivers the samples.
    void RestartIntervalValues();

    std::atomic<bool> m_pendingMode{false};
    // Set while appends fail, so that a full disk is logged once.
    std::atomic<bool> m_appendFailing{false};
    std::unique_ptr<TriggerTrim> m_triggerTrim;
    // Made on first use, on the owning thread.
    std::unique_ptr<ZTimer> m_fillTimer;
    std::vector<double> m_placedSamples;
    std::atomic<bool> m_resetIntervalOnNextData{false};
    std::atomic<bool> m_calculationBusy{false};

    // Persistence
    // A segment read from its element, or null when it lacks a storage.
    std::unique_ptr<ZDataSegment> LoadSegment(const QDomElement& element, bool& complete);
    std::unique_ptr<ZDataStats> m_statistics;
    double m_zeroOffsetValue = 0.0;
};
