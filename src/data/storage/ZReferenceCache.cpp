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

// Where the references of a block point: the first reference row's index and
// the last one's; false when the block has none.
bool ReferenceSpan(const QVector<ZDataValue>& rows, unsigned& first, unsigned& last)
{
    const auto firstReference = std::find_if(rows.cbegin(), rows.cend(), IsReference);
    if (firstReference == rows.cend())
        return false;
    const auto lastReference = std::find_if(rows.crbegin(), rows.crend(), IsReference);
    first = ReferencedIndex(*firstReference);
    last = ReferencedIndex(*lastReference);
    return true;
}

// Gives out the rows with their references replaced by the column's cells
// read from column index first on, up to the first reference those cells
// do not cover; own rows become own(row). What is left unresolved is dropped
// from the end of the rows, or emptied before it. out may be rows itself.
template <class Cell, class OwnRow>
void ResolveRows(const QVector<ZDataValue>& rows, unsigned first, const QVector<Cell>& column, QVector<Cell>& out,
                 OwnRow own)
{
    const int size = rows.size();
    out.resize(size);
    // Plain pointers: the vectors' own element access checks for sharing at
    // every row. The rows are taken after out's, which may be the same.
    Cell* cells = out.data();
    const ZDataValue* row = rows.constData();
    const Cell* columnCells = column.constData();
    const qint64 columnSize = column.size();
    int unresolved = size;
    for (int i = 0; i < size; ++i) {
        if (!IsReference(row[i])) {
            cells[i] = own(row[i]);
            continue;
        }
        const qint64 offset = static_cast<qint64>(ReferencedIndex(row[i])) - first;
        if (offset < 0 || offset >= columnSize) {
            unresolved = i;
            break;
        }
        cells[i] = columnCells[offset];
    }
    int end = size;
    while (end > unresolved && IsReference(rows[end - 1]))
        --end;
    for (int i = unresolved; i < end; ++i)
        out[i] = IsReference(rows[i]) ? Cell() : own(rows[i]);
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
    QVector<ZDataValue> rows;
    CopyRows(first, count, rows);
    unsigned firstColumnIndex = 0;
    unsigned lastColumnIndex = 0;
    QVector<ZStringDataValue> columnTexts;
    if (ReferenceSpan(rows, firstColumnIndex, lastColumnIndex)) {
        if (m_referenceSource == nullptr)
            return Code::UnitializedStorage;
        if (lastColumnIndex < firstColumnIndex) {
            // Out of order: each reference is read on its own.
            out.resize(rows.size());
            for (unsigned i = 0; i < count; ++i)
                GetStringValue(first + i, out[static_cast<int>(i)]);
            return Code::NoError;
        }
        const Code read = ReadCoveringCells(*m_referenceSource, firstColumnIndex, lastColumnIndex,
                                            &ZData::IDataRead::GetDependentValueTexts, columnTexts);
        if (read != Code::NoError)
            return read;
    }
    ResolveRows(rows, firstColumnIndex, columnTexts, out, TextOfRow);
    count = static_cast<unsigned>(out.size());
    return Code::NoError;
}

ZDataResultCode ZReferenceCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    if (first >= m_count)
        return Code::InvalidIndex;
    CopyRows(first, count, out);

    unsigned firstColumnIndex = 0;
    unsigned lastColumnIndex = 0;
    if (!ReferenceSpan(out, firstColumnIndex, lastColumnIndex) || lastColumnIndex < firstColumnIndex)
        return Code::NoError;
    if (m_referenceSource == nullptr)
        return Code::UnitializedStorage;
    ZReferenceCacheKeptCells kept;
    QVector<ZDataValue>& columnValues = kept.Cells();
    const Code read = ReadCoveringCells(*m_referenceSource, firstColumnIndex, lastColumnIndex,
                                        &ZData::IDataRead::GetDependentValues, columnValues);
    if (read != Code::NoError)
        return read;
    ResolveRows(out, firstColumnIndex, columnValues, out, AsStored);
    count = static_cast<unsigned>(out.size());
    return Code::NoError;
}

void ZReferenceCache::CopyRows(unsigned first, unsigned& count, QVector<ZDataValue>& rows) const
{
    count = std::min(count, m_count - first);
    rows.resize(static_cast<int>(count));
    std::memcpy(static_cast<void*>(rows.data()), MappingStart() + first * kRowSize, count * kRowSize);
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
    ZDataValue value;
    std::memcpy(static_cast<void*>(&value), MappingStart() + row * kRowSize, kRowSize);
    return value;
}
