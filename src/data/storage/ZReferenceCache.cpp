#include "data/storage/ZReferenceCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/support/NumberHelpers.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

using Code = ZDataResultCode;

constexpr quint64 kRowSize = ZDataValue::RawSize;
static_assert(kRowSize == ZStorageCacheBase::ValueElementSize, "a row is one element");

// The row count's half of the leading run's word.
constexpr quint64 kLeadingRunRows = 0xFFFFFFFFu;

// The committed count reads the rows in blocks of at most this many.
constexpr unsigned kCommittedCountBlock = 100000;

bool IsReference(const ZDataValue& row)
{
    return (row.GetAttributes() & ZDataValue::Reference) != 0;
}

// The column index a reference row names: its number truncated, 0 for an
// imaginary row. A number no index can hold names NoIndex, which no column
// has, so the row stays unresolved instead of converting out of range.
unsigned ReferencedIndex(const ZDataValue& row)
{
    if (row.IsImaginary())
        return 0;
    return IDataStorage::TruncatedIndex(row.GetStoredValue());
}

// A stored row of the mapped rows. The attribute word and the number are
// loaded each alone: a copy of the whole record makes the compiler split it
// at 8 bytes, and the number's load then stalls on the two halves' stores.
ZDataValue MappedRowAt(const uchar* rows, qint64 i)
{
    const uchar* record = rows + i * static_cast<qint64>(kRowSize);
    quint32 attributes = 0;
    double number = 0.0;
    std::memcpy(&attributes, record, sizeof attributes);
    std::memcpy(&number, record + sizeof attributes, sizeof number);
    ZDataValue row(number);
    row.SetAttributes(attributes);
    return row;
}

// Where the references of the mapped rows point: the first reference row's
// index and the last one's; false when the rows have none.
bool ReferenceSpan(const uchar* rows, unsigned size, unsigned& first, unsigned& last)
{
    qint64 firstRow = 0;
    while (firstRow < size && !IsReference(MappedRowAt(rows, firstRow)))
        ++firstRow;
    if (firstRow == size)
        return false;
    qint64 lastRow = static_cast<qint64>(size) - 1;
    while (!IsReference(MappedRowAt(rows, lastRow)))
        --lastRow;
    first = ReferencedIndex(MappedRowAt(rows, firstRow));
    last = ReferencedIndex(MappedRowAt(rows, lastRow));
    return true;
}

// Whether every row refers to the column index one past the row before,
// from first on: the rows are then the column's range first .. first +
// size - 1 and read as it, straight into their place.
bool IsOneReferenceRun(const uchar* rows, unsigned size, unsigned first)
{
    if (static_cast<quint64>(first) + size > IDataStorage::NoIndex)
        return false;
    // Exactly the index's number: a fraction or a number beyond what the
    // index can hold truncates elsewhere, and leaves the rows to the general
    // resolve. Each row's index is made from the count, so that rows do not
    // wait for each other.
    for (quint64 i = 0; i < size; ++i) {
        const ZDataValue row = MappedRowAt(rows, static_cast<qint64>(i));
        if (!IsReference(row) || row.IsImaginary() || row.GetStoredValue() != static_cast<double>(first + i))
            return false;
    }
    return true;
}

// Gives out the mapped rows with their references replaced by the column's
// cells read from column index first on, up to the first reference those
// cells do not cover; own rows become own(row). What is left unresolved is
// dropped from the end of the rows, or emptied before it.
template <class Cell, class OwnRow>
void ResolveRows(const uchar* rows, unsigned rowCount, unsigned first, const QVector<Cell>& column,
                 QVector<Cell>& out, OwnRow own)
{
    const int size = static_cast<int>(rowCount);
    out.resize(size);
    // A plain pointer: the vector's own element access checks for sharing
    // at every row.
    Cell* cells = out.data();
    const Cell* columnCells = column.constData();
    const qint64 columnSize = column.size();
    int unresolved = size;
    for (int i = 0; i < size; ++i) {
        const ZDataValue row = MappedRowAt(rows, i);
        if (!IsReference(row)) {
            cells[i] = own(row);
            continue;
        }
        const qint64 offset = static_cast<qint64>(ReferencedIndex(row)) - first;
        if (offset < 0 || offset >= columnSize) {
            unresolved = i;
            break;
        }
        cells[i] = columnCells[offset];
    }
    int end = size;
    while (end > unresolved && IsReference(MappedRowAt(rows, end - 1)))
        --end;
    for (int i = unresolved; i < end; ++i) {
        const ZDataValue row = MappedRowAt(rows, i);
        cells[i] = IsReference(row) ? Cell() : own(row);
    }
    out.resize(end);
}

