/*
 * Computes a column of equally spaced numbers from a start, an interval and a count, so the only
 * thing recorded per index is its flags. Reading goes through RuleValue and then merges the flags
 * from the exception list; searching goes the other way through IndexOf, which turns a number back
 * into an index. Changes that can exceed the storage bound test it first and return before
 * touching anything else. They then adjust the start, the flags and the count, and the order
 * matters because new flags are placed by the old count.
 */
#include "data/storage/ZIntervalCache.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/storage/CacheXmlAttributes.h"
#include "data/storage/ZDataCache.h"

namespace {

// These names are the stored format, used by both SaveToXml and LoadFromXml. If the interval's
// name changed, an existing element would read as interval 0 and be refused.
const QString kStartAttribute = QStringLiteral("IntervalCacheStartValue");
const QString kIntervalAttribute = QStringLiteral("IntervalCacheInterval");
const QString kDigitsAttribute = QStringLiteral("CacheNumSigDigits");

// Tolerance for comparing values with each other; the one below applies to quotients counted in
// steps.
constexpr double kDefaultEpsilon = 1e-9;
// The tolerance of the grid position itself, in grid steps.
constexpr double kStepTolerance = 1e-9;
// Highest grid index IndexOf answers, kept as a double so that the quotient is compared before it
// is turned into an unsigned.
constexpr double kLargestGridIndex = 4294967294.0;
// Values copied per block by ToDataCache.
constexpr unsigned kCopyBlock = 4096;

bool IsUsableInterval(double interval)
{
    return std::isfinite(interval) && interval > 0.0;
}

}  // namespace

ZIntervalCache::ZIntervalCache(double interval) : m_epsilon(kDefaultEpsilon)
{
    SetInterval(interval);
}

ZIntervalCache::ZIntervalCache() = default;

void ZIntervalCache::SaveToXml(QDomElement& element) const
{
    element.setAttribute(kCountAttribute, QString::number(m_count));
    WriteDoubleAttribute(element, kStartAttribute, m_start.GetStoredValue());
    WriteDoubleAttribute(element, kIntervalAttribute, m_interval);
    WriteIntAttribute(element, kDigitsAttribute, m_significantDigits);
    WriteDoubleAttribute(element, kEpsilonAttribute, m_epsilon);
    SaveExceptionList(m_exceptions, element);
}

bool ZIntervalCache::LoadFromXml(const QDomElement& element)
{
    *this = ZIntervalCache();
    const double interval = ReadDoubleAttribute(element, kIntervalAttribute, 0.0);
    // Read as 64 bits so that FitsCount judges the whole number; the cast to unsigned further down
    // then loses nothing.
    const quint64 count = ReadUnsignedAttribute(element, kCountAttribute);
    if (!IsUsableInterval(interval) || !FitsCount(count)) {
        qWarning().noquote()
            << QStringLiteral("ZIntervalCache::LoadFromXml: refused interval %1 with count %2; the storage stays empty")
                   .arg(interval)
                   .arg(count);
        return false;
    }
    m_interval = interval;
    m_count = static_cast<unsigned>(count);
    m_start = ZDataValue(ReadDoubleAttribute(element, kStartAttribute, 0.0));
    ReadIntAttribute(element, kDigitsAttribute, m_significantDigits);
    m_epsilon = ReadDoubleAttribute(element, kEpsilonAttribute, kDefaultEpsilon);
    return LoadExceptionList(m_exceptions, element);
}

int ZIntervalCache::GetStorageType() const
{
    return IntervalCacheType;
}

bool ZIntervalCache::IsAscending() const
{
    return true;
}

double ZIntervalCache::GetInterval() const
{
    return m_interval;
}

void ZIntervalCache::CommitPending(unsigned& first, unsigned& last)
{
    m_exceptions.TakePendingRange(first, last);
}

// Pending indices made by ExtendToValue lie at the end of the column, which is where RemoveRange
// can take them away. TakePendingRange has to run first because it supplies the first and last
// that RemoveRange works on.
void ZIntervalCache::RemovePending(unsigned& first, unsigned& last)
{
    m_exceptions.TakePendingRange(first, last);
    RemoveRange(first, last);
}

double ZIntervalCache::GetEpsilon() const
{
    return m_epsilon;
}

void ZIntervalCache::SetEpsilon(double epsilon)
{
    m_epsilon = epsilon;
}

std::unique_ptr<IDataStorage> ZIntervalCache::Clone() const
{
    return std::make_unique<ZIntervalCache>(*this);
}

