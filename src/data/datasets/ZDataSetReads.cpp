/*
 * Answers reads, searches and counts over a data set whose rows are spread over segments. A
 * typical read takes the read lock, works out how many rows may be seen, finds the segment that
 * holds the index and lets that segment read its storage. The flag `full` picks the bound: all
 * stored rows, or only those the replay has reached. The plain count and locate helpers take no
 * lock and rely on their caller to hold it. The full-replay face runs through the same helpers
 * with `full` set, so both faces share one set of rules.
 */
#include "data/datasets/ZDataSet.h"

#include "data/datasets/ZDependentTextBlock.h"

#include "data/measurements/base/IDataSetContainer.h"
#include "data/storage/IDataStorage.h"

#include <algorithm>

// --- Counts

unsigned ZDataSet::StoredCount() const
{
    // Segments without dependent storage add nothing. The caller must hold the lock, or an append
    // could change the segments during the sum.
    unsigned count = 0;
    for (const auto& segment : m_segments) {
        if (const IDataStorage* storage = segment->GetDependentStorage())
            count += storage->GetCount();
    }
    return count;
}

unsigned ZDataSet::VisibleCount() const
{
    // Without segments nothing is visible, even if a replay count is set. With 100 rows stored and
    // a replay count of 40 the result is 40; without the limit it is 100.
    if (m_segments.empty())
        return 0;
    return m_replayLimited ? m_replayCount.load() : StoredCount();
}

unsigned ZDataSet::CommittedCount() const
{
    // Under a replay limit the replay count stands for the committed rows, whatever the storages
    // report.
    if (m_replayLimited)
        return m_replayCount;
    unsigned count = 0;
    for (const auto& segment : m_segments) {
        const IDataStorage* storage = segment->GetDependentStorage();
        const unsigned committed = storage != nullptr ? storage->GetCommittedCount() : 0;
        // Counting ends at the first segment with nothing committed, and later segments are left
        // out: committed counts of 50, 0 and 20 give 50, not 70. A segment without dependent
        // storage ends it too.
        if (committed == 0)
            break;
        count += committed;
    }
    return count;
}

unsigned ZDataSet::Count(bool full) const
{
    return full ? StoredCount() : VisibleCount();
}

unsigned ZDataSet::GetSampleCount() const
{
    ZDataSetReadLocker locker(m_lock);
    return VisibleCount();
}

unsigned ZDataSet::GetCommittedSampleCount() const
{
    ZDataSetReadLocker locker(m_lock);
    return CommittedCount();
}

void ZDataSet::GetSampleCounts(unsigned& visible, unsigned& committed) const
{
    // Both counts are taken under one lock, so no append can come between them. Two separate calls
    // could return counts from different moments.
    ZDataSetReadLocker locker(m_lock);
    visible = VisibleCount();
    committed = CommittedCount();
}

// --- Single reads

ZDataResultCode ZDataSet::ReadDependentValue(unsigned index, ZDataValue& value, bool full) const
{
    ZDataSetReadLocker locker(m_lock);
    value.Clear();
    // The index is checked against the chosen count before a segment is looked up. With 100 rows
    // stored and a replay count of 40, index 60 is read when `full` is true and refused when it is
    // false. A refused read leaves the value cleared.
    const ZDataSegment* segment = index < Count(full) ? FindSegment(index) : nullptr;
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    return segment->GetDependentValue(index, value);
}

ZDataResultCode ZDataSet::ReadIndependentValue(unsigned index, ZDataValue& value, bool full) const
{
    ZDataSetReadLocker locker(m_lock);
    value.Clear();
    // Bounded by the same count as the dependent read, so a row past the replay limit shows
    // neither of its two values.
    const ZDataSegment* segment = index < Count(full) ? FindSegment(index) : nullptr;
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    return segment->GetIndependentValue(index, value);
}

ZDataResultCode ZDataSet::ReadDependentText(const ZDataSegment& segment, unsigned index,
                                            ZStringDataValue& text) const
{
    const IDataStorage* storage = segment.GetDependentStorage();
    // Stored texts are handed out as they are; numbers are formatted below. The caller holds the
    // lock, since the segment reference is only good while the segments cannot change.
    if (storage != nullptr && storage->IsTextStorage())
        return segment.GetDependentText(index, text);
    text.Clear();
    ZDataValue number;
    const ZDataResultCode result = segment.GetDependentValue(index, number);
    // The formatter's plain form, not its cached text: that would also
    // change the owner's formatter under a read lock.
    QString formatted;
    // Without an owner there is no formatter, and AppendNumberText can turn a number down. The
    // text then stays cleared while the result is still that of the value read, so NoError does
    // not promise a filled text.
    if (result == ZDataResultCode::NoError && m_owner != nullptr
        && ZDependentTextBlock::AppendNumberText(number, m_owner->GetNumberFormatter(), formatted)) {
        text = formatted;
        text.SetAttributes(ZDataValue::KindText);
    }
    return result;
}

