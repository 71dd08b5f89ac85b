/*
 * Appends, inserts, overwrites, clears and removes points, and keeps the replay limit in step with
 * them. An edit checks the read-only flag, takes the write lock, lets one segment do the work and
 * works out which indices changed. It then releases the lock and ends in FinishEdit, which
 * refreshes the replay limit, sends the notice or reports a full storage. Edits turned away by an
 * early check return directly and skip FinishEdit. Number and text versions share templates, and
 * the small overloads at the top pick the matching segment call.
 */
#include "data/datasets/ZDataSet.h"

#include "data/datasets/ZDataSetEditSteps.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataCodeNames.h"

#include <cmath>

namespace {

// The segment operations for a number and for a text dependent value.
ZDataResultCode InsertInto(ZDataSegment& segment, unsigned index, const ZDataValue& independent,
                           const ZDataValue& dependent)
{
    return segment.InsertDataPoint(index, independent, dependent);
}

ZDataResultCode InsertInto(ZDataSegment& segment, unsigned index, const ZDataValue& independent,
                           const ZStringDataValue& dependent)
{
    return segment.InsertTextPoint(index, independent, dependent);
}

ZDataResultCode SetInto(ZDataSegment& segment, unsigned index, const ZDataValue& independent,
                        const ZDataValue& dependent)
{
    return segment.SetDataPoint(index, independent, dependent);
}

ZDataResultCode SetInto(ZDataSegment& segment, unsigned index, const ZDataValue& independent,
                        const ZStringDataValue& dependent)
{
    return segment.SetTextPoint(index, independent, dependent);
}

// Whether an overwrite changes the dependent value: a number compares as a
// value (a text storage's text read as a number), a text as text (a number
// storage's number as its text).
bool DependentDiffers(const ZDataSegment& segment, unsigned index, const ZDataValue& dependent)
{
    // The old value has to be read before the overwrite, so SetOnePoint calls this ahead of
    // SetInto.
    ZDataValue old;
    segment.GetDependentValue(index, old);
    return old != dependent;
}

bool DependentDiffers(const ZDataSegment& segment, unsigned index, const ZStringDataValue& dependent)
{
    // Only the text is compared; a difference in anything else the value carries does not count as
    // a change.
    ZStringDataValue old;
    segment.GetDependentText(index, old);
    return old.GetText() != dependent.GetText();
}

bool DependentIsPresent(const ZDataSegment& segment, unsigned index)
{
    // The storage decides which reading is used here, whereas DependentDiffers goes by the type of
    // the new value.
    if (segment.GetDependentStorage()->IsTextStorage()) {
        ZStringDataValue text;
        segment.GetDependentText(index, text);
        return text.IsPresent();
    }
    ZDataValue value;
    segment.GetDependentValue(index, value);
    return value.IsPresent();
}

// Replaces an interval storage that would lose inner points by its stored
// copy; FileSystemError when the copy cannot be made.
template <class Get, class Set>
ZDataResultCode StoreIntervalLosingInnerPoints(Get get, Set set, unsigned first, unsigned last)
{
    // The cast gives null for a missing storage as well as for one of another type, and both need
    // no work.
    const auto* interval = dynamic_cast<const ZIntervalCache*>(get());
    // A range that touches either end leaves one unbroken run, which an interval can still
    // describe. With 10 points, removing positions 7 to 9 keeps the interval (10 == 9 + 1), while
    // removing 3 to 5 leaves a gap and needs the stored copy.
    if (interval == nullptr || first == 0 || interval->GetCount() == last + 1)
        return ZDataResultCode::NoError;
    std::unique_ptr<ZDataCache> stored = ZIntervalCache::ToDataCache(*interval);
    if (!stored)
        return ZDataResultCode::FileSystemError;
    set(std::move(stored));
    return ZDataResultCode::NoError;
}
}  // namespace

// --- The common frame

