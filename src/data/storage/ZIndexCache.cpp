/*
 * Represents a column whose value at each index is the index itself, so the only state is the
 * count m_count. Reads compute their result from the index, and searches turn a number back into
 * an index. Appends, inserts and range writes store no values and can only lengthen the column,
 * passing through GrowTo for the size limit. Removals shorten it at the end, whichever index was
 * named.
 */
#include "data/storage/ZIndexCache.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>

#include "data/storage/CacheXmlAttributes.h"
#include "data/values/ZDataValue.h"

namespace {


// NaN for an imaginary value, which is never whole.
bool IsWholeNumber(double x)
{
    // The finite test is needed because trunc leaves an infinity unchanged, which would otherwise
    // pass as whole.
    return std::isfinite(x) && x == std::trunc(x);
}

}  // namespace

void ZIndexCache::SaveToXml(QDomElement& element) const
{
    element.setAttribute(kCountAttribute, QString::number(m_count));
}

bool ZIndexCache::LoadFromXml(const QDomElement& element)
{
    // The count attribute wins when both are present, even if its text is not a number and reads
    // as 0. SaveToXml writes only that one.
    const QString& name = element.hasAttribute(kCountAttribute) ? kCountAttribute : kDataSizeAttribute;
    const quint64 count = ReadUnsignedAttribute(element, name);
    // Checked while still 64 bits wide: narrowing first would turn 4294967297 into 1 and accept
    // it. A refused count leaves the cache empty.
    if (!FitsCount(count)) {
        qWarning().noquote() << QStringLiteral("ZIndexCache::LoadFromXml: refused count %1").arg(count);
        m_count = 0;
        return false;
    }
    m_count = static_cast<unsigned>(count);
    return true;
}

int ZIndexCache::GetStorageType() const
{
    return IndexCacheType;
}

bool ZIndexCache::IsAscending() const
{
    return true;
}

double ZIndexCache::GetInterval() const
{
    return 1.0;
}

// Nothing is ever pending here, as GetCommittedCount equals GetCount, so both references keep the
// caller's values.
void ZIndexCache::CommitPending(unsigned&, unsigned&) {}

void ZIndexCache::RemovePending(unsigned&, unsigned&) {}

double ZIndexCache::GetEpsilon() const
{
    return 1.0;
}

void ZIndexCache::SetEpsilon(double) {}

std::unique_ptr<IDataStorage> ZIndexCache::Clone() const
{
    auto clone = std::make_unique<ZIndexCache>();
    clone->m_count = m_count;
    return clone;
}

void ZIndexCache::Clear()
{
    m_count = 0;
}

void ZIndexCache::SetCount(unsigned count)
{
    m_count = count;
}

unsigned ZIndexCache::GetCount() const
{
    return m_count;
}

unsigned ZIndexCache::GetCommittedCount() const
{
    return m_count;
}

ZDataResultCode ZIndexCache::GetValue(unsigned index, ZDataValue& out) const
{
    out.Clear();
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    out = ZDataValue(double(index));
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    if (first >= m_count)
        return ZDataResultCode::InvalidIndex;
    // Cannot wrap, since first is below m_count. With m_count 10, first 8 and count 5, count
    // becomes 2 and out holds 8 and 9.
    count = std::min(count, m_count - first);
    out.resize(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i)
        out[static_cast<int>(i)] = ZDataValue(double(first + i));
    return ZDataResultCode::NoError;
}

unsigned ZIndexCache::FindValue(const ZDataValue& value) const
{
    if (!value.IsPresent())
        return NoIndex;
    const unsigned index = FindValueUnbounded(value);
    // The unbounded search may give an index past the end, which becomes NoIndex here.
    return index < m_count ? index : NoIndex;
}

unsigned ZIndexCache::FindValueUnbounded(const ZDataValue& value) const
{
    const double number = value.ToDouble();
    // A fraction such as 3.5 matches no index, and neither does NaN.
    return IsWholeNumber(number) ? TruncatedIndex(number) : NoIndex;
}