// One read of the smallest column range that covers the references from
// column index first to last; cells past what the range asked for are cut.
template <class Cell>
Code ReadCoveringCells(const ZData::IDataRead& column, unsigned first, unsigned last,
                       Code (ZData::IDataRead::*read)(unsigned, unsigned&, QVector<Cell>&) const,
                       QVector<Cell>& cells)
{
    unsigned span = static_cast<unsigned>(
        std::min<quint64>(static_cast<quint64>(last) - first + 1, IDataStorage::MaxElementCount));
    const unsigned asked = span;
    const Code code = (column.*read)(first, span, cells);
    if (code == Code::NoError)
        cells.resize(std::min(cells.size(), static_cast<int>(asked)));
    return code;
}

// The mapped rows resolved into out from the column's range first .. last:
// read into cells and resolved row by row, or, when the rows are one run of
// references, read as the block itself. A failing read leaves out alone.
template <class Cell, class OwnRow>
Code ResolveFromColumn(const ZData::IDataRead& column,
                       Code (ZData::IDataRead::*read)(unsigned, unsigned&, QVector<Cell>&) const, const uchar* rows,
                       unsigned rowCount, unsigned first, unsigned last, bool oneRun, QVector<Cell>& cells,
                       QVector<Cell>& out, OwnRow own)
{
    const Code code = ReadCoveringCells(column, first, last, read, cells);
    if (code != Code::NoError)
        return code;
    if (oneRun)
        out.swap(cells);
    else
        ResolveRows(rows, rowCount, first, cells, out, own);
    return code;
}

// The column cells a block read resolves its references from, kept per
// thread between reads so that reading block after block allocates only while
// the blocks grow; a read nested in the column's read on the same thread
// takes cells of its own.
class ZReferenceCacheKeptCells {
public:
    ZReferenceCacheKeptCells() : m_cells(std::move(Kept())) {}
    ~ZReferenceCacheKeptCells() { Kept() = std::move(m_cells); }
    ZReferenceCacheKeptCells(const ZReferenceCacheKeptCells&) = delete;
    ZReferenceCacheKeptCells& operator=(const ZReferenceCacheKeptCells&) = delete;

    QVector<ZDataValue>& Cells() { return m_cells; }

private:
    static QVector<ZDataValue>& Kept()
    {
        thread_local QVector<ZDataValue> kept;
        return kept;
    }

    QVector<ZDataValue> m_cells;
};

const ZDataValue& AsStored(const ZDataValue& row)
{
    return row;
}

// An own row of a text read: the text of its number, empty for an empty row.
ZStringDataValue TextOfRow(const ZDataValue& row)
{
    return ZStringDataValue(row);
}

}  // namespace

ZReferenceCache::ZReferenceCache(ZData::IDataRead* referenceSource)
    : ZStorageCacheBase(0), m_referenceSource(referenceSource)
{
}

ZReferenceCache::~ZReferenceCache()
{
    m_referenceSource = nullptr;
}

void ZReferenceCache::SaveToXml(QDomElement&) const {}

bool ZReferenceCache::LoadFromXml(const QDomElement&)
{
    return true;
}

int ZReferenceCache::GetStorageType() const
{
    return ReferenceCacheType;
}

bool ZReferenceCache::IsImplicit() const
{
    return false;
}

bool ZReferenceCache::IsTextStorage() const
{
    return false;
}

bool ZReferenceCache::HasFixedInterval() const
{
    return false;
}

double ZReferenceCache::GetInterval() const
{
    return 0.0;
}

bool ZReferenceCache::IsAscending() const
{
    return false;
}