ZDataResultCode ZDataSet::FinishEdit(ZDataResultCode result, const std::optional<ZData::ZDataChangedEventArgs>& change,
                                     bool refreshReplayLimit)
{
    // A failed edit sends no notice and leaves the replay limit alone, even if the caller passed a
    // change.
    if (result != ZDataResultCode::NoError) {
        ReportStorageFull(result);
        return result;
    }
    // The visible count is brought up to date before the notice goes out, so a listener that
    // reacts to the notice does not meet the old limit. Callers must have released the write lock,
    // as the refresh takes the read lock.
    if (refreshReplayLimit)
        RefreshReplayLimit();
    if (change)
        Notify(*change);
    return result;
}

void ZDataSet::ReportStorageFull(ZDataResultCode result)
{
    // The owner lives on the owning thread, as the notices do.
    if (ZDataSetEditSteps::IsStorageFull(result) && m_owner != nullptr)
        m_notifier.Deliver([this] { m_owner->StartRepositoryTimer(); });
}

ZData::ZDataChangedEventArgs ZDataSet::EditChange(unsigned first, unsigned last, qint32 kind) const
{
    return ZData::ZDataChangedEventArgs(static_cast<qint32>(first), static_cast<qint32>(last), kind, false,
                                        OwnerIsChangingRecording(), false, false);
}

ZDataSegment* ZDataSet::LastSegment() const
{
    return m_segments.empty() ? nullptr : m_segments.back().get();
}

ZDataResultCode ZDataSet::CollectShares(unsigned first, unsigned last, std::vector<SegmentShare>& shares) const
{
    shares.clear();
    // The shares hold plain pointers into m_segments, so they are good only while the caller keeps
    // the lock and has not pruned the segments.
    const SegmentSpan span = CoveringSegments(first, last);
    if (span.IsEmpty())
        return ZDataResultCode::InvalidIndex;
    for (int position = span.first; position <= span.last; ++position) {
        ZDataSegment* segment = m_segments[position].get();
        // NoIndex marks a segment without points, which has no share to give.
        const unsigned end = segment->GetEndIndex();
        if (end == NoIndex)
            continue;
        // Each share is the overlap of the asked range with one segment. For segments 0 to 9 and
        // 10 to 19, a range of 8 to 12 gives the share 8 to 9 at position 8 and the share 10 to 12
        // at position 0.
        const unsigned shareFirst = std::max(first, segment->GetStartIndex());
        const unsigned shareLast = std::min(last, end);
        if (shareFirst <= shareLast)
            shares.push_back({segment, shareFirst, shareLast, shareFirst - segment->GetStartIndex()});
    }
    return shares.empty() ? ZDataResultCode::InvalidIndex : ZDataResultCode::NoError;
}

ZDataResultCode ZDataSet::StoreIntervalsLosingInnerPoints(ZDataSegment& segment, unsigned first, unsigned last)
{
    // Here first and last are positions within the segment, not indices of the data set. This has
    // to run before the points are removed, while the interval still has its full count.
    const ZDataResultCode result = StoreIntervalLosingInnerPoints(
        [&] { return segment.GetIndependentStorage(); },
        [&](std::unique_ptr<ZDataCache> stored) { segment.SetIndependentStorage(std::move(stored)); }, first, last);
    if (result != ZDataResultCode::NoError)
        return result;
    return StoreIntervalLosingInnerPoints(
        [&] { return segment.GetDependentStorage(); },
        [&](std::unique_ptr<ZDataCache> stored) { segment.SetDependentStorage(std::move(stored)); }, first, last);
}

// --- Appends

template <class Append>
ZDataResultCode ZDataSet::AppendAtEnd(bool force, Append append)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    ZDataSetWriteLocker locker(m_lock);
    ZDataSegment* segment = LastSegment();
    if (segment == nullptr)
        return ZDataResultCode::StorageBufferError;
    // The count before the append is the index of the first new point. With 100 points stored,
    // appending three gives a notice for 100 to 102.
    const unsigned before = StoredCount();
    const ZDataResultCode result = append(*segment);
    std::optional<ZData::ZDataChangedEventArgs> change;
    const unsigned last = segment->GetEndIndex();
    // A successful append that did not move the end past the old count, such as one of an empty
    // list, sends no notice.
    if (result == ZDataResultCode::NoError && last != NoIndex && last >= before)
        change = EditChange(before, last, ZDataChangeKind::Appended);
    locker.Unlock();
    return FinishEdit(result, change, false);
}

