/*
 * Stores values as fixed-size raw records, one after another in the mapping that ZStorageCacheBase
 * provides, and reads, adds, overwrites and removes them in place. m_count and m_writePosition
 * move together: the write position is the address just behind the last record. m_committedCount
 * is the number of records without the pending bit, and m_sortState remembers the order of the
 * stored numbers so that searches can bisect; code that changes records must keep both right.
 * Growing writes ask EnsureRoom first, then copy, then update this state. The data offset is added
 * on reading and leaves the records alone.
 */
#include "data/storage/ZDataCache.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/storage/StorageRanges.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

const QString kDataOffsetAttribute = QStringLiteral("DataOffsetValue");

constexpr quint64 kRecordSize = ZDataValue::RawSize;
static_assert(kRecordSize == ZStorageCacheBase::ValueElementSize, "a record is one element");
// A block of at least this many records faults its fresh pages in with one
// call before it is copied, instead of stopping at each page.
constexpr qint64 kPrefaultRecords = 1024;

bool IsPending(quint32 attributes)
{
    return (attributes & ZDataValue::Pending) != 0;
}

bool IsEmptyKind(quint32 attributes)
{
    return (attributes & ZDataValue::KindMask) == ZDataValue::KindEmpty;
}

}  // namespace

ZDataCache::ZDataCache(int keepTrailingEmpty) : ZStorageCacheBase(keepTrailingEmpty) {}

ZDataCache::ZDataCache() = default;

void ZDataCache::SaveToXml(QDomElement& element) const
{
    ZStorageCacheBase::SaveToXml(element);
    WriteDoubleAttribute(element, kDataOffsetAttribute, m_dataOffset);
}

bool ZDataCache::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZStorageCacheBase::LoadFromXml(element);
    ReadDoubleAttribute(element, kDataOffsetAttribute, m_dataOffset);
    // Counted from the records: a file saved mid-recording holds pending
    // values, and RemovePending must not take them off the committed count.
    m_committedCount = CountCommitted(0, m_count);
    ValuesChanged();
    return loaded;
}

int ZDataCache::GetStorageType() const
{
    return DataCacheType;
}

bool ZDataCache::IsImplicit() const
{
    return false;
}

bool ZDataCache::IsTextStorage() const
{
    return false;
}

bool ZDataCache::HasFixedInterval() const
{
    return false;
}

double ZDataCache::GetInterval() const
{
    return 0.0;
}

// The result is kept in m_sortState, so repeated calls cost no scan until values change. The
// stored numbers are compared without the data offset, since one constant added to both sides does
// not change their order.
bool ZDataCache::IsAscending() const
{
    if (m_sortState == SortState::Ascending)
        return true;
    // An empty cache answers false, and so does one already known to be unordered or descending.
    if (m_sortState != SortState::Unclassified || m_count == 0)
        return false;
    // The order must be strict: neighbours that are equal within m_epsilon fail as well.
    for (unsigned index = 1; index < m_count; ++index) {
        if (CompareWithTolerance(StoredNumberAt(index - 1), StoredNumberAt(index), m_epsilon) >= 0) {
            // Remembered too (unordered or descending, never ascending past
            // this pair), so that asking again costs no second scan.
            ClassifiedSortState();
            return false;
        }
    }
    m_sortState = SortState::Ascending;
    return true;
}

// first and last enclose all pending records, not one unbroken run: pending records at 3, 4 and 7
// give 3 and 7, although 5 and 6 were committed before.
void ZDataCache::CommitPending(unsigned& first, unsigned& last)
{
    first = NoIndex;
    last = NoIndex;
    ValuesChanged();
    for (unsigned index = 0; index < m_count; ++index) {
        const quint32 attributes = AttributesAt(index);
        if (!IsPending(attributes))
            continue;
        if (first == NoIndex)
            first = index;
        last = index;
        SetAttributesAt(index, attributes & ~ZDataValue::Pending);
    }
    m_committedCount = m_count;
}

