/*
 * Deletes a run of points that can span several segments and, when asked, keeps what is needed to
 * put them back. DeleteBlock takes the write lock, has CollectShares cut the run into one share
 * per segment, and sends the shares through two passes. KeepAndPrepareShares first copies the
 * values and replaces interval storages that would lose inner points, then RemoveShares takes the
 * points out. The first pass ends for all shares before the second begins, so a copy that fails
 * leaves the points in place. The kept ranges become a transaction whose ID goes back to the
 * caller.
 */
#include "data/datasets/ZDataSet.h"

#include "data/datasets/ZDataSetEditSteps.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/DataCodeNames.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QDebug>

namespace {
// Kept values move in chunks of at most this many, into a storage with room
// for all of them and a few more.
constexpr unsigned KeptChunk = 1000000;
constexpr unsigned KeptReserveExtra = 10;

int TypeOf(const IDataStorage* storage)
{
    // A missing storage gives -1 instead of a type, so IsComputed and CannotBeKept can be asked
    // without a null check.
    return storage != nullptr ? storage->GetStorageType() : -1;
}

// Values computed from a model or an expression are not deleted.
bool IsComputed(const IDataStorage* storage)
{
    const int type = TypeOf(storage);
    return type == IDataStorage::ModelRangeCacheType || type == IDataStorage::EvaluationCacheType;
}

// Storages whose values cannot be kept for a recovery.
bool CannotBeKept(const IDataStorage* storage)
{
    const int type = TypeOf(storage);
    return type == IDataStorage::EvaluationCacheType || type == IDataStorage::ReferenceCacheType;
}

template <class Cache, class Value>
ZDataResultCode KeepStoredValues(IDataStorage& storage, unsigned position, unsigned count, qint32 kind,
                                 ZDataSetStorageCopy& copy)
{
    // Trailing empty values are part of what was deleted.
    auto kept = std::make_unique<Cache>(1);
    kept->Reserve(count + KeptReserveExtra);
    // Must be in place before the first read and live until the last one. Its destructor puts the
    // data offset back on the failure return too.
    const ZDataSetEditSteps::RawReads raw(storage);
    // With 2500000 values the chunks are 1000000, 1000000 and 500000.
    const ZDataResultCode result = ZDataSetEditSteps::CopyInChunks<Value>(
        storage, position, count, KeptChunk,
        [&](const QVector<Value>& values, unsigned) { return ZDataSetEditSteps::AppendValues(*kept, values); });
    if (result != ZDataResultCode::NoError)
        return result;
    // Filled in only after the last chunk arrived, so a failed copy leaves the caller's record
    // entry as it was.
    copy.kind = kind;
    copy.storage = std::move(kept);
    return ZDataResultCode::NoError;
}

// What one storage keeps of the count points from position; segmentCount is
// the segment's count before the deletion.
ZDataResultCode KeepCopy(IDataStorage& storage, unsigned position, unsigned count, unsigned segmentCount,
                         ZDataSetStorageCopy& copy)
{
    switch (storage.GetStorageType()) {
    case IDataStorage::DataCacheType:
        return KeepStoredValues<ZDataCache, ZDataValue>(storage, position, count, ZDataSetStorageCopy::StoredValues,
                                                        copy);
    case IDataStorage::StringCacheType:
        return KeepStoredValues<ZStringCache, ZStringDataValue>(storage, position, count,
                                                                ZDataSetStorageCopy::StoredTexts, copy);
    case IDataStorage::IntervalCacheType:
        // The whole storage is cloned, not just the deleted range; position and count play no part
        // here.
        copy.storage = storage.Clone();
        if (!copy.storage)
            return ZDataResultCode::FileSystemError;
        copy.kind = ZDataSetStorageCopy::IntervalClone;
        return ZDataResultCode::NoError;
    case IDataStorage::IndexCacheType:
        // No values are copied for an index storage, only the segment's count from before the
        // deletion.
        copy.kind = ZDataSetStorageCopy::IndexCount;
        copy.count = segmentCount;
        return ZDataResultCode::NoError;
    default:
        copy.kind = ZDataSetStorageCopy::NothingKept;
        return ZDataResultCode::NoError;
    }
}
}  // namespace

