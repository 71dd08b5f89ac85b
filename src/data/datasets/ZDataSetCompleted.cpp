#include "data/datasets/ZDataSet.h"

#include "core/support/Base64.h"
#include "core/support/NumberHelpers.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The raw records of a block, taken from a numeric cache's memory or, for a
// storage computed from a rule, from its values read into a buffer.
class RecordSource {
public:
    // The records of positions from..from + count - 1 of the storage; false
    // when they cannot be had.
    bool Take(const IDataStorage& storage, unsigned from, unsigned count)
    {
        m_bytes = nullptr;
        m_length = static_cast<int>(static_cast<quint64>(count) * ZDataValue::RawSize);
        if (count == 0)
            return true;
        if (const auto* cache = dynamic_cast<const ZDataCache*>(&storage)) {
            if (quint64(from) + count > cache->GetCount())
                return false;
            // The records lie straight in the mapping: its start is the write
            // position less the stored records.
            const uchar* start = cache->GetWritePointer() - cache->ElementToByteOffset(cache->GetCount());
            m_bytes = start + cache->ElementToByteOffset(from);
            return true;
        }
        unsigned read = count;
        if (storage.GetValues(from, read, m_values) != ZDataResultCode::NoError || read != count)
            return false;
        m_bytes = reinterpret_cast<const uchar*>(m_values.constData());
        return true;
    }

    const quint8* Bytes() const { return m_bytes; }
    int Length() const { return m_length; }

private:
    const uchar* m_bytes = nullptr;
    int m_length = 0;
    QVector<ZDataValue> m_values;
};

bool IsNumericCache(const IDataStorage* storage)
{
    return storage != nullptr && storage->GetStorageType() == 0;
}

// Base64 of the block's records followed by the tail's, when there is one.
void EncodePart(const RecordSource& block, const RecordSource& tail, char* text)
{
    if (tail.Length() > 0)
        Base64EncodeTwoPart(block.Bytes(), block.Length(), tail.Bytes(), tail.Length(), text);
    else
        Base64Encode(block.Bytes(), block.Length(), text);
}
}  // namespace

// --- Completed segment

unsigned ZDataSet::GetEndIndex() const
{
    ZDataSetReadLocker locker(m_lock);
    if (m_completedSegment == nullptr)
        return 0;
    if (m_replayLimited)
        return m_replayCount;
    const unsigned end = m_completedSegment->GetEndIndex();
    return end == NoIndex ? 0 : end + 1;
}

ZDataResultCode ZDataSet::ReadCompletedValue(unsigned index, ZDataValue& value, CompletedValueRead read) const
{
    ZDataSetReadLocker locker(m_lock);
    value.Clear();
    if (m_completedSegment == nullptr || index >= GetEndIndex())
        return ZDataResultCode::InvalidIndex;
    return (m_completedSegment->*read)(index, value);
}

ZDataResultCode ZDataSet::ReadCompletedValues(unsigned first, unsigned& count, QVector<ZDataValue>& values,
                                              CompletedBlockRead read) const
{
    if (count == 0) {
        values.clear();
        return ZDataResultCode::NoError;
    }
    ZDataSetReadLocker locker(m_lock);
    if (m_completedSegment == nullptr || first >= GetEndIndex())
        return ZDataResultCode::InvalidIndex;
    return (m_completedSegment->*read)(first, count, values);
}

ZDataResultCode ZDataSet::GetCompletedDependentValue(unsigned index, ZDataValue& value) const
{
    return ReadCompletedValue(index, value, &ZDataSegment::GetDependentValue);
}

ZDataResultCode ZDataSet::GetCompletedDependentValues(unsigned first, unsigned& count,
                                                      QVector<ZDataValue>& values) const
{
    return ReadCompletedValues(first, count, values, &ZDataSegment::GetDependentValues);
}

ZDataResultCode ZDataSet::GetCompletedIndependentValue(unsigned index, ZDataValue& value) const
{
    return ReadCompletedValue(index, value, &ZDataSegment::GetIndependentValue);
}

ZDataResultCode ZDataSet::GetCompletedIndependentValues(unsigned first, unsigned count,
                                                        QVector<ZDataValue>& values) const
{
    return ReadCompletedValues(first, count, values, &ZDataSegment::GetIndependentValues);
}