// The interval, its digits and epsilon survive, so the next appended value starts a new column
// with the same spacing.
void ZIntervalCache::Clear()
{
    m_count = 0;
    m_start.Clear();
    m_exceptions.Clear();
}

void ZIntervalCache::SetCount(unsigned count)
{
    m_count = count;
}

unsigned ZIntervalCache::GetCount() const
{
    return m_count;
}

// The comparison keeps the unsigned subtraction from wrapping: 10 values with 3 pending give 7,
// and more pending records than values give 0.
unsigned ZIntervalCache::GetCommittedCount() const
{
    const unsigned pending = static_cast<unsigned>(m_exceptions.GetPendingCount());
    return m_count > pending ? m_count - pending : 0;
}

// The output is cleared before the index check, so a failed call leaves no earlier value in it.
// The flags are merged after the assignment, which would otherwise overwrite them.
ZDataResultCode ZIntervalCache::GetValue(unsigned index, ZDataValue& out) const
{
    out.Clear();
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    out = ZDataValue(RuleValue(index));
    m_exceptions.MergeAttributesAtIndex(index, out);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIntervalCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    if (first >= m_count)
        return ZDataResultCode::InvalidIndex;
    // The count is cut to what is left and handed back to the caller: with 10 values, first 8 and
    // count 5 it becomes 2. The subtraction cannot wrap because first is below m_count here.
    count = std::min(count, m_count - first);
    out.resize(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i)
        out[static_cast<int>(i)] = ZDataValue(RuleValue(quint64(first) + i));
    m_exceptions.MergeAttributesIntoValues(first, out);
    return ZDataResultCode::NoError;
}

unsigned ZIntervalCache::FindValue(const ZDataValue& value) const
{
    const unsigned index = FindValueUnbounded(value);
    return index < m_count ? index : NoIndex;
}

unsigned ZIntervalCache::FindValueUnbounded(const ZDataValue& value) const
{
    return IsOnGrid(value) ? IndexOf(value) : NoIndex;
}

// With start 0 and interval 0.5, the value 1.2 gives index 2 (1.0), or 3 with roundUp; 1.0 itself
// stays at 2 either way. NoIndex is never incremented, since the result would pass for a real
// index.
unsigned ZIntervalCache::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    unsigned index = IndexOf(value);
    if (index != NoIndex && roundUp && CompareWithTolerance(RuleValue(index), value.ToDouble(), m_epsilon) != 0)
        ++index;
    if (mustBeInside && index >= m_count)
        return NoIndex;
    return index;
}

// Nothing is searched: the index follows from the distance to the start. With start 10, interval 2
// and 5 values (10 to 18), 14 gives 2 and found; 8 gives 0 and 20 gives 5, both not found; 13
// rounds to the step of 14, misses it and gives NoIndex.
unsigned ZIntervalCache::BinarySearch(const ZDataValue& value, bool& found) const
{
    if (!HasUsableInterval())
        return NoIndex;
    const double number = value.ToDouble();
    const double start = GridStart();
    const double step = std::round((number - start) / m_interval);
    if (CompareWithTolerance(step * m_interval + start, number, m_epsilon) != 0)
        return NoIndex;
    found = false;
    if (m_count == 0 || CompareWithTolerance(number, start, m_epsilon) < 0)
        return 0;
    if (CompareWithTolerance(number, RuleValue(m_count - 1), m_epsilon) > 0)
        return m_count;
    // On the grid and within the values: the rounded step is the index, also
    // for a value just below the start, where truncation would miss it.
    found = true;
    // When epsilon is wide against the interval, a value a step outside can pass both comparisons
    // above; the clamps then answer the first or the last index.
    return std::min(TruncatedIndex(std::max(step, 0.0)), m_count - 1);
}