void ZDataCache::RemovePending(unsigned& first, unsigned& last)
{
    first = NoIndex;
    last = NoIndex;
    // The committed count is exact, so a recording without pending values
    // stops without reading every record.
    if (m_committedCount == m_count)
        return;
    ValuesChanged();
    unsigned runStart = 0;
    while (runStart < m_count && !IsPending(AttributesAt(runStart)))
        ++runStart;
    if (runStart == m_count)
        return;
    // Unlike CommitPending, this takes the first unbroken run alone. With 3, 4 and 6 pending among
    // seven records it answers 3 and 4; the records at 5 and 6 move down to 3 and 4, and the
    // latter is still pending.
    unsigned runEnd = runStart + 1;
    while (runEnd < m_count && IsPending(AttributesAt(runEnd)))
        ++runEnd;
    first = runStart;
    last = runEnd - 1;
    // MoveTail measures the tail by the old m_count, so the count is lowered after it. The removed
    // records were pending, so m_committedCount stays as it is.
    MoveTail(runEnd, -static_cast<qint64>(runEnd - runStart));
    m_count -= runEnd - runStart;
    m_writePosition = GetWritePointer();
    TrimTrailingEmptyValues();
}

std::unique_ptr<IDataStorage> ZDataCache::Clone() const
{
    // A failed copy is passed on as null. The clone starts with an unknown order, because
    // ResetCountsToPrefix forgets the sort state.
    std::unique_ptr<ZStorageCacheBase> clone = CloneStoredElements();
    if (clone == nullptr)
        return nullptr;
    // The copied records bring their pending bits; count them.
    static_cast<ZDataCache&>(*clone).ResetCountsToPrefix(m_count);
    return clone;
}

void ZDataCache::Clear()
{
    ZStorageCacheBase::Clear();
    ValuesChanged();
    m_committedCount = 0;
}

// The argument is ignored; m_count follows the records that are written, inserted or removed.
void ZDataCache::SetCount(unsigned) {}

unsigned ZDataCache::GetCount() const
{
    return m_count;
}

unsigned ZDataCache::GetCommittedCount() const
{
    return m_committedCount;
}

ZDataResultCode ZDataCache::GetStringValue(unsigned index, ZStringDataValue& out) const
{
    out.Clear();
    ZDataValue value;
    const ZDataResultCode result = GetValue(index, value);
    if (result == ZDataResultCode::NoError)
        out = value;
    return result;
}

ZDataResultCode ZDataCache::GetValue(unsigned index, ZDataValue& out) const
{
    // Cleared before the index is checked, so a bad index does not leave the caller's former value
    // in out.
    out.Clear();
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    out = ValueAt(index);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const
{
    return StorageRanges::ReadBlock(first, count, m_count, out,
                                    [this](unsigned index) { return ZStringDataValue(ValueAt(index)); });
}

ZDataResultCode ZDataCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    // A start at or past the end takes this way too, so that m_count - first below cannot wrap.
    if (m_dataOffset != 0.0 || first >= m_count)
        return StorageRanges::ReadBlock(first, count, m_count, out, [this](unsigned index) { return ValueAt(index); });
    // Records are ZDataValue's own byte form, so a block without an offset
    // is one copy: this is the read every display and calculation makes.
    count = std::min(count, m_count - first);
    out.resize(static_cast<int>(count));
    std::memcpy(static_cast<void*>(out.data()), RecordAt(first), std::size_t{count} * kRecordSize);
    return ZDataResultCode::NoError;
}

unsigned ZDataCache::FindString(const ZStringDataValue&) const
{
    return NoIndex;
}

// Both ways answer the lowest matching index: the bisection steps back over matching neighbours,
// and the scan starts at the front. A descending cache is scanned like an unordered one.
unsigned ZDataCache::FindValue(const ZDataValue& value) const
{
    const double wanted = value.ToDouble();
    if (ClassifiedSortState() == SortState::Ascending) {
        bool found = false;
        unsigned index = SearchAscending(wanted, found);
        if (!found)
            return NoIndex;
        // Neighbours closer than twice the tolerance can both match: answer the first.
        while (index > 0 && CompareWithTolerance(StoredNumberAt(index - 1) + m_dataOffset, wanted, m_epsilon) == 0)
            --index;
        return index;
    }
    for (unsigned index = 0; index < m_count; ++index) {
        if (CompareWithTolerance(StoredNumberAt(index) + m_dataOffset, wanted, m_epsilon) == 0)
            return index;
    }
    return NoIndex;
}