ZDataResultCode ZDataSet::FindCompletedIndexForValue(const ZDataValue& independent, unsigned& index,
                                                     ZDataValue& dependent) const
{
    ZDataSetReadLocker locker(m_lock);
    index = NoIndex;
    dependent.Clear();
    if (m_completedSegment == nullptr)
        return ZDataResultCode::UnitializedStorage;
    const IDataStorage* storage = m_completedSegment->GetIndependentStorage();
    const unsigned position = storage != nullptr ? storage->FindValueUnbounded(independent) : NoIndex;
    if (position != NoIndex) {
        const unsigned found = m_completedSegment->GetStartIndex() + position;
        if (found < GetEndIndex()) {
            index = found;
            const ZDataResultCode result = m_completedSegment->GetDependentValue(found, dependent);
            if (result != ZDataResultCode::InvalidIndex)
                return result;
        }
    }
    index = NoIndex;
    return ZDataResultCode::ValueNotFound;
}

ZDataResultCode ZDataSet::GetCompletedLastValue(ZDataValue& value) const
{
    ZDataSetReadLocker locker(m_lock);
    if (m_completedSegment == nullptr)
        return ZDataResultCode::UnitializedStorage;
    const unsigned end = GetEndIndex();
    if (end == 0)
        return ZDataResultCode::InvalidIndex;
    return m_completedSegment->GetDependentValue(end - 1, value);
}

// --- Time search

qint32 ZDataSet::FindIndexAtOrBefore(const ZDataValue& time) const
{
    if (m_independentVariableType != TimeVariable)
        return -1;
    const double t = time.ToDouble();
    ZDataSetReadLocker locker(m_lock);
    const ZDataSegment* first = FirstSegment();
    const IDataStorage* storage = first != nullptr ? first->GetIndependentStorage() : nullptr;
    const double interval = storage != nullptr ? storage->GetInterval() : 0.0;
    if (interval != 0.0) {
        ZDataValue firstTime;
        if (GetIndependentValue(0, firstTime) != ZDataResultCode::NoError ||
            CompareWithTolerance(t, firstTime.ToDouble(), ZDataValue::Tolerance) < 0)
            return -1;
        // Rounded half away from zero.
        const double difference = t - firstTime.ToDouble();
        const double steps = difference / interval;
        const double rounded = std::trunc(difference < 0 ? steps - 0.5 : steps + 0.5);
        // Only a quotient that is a valid index converts to one.
        if (!std::isfinite(rounded) || rounded < 0 || rounded > std::numeric_limits<qint32>::max())
            return -1;
        return static_cast<qint32>(rounded);
    }
    // While a replay clock is attached the search stays within the visible
    // values, which are the ones its probes can read.
    const qint64 count = VisibleCount();
    locker.Unlock();
    if (count == 0)
        return -1;

    qint64 low = 0;
    qint64 high = count - 1;
    while (true) {
        const qint64 probe = low + (high - low) / 2;
        ZDataValue value;
        if (GetIndependentValue(static_cast<unsigned>(probe), value) != ZDataResultCode::NoError)
            return -1;
        const int comparison = CompareWithTolerance(value.ToDouble(), t, ZDataValue::Tolerance);
        if (comparison == 0)
            return static_cast<qint32>(probe);
        if (comparison < 0) {
            if (probe == count - 1)
                return static_cast<qint32>(probe);
            low = probe + 1;
        } else {
            if (probe == 0)
                return -1;
            high = probe - 1;
        }
        if (high < low)
            return static_cast<qint32>(t < value.ToDouble() ? probe - 1 : probe);
    }
}

// --- Block export

ZDataResultCode ZDataSet::EncodeBlock(unsigned first, unsigned count, unsigned maxPending, bool withIndependent,
                                      char** text) const
{
    std::unique_ptr<char[]> buffer;
    const ZDataResultCode code =
        EncodeBlockInto(first, count, maxPending, withIndependent, [&buffer](qsizetype length) {
            buffer.reset(new char[static_cast<std::size_t>(length) + 1]);
            return buffer.get();
        });
    // A refused block leaves the caller's pointer as it was.
    if (code == ZDataResultCode::NoError)
        *text = buffer.release();
    return code;
}

ZDataResultCode ZDataSet::EncodeBlock(unsigned first, unsigned count, unsigned maxPending, bool withIndependent,
                                      QByteArray& text) const
{
    text.clear();
    return EncodeBlockInto(first, count, maxPending, withIndependent, [&text](qsizetype length) {
        // The array's own terminating zero takes the encoder's.
        text.resize(static_cast<int>(length));
        return text.data();
    });
}

