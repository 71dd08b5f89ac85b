/*
 * Collects pending changes so that a burst of them is stepped as few records. Queue sends removals
 * to the front record and other changes to the back one; each either widens that record or becomes
 * a new one with done at 0.
 */
#include "data/bundles/alignment/ZBundleChangeQueue.h"

#include <algorithm>

void ZBundleChangeQueue::Queue(const ZBundleChangeRecord& change)
{
    if (change.IsRowsRemoved())
        QueueRemoval(change);
    else
        QueueOther(change);
}

void ZBundleChangeQueue::WidenRange(ZBundleChangeRecord& record, const ZBundleChangeRecord& change)
{
    // Open is the largest unsigned value, so without this test std::min would replace an open
    // first row by the change's.
    if (record.first != ZBundleChangeRecord::Open)
        record.first = std::min(record.first, change.first);
    if (record.last != ZBundleChangeRecord::Open)
        record.last = std::max(record.last, change.last);
}

void ZBundleChangeQueue::QueueRemoval(const ZBundleChangeRecord& change)
{
    constexpr unsigned ignoreBit = ZBundleChangeRecord::IgnoreForCalculation;
    if (m_records.empty() || !m_records.front().IsRowsRemoved() ||
        (m_records.front().flags & ignoreBit) != (change.flags & ignoreBit)) {
        ZBundleChangeRecord record = change;
        record.done = 0;
        m_records.push_front(record);
        return;
    }
    ZBundleChangeRecord& front = m_records.front();
    WidenRange(front, change);
    front.flags |= change.flags;
}

void ZBundleChangeQueue::QueueOther(const ZBundleChangeRecord& change)
{
    constexpr unsigned ignoreBit = ZBundleChangeRecord::IgnoreForCalculation;
    if (!m_records.empty()) {
        ZBundleChangeRecord& back = m_records.back();
        // A back record of sub-kind 3 takes in a later 5, but one of sub-kind 9 does not take in
        // an 8.
        const bool subKindMerges = back.subKind == 0 || (back.subKind >= 5 && back.subKind <= 7) ||
                                   back.subKind <= change.subKind;
        if (back.kind == change.kind && (back.flags & ignoreBit) == (change.flags & ignoreBit) && subKindMerges) {
            WidenRange(back, change);
            if ((change.flags & ZBundleChangeRecord::CutBack) != 0) {
                // CurrentChangeRecord cuts back only for records with done at 0, so a record
                // already begun must count as new again.
                back.done = 0;
                // The deeper cut wins: limits 40 and 25 leave 25, and Open, which keeps no row,
                // beats both.
                const bool takeLimit = (back.flags & ZBundleChangeRecord::CutBack) == 0 ||
                                       change.limit == ZBundleChangeRecord::Open ||
                                       (back.limit != ZBundleChangeRecord::Open && change.limit < back.limit);
                if (takeLimit)
                    back.limit = change.limit;
            }
            back.flags |= change.flags;
            back.subKind = change.subKind;
            return;
        }
    }
    ZBundleChangeRecord record = change;
    record.done = 0;
    m_records.push_back(record);
}