unsigned ZIndexCache::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    const double number = value.ToDouble();
    const bool whole = IsWholeNumber(number);
    // NaN maps to index 0, which mustBeInside still rejects when the cache is empty.
    unsigned index = std::isnan(number) ? 0 : TruncatedIndex(number);
    // Rounding up moves 3.2 from 3 to 4 but leaves 3.0 at 3. NoIndex is skipped so that the
    // increment cannot turn it into something that looks like an index.
    if (index != NoIndex && roundUp && !whole)
        ++index;
    if (mustBeInside && index >= m_count)
        return NoIndex;
    return index;
}

// Reports nothing found for every value; FindValue computes the position directly.
unsigned ZIndexCache::BinarySearch(const ZDataValue&, bool& found) const
{
    found = false;
    return NoIndex;
}

ZDataResultCode ZIndexCache::AppendValue(const ZDataValue&)
{
    // The value is ignored, since the new last entry equals its own index. Widening before the
    // addition keeps the sum from wrapping, so GrowTo sees the true size.
    return GrowTo(quint64(m_count) + 1);
}

ZDataResultCode ZIndexCache::AppendValues(const QVector<ZDataValue>& values)
{
    return GrowTo(quint64(m_count) + values.size());
}

ZDataResultCode ZIndexCache::AppendDoubles(const double*, const double*, unsigned count, int, unsigned)
{
    return GrowTo(quint64(m_count) + count);
}

ZDataResultCode ZIndexCache::InsertValue(unsigned index, const ZDataValue& value)
{
    if (!IsWholeNumber(value.ToDouble()))
        return ZDataResultCode::InvalidValue;
    // Existing entries keep their values. With 5 entries, inserting at 2 gives 6, while inserting
    // at 8 gives 9, just enough for index 8 to exist.
    return GrowTo(index < m_count ? quint64(m_count) + 1 : quint64(index) + 1);
}

ZDataResultCode ZIndexCache::ExtendToValue(const ZDataValue& value, bool)
{
    const double number = value.ToDouble();
    if (!IsWholeNumber(number) || number < 0)
        return ZDataResultCode::InvalidValue;
    // Compared as doubles before the cast, because converting a double outside the unsigned range
    // is undefined. An accepted 4 gives a count of 5, making 4 the last value.
    if (number + 1 > double(MaxElementCount))
        return ZDataResultCode::StorageBufferOverflow;
    m_count = static_cast<unsigned>(number) + 1;
    return ZDataResultCode::NoError;
}

// Only checks its arguments; nothing is stored, and GetValue goes on returning the index.
ZDataResultCode ZIndexCache::SetValue(unsigned index, const ZDataValue& value)
{
    if (!IsWholeNumber(value.ToDouble()))
        return ZDataResultCode::InvalidValue;
    return index < m_count ? ZDataResultCode::NoError : ZDataResultCode::InvalidIndex;
}

ZDataResultCode ZIndexCache::SetValues(unsigned index, const QVector<ZDataValue>& values)
{
    const quint64 end = quint64(index) + values.size();
    // GrowTo is reached only when end is at least m_count, so writing never shortens the cache.
    // With 5 entries, four values at index 3 end at 7 and the count becomes 7.
    return end < m_count ? ZDataResultCode::NoError : GrowTo(end);
}

void ZIndexCache::SetDataOffset(double) {}

bool ZIndexCache::SupportsDataOffset() const
{
    return false;
}

double ZIndexCache::GetDataOffset() const
{
    return 0.0;
}

ZDataResultCode ZIndexCache::RemoveValue(unsigned index)
{
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    // Whichever index is removed, the highest value disappears: 5 entries without index 1 read 0
    // to 3.
    --m_count;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIndexCache::RemoveRange(unsigned first, unsigned last)
{
    if (last < first || first >= m_count)
        return ZDataResultCode::InvalidIndex;
    // last may lie past the end and is cut to the final index. With 10 entries, removing 7 to 20
    // takes away 3 and leaves 7.
    m_count -= std::min(last, m_count - 1) - first + 1;
    return ZDataResultCode::NoError;
}

// Assigns the count without comparing it to the current one, so callers must pass one that is no
// smaller. On overflow m_count stays unchanged.
ZDataResultCode ZIndexCache::GrowTo(quint64 count)
{
    if (!FitsCount(count))
        return ZDataResultCode::StorageBufferOverflow;
    m_count = static_cast<unsigned>(count);
    return ZDataResultCode::NoError;
}