ZDataResultCode ZDataSet::EncodeBlockInto(unsigned first, unsigned count, unsigned maxPending, bool withIndependent,
                                          const std::function<char*(qsizetype)>& destination) const
{
    if (count == 0)
        return ZDataResultCode::NoError;
    ZDataSetReadLocker locker(m_lock);
    const unsigned total = StoredCount();
    if (first >= total)
        return ZDataResultCode::InvalidIndex;
    // The transport keeps its blocks within the stored values; a block past
    // them is cut to them.
    count = std::min(count, total - first);
    const SegmentSpan span = CoveringSegments(first, first + count - 1);
    if (span.IsEmpty())
        return ZDataResultCode::InvalidIndex;
    if (!span.IsSingle())
        return ZDataResultCode::InvalidOperation;
    const ZDataSegment& segment = *m_segments[span.first];
    if (!IsNumericCache(segment.GetDependentStorage()))
        return ZDataResultCode::InvalidIndex;

    // The pending values at the end come from the segment that holds them.
    unsigned pending = std::min(total - CommittedCount(), maxPending);
    const ZDataSegment* tailSegment = pending > 0 ? FindSegment(total - 1) : nullptr;
    if (tailSegment != nullptr)
        pending = std::min(pending, total - tailSegment->GetStartIndex());
    else
        pending = 0;
    if (pending > 0 && !IsNumericCache(tailSegment->GetDependentStorage()))
        return ZDataResultCode::InvalidIndex;

    const quint64 bytes = (static_cast<quint64>(count) + pending) * ZDataValue::RawSize;
    const quint64 partLength = (4 * bytes + 2) / 3;
    const quint64 length = withIndependent ? 2 * partLength : partLength;
    if (length >= static_cast<quint64>(std::numeric_limits<int>::max()))
        return ZDataResultCode::StorageBufferOverflow;

    const unsigned from = first - segment.GetStartIndex();
    const unsigned tailFrom = pending > 0 ? total - pending - tailSegment->GetStartIndex() : 0;
    RecordSource block;
    RecordSource tail;
    if (!block.Take(*segment.GetDependentStorage(), from, count) ||
        (pending > 0 && !tail.Take(*tailSegment->GetDependentStorage(), tailFrom, pending)))
        return ZDataResultCode::InvalidIndex;

    RecordSource independentBlock;
    RecordSource independentTail;
    if (withIndependent) {
        const IDataStorage* independent = segment.GetIndependentStorage();
        const IDataStorage* independentOfTail = pending > 0 ? tailSegment->GetIndependentStorage() : nullptr;
        if (independent == nullptr || !independentBlock.Take(*independent, from, count) ||
            (pending > 0 &&
             (independentOfTail == nullptr || !independentTail.Take(*independentOfTail, tailFrom, pending))))
            return ZDataResultCode::InvalidIndex;
    }

    // Every record is at hand: only now is the text's room taken.
    char* const output = destination(static_cast<qsizetype>(length));
    char* dependentPart = output;
    if (withIndependent) {
        EncodePart(independentBlock, independentTail, output);
        dependentPart += partLength;
    }
    EncodePart(block, tail, dependentPart);
    return ZDataResultCode::NoError;
}

// --- Filter

bool ZDataSet::IsFilterActive() const
{
    return m_filterMode != 0;
}

qint32 ZDataSet::GetFilterMode() const
{
    return m_filterMode;
}

void ZDataSet::SetFilter(qint32 mode, const QList<int>& indices)
{
    m_filterMode = mode;
    m_filterIndices = indices;
    if (m_owner != nullptr)
        m_owner->RefreshDataSetFromParameters(m_dataSetId);
}

qint32 ZDataSet::GetFilterIndices(QList<int>& indices) const
{
    indices = m_filterIndices;
    return m_filterMode;
}

void ZDataSet::SetFilter(qint32 mode, const QVector<int>& indices)
{
    SetFilter(mode, QList<int>(indices.begin(), indices.end()));
}

qint32 ZDataSet::GetFilterIndices(QVector<int>& indices) const
{
    indices = QVector<int>(m_filterIndices.begin(), m_filterIndices.end());
    return m_filterMode;
}

void ZDataSet::ClearFilter()
{
    m_filterMode = 0;
    m_filterIndices.clear();
    if (m_owner != nullptr)
        m_owner->RefreshDataSetFromParameters(m_dataSetId);
}