ZDataResultCode ZDataSet::ReadDependentTextBlock(ZDependentTextBlock& block) const
{
    ZDataSetReadLocker locker(m_lock);
    const unsigned first = block.m_first;
    const unsigned available = VisibleCount();
    const ZDataSegment* segment = first < available ? FindSegment(first) : nullptr;
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    // The end index is inclusive, hence the added 1. The sum is made in 64 bits because a segment
    // from 0 to the highest 32-bit index would otherwise wrap to 0 rows.
    const quint64 segmentRows = quint64(segment->GetEndIndex()) - first + 1;
    // One call stays within one segment. With first 10, 20 rows wanted, 13 rows available and a
    // segment ending at 14, the limits are 20, 3 and 5, so 3 rows are read. A caller that wants
    // more goes on from the row after the block.
    unsigned count = static_cast<unsigned>(std::min<quint64>({block.m_count, available - first, segmentRows}));
    const IDataStorage* storage = segment->GetDependentStorage();
    block.m_storedTexts = storage != nullptr && storage->IsTextStorage();
    ZDataResultCode result = ZDataResultCode::NoError;
    if (block.m_storedTexts) {
        result = segment->GetDependentTexts(first, count, block.m_texts);
        // The smaller of the reported count and the vector's size wins, so the block never
        // announces a row that the vector lacks.
        count = std::min(count, static_cast<unsigned>(block.m_texts.size()));
    } else {
        result = segment->GetDependentValues(first, count, block.m_values);
        count = std::min(count, static_cast<unsigned>(block.m_values.size()));
        // Made as a single read makes it, so the cells are the same.
        block.m_formatter.reset();
        if (m_owner != nullptr)
            block.m_formatter.emplace(m_owner->GetNumberFormatter());
    }
    // A failed segment read leaves a block of zero rows, whatever its vectors hold.
    block.m_count = result == ZDataResultCode::NoError ? count : 0;
    return result;
}

ZDataResultCode ZDataSet::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    ZDataSetReadLocker locker(m_lock);
    const ZDataSegment* segment = index < VisibleCount() ? FindSegment(index) : nullptr;
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    // The lock taken above stays held here, as ReadDependentText takes none and works on the
    // segment just found.
    return ReadDependentText(*segment, index, text);
}

ZDataResultCode ZDataSet::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return ReadDependentValue(index, value, false);
}

ZDataResultCode ZDataSet::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return ReadIndependentValue(index, value, false);
}

// --- Block reads

template <class Value, class SegmentRead>
ZDataResultCode ZDataSet::ReadBlock(unsigned first, unsigned& count, QVector<Value>& values, bool full,
                                    SegmentRead read) const
{
    // An empty request succeeds even when `first` lies past the end. It must be settled here,
    // because the last index, first + count - 1, would wrap for first 0 and count 0.
    if (count == 0) {
        values.clear();
        return ZDataResultCode::NoError;
    }
    ZDataSetReadLocker locker(m_lock);
    const unsigned available = Count(full);
    // Once this has passed, available - first cannot wrap. With 100 rows available, first 95 and
    // count 20, the count becomes 5.
    if (first >= available)
        return ZDataResultCode::InvalidIndex;
    // Dependent and independent blocks stop at the same index: the replay
    // limit cuts both.
    count = std::min(count, available - first);
    const SegmentSpan span = CoveringSegments(first, first + count - 1);
    if (span.IsEmpty()) {
        values.clear();
        count = 0;
        return ZDataResultCode::InvalidIndex;
    }
    // A block within one segment is read straight into the caller's vector, without the scratch
    // copy. The read itself sets count and values.
    if (span.IsSingle())
        return read(*m_segments[span.first], first, count, values);

    // Scratch space kept per thread, so a block over several segments
    // allocates only while the blocks grow.
    thread_local QVector<Value> part;
    // The wanted number moves to `remaining`, and `count` starts again at 0 to add up the rows
    // delivered.
    values.clear();
    unsigned remaining = count;
    count = 0;
    for (int position = span.first; position <= span.last && remaining > 0; ++position) {
        unsigned partCount = remaining;
        // The loop relies on `read` to lower partCount to the rows it delivered and to replace the
        // content of `part`. With segments 0 to 9 and 10 to 19, first 8 and count 5, the first
        // turn delivers 2 rows and the second starts at 10 with 3 remaining.
        const ZDataResultCode result = read(*m_segments[position], first, partCount, part);
        // The rows of earlier segments stay in `values`, and `count` covers just those, so a
        // caller must look at the result code before using the block.
        if (result != ZDataResultCode::NoError)
            return result;
        values += part;
        count += partCount;
        remaining -= partCount;
        first += partCount;
    }
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataSet::ReadDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values,
                                              bool full) const
{
    // The lambda only picks the segment's read. The lock, the bounds and the joining of segments
    // are all left to ReadBlock, so the three block reads cannot drift apart.
    return ReadBlock(first, count, values, full,
                     [](const ZDataSegment& segment, unsigned from, unsigned& n, QVector<ZDataValue>& out) {
                         return segment.GetDependentValues(from, n, out);
                     });
}

