#include "data/datasets/ZDataSet.h"

#include "core/support/Base64.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZDataSegment.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataCodeNames.h"

#include <algorithm>

namespace {
// Points of empty pairs that may stand between the values and a block: a
// block far past the end is a corrupt index, not a gap to fill.
constexpr unsigned MaxGapPoints = 1000000;
// Empty pairs are appended in chunks of at most this many.
constexpr unsigned GapChunk = 100000;
constexpr unsigned RecordBytes = ZStorageCacheBase::ValueElementSize;

// The base64 length of count records: 12 bytes make 16 characters, with no
// padding.
quint64 EncodedLength(unsigned count)
{
    return quint64(count) * RecordBytes / 3 * 4;
}

// The numeric cache that takes a block of raw records, written straight into
// its mapped file.
class RecordTarget {
public:
    // StorageBufferError unless the storage is a numeric cache of 12-byte
    // records; FileSystemError when its file cannot hold the block.
    ZDataResultCode Prepare(IDataStorage* storage, unsigned position, unsigned count)
    {
        m_cache = storage != nullptr && storage->GetStorageType() == IDataStorage::DataCacheType
                      ? dynamic_cast<ZDataCache*>(storage)
                      : nullptr;
        if (m_cache == nullptr || m_cache->ElementToByteOffset(1) != RecordBytes)
            return ZDataResultCode::StorageBufferError;
        m_position = position;
        m_count = count;
        return m_cache->EnsureCapacity(position + count - 1) ? ZDataResultCode::NoError
                                                             : ZDataResultCode::FileSystemError;
    }

    // Decodes the checked text of count records at the position and counts
    // the records written past the end.
    void Write(const char* text) const
    {
        const unsigned before = m_cache->GetCount();
        uchar* start = m_cache->GetWritePointer() - m_cache->ElementToByteOffset(before);
        uchar* out = start + m_cache->ElementToByteOffset(m_position);
        const qint64 groups = qint64(EncodedLength(m_count) / 4);
        Base64DecodeGroups(text, groups, out);
        out += groups * 3;
        // Overwritten records may have changed their pending bits and order.
        if (m_position < before)
            m_cache->ResetCountsToPrefix(before);
        if (m_position + m_count > before)
            m_cache->CountWrittenRange(m_cache->GetWritePointer(), out);
    }

private:
    ZDataCache* m_cache = nullptr;
    unsigned m_position = 0;
    unsigned m_count = 0;
};

// Extends an interval storage so that it covers the position. An empty one
// counts from the start its extension lays the grid from, so that a block
// can open a new recording.
ZDataResultCode ExtendIntervalToCount(IDataStorage* storage, unsigned lastPosition)
{
    auto* interval = dynamic_cast<ZIntervalCache*>(storage);
    if (interval == nullptr)
        return ZDataResultCode::StorageBufferError;
    ZDataValue start(interval->GetDataOffset());
    if (interval->GetCount() > 0) {
        const ZDataResultCode result = interval->GetValue(0, start);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    return interval->ExtendToValue(ZDataValue(start.ToDouble() + double(lastPosition) * interval->GetInterval()),
                                   false);
}

// Takes back the pairs a failed write appended to the segment, so that the
// data set ends as it began.
void RemovePairsAppendedAfter(ZDataSegment& segment, unsigned countBefore)
{
    const unsigned count = segment.GetDependentStorage()->GetCount();
    if (count > countBefore)
        segment.RemoveRange(segment.GetStartIndex() + countBefore, segment.GetStartIndex() + count - 1);
}

ZDataResultCode AppendEmptyPairs(ZDataSegment& segment, unsigned count)
{
    QVector<ZDataValue> empty(static_cast<int>(std::min(count, GapChunk)));
    for (unsigned done = 0; done < count;) {
        const unsigned n = std::min(GapChunk, count - done);
        empty.resize(static_cast<int>(n));
        const ZDataResultCode result = segment.AppendValues(empty, empty);
        if (result != ZDataResultCode::NoError)
            return result;
        done += n;
    }
    return ZDataResultCode::NoError;
}
}  // namespace

ZDataResultCode ZDataSet::WriteEncodedBlock(unsigned first, unsigned count, bool withIndependent,
                                            const QByteArray& text)
{
    if (count == 0)
        return ZDataResultCode::NoError;
    if (quint64(first) + count > IDataStorage::MaxElementCount)
        return ZDataResultCode::InvalidIndex;
    // The text comes from outside: every character is checked before any is
    // decoded into a mapped file.
    const quint64 partLength = EncodedLength(count);
    const bool wellFormed = quint64(text.size()) == (withIndependent ? 2 : 1) * partLength
                            && IsUnpaddedBase64(text.constData(), text.size());
    if (!wellFormed)
        return ZDataResultCode::StorageBufferError;
    const unsigned last = first + count - 1;

    ZDataSetWriteLocker locker(m_lock);
    const unsigned stored = StoredCount();
    const unsigned inside = first < stored ? std::min(count, stored - first) : 0;
    const unsigned gap = first > stored ? first - stored : 0;
    if (gap > MaxGapPoints)
        return ZDataResultCode::InvalidIndex;
    ZDataSegment* segment = nullptr;
    if (inside > 0) {
        const SegmentSpan span = CoveringSegments(first, last);
        if (span.IsEmpty())
            return ZDataResultCode::InvalidIndex;
        if (!span.IsSingle())
            return ZDataResultCode::InvalidOperation;
        segment = m_segments[span.first].get();
    } else {
        segment = LastSegment();
    }
    if (segment == nullptr || segment->GetStartIndex() > first)
        return ZDataResultCode::StorageBufferError;

    // Positions in the segment's storages; both sides are made ready before
    // either is written, so that they never end with different counts.
    const unsigned position = first - segment->GetStartIndex();
    const bool reachesPastEnd = inside < count;
    RecordTarget dependent;
    RecordTarget independent;
    ZDataResultCode result = dependent.Prepare(segment->GetDependentStorage(), position, count);
    if (result == ZDataResultCode::NoError && withIndependent)
        result = independent.Prepare(segment->GetIndependentStorage(), position, count);
    // Nothing is decoded before every step that can fail has succeeded; a
    // failure takes the filler pairs back.
    const bool fills = result == ZDataResultCode::NoError && gap > 0;
    if (fills)
        result = AppendEmptyPairs(*segment, gap);
    if (result == ZDataResultCode::NoError && !withIndependent && reachesPastEnd)
        result = ExtendIntervalToCount(segment->GetIndependentStorage(), position + count - 1);
    if (result == ZDataResultCode::NoError) {
        if (withIndependent)
            independent.Write(text.constData());
        dependent.Write(text.constData() + (withIndependent ? partLength : 0));
    } else if (fills) {
        RemovePairsAppendedAfter(*segment, position - gap);
    }
    locker.Unlock();
    ReportStorageFull(result);
    if (result == ZDataResultCode::NoError)
        Notify(ZData::ZDataChangedEventArgs(static_cast<qint32>(first), static_cast<qint32>(last),
                                            inside > 0 ? ZDataChangeKind::Modified : ZDataChangeKind::Appended, true,
                                            false, false, false));
    return result;
}
