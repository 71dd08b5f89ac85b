/*
 * Computes a fixed range of m_steps + 1 numbers from a begin, an end and an increment. The
 * constructors and LoadFromXml settle these fields, and the editing methods accept their calls
 * without changing the range. Reads compute begin plus index times increment, treat the last value
 * separately so that it can be the end itself, and then merge the recorded flags. Searches divide
 * by the increment to get from a number back to an index.
 */
#include "data/storage/ZModelRangeCache.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>

#include "core/support/NumberHelpers.h"
#include "core/support/XmlAttributes.h"
#include "data/storage/CacheXmlAttributes.h"
#include "data/values/ZDataValue.h"

namespace {

const QString kBeginAttribute = QStringLiteral("ModelRangeCacheBegin");
const QString kEndAttribute = QStringLiteral("ModelRangeCacheEnd");
const QString kStepsAttribute = QStringLiteral("ModelRangeCacheSteps");
const QString kIncrementAttribute = QStringLiteral("ModelRangeCacheInc");

// Used until a constructor derives a finer or coarser tolerance from its increment, and on loading
// when the attribute is missing.
constexpr double kDefaultRangeEpsilon = 1e-8;
// How far a quotient of doubles may miss a whole step count by rounding.
constexpr double kStepCountTolerance = 1e-9;

// Tested on the double, before a cast to unsigned, so that a negative, huge or NaN count is
// refused instead of being converted.
bool IsStepCount(double steps)
{
    return std::isfinite(steps) && steps >= 0.0 && steps <= double(ZModelRangeCache::MaxSteps);
}

}  // namespace

// With no increment given, the range is just its two ends.
ZModelRangeCache::ZModelRangeCache(double begin, double end)
    : m_begin(begin), m_end(end), m_epsilon(kDefaultRangeEpsilon)
{
    MakeTwoValueRange();
}

// The type of the third argument picks the meaning: 4u divides the range into four steps, while
// 4.0 calls the constructor below and is the increment. From 0 to 1, 4u gives increment 0.25 and
// five values. An end below begin gives a negative increment.
ZModelRangeCache::ZModelRangeCache(double begin, double end, unsigned steps)
    : m_begin(begin), m_end(end), m_epsilon(kDefaultRangeEpsilon)
{
    if (!IsStepCount(steps)) {
        RefuseSteps("ZModelRangeCache::ZModelRangeCache", steps);
    } else if (steps > 0) {
        m_steps = steps;
        m_increment = (end - begin) / steps;
    } else {
        m_endExact = true;
    }
}

ZModelRangeCache::ZModelRangeCache(double begin, double end, double increment)
    : m_begin(begin), m_end(end), m_epsilon(kDefaultRangeEpsilon)
{
    // The product is above 0 only when the increment points from begin towards end. The negated
    // form also catches an increment of 0, equal ends and NaN, so the division below has a nonzero
    // divisor.
    if (!((end - begin) * increment > 0.0)) {
        MakeTwoValueRange();
        m_endExact = increment == 0.0;
        return;
    }
    m_increment = increment;
    // An infinite end cannot be divided into steps, so the range becomes begin followed by the end
    // itself, while the increment is kept.
    if (IsNotFinite(end)) {
        m_steps = 1;
        m_endExact = true;
        return;
    }
    const double quotient = (end - begin) / increment;
    const double whole = std::round(quotient);
    // A quotient that misses a whole number only by rounding counts as whole: 0.3 / 0.1 comes out
    // just under 3 and still gives 3 steps. Otherwise the incomplete step is dropped: from 0 to 1
    // by 0.3 is 3.33, so 3 steps.
    const double steps = CompareWithTolerance(quotient, whole, kStepCountTolerance) == 0 ? whole : std::trunc(quotient);
    if (!IsStepCount(steps)) {
        RefuseSteps("ZModelRangeCache::ZModelRangeCache", steps);
        return;
    }
    m_steps = static_cast<unsigned>(steps);
    // One decimal place finer than the increment: 0.25 has two places, so epsilon is 0.001.
    // LastValue uses it to decide whether the last step has reached the end.
    m_epsilon = std::pow(10.0, -(CountDecimalPlaces(increment) + 1));
}

