#pragma once

#include <deque>

// One pending change of a bundle's aligned rows. Rows are unsigned so that
// -1 stands for "open" and compares above every real row.
struct ZBundleChangeRecord {
    // Announce the rows with the bundle's current-change flag set.
    static constexpr unsigned AnnounceAsCurrent = 0x01;
    // Cut the aligned rows back to limit first.
    static constexpr unsigned CutBack = 0x02;
    // Re-evaluate every input's live preview first.
    static constexpr unsigned ReevaluatePreviews = 0x04;
    // Call the kind's after-alignment hook when done.
    static constexpr unsigned AfterAlignmentHook = 0x08;
    // Copied into the data-changed event as "ignore for calculation".
    static constexpr unsigned IgnoreForCalculation = 0x10;

    static constexpr unsigned Open = 0xFFFFFFFFu;

    unsigned first = 0;
    unsigned last = Open;
    int kind = 0;
    int subKind = 0;
    unsigned flags = 0;
    int done = 0;
    unsigned limit = Open;

    static ZBundleChangeRecord Make(unsigned first, unsigned last, int kind, int subKind, unsigned limit,
                                    unsigned flags)
    {
        ZBundleChangeRecord record;
        record.first = first;
        record.last = last;
        record.kind = kind;
        record.subKind = subKind;
        record.limit = limit;
        record.flags = flags;
        return record;
    }

    bool IsRowsRemoved() const { return kind == 1 && subKind == 4; }
    bool operator==(const ZBundleChangeRecord&) const = default;
};

// The bundle's change queue, oldest first, merging changes so that a burst
// of notices from the inputs becomes one record per kind. Removed rows
// (kind 1, sub-kind 4) always go to the front: the rows they drop must be
// gone before anything is aligned again.
class ZBundleChangeQueue {
public:
    void Queue(const ZBundleChangeRecord& change);

    bool IsEmpty() const { return m_records.empty(); }
    int Size() const { return static_cast<int>(m_records.size()); }
    ZBundleChangeRecord& Front() { return m_records.front(); }
    // The newest record; the queue must not be empty.
    ZBundleChangeRecord& Back() { return m_records.back(); }
    const ZBundleChangeRecord& At(int i) const { return m_records.at(static_cast<std::size_t>(i)); }
    void PopFront() { m_records.pop_front(); }
    void Clear() { m_records.clear(); }

private:
    void QueueRemoval(const ZBundleChangeRecord& change);
    void QueueOther(const ZBundleChangeRecord& change);
    static void WidenRange(ZBundleChangeRecord& record, const ZBundleChangeRecord& change);

    std::deque<ZBundleChangeRecord> m_records;
};