ZDataResultCode ZDataSet::AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text, bool force)
{
    // Only the appends add the sample time offset; inserts and overwrites take the independent
    // value as given.
    const ZDataValue shifted = independent + m_sampleTimeOffset.load();
    return AppendAtEnd(force, [&](ZDataSegment& segment) { return segment.AppendTextPoint(shifted, text); });
}

ZDataResultCode ZDataSet::AppendPoint(const ZDataValue& independent, const ZDataValue& dependent, bool force)
{
    const ZDataValue shifted = independent + m_sampleTimeOffset.load();
    return AppendAtEnd(force, [&](ZDataSegment& segment) { return segment.AppendDataPoint(shifted, dependent); });
}

ZDataResultCode ZDataSet::AppendPoints(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent,
                                       bool force)
{
    // AppendAtEnd tests this again, but testing it here settles the answer before the sizes are
    // compared or the values copied.
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    // Two storages of different lengths would pair every later point wrongly.
    if (independent.size() != dependent.size())
        return ZDataResultCode::InvalidOperation;
    // Read once, so the whole batch is shifted by the same amount even if the offset changes
    // meanwhile. A zero offset skips the copy below.
    const double offset = m_sampleTimeOffset.load();
    if (offset == 0.0)
        return AppendAtEnd(force, [&](ZDataSegment& segment) { return segment.AppendValues(independent, dependent); });
    // The vector shares its data with the caller's until the loop first writes to it, and then
    // detaches, so the caller's values stay unshifted.
    QVector<ZDataValue> shifted = independent;
    for (ZDataValue& value : shifted)
        value += offset;
    return AppendAtEnd(force, [&](ZDataSegment& segment) { return segment.AppendValues(shifted, dependent); });
}

// --- Inserts

template <class Dependent>
ZDataResultCode ZDataSet::InsertOnePoint(unsigned index, const ZDataValue& independent, const Dependent& dependent,
                                         bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    ZDataSetWriteLocker locker(m_lock);
    // An index that no segment holds, such as the one just past the end, goes to the last segment.
    ZDataSegment* segment = FindSegment(index);
    if (segment == nullptr)
        segment = LastSegment();
    if (segment == nullptr)
        return ZDataResultCode::StorageBufferError;
    const unsigned before = StoredCount();
    const ZDataResultCode result = InsertInto(*segment, index, independent, dependent);
    std::optional<ZData::ZDataChangedEventArgs> change;
    if (result == ZDataResultCode::NoError) {
        // Later segments still carry their old start indices after an insert in an earlier one, so
        // they are renumbered before the count is taken and the lock released.
        RenumberSegments();
        const unsigned after = StoredCount();
        // An insert that did not raise the count sends no notice. With 10 points before and 11
        // after, index 10 equals 11 - 1 and counts as appended, while index 4 counts as inserted.
        if (after > before)
            change = EditChange(index, index,
                                index == after - 1 ? ZDataChangeKind::Appended : ZDataChangeKind::Inserted);
    }
    locker.Unlock();
    return FinishEdit(result, change, true);
}

ZDataResultCode ZDataSet::InsertStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text,
                                            bool force)
{
    return InsertOnePoint(index, independent, text, force);
}

ZDataResultCode ZDataSet::InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent,
                                      bool force)
{
    return InsertOnePoint(index, independent, dependent, force);
}