ZModelRangeCache::ZModelRangeCache() = default;

void ZModelRangeCache::SaveToXml(QDomElement& element) const
{
    WriteDoubleAttribute(element, kBeginAttribute, m_begin);
    WriteDoubleAttribute(element, kEndAttribute, m_end);
    element.setAttribute(kStepsAttribute, QString::number(m_steps));
    WriteDoubleAttribute(element, kIncrementAttribute, m_increment);
    WriteDoubleAttribute(element, kEpsilonAttribute, m_epsilon);
    SaveExceptionList(m_exceptions, element);
}

bool ZModelRangeCache::LoadFromXml(const QDomElement& element)
{
    *this = ZModelRangeCache();
    // Read as a double and truncated, so 2.7 counts as 2, and a number too large for unsigned is
    // still seen in full by the check.
    const double steps = std::trunc(ReadDoubleAttribute(element, kStepsAttribute, 0.0));
    if (!IsStepCount(steps)) {
        qWarning().noquote() << QStringLiteral("ZModelRangeCache::LoadFromXml: refused step count %1").arg(steps);
        return false;
    }
    m_begin = ReadDoubleAttribute(element, kBeginAttribute, 0.0);
    m_end = ReadDoubleAttribute(element, kEndAttribute, 0.0);
    m_steps = static_cast<unsigned>(steps);
    m_increment = ReadDoubleAttribute(element, kIncrementAttribute, 0.0);
    m_epsilon = ReadDoubleAttribute(element, kEpsilonAttribute, kDefaultRangeEpsilon);
    // The flag is not among the saved attributes, so it is derived again from the increment and
    // the end.
    m_endExact = m_increment == 0.0 || IsNotFinite(m_end);
    return LoadExceptionList(m_exceptions, element);
}

int ZModelRangeCache::GetStorageType() const
{
    return ModelRangeCacheType;
}

// Equal ends count as not ascending.
bool ZModelRangeCache::IsAscending() const
{
    return m_end > m_begin;
}

// Negative for a descending range and 0 for one that holds just its two ends.
double ZModelRangeCache::GetInterval() const
{
    return m_increment;
}

void ZModelRangeCache::CommitPending(unsigned&, unsigned&) {}

void ZModelRangeCache::RemovePending(unsigned&, unsigned&) {}

double ZModelRangeCache::GetEpsilon() const
{
    return m_epsilon;
}

void ZModelRangeCache::SetEpsilon(double epsilon)
{
    m_epsilon = epsilon;
}

std::unique_ptr<IDataStorage> ZModelRangeCache::Clone() const
{
    return std::make_unique<ZModelRangeCache>(*this);
}

// Drops the flags only; the numbers and the count stay, because they belong to the range and not
// to stored data.
void ZModelRangeCache::Clear()
{
    m_exceptions.Clear();
}

void ZModelRangeCache::SetCount(unsigned) {}

unsigned ZModelRangeCache::GetCount() const
{
    return m_steps + 1;
}

// No value of the range is ever pending, so this equals GetCount.
unsigned ZModelRangeCache::GetCommittedCount() const
{
    return m_steps + 1;
}

// The last index goes through LastValue, since begin plus the steps may miss the end by rounding
// or stop short of it.
ZDataResultCode ZModelRangeCache::GetValue(unsigned index, ZDataValue& out) const
{
    out.Clear();
    if (index > m_steps)
        return ZDataResultCode::InvalidIndex;
    out = ZDataValue(index < m_steps ? StepValue(index) : LastValue());
    m_exceptions.MergeAttributesAtIndex(index, out);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    if (first > m_steps)
        return ZDataResultCode::InvalidIndex;
    if (first == m_steps) {
        count = 1;
        out = {ZDataValue(LastValue())};
    } else {
        // Added as 64 bits so that a large count cannot wrap. With m_steps 10, first 8 and count
        // 5, the end is cut from 13 to 11 and the caller gets count 3.
        const quint64 end = std::min<quint64>(quint64(first) + count, quint64(m_steps) + 1);
        count = static_cast<unsigned>(end - first);
        out.resize(static_cast<int>(count));
        for (unsigned i = 0; i < count; ++i)
            out[static_cast<int>(i)] = ZDataValue(StepValue(quint64(first) + i));
        if (end == quint64(m_steps) + 1)
            out.last() = ZDataValue(m_end);
    }
    m_exceptions.MergeAttributesIntoValues(first, out);
    return ZDataResultCode::NoError;
}

