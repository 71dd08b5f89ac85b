#include "data/datasets/ZDataSet.h"

#include "core/support/Base64.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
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

bool IsBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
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
        const quint64 groups = EncodedLength(m_count) / 4;
        for (quint64 group = 0; group < groups; ++group, text += 4, out += 3) {
            const quint32 bits = quint32(Base64CharValue(text[0])) << 18 | quint32(Base64CharValue(text[1])) << 12
                                 | quint32(Base64CharValue(text[2])) << 6 | quint32(Base64CharValue(text[3]));
            out[0] = static_cast<uchar>(bits >> 16);
            out[1] = static_cast<uchar>(bits >> 8);
            out[2] = static_cast<uchar>(bits);
        }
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

// Extends an interval storage so that it covers the position.
ZDataResultCode ExtendIntervalToCount(IDataStorage* storage, unsigned lastPosition)
{
    auto* interval = dynamic_cast<ZIntervalCache*>(storage);
    if (interval == nullptr)
        return ZDataResultCode::StorageBufferError;
    ZDataValue start;
    const ZDataResultCode result = interval->GetValue(0, start);
    if (result != ZDataResultCode::NoError)
        return result;
    return interval->ExtendToValue(ZDataValue(start.ToDouble() + double(lastPosition) * interval->GetInterval()),
                                   false);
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
                            && std::all_of(text.cbegin(), text.cend(), IsBase64Character);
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
    bool touched = false;
    if (result == ZDataResultCode::NoError && gap > 0) {
        touched = true;
        result = AppendEmptyPairs(*segment, gap);
    }
    if (result == ZDataResultCode::NoError && !withIndependent && reachesPastEnd) {
        touched = true;
        result = ExtendIntervalToCount(segment->GetIndependentStorage(), position + count - 1);
    }
    if (result == ZDataResultCode::NoError) {
        touched = true;
        if (withIndependent)
            independent.Write(text.constData());
        dependent.Write(text.constData() + (withIndependent ? partLength : 0));
    }
    locker.Unlock();
    ReportStorageFull(result);
    if (touched)
        Notify(ZData::ZDataChangedEventArgs(static_cast<qint32>(first), static_cast<qint32>(last),
                                            inside > 0 ? ZDataChangeKind::Modified : ZDataChangeKind::Appended, true,
                                            false, false, false));
    return result;
}
