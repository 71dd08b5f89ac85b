/*
 * Changes the data offset of one side of a data set, and hands the edit records out and back
 * around a rebuild of its values. TakeTransactions empties the list into a holder;
 * ApplyTransactions puts those records back in front of newer ones and replays them through the
 * ordinary edit methods. Both offset setters go through SetDataOffset, which changes state under
 * the write lock and notifies after releasing it.
 */
#include "data/datasets/ZDataSet.h"

#include "data/storage/IDataStorage.h"
#include "data/values/DataCodeNames.h"

#include <iterator>

ZDataResultCode ZDataSet::SetDependentDataOffset(double offset, bool noRecord)
{
    return SetDataOffset(true, offset, noRecord);
}

ZDataResultCode ZDataSet::SetIndependentDataOffset(double offset, bool noRecord)
{
    return SetDataOffset(false, offset, noRecord);
}

ZDataResultCode ZDataSet::SetDataOffset(bool dependent, double offset, bool noRecord)
{
    ZDataSetWriteLocker locker(m_lock);
    // The first segment speaks for all: its storage decides whether an offset is supported and
    // whether the value is new. A data set without segments ends in InvalidOperation.
    const ZDataSegment* first = FirstSegment();
    const IDataStorage* storage = nullptr;
    if (first != nullptr)
        storage = dependent ? first->GetDependentStorage() : first->GetIndependentStorage();
    if (storage == nullptr || !storage->SupportsDataOffset())
        return ZDataResultCode::InvalidOperation;
    if (offset == storage->GetDataOffset())
        return ZDataResultCode::NoError;
    for (const auto& segment : m_segments) {
        if (dependent)
            segment->SetDependentDataOffset(offset);
        else
            segment->SetIndependentDataOffset(offset);
    }
    if (!noRecord)
        m_transactions.push_back(ZDataSetTransaction::Make(std::make_unique<ZDataSetOffsetRecord>(dependent, offset)));
    // Counted while the lock is still held, because the notification goes out after the release.
    const unsigned count = StoredCount();
    locker.Unlock();
    Notify(ZData::ZDataChangedEventArgs(0, static_cast<qint32>(count) - 1, ZDataChangeKind::Modified,
                                        GetRunMode() != 0, false, dependent, false));
    return ZDataResultCode::NoError;
}

bool ZDataSet::TakeTransactions(ZDataSetTransactions& holder)
{
    ZDataSetWriteLocker locker(m_lock);
    // Records the holder had before are destroyed by this assignment.
    holder.GetTransactions() = std::move(m_transactions);
    m_transactions.clear();
    return true;
}

bool ZDataSet::ApplyTransactions(ZDataSetTransactions& holder)
{
    std::size_t returned = 0;
    {
        // The inner scope ends the lock before the replay, because SetDataOffset, which offset
        // records go through, takes the same lock itself.
        ZDataSetWriteLocker locker(m_lock);
        ZDataSetTransactionList& held = holder.GetTransactions();
        // Taken before the newer records join: with 2 held and 1 made meanwhile, positions 0 and 1
        // are replayed and position 2 is not.
        returned = held.size();
        // Records made while the holder had the others are newer than those.
        held.insert(held.end(), std::make_move_iterator(m_transactions.begin()),
                    std::make_move_iterator(m_transactions.end()));
        m_transactions = std::move(held);
        held.clear();
    }
    // Re-applying records nothing, so the list stays as it is.
    for (std::size_t position = 0; position < returned; ++position)
        ReapplyTransaction(*m_transactions[position]);
    return true;
}

void ZDataSet::ReapplyTransaction(const ZDataSetTransaction& transaction)
{
    QUuid ignored;
    if (const ZDataSetDeletionRecord* deletion = transaction.GetDeletion()) {
        // The count becomes an inclusive last index: 5 points from index 10 are the block 10 to
        // 14.
        const auto first = static_cast<unsigned>(deletion->restoreIndex);
        DeleteBlock(ignored, first, first + static_cast<unsigned>(deletion->restoreCount) - 1, true, true);
    } else if (const ZDataSetExclusionRecord* exclusion = transaction.GetExclusion()) {
        for (const ZExclusionRecord& run : exclusion->runs) {
            const auto first = static_cast<unsigned>(run.firstIndex);
            const auto last = static_cast<unsigned>(run.lastIndex);
            if (run.action == ZExclusionRecord::Included)
                IncludeRange(ignored, first, last, true);
            else if (run.action == ZExclusionRecord::Excluded)
                ExcludeRange(ignored, first, last, true);
        }
    } else if (const ZDataSetOffsetRecord* offset = transaction.GetOffset()) {
        if (offset->dependent)
            SetDependentDataOffset(offset->offset, true);
        else
            SetIndependentDataOffset(offset->offset, true);
    }
}