unsigned ZModelRangeCache::FindValue(const ZDataValue& value) const
{
    const double number = value.ToDouble();
    // The ends are ordered first because begin is the larger one in a descending range.
    const double low = std::min(m_begin, m_end);
    const double high = std::max(m_begin, m_end);
    if (number < low || number > high)
        return NoIndex;
    return FindValueUnbounded(value);
}

// Adding 0.5 before truncating picks the nearest step, so the value need not lie on one: with
// begin 0 and increment 0.3, 0.5 gives 2. A descending range works alike, as both signs cancel:
// from 10 by -2, the value 6 gives 2.
unsigned ZModelRangeCache::FindValueUnbounded(const ZDataValue& value) const
{
    return TruncatedIndex((value.ToDouble() - m_begin) / m_increment + 0.5);
}

unsigned ZModelRangeCache::FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const
{
    unsigned index = FindValueUnbounded(value);
    if (index != NoIndex && roundUp && CompareWithTolerance(StepValue(index), value.ToDouble(), m_epsilon) != 0)
        ++index;
    // m_steps is itself the last index, so only a number above it is outside.
    if (mustBeInside && index > m_steps)
        return NoIndex;
    return index;
}

unsigned ZModelRangeCache::BinarySearch(const ZDataValue&, bool& found) const
{
    found = false;
    return NoIndex;
}

// This and the editing methods that follow answer NoError without storing anything; a caller
// cannot tell from the result that the range is unchanged.
ZDataResultCode ZModelRangeCache::AppendValue(const ZDataValue&)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::AppendValues(const QVector<ZDataValue>&)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::AppendDoubles(const double*, const double*, unsigned, int, unsigned)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::InsertValue(unsigned, const ZDataValue&)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::ExtendToValue(const ZDataValue&, bool)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::SetValue(unsigned, const ZDataValue&)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::SetStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::SetValues(unsigned, const QVector<ZDataValue>&)
{
    return ZDataResultCode::NoError;
}

void ZModelRangeCache::SetDataOffset(double) {}

bool ZModelRangeCache::SupportsDataOffset() const
{
    return false;
}

double ZModelRangeCache::GetDataOffset() const
{
    return 0.0;
}

ZDataResultCode ZModelRangeCache::RemoveValue(unsigned)
{
    return ZDataResultCode::NoError;
}

ZDataResultCode ZModelRangeCache::RemoveRange(unsigned, unsigned)
{
    return ZDataResultCode::NoError;
}

const ZAttributeExceptionList* ZModelRangeCache::GetExceptionList() const
{
    return &m_exceptions;
}

// The increment of 0 makes StepValue give begin for index 1 as well, so m_endExact is what lets
// LastValue return the end.
void ZModelRangeCache::MakeTwoValueRange()
{
    m_increment = 0.0;
    m_steps = 1;
    m_endExact = true;
}

// The message reads m_begin and m_end, so both must be set before the call. The refused count is
// never stored; the range falls back to one step.
void ZModelRangeCache::RefuseSteps(const char* method, double steps)
{
    qWarning().noquote() << QStringLiteral("%1: refused step count %2 from %3 to %4; the range keeps its two ends")
                                .arg(QLatin1String(method))
                                .arg(steps)
                                .arg(m_begin)
                                .arg(m_end);
    MakeTwoValueRange();
}

// The index is multiplied, not stepped through, so rounding errors do not add up over a long
// range.
double ZModelRangeCache::StepValue(quint64 index) const
{
    return double(index) * m_increment + m_begin;
}

// From 0 to 1 by 0.3 the last step is 0.9, which is further from the end than the epsilon of 0.01,
// so the last value is 0.9. By 0.1 the tenth step reaches the end and m_end is returned, free of
// rounding.
double ZModelRangeCache::LastValue() const
{
    const double lastStep = StepValue(m_steps);
    // Either side of the end: a descending range approaches it from above.
    return m_endExact || std::abs(m_end - lastStep) <= m_epsilon ? m_end : lastStep;
}