ZDataResultCode ZDataSet::ReadDependentTexts(unsigned first, unsigned& count, QVector<ZStringDataValue>& texts,
                                             bool full) const
{
    return ReadBlock(first, count, texts, full,
                     [](const ZDataSegment& segment, unsigned from, unsigned& n, QVector<ZStringDataValue>& out) {
                         return segment.GetDependentTexts(from, n, out);
                     });
}

ZDataResultCode ZDataSet::ReadIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values,
                                                bool full) const
{
    return ReadBlock(first, count, values, full,
                     [](const ZDataSegment& segment, unsigned from, unsigned& n, QVector<ZDataValue>& out) {
                         return segment.GetIndependentValues(from, n, out);
                     });
}

ZDataResultCode ZDataSet::GetDependentValueTexts(unsigned first, unsigned& count,
                                                 QVector<ZStringDataValue>& texts) const
{
    return ReadDependentTexts(first, count, texts, false);
}

ZDataResultCode ZDataSet::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    return ReadDependentValues(first, count, values, false);
}

ZDataResultCode ZDataSet::GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    return ReadIndependentValues(first, count, values, false);
}

ZDataResultCode ZDataSet::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    // A block of no rows counts as empty, wherever it starts.
    if (count == 0) {
        allEmpty = true;
        return ZDataResultCode::NoError;
    }
    ZDataSetReadLocker locker(m_lock);
    const unsigned visible = VisibleCount();
    if (first >= visible)
        return ZDataResultCode::InvalidIndex;
    count = std::min(count, visible - first);
    const SegmentSpan span = CoveringSegments(first, first + count - 1);
    if (span.IsEmpty())
        return ZDataResultCode::InvalidIndex;
    // The segment's answer is the whole answer here, and it may also adjust `count`.
    if (span.IsSingle())
        return m_segments[span.first]->AreDependentValuesEmpty(first, count, allEmpty);

    allEmpty = true;
    unsigned remaining = count;
    count = 0;
    for (int position = span.first; position <= span.last && remaining > 0; ++position) {
        unsigned examined = remaining;
        bool segmentEmpty = true;
        // On an error `allEmpty` still holds true from the segments before, so it means nothing
        // unless the result is NoError.
        const ZDataResultCode result =
            m_segments[position]->AreDependentValuesEmpty(first, examined, segmentEmpty);
        if (result != ZDataResultCode::NoError)
            return result;
        count += examined;
        remaining -= examined;
        first += examined;
        // One value settles the question, so later segments are not examined. `count` then covers
        // the rows up to and including this segment's part, which can be fewer than were asked
        // for.
        if (!segmentEmpty) {
            allEmpty = false;
            break;
        }
    }
    return ZDataResultCode::NoError;
}

// --- Searches

unsigned ZDataSet::FindStoredIndependentValue(const ZDataValue& independent, unsigned count,
                                              ZDataSegment** segment) const
{
    // Segments are searched in their order and the first hit below `count` wins, so an equal value
    // in a later segment is not reached.
    for (const auto& candidate : m_segments) {
        const IDataStorage* storage = candidate->GetIndependentStorage();
        const unsigned position = storage != nullptr ? storage->FindValue(independent) : NoIndex;
        if (position == NoIndex)
            continue;
        // The storage counts from its own start: position 4 in a segment that starts at 100 is
        // index 104.
        const unsigned index = candidate->GetStartIndex() + position;
        // A hit at or past `count`, such as a row the replay has not reached, is passed over and
        // the search goes on.
        if (index < count) {
            *segment = candidate.get();
            return index;
        }
    }
    *segment = nullptr;
    return NoIndex;
}

