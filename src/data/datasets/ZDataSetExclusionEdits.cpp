/*
 * Excludes or includes a range of values and undoes such a change. Both range calls go through
 * ChangeExclusion, which splits the range into shares per segment, marks them under the write
 * lock, records the changed runs as a transaction unless told not to, and notifies after
 * unlocking. UndoExclusion takes the newest transaction off the list and applies the opposite call
 * to its runs.
 */
#include "data/datasets/ZDataSet.h"

#include "data/storage/IDataStorage.h"
#include "data/values/DataCodeNames.h"

ZDataResultCode ZDataSet::ExcludeRange(QUuid& transactionId, unsigned first, unsigned last, bool noRecord)
{
    return ChangeExclusion(transactionId, first, last, noRecord, true);
}

ZDataResultCode ZDataSet::IncludeRange(QUuid& transactionId, unsigned first, unsigned last, bool noRecord)
{
    return ChangeExclusion(transactionId, first, last, noRecord, false);
}

ZDataResultCode ZDataSet::ChangeExclusion(QUuid& transactionId, unsigned first, unsigned last, bool noRecord,
                                          bool exclude)
{
    // Cleared first, so a failed or unrecorded call leaves the caller with a null id.
    transactionId = QUuid();
    ZDataSetWriteLocker locker(m_lock);
    std::vector<SegmentShare> shares;
    ZDataResultCode result = CollectShares(first, last, shares);
    if (result != ZDataResultCode::NoError)
        return result;
    QVector<ZExclusionRecord> runs;
    result = MarkShares(shares, exclude, runs);
    if (result != ZDataResultCode::NoError) {
        // Without a record the marks made so far could never be undone.
        UnmarkRuns(runs);
        return result;
    }
    if (!noRecord) {
        auto exclusion = std::make_unique<ZDataSetExclusionRecord>();
        exclusion->runs = std::move(runs);
        m_transactions.push_back(ZDataSetTransaction::Make(std::move(exclusion)));
        transactionId = m_transactions.back()->GetID();
    }
    // Released before the notice, so handlers don't run under this write lock. The reported end is
    // that of the last share, which makes a successful CollectShares with no shares invalid here.
    locker.Unlock();
    Notify(EditChange(first, shares.back().last, ZDataChangeKind::Attribute_Exclusion));
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataSet::MarkShares(const std::vector<SegmentShare>& shares, bool exclude,
                                     QVector<ZExclusionRecord>& runs)
{
    for (const SegmentShare& share : shares) {
        QVector<ZExclusionRecord> changed;
        ZDataSegment& segment = *share.segment;
        const ZDataResultCode result = exclude ? segment.ExcludeRange(share.position, share.Count(), changed)
                                               : segment.IncludeRange(share.position, share.Count(), changed);
        // The storage reports its own positions; the records keep data-set
        // indices, which undo and replay address.
        const qint32 start = static_cast<qint32>(segment.GetStartIndex());
        // With a segment starting at 100, a reported run 5..9 becomes 105..109. Runs are taken
        // over before the result is checked, so the part marked by a failing segment also reaches
        // UnmarkRuns.
        for (ZExclusionRecord run : changed) {
            run.firstIndex += start;
            run.lastIndex += start;
            runs.append(run);
        }
        if (result != ZDataResultCode::NoError)
            return result;
    }
    return ZDataResultCode::NoError;
}

void ZDataSet::UnmarkRuns(const QVector<ZExclusionRecord>& runs)
{
    // Goes backwards, newest mark first, and applies the opposite action to each run. It takes no
    // lock itself: ChangeExclusion calls it with the write lock held.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        std::vector<SegmentShare> shares;
        QVector<ZExclusionRecord> ignored;
        if (CollectShares(static_cast<unsigned>(run->firstIndex), static_cast<unsigned>(run->lastIndex), shares)
            == ZDataResultCode::NoError)
            MarkShares(shares, run->action != ZExclusionRecord::Excluded, ignored);
    }
}

ZDataResultCode ZDataSet::UndoExclusion(const QUuid& transactionId)
{
    std::unique_ptr<ZDataSetTransaction> undone;
    {
        ZDataSetWriteLocker locker(m_lock);
        if (NewestTransaction(ZDataSetTransaction::Exclusion, transactionId) == nullptr)
            return ZDataResultCode::TransactionIDNotFound;
        // Taken off the list inside this block, because the calls below take the write lock
        // themselves.
        undone = std::move(m_transactions.back());
        m_transactions.pop_back();
    }
    const ZDataSetExclusionRecord* exclusion = undone->GetExclusion();
    if (exclusion == nullptr || exclusion->runs.isEmpty())
        return ZDataResultCode::TransactionIDNotFound;
    ZDataResultCode result = ZDataResultCode::NoError;
    for (const ZExclusionRecord& run : exclusion->runs) {
        // Replayed without a record, so an undo adds no transaction of its own and this id stays
        // null.
        QUuid ignored;
        const auto first = static_cast<unsigned>(run.firstIndex);
        const auto last = static_cast<unsigned>(run.lastIndex);
        if (run.action == ZExclusionRecord::Excluded)
            result = IncludeRange(ignored, first, last, true);
        else if (run.action == ZExclusionRecord::Included)
            result = ExcludeRange(ignored, first, last, true);
        else
            result = ZDataResultCode::NoError;
    }
    return result;
}