// Past the first value the number itself has no effect: with start 5 and interval 1, appending 42
// as the second value reads back as 6.
ZDataResultCode ZIntervalCache::AppendValue(const ZDataValue& value)
{
    if (!FitsCount(quint64(m_count) + 1))
        return ZDataResultCode::StorageBufferOverflow;
    if (m_count == 0)
        m_start = value;
    // The new value's index is the old count, so the flags are recorded before the count goes up.
    m_exceptions.SetAttributesAtIndex(m_count, value);
    ++m_count;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIntervalCache::AppendValues(const QVector<ZDataValue>& values)
{
    // Returning here also protects values.first() below, which needs at least one element.
    if (values.isEmpty())
        return ZDataResultCode::NoError;
    if (!FitsCount(quint64(m_count) + values.size()))
        return ZDataResultCode::StorageBufferOverflow;
    if (m_count == 0)
        m_start = values.first();
    m_exceptions.SetAttributesFromValues(m_count, values);
    m_count += static_cast<unsigned>(values.size());
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIntervalCache::AppendDoubles(const double* first, const double* last, unsigned count, int,
                                              unsigned attributes)
{
    // With count 0 the last index of the flag range below, m_count + count - 1, would come out
    // before its first.
    if (count == 0)
        return ZDataResultCode::NoError;
    if (!FitsCount(quint64(m_count) + count))
        return ZDataResultCode::StorageBufferOverflow;
    // A null or empty source leaves the start as it is, yet the count still grows by count.
    if (m_count == 0 && first != nullptr && first < last)
        m_start = ZDataValue(*first);
    m_exceptions.SetAttributesForRange(m_count, m_count + count - 1, attributes);
    m_count += count;
    return ZDataResultCode::NoError;
}

// An index inside the column adds one value, while one at or past the end stretches the column to
// reach it: with 5 values, index 2 gives 6 and index 8 gives 9. Inserting at 0 makes the whole
// grid count from the new value.
ZDataResultCode ZIntervalCache::InsertValue(unsigned index, const ZDataValue& value)
{
    const quint64 count = index < m_count ? quint64(m_count) + 1 : quint64(index) + 1;
    if (!FitsCount(count))
        return ZDataResultCode::StorageBufferOverflow;
    if (m_count == 0 || index == 0)
        m_start = value;
    m_count = static_cast<unsigned>(count);
    // Shifting comes before recording, or the new value's own flags would be moved on to the next
    // index.
    m_exceptions.ShiftIndices(index, 1);
    m_exceptions.SetAttributesAtIndex(index, value);
    return ZDataResultCode::NoError;
}

// With start 0 and interval 0.5, the value 2.3 lies 4.6 steps away; adding 0.5 and truncating
// gives step 5, so the count becomes 6 and the last value 2.5.
ZDataResultCode ZIntervalCache::ExtendToValue(const ZDataValue& value, bool markPending)
{
    if (!m_start.IsValid())
        m_start = ZDataValue(0.0);
    const double number = value.ToDouble();
    const double start = m_start.ToDouble();
    if (!HasUsableInterval() || !std::isfinite(number) || CompareWithTolerance(number, start, m_epsilon) < 0)
        return ZDataResultCode::InvalidValue;
    // A value within epsilon below the start still lands on index 0.
    const double steps = std::max(std::trunc((number - start) / m_interval + 0.5), 0.0);
    // Written as a negation so that a NaN is refused too, and tested before the cast, which is
    // undefined for a double outside the unsigned range.
    if (!(steps < double(MaxElementCount)))
        return ZDataResultCode::StorageBufferOverflow;
    const unsigned count = static_cast<unsigned>(steps) + 1;
    if (markPending) {
        // A shorter grid drops the flag records of the indices it loses; a longer one marks just
        // the added indices.
        if (count < m_count)
            m_exceptions.RemoveRange(count, m_count - 1);
        else if (count > m_count)
            m_exceptions.SetAttributesForRange(m_count, count - 1, ZDataValue::Pending | ZDataValue::KindReal);
    }
    // Set last, because the ranges above are measured from the old count.
    m_count = count;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIntervalCache::SetValue(unsigned index, const ZDataValue& value)
{
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    if (index == 0)
        m_start = value;
    m_exceptions.SetAttributesAtIndex(index, value);
    return ZDataResultCode::NoError;
}

// Writing past the end grows the column: with 3 values, index 2 and 4 new values the end is 6,
// which becomes the count. A write that ends inside the column leaves the count alone.
ZDataResultCode ZIntervalCache::SetValues(unsigned index, const QVector<ZDataValue>& values)
{
    if (values.isEmpty())
        return ZDataResultCode::NoError;
    const quint64 end = quint64(index) + values.size();
    if (!FitsCount(end))
        return ZDataResultCode::StorageBufferOverflow;
    if (index == 0)
        m_start = values.first();
    m_count = std::max(m_count, static_cast<unsigned>(end));
    m_exceptions.SetAttributesFromValues(index, values);
    return ZDataResultCode::NoError;
}

// Moves the whole column, since each value counts from the start. The start's attributes are kept
// and only its number is replaced.
void ZIntervalCache::SetDataOffset(double offset)
{
    if (m_count > 0)
        m_start.SetWithAttributes(offset, m_start.GetAttributes());
}

bool ZIntervalCache::SupportsDataOffset() const
{
    return true;
}

double ZIntervalCache::GetDataOffset() const
{
    return m_start.IsValid() ? m_start.ToDouble() : 0.0;
}

ZDataResultCode ZIntervalCache::RemoveValue(unsigned index)
{
    if (index >= m_count)
        return ZDataResultCode::InvalidIndex;
    // The remaining values keep their numbers: with start 10 and interval 2 the start becomes 12,
    // which was value 1 and is now value 0.
    if (index == 0)
        m_start = m_start + m_interval;
    --m_count;
    m_exceptions.RemoveRange(index, index);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZIntervalCache::RemoveRange(unsigned first, unsigned last)
{
    if (last < first || first >= m_count)
        return ZDataResultCode::InvalidIndex;
    last = std::min(last, m_count - 1);
    // Removing an inner run would leave a gap, which one start, one interval and one count cannot
    // describe.
    if (first > 0 && last < m_count - 1)
        return ZDataResultCode::InvalidOperation;
    // With start 0, interval 0.5 and 10 values, removing 0 to 3 takes 4 values, moves the start to
    // 2.0 and leaves 6. Removing at the end changes only the count and the flags.
    const unsigned removed = last - first + 1;
    if (removed == m_count)
        m_start.Clear();
    else if (first == 0)
        m_start += removed * m_interval;
    m_count -= removed;
    m_exceptions.RemoveRange(first, last);
    return ZDataResultCode::NoError;
}

std::unique_ptr<ZDataCache> ZIntervalCache::ToDataCache(const ZIntervalCache& storage)
{
    auto copy = std::make_unique<ZDataCache>(0);
    copy->Reserve(storage.m_count + 10);
    copy->SetEpsilon(storage.m_epsilon);
    QVector<ZDataValue> block;
    // GetValues shortens the final block itself: 10000 values are copied as 4096, 4096 and 1808.
    for (unsigned first = 0; first < storage.m_count; first += kCopyBlock) {
        unsigned count = kCopyBlock;
        storage.GetValues(first, count, block);
        const ZDataResultCode result = copy->AppendValues(block);
        if (result != ZDataResultCode::NoError) {
            qWarning().noquote()
                << QStringLiteral("ZIntervalCache::ToDataCache: the copy cannot hold %1 values, error %2")
                       .arg(storage.m_count)
                       .arg(static_cast<quint32>(result));
            return nullptr;
        }
    }
    return copy;
}

// Clear drops the start and the flags, so nothing recorded for the old spacing carries over;
// epsilon stays.
void ZIntervalCache::Reset(double interval)
{
    Clear();
    SetInterval(interval);
}

const ZAttributeExceptionList* ZIntervalCache::GetExceptionList() const
{
    return &m_exceptions;
}

bool ZIntervalCache::HasUsableInterval() const
{
    return IsUsableInterval(m_interval);
}

double ZIntervalCache::GridStart() const
{
    return m_start.IsPresent() ? m_start.ToDouble() : 0.0;
}

// Multiplies instead of adding the interval repeatedly, so rounding errors do not build up along
// the column.
double ZIntervalCache::RuleValue(quint64 index) const
{
    return double(index) * m_interval + m_start.ToDouble();
}

unsigned ZIntervalCache::IndexOf(const ZDataValue& value) const
{
    if (!HasUsableInterval())
        return NoIndex;
    const double difference = value.ToDouble() - GridStart();
    const double q = difference >= 0 ? (difference + m_epsilon) / m_interval : (difference - m_epsilon) / m_interval;
    if (!IsUsableDouble(q) || CompareWithTolerance(q, 0.0, kStepTolerance) < 0 ||
        CompareWithTolerance(q, kLargestGridIndex, kStepTolerance) > 0)
        return NoIndex;
    return TruncatedIndex(q);
}

bool ZIntervalCache::IsOnGrid(const ZDataValue& value) const
{
    const unsigned index = IndexOf(value);
    if (!m_start.IsPresent() || index == NoIndex)
        return true;
    return CompareWithTolerance(double(index) * m_interval + GridStart(), value.ToDouble(), m_epsilon) == 0;
}

// Accepts an unusable interval as it is; the methods that divide by it ask HasUsableInterval
// first.
void ZIntervalCache::SetInterval(double interval)
{
    m_interval = interval;
    m_significantDigits = CountDecimalPlaces(interval);
}