unsigned ZDataCache::FindStringUnbounded(const ZStringDataValue&) const
{
    return NoIndex;
}

unsigned ZDataCache::FindValueUnbounded(const ZDataValue& value) const
{
    return FindValue(value);
}

unsigned ZDataCache::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    if (m_count == 0 || ClassifiedSortState() != SortState::Ascending)
        return NoIndex;
    bool found = false;
    // For values reading 10, 20 and 30, a search for 25 gives 2, so rounding up answers 2 and
    // rounding down 1. 35 rounded up answers 3, one past the end, unless mustBeInside is set; 5
    // rounded down has no index and answers NoIndex.
    unsigned index = SearchAscending(value.ToDouble(), found);
    if (!found && !roundUp)
        index = index == 0 ? NoIndex : index - 1;
    if (mustBeInside && index >= m_count)
        return NoIndex;
    return index;
}

unsigned ZDataCache::BinarySearch(const ZDataValue& value, bool& found) const
{
    switch (ClassifiedSortState()) {
    case SortState::Ascending:
        return SearchAscending(value.ToDouble(), found);
    // After classification this state is left for an empty cache alone, where the first value
    // belongs at 0.
    case SortState::Unclassified:
        found = false;
        return 0;
    case SortState::Unordered:
    case SortState::Descending:
        break;
    }
    return NoIndex;
}

ZDataResultCode ZDataCache::AppendString(const ZStringDataValue& value)
{
    return AppendValue(ZDataValue(value));
}