ZDataResultCode ZDataSet::InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                       const QVector<ZDataValue>& dependent, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    // Returning here also keeps n above zero, which the index + n - 1 of the notice relies on.
    if (dependent.isEmpty())
        return ZDataResultCode::NoError;
    if (independent.size() != dependent.size())
        return ZDataResultCode::InvalidOperation;
    const unsigned n = static_cast<unsigned>(dependent.size());
    // Added in 64 bits because the sum could wrap in 32: 4294967290 + 10 would come out as 4 and
    // pass the test.
    if (quint64(index) + n > IDataStorage::MaxElementCount)
        return ZDataResultCode::InvalidIndex;
    ZDataSetWriteLocker locker(m_lock);
    const unsigned count = StoredCount();
    ZDataSegment* segment = LastSegment();
    // Indices at or past the end stay with the last segment. Otherwise the search from the back
    // stops at the last segment starting at or before the index: with starts 0, 10 and 20, index
    // 15 goes to the one starting at 10.
    if (index < count) {
        for (auto position = m_segments.rbegin(); position != m_segments.rend(); ++position) {
            if ((*position)->GetStartIndex() <= index) {
                segment = position->get();
                break;
            }
        }
    }
    if (segment == nullptr)
        return ZDataResultCode::StorageBufferError;
    const ZDataResultCode result = segment->InsertValues(index, independent, dependent);
    std::optional<ZData::ZDataChangedEventArgs> change;
    if (result == ZDataResultCode::NoError) {
        PruneEmptySegments();
        // Three values put in at index 5 are announced as 5 to 7. The comparison uses the count
        // from before the insert, so adding at the very end counts as appended.
        change = EditChange(index, index + n - 1,
                            index >= count ? ZDataChangeKind::Appended : ZDataChangeKind::Modified);
    }
    locker.Unlock();
    return FinishEdit(result, change, true);
}

// --- Overwrites, write-or-insert, clear and removal

template <class Dependent>
ZDataResultCode ZDataSet::SetOnePoint(unsigned index, const ZDataValue& independent, const Dependent& dependent,
                                      bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    ZDataSetWriteLocker locker(m_lock);
    // Unlike an insert, an overwrite does not fall back to the last segment; the index must
    // already be held.
    ZDataSegment* segment = FindSegment(index);
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    ZDataValue oldIndependent;
    // Both old values are compared before SetInto replaces them. Writing the same point again
    // succeeds but sends no notice.
    segment->GetIndependentValue(index, oldIndependent);
    const bool changed = DependentDiffers(*segment, index, dependent) || oldIndependent != independent;
    const ZDataResultCode result = SetInto(*segment, index, independent, dependent);
    // An empty value written last may let the storage drop it.
    PruneEmptySegments();
    std::optional<ZData::ZDataChangedEventArgs> change;
    if (result == ZDataResultCode::NoError && changed)
        change = EditChange(index, index, ZDataChangeKind::Modified);
    locker.Unlock();
    return FinishEdit(result, change, true);
}

ZDataResultCode ZDataSet::SetStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text,
                                         bool force)
{
    return SetOnePoint(index, independent, text, force);
}

ZDataResultCode ZDataSet::SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent,
                                   bool force)
{
    return SetOnePoint(index, independent, dependent, force);
}

template <class Dependent>
ZDataResultCode ZDataSet::WriteOnePoint(unsigned index, const ZDataValue& independent, const Dependent& dependent,
                                        bool force)
{
    bool held = false;
    {
        // The read lock covers only this look-up and ends with the block, because both calls below
        // take the write lock themselves and look the index up again.
        ZDataSetReadLocker locker(m_lock);
        held = FindSegment(index) != nullptr;
    }
    return held ? SetOnePoint(index, independent, dependent, force)
                : InsertOnePoint(index, independent, dependent, force);
}

ZDataResultCode ZDataSet::WriteStringPoint(unsigned index, const ZDataValue& independent, const ZStringDataValue& text,
                                           bool force)
{
    return WriteOnePoint(index, independent, text, force);
}

ZDataResultCode ZDataSet::WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent,
                                     bool force)
{
    return WriteOnePoint(index, independent, dependent, force);
}

ZDataResultCode ZDataSet::WritePointAtValue(const ZDataValue& independent, const ZDataValue& dependent)
{
    if (m_readOnly)
        return ZDataResultCode::DataIsReadOnly;
    // Stays NoIndex when there is no first segment or it has no independent storage, and that is
    // reported as StorageBufferError.
    unsigned index = NoIndex;
    bool found = false;
    {
        ZDataSetReadLocker locker(m_lock);
        const ZDataSegment* first = FirstSegment();
        if (const IDataStorage* storage = first != nullptr ? first->GetIndependentStorage() : nullptr)
            index = storage->BinarySearch(independent, found);
    }
    if (index == NoIndex)
        return ZDataResultCode::StorageBufferError;
    // A match is overwritten in place; otherwise the point is inserted at the index the search
    // gave. The read lock is already released, as both calls take the write lock.
    return found ? SetPoint(index, independent, dependent, false) : InsertPoint(index, independent, dependent, false);
}