unsigned ZDataSet::LocateIndependentValue(const ZDataValue& independent, unsigned count,
                                          ZDataSegment** segment) const
{
    const ZDataSegment* first = FirstSegment();
    const IDataStorage* firstStorage = first != nullptr ? first->GetIndependentStorage() : nullptr;
    // Only a first segment with a fixed interval lets the index be computed; otherwise the stored
    // values are searched segment by segment.
    if (firstStorage == nullptr || !firstStorage->HasFixedInterval())
        return FindStoredIndependentValue(independent, count, segment);
    // A rule gives the index, also past the first segment's values.
    const unsigned index = firstStorage->FindValueUnbounded(independent);
    *segment = index < count ? FindSegment(index) : nullptr;
    // The index is given only together with its segment, so callers can test the segment pointer
    // alone.
    return *segment != nullptr ? index : NoIndex;
}

ZDataResultCode ZDataSet::FindIndexForValueIn(const ZDataValue& independent, unsigned& index, ZDataValue& dependent,
                                              bool full) const
{
    // The lock covers both the search and the read, so an edit cannot remove the segment or shift
    // the index between them.
    ZDataSetReadLocker locker(m_lock);
    index = NoIndex;
    dependent.Clear();
    ZDataSegment* segment = nullptr;
    const unsigned found = LocateIndependentValue(independent, Count(full), &segment);
    if (segment == nullptr)
        return ZDataResultCode::ValueNotFound;
    // Set before the read, so the index is known to the caller even if reading the dependent value
    // fails.
    index = found;
    return segment->GetDependentValue(found, dependent);
}

ZDataResultCode ZDataSet::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                            ZDataValue& dependent) const
{
    return FindIndexForValueIn(independent, index, dependent, false);
}

ZDataResultCode ZDataSet::FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                ZStringDataValue& dependent) const
{
    ZDataSetReadLocker locker(m_lock);
    dependent.Clear();
    index = NoIndex;
    ZDataSegment* segment = nullptr;
    const unsigned found = LocateIndependentValue(independent, VisibleCount(), &segment);
    if (segment == nullptr)
        return ZDataResultCode::ValueNotFound;
    index = found;
    // Goes through the shared text read, so a number found by search gets the same text as one
    // read by index.
    return ReadDependentText(*segment, found, dependent);
}

unsigned ZDataSet::FindValue(const ZDataValue& value) const
{
    ZDataSetReadLocker locker(m_lock);
    ZDataSegment* segment = nullptr;
    return FindStoredIndependentValue(value, VisibleCount(), &segment);
}

unsigned ZDataSet::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    ZDataSetReadLocker locker(m_lock);
    const ZDataSegment* first = FirstSegment();
    const IDataStorage* storage = first != nullptr ? first->GetIndependentStorage() : nullptr;
    // The nearest value is sought only in ascending storage; without it, or without any segment,
    // there is no index to give.
    if (storage == nullptr || !storage->IsAscending())
        return NoIndex;
    const unsigned index = storage->FindNearestIndex(value, roundUp, mustBeInside);
    // The storage knows nothing of the replay limit, so its answer is checked against the visible
    // rows here.
    if (index == NoIndex || !m_replayLimited || index < VisibleCount())
        return index;
    // With a replay count of 5 and a nearest stored index of 8, rounding up finds no visible row,
    // while rounding down gives 4, the last visible one.
    return roundUp ? NoIndex : m_replayCount - 1;
}

// --- Last values

ZDataResultCode ZDataSet::GetLastDependentValueText(ZStringDataValue& text) const
{
    ZDataSetReadLocker locker(m_lock);
    const unsigned visible = VisibleCount();
    // The test for 0 comes first because visible - 1 would wrap to the highest index.
    const ZDataSegment* segment = visible > 0 ? FindSegment(visible - 1) : nullptr;
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    return segment->GetDependentText(visible - 1, text);
}

ZDataResultCode ZDataSet::GetLastDependentValue(ZDataValue& value) const
{
    ZDataSetReadLocker locker(m_lock);
    value.Clear();
    const unsigned visible = VisibleCount();
    const ZDataSegment* segment = visible > 0 ? FindSegment(visible - 1) : nullptr;
    if (segment == nullptr)
        return ZDataResultCode::InvalidIndex;
    return segment->GetDependentValue(visible - 1, value);
}