ZDataResultCode ZDataSet::DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery,
                                      bool noRecord)
{
    ZDataSetWriteLocker locker(m_lock);
    std::vector<SegmentShare> shares;
    ZDataResultCode result = CollectShares(first, last, shares);
    if (result != ZDataResultCode::NoError)
        return result;
    // One computed share is enough to leave the whole block alone. The call then reports NoError
    // with nothing removed, no notice sent and transactionId untouched.
    for (const SegmentShare& share : shares) {
        if (IsComputed(share.segment->GetDependentStorage()))
            return ZDataResultCode::NoError;
    }
    // Shares are clipped to the points that exist, so end can be smaller than last. It is copied
    // now because pruning may remove the segments the shares point to. With first 5 and end 39 the
    // record covers 39 - 5 + 1 = 35 points.
    const unsigned end = shares.back().last;
    std::unique_ptr<ZDataSetDeletionRecord> deletion;
    if (keepForRecovery && !noRecord) {
        deletion = std::make_unique<ZDataSetDeletionRecord>();
        deletion->restoreIndex = static_cast<qint32>(first);
        deletion->restoreCount = static_cast<qint32>(end - first + 1);
    }
    result = KeepAndPrepareShares(shares, keepForRecovery, deletion.get());
    if (result == ZDataResultCode::NoError)
        result = RemoveShares(shares);
    // A caller that asked for recovery together with noRecord gets a null ID here, because no
    // deletion record was made.
    if (result == ZDataResultCode::NoError && keepForRecovery) {
        std::unique_ptr<ZDataSetTransaction> transaction;
        if (deletion)
            transaction = ZDataSetTransaction::Make(std::move(deletion));
        transactionId = transaction ? transaction->GetID() : QUuid();
        if (transaction)
            m_transactions.push_back(std::move(transaction));
    }
    if (result != ZDataResultCode::NoError && keepForRecovery)
        qDebug().noquote() << QStringLiteral("ZDataSet: Error deleting data block, %1.").arg(FormatErrorNameCode(result));
    if (result == ZDataResultCode::NoError)
        m_dataHasBeenDeleted = true;
    PruneEmptySegments();
    // FinishEdit can reach RefreshReplayLimit, which takes the read lock itself, so the write lock
    // is given up first. The change is passed even after a failure; FinishEdit ignores it then.
    locker.Unlock();
    return FinishEdit(result, EditChange(first, end, ZDataChangeKind::Deleted), true);
}

ZDataResultCode ZDataSet::KeepAndPrepareShares(const std::vector<SegmentShare>& shares, bool keep,
                                               ZDataSetDeletionRecord* deletion)
{
    for (const SegmentShare& share : shares) {
        ZDataSegment& segment = *share.segment;
        const unsigned segmentCount = segment.GetDependentStorage()->GetCount();
        const unsigned lastPosition = share.position + share.Count() - 1;
        // Tested even when no record is being made, since keep alone decides. Shares handled
        // earlier in the loop may already have had their interval storages replaced, but no point
        // has been removed yet.
        if (keep && (CannotBeKept(segment.GetIndependentStorage()) || CannotBeKept(segment.GetDependentStorage())))
            return ZDataResultCode::InvalidOperation;
        if (deletion != nullptr) {
            ZDataSetDeletedRange range;
            range.restoreIndex = share.first;
            range.restoreCount = share.Count();
            // For a segment of 10 points and a share at position 3 with 3 points, lastPosition is
            // 5 and both flags are false. A share at position 7 with 3 points has lastPosition 9,
            // and 9 + 1 == 10 sets endedSegment.
            range.startedSegment = share.position == 0;
            range.endedSegment = lastPosition + 1 == segmentCount;
            IDataStorage* independent = segment.GetIndependentStorage();
            IDataStorage* dependent = segment.GetDependentStorage();
            if (independent == nullptr)
                return ZDataResultCode::UnitializedStorage;
            ZDataResultCode result =
                KeepCopy(*independent, share.position, share.Count(), segmentCount, range.independentCopy);
            if (result == ZDataResultCode::NoError)
                result = KeepCopy(*dependent, share.position, share.Count(), segmentCount, range.dependentCopy);
            if (result != ZDataResultCode::NoError)
                return result;
            deletion->ranges.push_back(std::move(range));
        }
        // Only after the copies: an interval storage is kept as it was.
        const ZDataResultCode result = StoreIntervalsLosingInnerPoints(segment, share.position, lastPosition);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataSet::RemoveShares(const std::vector<SegmentShare>& shares)
{
    // The segments keep their start indices until they are renumbered, so
    // the order does not matter; from the back keeps each step independent.
    for (auto share = shares.rbegin(); share != shares.rend(); ++share) {
        // RemoveRange takes indices of the data set, not positions in the segment. Deleting 8 to
        // 12 from segments holding 0 to 9 and 10 to 19 removes 10 to 12 first, then 8 to 9.
        const ZDataResultCode result = share->segment->RemoveRange(share->first, share->last);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    return ZDataResultCode::NoError;
}