ZDataResultCode ZDataCache::AppendValue(const ZDataValue& value)
{
    // m_count is the index the new record will take. A refusal returns before anything is written
    // or counted.
    const ZDataResultCode result = EnsureRoom(m_count);
    if (result != ZDataResultCode::NoError)
        return result;
    WriteAtEnd(&value, 1);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::AppendStrings(const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZDataCache::AppendValues(const QVector<ZDataValue>& values)
{
    const ZDataResultCode result = EnsureRoom(static_cast<quint64>(m_count) + values.size());
    if (result != ZDataResultCode::NoError)
        return result;
    WriteAtEnd(values.constData(), values.size());
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::AppendDoubles(const double* first, const double* last, unsigned, int stride,
                                          unsigned attributes)
{
    quint64 n = 0;
    if (!CountStrided(first, last, stride, n))
        return ZDataResultCode::InvalidOperation;
    const ZDataResultCode result = EnsureRoom(m_count + n);
    if (result != ZDataResultCode::NoError)
        return result;
    // Takes every stride-th number: stride 3 reads first[0], first[3], first[6]. The write
    // position advances inside the loop, and m_count catches up after it.
    for (quint64 k = 0; k < n; ++k) {
        const ZDataValue value(attributes, first[k * static_cast<quint64>(stride)]);
        ZDataValue::CopyRaw(&value, m_writePosition);
        m_writePosition += kRecordSize;
    }
    m_count += static_cast<unsigned>(n);
    // One attribute word serves the whole block, so either all n records are committed or none is.
    if (!IsPending(attributes))
        m_committedCount += static_cast<unsigned>(n);
    // The order is not extended as in WriteAtEnd; the next query that needs it classifies the
    // whole cache again.
    ValuesChanged();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::InsertString(unsigned index, const ZStringDataValue& value)
{
    return InsertValue(index, ZDataValue(value));
}

ZDataResultCode ZDataCache::InsertValue(unsigned index, const ZDataValue& value)
{
    return InsertRecords(index, &value, 1);
}

ZDataResultCode ZDataCache::InsertStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZDataCache::InsertValues(unsigned index, const QVector<ZDataValue>& values)
{
    return InsertRecords(index, values.constData(), values.size());
}

ZDataResultCode ZDataCache::ExtendToValue(const ZDataValue&, bool)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZDataCache::SetString(unsigned index, const ZStringDataValue& value)
{
    return SetValue(index, ZDataValue(value));
}

ZDataResultCode ZDataCache::SetValue(unsigned index, const ZDataValue& value)
{
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    // Read before the copy replaces it, because both the committed count and the trim decision
    // depend on the old word.
    const quint32 before = AttributesAt(index);
    ZDataValue::CopyRaw(&value, RecordAt(index));
    CountOverwrite(before, value.GetAttributes());
    ValuesChanged();
    if (!IsEmptyKind(before) && !value.IsPresent())
        TrimTrailingEmptyValues();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::SetStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZDataCache::SetValues(unsigned index, const QVector<ZDataValue>& values)
{
    const qint64 n = values.size();
    const quint64 end = static_cast<quint64>(index) + static_cast<quint64>(n);
    if (end > m_count) {
        const ZDataResultCode result = EnsureRoom(end);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    // Existing records are overwritten first and the rest is appended. With 10 records, index 8
    // and 4 values, two replace 8 and 9 and two become 10 and 11. With index 12 the loop writes
    // nothing, and empty records fill 10 and 11 first.
    qint64 written = 0;
    // After the loop this describes the record under the last value written, the one that may have
    // closed the cache with a present value.
    bool lastOverwrittenWasPresent = false;
    for (quint64 at = index; written < n && at < m_count; ++at, ++written) {
        const unsigned record = static_cast<unsigned>(at);
        const quint32 before = AttributesAt(record);
        lastOverwrittenWasPresent = !IsEmptyKind(before);
        const ZDataValue& value = values[static_cast<int>(written)];
        ZDataValue::CopyRaw(&value, RecordAt(record));
        CountOverwrite(before, value.GetAttributes());
    }
    ValuesChanged();
    if (written < n) {
        // Has no effect unless index lies past the end.
        WriteEmptyUpTo(index);
        WriteAtEnd(values.constData() + written, n - written);
    } else if (n > 0 && lastOverwrittenWasPresent && !values.last().IsPresent()) {
        TrimTrailingEmptyValues();
    }
    return ZDataResultCode::NoError;
}

// Neither the records nor m_sortState change, since the state is taken from the stored numbers and
// the offset is added when they are read or searched.
void ZDataCache::SetDataOffset(double offset)
{
    m_dataOffset = offset;
}

bool ZDataCache::SupportsDataOffset() const
{
    return true;
}

double ZDataCache::GetDataOffset() const
{
    return m_dataOffset;
}

ZDataResultCode ZDataCache::RemoveValue(unsigned index)
{
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    // Read now, because MoveTail copies the next record over this one.
    const bool wasPending = IsPending(AttributesAt(index));
    MoveTail(index + 1, -1);
    --m_count;
    m_writePosition = GetWritePointer();
    if (!wasPending)
        --m_committedCount;
    ValuesChanged();
    TrimTrailingEmptyValues();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::RemoveRange(unsigned first, unsigned last)
{
    if (last < first || first >= m_count)
        return ZDataResultCode::InvalidIndex;
    // A last past the end is clipped. Removing 3..5 from 10 records moves record 6 to 3 and leaves
    // 7.
    last = std::min(last, m_count - 1);
    const unsigned removed = last - first + 1;
    MoveTail(last + 1, -static_cast<qint64>(removed));
    m_count -= removed;
    m_writePosition = GetWritePointer();
    ValuesChanged();
    TrimTrailingEmptyValues();
    // The recount comes last: during the trim, RemoveValue lowers a committed count that still
    // includes the removed range, and this settles it.
    m_committedCount = CountCommitted(0, m_count);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::Reserved()
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZDataCache::ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return Exclusion(first, count, true, changes);
}

ZDataResultCode ZDataCache::IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes)
{
    return Exclusion(first, count, false, changes);
}

bool ZDataCache::HasExcludedValues() const
{
    // The test for an empty cache comes first because m_count - 1 would wrap to the largest
    // unsigned value.
    return m_count > 0 && HasExcludedInRange(0, m_count - 1);
}

bool ZDataCache::HasExcludedInRange(unsigned first, unsigned last) const
{
    return StorageRanges::AnyInRange(first, last, m_count, true,
                                        [this](unsigned index) { return AttributesAt(index); });
}

bool ZDataCache::HasIncludedInRange(unsigned first, unsigned last) const
{
    return StorageRanges::AnyInRange(first, last, m_count, false,
                                        [this](unsigned index) { return AttributesAt(index); });
}

bool ZDataCache::CloseFile(bool remove)
{
    const bool closed = ZStorageCacheBase::CloseFile(remove);
    ValuesChanged();
    m_committedCount = 0;
    return closed;
}

// Hands on the setting for trailing empty values, so the new cache trims, or does not trim, like
// this one.
std::unique_ptr<ZStorageCacheBase> ZDataCache::CreateEmpty() const
{
    return std::make_unique<ZDataCache>(GetKeepTrailingEmptyFlag());
}

// RemoveValue and this method call each other. m_trimming makes the inner call return at once, so
// the loop here removes the whole empty tail without nesting once per record. With a nonzero keep
// flag the tail stays.
void ZDataCache::TrimTrailingEmptyValues()
{
    if (GetKeepTrailingEmptyFlag() != 0 || m_trimming)
        return;
    m_trimming = true;
    while (m_count > 0 && IsEmptyKind(AttributesAt(m_count - 1)))
        RemoveValue(m_count - 1);
    m_trimming = false;
}

void ZDataCache::ResetCountsToPrefix(unsigned n)
{
    // The count cannot exceed what the mapping holds: asked for 100 records with room for 64, it
    // becomes 64, and a negative capacity becomes 0. Count and write position are set before the
    // records are read for the committed count.
    const qint64 mapped = ByteOffsetToElementCount(MappedBytes());
    m_count = static_cast<unsigned>(std::min<qint64>(n, std::max<qint64>(mapped, 0)));
    m_writePosition = GetWritePointer();
    m_committedCount = CountCommitted(0, m_count);
    ValuesChanged();
}

// Takes in records already written straight into the mapping at the write position. A range that
// starts elsewhere is logged and not counted, since its records would not follow the last one.
void ZDataCache::CountWrittenRange(const uchar* from, const uchar* to)
{
    if (from != m_writePosition || m_writePosition == nullptr) {
        ValuesChanged();
        qDebug().noquote() << QStringLiteral("ZDataCache::CountWrittenRange: the range does not start at the end");
        return;
    }
    const unsigned first = m_count;
    const uchar* end = std::min<const uchar*>(to, MappingEnd());
    // Counts whole records alone: a range of two and a half records adds two. m_count is the index
    // of the record being examined, so it and the write position advance together.
    while (m_writePosition + kRecordSize <= end) {
        if (!IsPending(AttributesAt(m_count)))
            ++m_committedCount;
        ++m_count;
        m_writePosition += kRecordSize;
    }
    ExtendSortState(first);
}

// Makes no range check; callers keep the index within the mapping. The product is formed in 64
// bits because a large index times the record size can exceed 32.
uchar* ZDataCache::RecordAt(unsigned index) const
{
    return MappingStart() + static_cast<quint64>(index) * kRecordSize;
}

ZDataValue ZDataCache::ValueAt(unsigned index) const
{
    ZDataValue value;
    ZDataValue::CopyPlusOffset(&value, RecordAt(index), m_dataOffset);
    return value;
}

// Leaves the data offset out. Code that compares with a caller's value adds it, while stored
// neighbours are compared without it.
double ZDataCache::StoredNumberAt(unsigned index) const
{
    // A plain copy the compiler keeps in registers: searches read one per probe.
    ZDataValue value;
    std::memcpy(static_cast<void*>(&value), RecordAt(index), kRecordSize);
    return value.ToDouble();
}

// The attribute word is the first four bytes of a record. It is copied rather than read through a
// cast pointer, so the alignment of the record does not matter.
quint32 ZDataCache::AttributesAt(unsigned index) const
{
    quint32 attributes = 0;
    std::memcpy(&attributes, RecordAt(index), sizeof attributes);
    return attributes;
}

// Writes the attribute word alone. Callers that change the pending bit must bring m_committedCount
// in line themselves.
void ZDataCache::SetAttributesAt(unsigned index, quint32 attributes)
{
    std::memcpy(RecordAt(index), &attributes, sizeof attributes);
}

// Classifies once and remembers the result until ValuesChanged; an empty cache stays Unclassified.
// The first pair sets the direction and each later pair must confirm it: 1, 2, 3 is ascending, 3,
// 2, 1 descending, and 1, 3, 2 turns unordered at the last pair. An empty record or two neighbours
// equal within m_epsilon also make it unordered.
ZDataCache::SortState ZDataCache::ClassifiedSortState() const
{
    if (m_sortState != SortState::Unclassified || m_count == 0)
        return m_sortState;
    if (m_count == 1)
        return m_sortState = SortState::Ascending;
    if (IsEmptyKind(AttributesAt(0)))
        return m_sortState = SortState::Unordered;
    SortState state = SortState::Unclassified;
    double previous = StoredNumberAt(0);
    for (unsigned index = 1; index < m_count && state != SortState::Unordered; ++index) {
        if (IsEmptyKind(AttributesAt(index))) {
            state = SortState::Unordered;
            break;
        }
        const double current = StoredNumberAt(index);
        const int comparison = CompareWithTolerance(previous, current, m_epsilon);
        if (comparison == 0)
            state = SortState::Unordered;
        else if (state == SortState::Unclassified)
            state = comparison < 0 ? SortState::Ascending : SortState::Descending;
        else if ((state == SortState::Ascending) != (comparison < 0))
            state = SortState::Unordered;
        previous = current;
    }
    return m_sortState = state;
}

// Needs an ascending cache. Without a match it answers the index of the first larger value: for
// 10, 20, 30, 40 and a search for 25 it probes 20, then 30, and answers 2. If several neighbours
// match within the tolerance, the one probed first is returned.
unsigned ZDataCache::SearchAscending(double value, bool& found) const
{
    // Signed, because high becomes -1 for an empty cache or a value below the first record.
    qint64 low = 0;
    qint64 high = static_cast<qint64>(m_count) - 1;
    while (low <= high) {
        const qint64 middle = low + (high - low) / 2;
        const int comparison =
            CompareWithTolerance(StoredNumberAt(static_cast<unsigned>(middle)) + m_dataOffset, value, m_epsilon);
        if (comparison == 0) {
            found = true;
            return static_cast<unsigned>(middle);
        }
        if (comparison < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    found = false;
    return static_cast<unsigned>(low);
}

ZDataResultCode ZDataCache::InsertRecords(unsigned index, const ZDataValue* values, qint64 n)
{
    // Returns early also because the sum below would wrap for no values, no records and index 0.
    if (n == 0)
        return ZDataResultCode::NoError;
    // The sum is the index of the last record after the insertion: 3 values at index 4 of 10
    // records end at 12, and at index 15 they end at 17 with empty records between.
    const ZDataResultCode result = EnsureRoom(static_cast<quint64>(n) + std::max(m_count, index) - 1);
    if (result != ZDataResultCode::NoError)
        return result;
    if (index >= m_count) {
        WriteEmptyUpTo(index);
        WriteAtEnd(values, n);
        return ZDataResultCode::NoError;
    }
    // Moves the records from index on upwards before their old places are overwritten: with 10
    // records, 3 values at 4 shift 4..9 to 7..12. m_count is raised afterwards because MoveTail
    // needs the old length.
    MoveTail(index, n);
    std::memcpy(RecordAt(index), values, static_cast<size_t>(n) * kRecordSize);
    m_count += static_cast<unsigned>(n);
    m_writePosition = GetWritePointer();
    // The moved records were counted before, so the new ones alone are examined.
    m_committedCount += CountCommitted(index, index + static_cast<unsigned>(n));
    ValuesChanged();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataCache::Exclusion(unsigned first, unsigned count, bool exclude, QVector<ZExclusionRecord>& changes)
{
    if (first >= m_count)
        return ZDataResultCode::InvalidIndex;
    if (count == 0)
        return ZDataResultCode::NoError;
    // Summed in 64 bits and clipped to the last record: first 8 and count 10 of 12 records give
    // 11.
    const unsigned last = static_cast<unsigned>(std::min<quint64>(static_cast<quint64>(first) + count - 1, m_count - 1));
    // Mark reaches the records through these two callbacks, which touch the attribute word and not
    // the number, and the sort state is kept.
    StorageRanges::Mark(
        first, last, exclude, changes, [this](unsigned index) { return AttributesAt(index); },
        [this](unsigned index, quint32 attributes) { SetAttributesAt(index, attributes); });
    return ZDataResultCode::NoError;
}

// The caller must have had EnsureRoom succeed for these records; nothing is checked here.
void ZDataCache::WriteAtEnd(const ZDataValue* values, qint64 n)
{
    if (n >= kPrefaultRecords)
        PrefaultUpTo(m_count + static_cast<unsigned>(n));
    std::memcpy(m_writePosition, values, static_cast<size_t>(n) * kRecordSize);
    // Counted from the source, which is still in the cache.
    unsigned committed = 0;
    for (qint64 k = 0; k < n; ++k)
        committed += IsPending(values[k].GetAttributes()) ? 0 : 1;
    // The old count is the index of the first new record, which ExtendSortState needs once m_count
    // has moved on.
    const unsigned first = m_count;
    m_count += static_cast<unsigned>(n);
    m_writePosition += static_cast<quint64>(n) * kRecordSize;
    m_committedCount += committed;
    ExtendSortState(first);
}

// Closes the gap before a write past the end: with 5 records and index 8 it adds zero-filled
// records at 5, 6 and 7. A zero attribute word has no pending bit, so all of them count as
// committed.
void ZDataCache::WriteEmptyUpTo(unsigned index)
{
    if (index <= m_count)
        return;
    const unsigned added = index - m_count;
    std::memset(m_writePosition, 0, static_cast<size_t>(added) * kRecordSize);
    m_count = index;
    m_writePosition = GetWritePointer();
    m_committedCount += added;
    ValuesChanged();
}

// A positive shift opens a gap at index and a negative one closes the gap before it. Source and
// target can overlap, hence memmove. m_count and m_writePosition are left to the caller, who
// updates them afterwards.
void ZDataCache::MoveTail(unsigned index, qint64 shift)
{
    if (index >= m_count)
        return;
    uchar* from = RecordAt(index);
    std::memmove(from + shift * static_cast<qint64>(kRecordSize), from,
                 static_cast<size_t>(m_count - index) * kRecordSize);
}

// Reads the half-open range from first up to, but not including, end.
unsigned ZDataCache::CountCommitted(unsigned first, unsigned end) const
{
    unsigned committed = 0;
    for (unsigned index = first; index < end; ++index)
        committed += IsPending(AttributesAt(index)) ? 0 : 1;
    return committed;
}

// Changes the count when the pending bit differs between the old and the new word; an overwrite
// that keeps it leaves the count alone.
void ZDataCache::CountOverwrite(quint32 before, quint32 after)
{
    if (IsPending(before) && !IsPending(after))
        ++m_committedCount;
    else if (!IsPending(before) && IsPending(after))
        --m_committedCount;
}

// Forgets the order without reading a record; the scan is put off until a search or order query
// asks for it.
void ZDataCache::ValuesChanged()
{
    m_sortState = SortState::Unclassified;
}

// Keeps a known order alive across appends by looking at the new records alone, so a long
// recording is not scanned again after each one. m_count must already include them.
void ZDataCache::ExtendSortState(unsigned first)
{
    if (m_sortState == SortState::Unordered)
        return; // appending cannot restore an order
    if (first == 0 || m_sortState == SortState::Unclassified)
        return ValuesChanged();
    const bool ascending = m_sortState == SortState::Ascending;
    // Starts from the last old record, so the joint is checked too: 1, 2 followed by 3 stays
    // ascending, followed by 0 it turns unordered.
    double previous = StoredNumberAt(first - 1);
    for (unsigned index = first; index < m_count; ++index) {
        const double current = StoredNumberAt(index);
        const int comparison = CompareWithTolerance(previous, current, m_epsilon);
        if (IsEmptyKind(AttributesAt(index)) || comparison == 0 || (comparison < 0) != ascending) {
            m_sortState = SortState::Unordered;
            return;
        }
        previous = current;
    }
}