ZDataResultCode ZDataSet::GetLastStoredValue(ZDataValue& value) const
{
    ZDataSetReadLocker locker(m_lock);
    value.Clear();
    // Walks back from the end past segments without stored values. The replay limit plays no part
    // here, so the row found can lie beyond the visible ones.
    auto last = std::find_if(m_segments.rbegin(), m_segments.rend(), [](const auto& segment) {
        const IDataStorage* storage = segment->GetDependentStorage();
        return storage != nullptr && storage->GetCount() > 0;
    });
    if (last == m_segments.rend())
        return ZDataResultCode::ValueNotFound;
    const ZDataResultCode result = (*last)->GetDependentValue((*last)->GetEndIndex(), value);
    if (result != ZDataResultCode::NoError || (value.GetAttributes() & ZDataValue::Pending) != 0)
        return result;
    value = m_keptValue.Load();
    return value.IsPresent() ? ZDataResultCode::NoError : ZDataResultCode::ValueNotFound;
}

ZDataResultCode ZDataSet::GetLastStoredValueText(ZStringDataValue& text) const
{
    text.Clear();
    ZDataValue value;
    const ZDataResultCode result = GetLastStoredValue(value);
    // The value is a local one, so the text is made after GetLastStoredValue has given up the
    // lock. On a failure the text stays cleared.
    if (result == ZDataResultCode::NoError)
        text = value;
    return result;
}

// --- Reads without storage access

ZDataResultCode ZDataSet::GetDataExtent(ZDataValue& value) const
{
    // Gives the current value, read without the data set's lock; no segment is touched.
    value = m_currentValue.Load();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataSet::LookUpValue(const ZDataValue&, ZDataValue&) const
{
    // Look-up is refused for this kind of data set, and the output argument is left as it was.
    return ZDataResultCode::InvalidOperation;
}

void ZDataSet::TransformValue(ZDataValue&) const {}

ZDataResultCode ZDataSet::GetOffsetTimeValue(unsigned index, ZDataValue& value) const
{
    // An offset has a meaning only on a time axis; for other variables the value is left
    // untouched.
    if (m_independentVariableType != TimeVariable)
        return ZDataResultCode::InvalidOperation;
    const ZDataResultCode result = GetIndependentValue(index, value);
    // Only a value that was read is shifted: a time of 100 with an offset of 30 gives 70.
    if (result == ZDataResultCode::NoError)
        value -= m_sampleTimeOffset.load();
    return result;
}

ZData::IDataInfo* ZDataSet::GetDataInfo()
{
    return this;
}

ZData::IFullReplayDataReadAccess* ZDataSet::GetFullReplayAccess()
{
    // The face is a member of the data set, so the pointer is good only as long as the data set
    // lives and must not be deleted.
    return &m_fullReplay;
}

// --- The full-replay face

unsigned ZDataSetFullReplayFace::GetSampleCount() const
{
    ZDataSetReadLocker locker(m_dataSet.m_lock);
    // Takes the data set's own lock, as StoredCount takes none, and counts rows the replay has not
    // reached yet.
    return m_dataSet.StoredCount();
}

ZDataResultCode ZDataSetFullReplayFace::GetDependentValueText(unsigned, ZStringDataValue&) const
{
    // Single text reads are refused on this face and leave the text untouched; block reads of
    // texts are passed on below.
    return ZDataResultCode::TextReadNotSupported;
}

ZDataResultCode ZDataSetFullReplayFace::GetDependentValue(unsigned index, ZDataValue& value) const
{
    // True lifts the replay limit; the helper takes the lock itself.
    return m_dataSet.ReadDependentValue(index, value, true);
}

ZDataResultCode ZDataSetFullReplayFace::GetDependentValueTexts(unsigned first, unsigned& count,
                                                               QVector<ZStringDataValue>& texts) const
{
    return m_dataSet.ReadDependentTexts(first, count, texts, true);
}

ZDataResultCode ZDataSetFullReplayFace::GetDependentValues(unsigned first, unsigned& count,
                                                           QVector<ZDataValue>& values) const
{
    return m_dataSet.ReadDependentValues(first, count, values, true);
}

ZDataResultCode ZDataSetFullReplayFace::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                          ZDataValue& dependent) const
{
    // The search also finds rows past the replay position, so the index may be one that the data
    // set's own reads refuse.
    return m_dataSet.FindIndexForValueIn(independent, index, dependent, true);
}

ZDataResultCode ZDataSetFullReplayFace::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    return m_dataSet.ReadIndependentValue(index, value, true);
}

ZDataResultCode ZDataSetFullReplayFace::GetIndependentValues(unsigned first, unsigned& count,
                                                             QVector<ZDataValue>& values) const
{
    return m_dataSet.ReadIndependentValues(first, count, values, true);
}