ZDataResultCode ZDataSet::ClearPoint(unsigned index, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    ZDataSetWriteLocker locker(m_lock);
    ZDataSegment* segment = FindSegment(index);
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    // Read before the write, since afterwards the value is empty either way. Clearing a point that
    // was already empty sends no notice.
    const bool wasPresent = DependentIsPresent(*segment, index);
    // The start and both counts are taken before PruneEmptySegments, which may remove this segment
    // if the clear left it without points. For a segment starting at 20 with 10 points, clearing
    // index 29 when 28 is already empty can shrink it to 8, and the notice then reports 28 to 29
    // as deleted.
    const unsigned start = segment->GetStartIndex();
    const unsigned before = CountOf(segment->GetDependentStorage());
    const ZDataResultCode result = segment->GetDependentStorage()->IsTextStorage()
                                       ? segment->SetTextPoint(index, ZDataValue(), ZStringDataValue())
                                       : segment->SetDataPoint(index, ZDataValue(), ZDataValue());
    const unsigned after = CountOf(segment->GetDependentStorage());
    PruneEmptySegments();
    std::optional<ZData::ZDataChangedEventArgs> change;
    // A shrunk storage dropped the empty values at its end, which may lie
    // before later segments.
    if (result == ZDataResultCode::NoError && wasPresent)
        change = after == before ? EditChange(index, index, ZDataChangeKind::Modified)
                                 : EditChange(start + after, start + before - 1, ZDataChangeKind::Deleted);
    locker.Unlock();
    return FinishEdit(result, change, true);
}

ZDataResultCode ZDataSet::RemovePoint(unsigned index, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    ZDataSetWriteLocker locker(m_lock);
    ZDataSegment* segment = FindSegment(index);
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    const unsigned position = index - segment->GetStartIndex();
    // An interval must become stored values before an inner point goes, otherwise it could not
    // show the gap. If that fails, the point is not removed. Index 23 in a segment starting at 20
    // is position 3.
    ZDataResultCode result = StoreIntervalsLosingInnerPoints(*segment, position, position);
    if (result == ZDataResultCode::NoError)
        result = segment->RemovePoint(index);
    std::optional<ZData::ZDataChangedEventArgs> change;
    if (result == ZDataResultCode::NoError) {
        // A segment left empty would restart the indices after it at 0.
        PruneEmptySegments();
        change = EditChange(index, index, ZDataChangeKind::Deleted);
    }
    locker.Unlock();
    return FinishEdit(result, change, true);
}

// --- Replay limit

void ZDataSet::RefreshReplayLimit()
{
    if (!m_replayLimited)
        return;
    // The replay control is asked only while no time is stored. Its answer is then kept, so later
    // edits reuse it until ResetReplayLimit clears it.
    ZDataValue time = m_replayTime.Load();
    if (!time.IsPresent() && m_replayControl != nullptr) {
        const double now = m_replayControl->GetReplayTime();
        // NaN means the control has no time to give; nothing is stored and the earlier visible
        // count stays in force.
        if (!std::isnan(now)) {
            time = ZDataValue(now);
            m_replayTime.Store(time);
        }
    }
    if (!time.IsPresent())
        return;
    unsigned visible = 0;
    {
        // Takes the read lock, so callers must not hold the write lock here. Only the counting
        // needs it; the result is published after the block.
        ZDataSetReadLocker locker(m_lock);
        bool searched = false;
        visible = CountThroughTime(time, searched);
    }
    m_replayCount = visible;
}

void ZDataSet::ResetReplayLimit()
{
    // Storing an empty time makes the refresh ask the replay control again. If the data set is not
    // replay limited, the refresh returns at once and only the stored time is cleared.
    m_replayTime.Store(ZDataValue());
    RefreshReplayLimit();
}