void ZReferenceCache::CommitPending(unsigned&, unsigned&) {}

void ZReferenceCache::RemovePending(unsigned&, unsigned&) {}

std::unique_ptr<IDataStorage> ZReferenceCache::Clone() const
{
    return nullptr;
}

void ZReferenceCache::SetCount(unsigned) {}

unsigned ZReferenceCache::GetCount() const
{
    return m_count;
}

unsigned ZReferenceCache::GetCommittedCount() const
{
    if (m_referenceSource == nullptr)
        return 0;
    const ZData::IDataInfo* dataSet = m_referenceSource->GetDataInfo();
    if (dataSet == nullptr)
        return 0;
    if (!dataSet->IsLive())
        return m_count;
    QVector<ZDataValue> block;
    unsigned row = 0;
    while (row < m_count) {
        const unsigned asked = std::min(kCommittedCountBlock, m_count - row);
        unsigned count = asked;
        if (GetValues(row, count, block) != Code::NoError)
            return row;
        const auto pending = std::find_if(block.cbegin(), block.cend(), [](const ZDataValue& value) {
            return (value.GetAttributes() & ZDataValue::Pending) != 0;
        });
        row += static_cast<unsigned>(pending - block.cbegin());
        // A pending value, or rows dropped because the column no longer has
        // them: the committed prefix ends there.
        if (pending != block.cend() || count < asked)
            return row;
    }
    return row;
}

ZDataResultCode ZReferenceCache::GetStringValue(unsigned index, ZStringDataValue& out) const
{
    out.Clear();
    if (index >= m_count)
        return Code::InvalidIndex;
    const ZDataValue row = RowAt(index);
    if (!IsReference(row)) {
        out = TextOfRow(row);
        return Code::NoError;
    }
    if (m_referenceSource == nullptr)
        return Code::UnitializedStorage;
    return m_referenceSource->GetDependentValueText(ReferencedIndex(row), out);
}

ZDataResultCode ZReferenceCache::GetValue(unsigned index, ZDataValue& out) const
{
    out.Clear();
    if (index >= m_count)
        return Code::InvalidIndex;
    const ZDataValue row = RowAt(index);
    if (!IsReference(row)) {
        out = row;
        return Code::NoError;
    }
    if (m_referenceSource == nullptr)
        return Code::UnitializedStorage;
    return m_referenceSource->GetDependentValue(ReferencedIndex(row), out);
}

ZDataResultCode ZReferenceCache::GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const
{
    if (first >= m_count)
        return Code::InvalidIndex;
    count = std::min(count, m_count - first);
    const uchar* rows = StoredRows(first);
    unsigned firstColumnIndex = 0;
    unsigned lastColumnIndex = 0;
    QVector<ZStringDataValue> columnTexts;
    if (!ReferenceSpan(rows, count, firstColumnIndex, lastColumnIndex)) {
        ResolveRows(rows, count, 0, columnTexts, out, TextOfRow);
        return Code::NoError;
    }
    if (m_referenceSource == nullptr)
        return Code::UnitializedStorage;
    if (lastColumnIndex < firstColumnIndex) {
        // Out of order: each reference is read on its own.
        out.resize(static_cast<int>(count));
        for (unsigned i = 0; i < count; ++i)
            GetStringValue(first + i, out[static_cast<int>(i)]);
        return Code::NoError;
    }
    const Code read = ResolveFromColumn(*m_referenceSource, &ZData::IDataRead::GetDependentValueTexts, rows, count,
                                        firstColumnIndex, lastColumnIndex,
                                        IsReferenceRun(first, count, firstColumnIndex), columnTexts, out, TextOfRow);
    if (read == Code::NoError)
        count = static_cast<unsigned>(out.size());
    return read;
}

ZDataResultCode ZReferenceCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    if (first >= m_count)
        return Code::InvalidIndex;
    count = std::min(count, m_count - first);
    const uchar* rows = StoredRows(first);
    unsigned firstColumnIndex = 0;
    unsigned lastColumnIndex = 0;
    Code read = Code::NoError;
    if (ReferenceSpan(rows, count, firstColumnIndex, lastColumnIndex) && firstColumnIndex <= lastColumnIndex) {
        if (m_referenceSource == nullptr) {
            read = Code::UnitializedStorage;
        } else {
            ZReferenceCacheKeptCells kept;
            read = ResolveFromColumn(*m_referenceSource, &ZData::IDataRead::GetDependentValues, rows, count,
                                     firstColumnIndex, lastColumnIndex, IsReferenceRun(first, count, firstColumnIndex),
                                     kept.Cells(), out, AsStored);
            if (read == Code::NoError) {
                count = static_cast<unsigned>(out.size());
                return read;
            }
        }
    }
    // No reference to resolve, references out of order, or a failure: the
    // rows as stored.
    out.resize(static_cast<int>(count));
    std::memcpy(static_cast<void*>(out.data()), rows, count * kRowSize);
    return read;
}

const uchar* ZReferenceCache::StoredRows(unsigned first) const
{
    return MappingStart() + static_cast<quint64>(first) * kRowSize;
}

bool ZReferenceCache::IsReferenceRun(unsigned first, unsigned count, unsigned firstColumnIndex) const
{
    quint64 known = m_leadingRun.load(std::memory_order_relaxed);
    const auto knownRows = static_cast<unsigned>(known & kLeadingRunRows);
    const auto knownBase = static_cast<unsigned>(known >> 32);
    const quint64 end = static_cast<quint64>(first) + count;
    const quint64 base = static_cast<quint64>(firstColumnIndex) - first;
    if (end <= std::min(knownRows, m_count) && firstColumnIndex >= first && base == knownBase)
        return true;
    if (!IsOneReferenceRun(StoredRows(first), count, firstColumnIndex))
        return false;
    // Remembered when it starts the rows or continues what is known; a
    // reader that loses the race to another one leaves it to the next read.
    const bool starts = knownRows == 0 && first == 0;
    const bool continues = knownRows > 0 && first <= knownRows && firstColumnIndex >= first && base == knownBase;
    if ((starts || continues) && end > knownRows)
        m_leadingRun.compare_exchange_strong(known, base << 32 | end, std::memory_order_relaxed);
    return true;
}

void ZReferenceCache::CutLeadingRun(unsigned rows)
{
    const quint64 known = m_leadingRun.load(std::memory_order_relaxed);
    if ((known & kLeadingRunRows) > rows)
        m_leadingRun.store(rows == 0 ? 0 : (known & ~kLeadingRunRows) | rows, std::memory_order_relaxed);
}

void ZReferenceCache::Clear()
{
    CutLeadingRun(0);
    ZStorageCacheBase::Clear();
}

bool ZReferenceCache::CloseFile(bool remove)
{
    CutLeadingRun(0);
    return ZStorageCacheBase::CloseFile(remove);
}

unsigned ZReferenceCache::FindString(const ZStringDataValue&) const
{
    return NoIndex;
}

unsigned ZReferenceCache::FindValue(const ZDataValue&) const
{
    return NoIndex;
}

unsigned ZReferenceCache::FindStringUnbounded(const ZStringDataValue&) const
{
    return NoIndex;
}

unsigned ZReferenceCache::FindValueUnbounded(const ZDataValue&) const
{
    return NoIndex;
}

unsigned ZReferenceCache::FindNearestIndex(const ZDataValue&, bool, bool) const
{
    return NoIndex;
}

unsigned ZReferenceCache::BinarySearch(const ZDataValue&, bool& found) const
{
    found = false;
    return NoIndex;
}

ZDataResultCode ZReferenceCache::AppendString(const ZStringDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::AppendValue(const ZDataValue& value)
{
    return AppendRows(&value, 1);
}

ZDataResultCode ZReferenceCache::AppendStrings(const QVector<ZStringDataValue>&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::AppendValues(const QVector<ZDataValue>& values)
{
    return AppendRows(values.constData(), values.size());
}

ZDataResultCode ZReferenceCache::AppendDoubles(const double*, const double*, unsigned, int, unsigned)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::InsertString(unsigned, const ZStringDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::InsertValue(unsigned, const ZDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::InsertStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::InsertValues(unsigned, const QVector<ZDataValue>&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::ExtendToValue(const ZDataValue&, bool)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::SetString(unsigned, const ZStringDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::SetValue(unsigned, const ZDataValue&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::SetStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::SetValues(unsigned, const QVector<ZDataValue>&)
{
    return Code::InvalidOperation;
}

void ZReferenceCache::SetDataOffset(double) {}

bool ZReferenceCache::SupportsDataOffset() const
{
    return false;
}

double ZReferenceCache::GetDataOffset() const
{
    return 0.0;
}

ZDataResultCode ZReferenceCache::RemoveValue(unsigned)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::RemoveRange(unsigned first, unsigned last)
{
    if (last < first || first >= m_count)
        return Code::InvalidIndex;
    last = std::min(last, m_count - 1);
    CutLeadingRun(first);
    uchar* target = MappingStart() + first * kRowSize;
    const uchar* source = MappingStart() + (static_cast<quint64>(last) + 1) * kRowSize;
    std::memmove(target, source, (m_count - last - 1) * kRowSize);
    m_count -= last - first + 1;
    m_writePosition = GetWritePointer();
    return Code::NoError;
}

ZDataResultCode ZReferenceCache::Reserved()
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::ExcludeRange(unsigned, unsigned, QVector<ZExclusionRecord>&)
{
    return Code::InvalidOperation;
}

ZDataResultCode ZReferenceCache::IncludeRange(unsigned, unsigned, QVector<ZExclusionRecord>&)
{
    return Code::InvalidOperation;
}

bool ZReferenceCache::HasExcludedValues() const
{
    return false;
}

bool ZReferenceCache::HasExcludedInRange(unsigned, unsigned) const
{
    return false;
}

bool ZReferenceCache::HasIncludedInRange(unsigned, unsigned) const
{
    return false;
}

std::unique_ptr<ZStorageCacheBase> ZReferenceCache::CreateEmpty() const
{
    return std::make_unique<ZReferenceCache>(m_referenceSource);
}

void ZReferenceCache::TrimTrailingEmptyValues() {}

ZDataResultCode ZReferenceCache::IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const
{
    QVector<ZDataValue> rows;
    const Code read = GetValues(first, count, rows);
    if (read != Code::NoError)
        return read;
    allEmpty = std::none_of(rows.cbegin(), rows.cend(), [](const ZDataValue& row) { return row.IsPresent(); });
    return Code::NoError;
}

int ZReferenceCache::FindLastReferenceTo(const ZDataValue& columnIndex) const
{
    const double wanted = columnIndex.ToDouble();
    for (unsigned row = m_count; row-- > 0;) {
        const ZDataValue stored = RowAt(row);
        if (IsReference(stored) && CompareWithTolerance(stored.ToDouble(), wanted, m_epsilon) == 0)
            return static_cast<int>(row);
    }
    return -1;
}

int ZReferenceCache::GetNearestReference(unsigned row, bool forward) const
{
    if (m_count == 0 || (row >= m_count && forward))
        return -1;
    const qint64 step = forward ? 1 : -1;
    const qint64 end = forward ? static_cast<qint64>(m_count) : qint64{-1};
    for (qint64 at = std::min(row, m_count - 1); at != end; at += step) {
        const ZDataValue stored = RowAt(static_cast<unsigned>(at));
        if (IsReference(stored))
            return static_cast<int>(ReferencedIndex(stored));
    }
    return -1;
}

ZDataResultCode ZReferenceCache::AppendRows(const ZDataValue* rows, qint64 n)
{
    if (n == 0)
        return Code::NoError;
    // Room for the rows before the last one and the last one itself.
    const Code room = EnsureRoom(static_cast<quint64>(m_count) + static_cast<quint64>(n) - 1);
    if (room != Code::NoError)
        return room;
    const quint64 bytes = static_cast<quint64>(n) * kRowSize;
    std::memcpy(m_writePosition, rows, bytes);
    m_writePosition += bytes;
    m_count += static_cast<unsigned>(n);
    return Code::NoError;
}

ZDataValue ZReferenceCache::RowAt(unsigned row) const
{
    return MappedRowAt(MappingStart(), row);
}
