/*
 * Stores rows that point to a run or trial number and turns reads and writes of a row into calls
 * for that number. WithReference checks a row and picks the ForTrial or ForNumber method by the
 * row's attribute bits; single reads and the writes go through it, while the block reads decode
 * the rows in their own loops. Searches find nothing, and text insertion and exclusion are
 * refused, because the cache holds pointers to values and not the values.
 */
#include "data/parameters/ZBaseReferenceCache.h"

#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/support/XmlAttributes.h"
#include "data/parameters/ReferenceCacheNames.h"
#include "data/parameters/ZParameterReferenceCache.h"
#include "data/parameters/ZRunReferenceCache.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

constexpr double kReferenceEpsilon = 1e-9;

bool IsReference(const ZDataValue& element)
{
    return (element.GetAttributes() & ZDataValue::Reference) != 0;
}

// Tells something only for an element that also has the Reference bit: ParameterRows sets both
// bits for a trial without runs and Reference alone for other rows.
bool IsTrialReference(const ZDataValue& element)
{
    return (element.GetAttributes() & ZDataValue::SecondReference) != 0;
}

}  // namespace

ZBaseReferenceCache::ZBaseReferenceCache() : ZDataCache(0)
{
    SetEpsilon(kReferenceEpsilon);
}

// Only the attribute that picks the class is read here; the cache returned is still empty and has
// to be loaded by the caller.
std::unique_ptr<ZBaseReferenceCache> ZBaseReferenceCache::CreateForElement(const QDomElement& element)
{
    bool runCache = false;
    ReadBoolAttribute(element, ReferenceCacheNames::RunDataReference, runCache);
    if (runCache)
        return std::make_unique<ZRunReferenceCache>();
    return std::make_unique<ZParameterReferenceCache>();
}

int ZBaseReferenceCache::ReferencedNumber(const ZDataValue& element)
{
    if (element.IsImaginary())
        return 0;
    const double truncated = std::trunc(element.GetStoredValue());
    // The range is tested before the cast because converting a double outside the int range is
    // undefined in C++. Such numbers, infinities and NaN give 0, while 12.9 gives 12.
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(truncated);
}

int ZBaseReferenceCache::GetStorageType() const
{
    return ParameterReferenceCacheType;
}

// Callers must be ready for null, as a reference cache gives no copy of itself.
std::unique_ptr<IDataStorage> ZBaseReferenceCache::Clone() const
{
    return nullptr;
}

// Requests to resize or trim are ignored, so the rows stay as the stored references make them.
void ZBaseReferenceCache::SetCount(unsigned) {}

void ZBaseReferenceCache::TrimTrailingEmptyValues() {}

bool ZBaseReferenceCache::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataCache::LoadFromXml(element);
    // The base class setter has to be named, since this class's own SetDataOffset does nothing. It
    // puts back to 0 any offset the load brought in, in line with GetDataOffset.
    ZDataCache::SetDataOffset(0.0);
    return loaded;
}

void ZBaseReferenceCache::SetDataOffset(double) {}

bool ZBaseReferenceCache::SupportsDataOffset() const
{
    return false;
}

double ZBaseReferenceCache::GetDataOffset() const
{
    return 0.0;
}

// An index past the end gives InvalidIndex and an element without the Reference bit gives
// UndefinedResult; otherwise the result is that of the chosen callable. A number that cannot be
// read reaches the callable as 0. Being a template defined in a source file, it can be
// instantiated with new lambdas only here.
template <typename OnTrial, typename OnNumber>
ZDataResultCode ZBaseReferenceCache::WithReference(unsigned index, OnTrial onTrial, OnNumber onNumber) const
{
    if (index >= GetCount())
        return ZDataResultCode::InvalidIndex;
    const ZDataValue element = StoredElement(index);
    if (!IsReference(element))
        return ZDataResultCode::UndefinedResult;
    const int number = ReferencedNumber(element);
    return IsTrialReference(element) ? onTrial(number) : onNumber(number);
}

ZDataValue ZBaseReferenceCache::StoredElement(unsigned index) const
{
    ZDataValue element;
    // The qualified call gets the reference itself. The override would try to resolve it, and by
    // way of WithReference would end up here again without end.
    ZDataCache::GetValue(index, element);
    return element;
}

ZDataResultCode ZBaseReferenceCache::GetValue(unsigned index, ZDataValue& out) const
{
    // In this mode the caller gets the raw reference elements and nothing is looked up.
    if (ReadsStoredReferences())
        return ZDataCache::GetValue(index, out);
    out.Clear();
    const ZDataResultCode result = WithReference(
        index, [&](int trial) { return GetValueForTrial(trial, out); },
        [&](int number) { return GetValueForNumber(number, out); });
    // InvalidValue, which ParameterValueReads gives for text that is not a number, becomes an
    // empty value with NoError, so a row holding such text does not count as a failed read.
    if (result == ZDataResultCode::InvalidValue) {
        out.Clear();
        return ZDataResultCode::NoError;
    }
    return result;
}

// Unlike GetValue, this resolves the reference in either mode and passes InvalidValue on
// unchanged.
ZDataResultCode ZBaseReferenceCache::GetStringValue(unsigned index, ZStringDataValue& out) const
{
    out.Clear();
    return WithReference(
        index, [&](int trial) { return GetTextForTrial(trial, out); },
        [&](int number) { return GetTextForNumber(number, out); });
}

ZDataResultCode ZBaseReferenceCache::GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const
{
    if (first >= GetCount())
        return ZDataResultCode::InvalidIndex;
    // The base call fills out with stored references, and the loop then replaces each one in place
    // by its value.
    ZDataResultCode result = ZDataCache::GetValues(first, count, out);
    if (result != ZDataResultCode::NoError)
        return result;
    for (unsigned i = 0; i < count; ++i) {
        ZDataValue& element = out[static_cast<int>(i)];
        if (!IsReference(element))
            return ZDataResultCode::ValueNotFound;
        // The number is taken out first because element is both the source of the reference and
        // the target of the lookup.
        const int number = ReferencedNumber(element);
        // The result of a trial row does not stop the loop. For other rows an error ends the read,
        // except InvalidValue, which leaves the element empty.
        if (IsTrialReference(element)) {
            result = GetValueForTrial(number, element);
            continue;
        }
        result = GetValueForNumber(number, element);
        if (result == ZDataResultCode::InvalidValue) {
            element.Clear();
            result = ZDataResultCode::NoError;
        } else if (result != ZDataResultCode::NoError) {
            return result;
        }
    }
    return result;
}

ZDataResultCode ZBaseReferenceCache::GetStringValues(unsigned first, unsigned& count,
                                                     QVector<ZStringDataValue>& out) const
{
    if (first >= GetCount())
        return ZDataResultCode::InvalidIndex;
    // The count is cut to the rows that exist and handed back to the caller: with 10 rows, first 8
    // and count 5 it becomes 2. The check above keeps the subtraction from wrapping.
    count = std::min(count, GetCount() - first);
    // Callers pass an empty vector or one already long enough; a shorter one
    // is grown too, so no text is ever written past its end.
    if (out.size() < static_cast<int>(count))
        out.resize(static_cast<int>(count));
    ZDataResultCode result = ZDataResultCode::NoError;
    for (unsigned i = 0; i < count; ++i) {
        const ZDataValue element = StoredElement(first + i);
        ZStringDataValue& text = out[static_cast<int>(i)];
        const int number = ReferencedNumber(element);
        if (IsReference(element) && IsTrialReference(element)) {
            result = GetTextForTrial(number, text);
            continue;
        }
        if (!IsReference(element))
            return ZDataResultCode::ValueNotFound;
        result = GetTextForNumber(number, text);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    return result;
}

// This and the searches below answer NoIndex, since comparing stored elements would match run or
// trial numbers instead of the values shown.
unsigned ZBaseReferenceCache::FindString(const ZStringDataValue&) const
{
    return NoIndex;
}

unsigned ZBaseReferenceCache::FindValue(const ZDataValue&) const
{
    return NoIndex;
}

unsigned ZBaseReferenceCache::FindStringUnbounded(const ZStringDataValue&) const
{
    return NoIndex;
}

unsigned ZBaseReferenceCache::FindValueUnbounded(const ZDataValue&) const
{
    return NoIndex;
}

unsigned ZBaseReferenceCache::FindNearestIndex(const ZDataValue&, bool, bool) const
{
    return NoIndex;
}

unsigned ZBaseReferenceCache::BinarySearch(const ZDataValue&, bool& found) const
{
    // Set explicitly so that a caller's old value cannot pass for a hit.
    found = false;
    return NoIndex;
}

// Texts and plain doubles name no run or trial, so they cannot become rows; rows come in as
// ZDataValue references like those ParameterRows builds.
ZDataResultCode ZBaseReferenceCache::AppendString(const ZStringDataValue&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::AppendStrings(const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::AppendDoubles(const double*, const double*, unsigned, int, unsigned)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::InsertString(unsigned, const ZStringDataValue&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::InsertStrings(unsigned, const QVector<ZStringDataValue>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::ExtendToValue(const ZDataValue&, bool)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::SetValue(unsigned index, const ZDataValue& value)
{
    if (index >= GetCount())
        return ZDataResultCode::InvalidIndex;
    return WriteThroughValue(index, value);
}

// The value goes to the run or trial the row points to. Nothing here changes the stored element,
// so the row keeps its reference.
ZDataResultCode ZBaseReferenceCache::WriteThroughValue(unsigned index, const ZDataValue& value)
{
    return WithReference(
        index, [&](int trial) { return SetValueForTrial(trial, value); },
        [&](int number) { return SetValueForNumber(number, value); });
}

ZDataResultCode ZBaseReferenceCache::SetString(unsigned index, const ZStringDataValue& value)
{
    return WithReference(
        index, [&](int trial) { return SetTextForTrial(trial, value); },
        [&](int number) { return SetTextForNumber(number, value); });
}

ZDataResultCode ZBaseReferenceCache::SetStrings(unsigned index, const QVector<ZStringDataValue>& values)
{
    // Stays InvalidOperation when index is past the end or there are no texts.
    ZDataResultCode result = ZDataResultCode::InvalidOperation;
    int next = 0;
    for (unsigned row = index; row < GetCount() && next < values.size(); ++row) {
        const ZDataValue element = StoredElement(row);
        // A row without a reference is skipped without using up a text: for rows reference, plain,
        // reference and texts A and B, A goes to the first row and B to the third. The result
        // returned is that of the last row visited.
        if (!IsReference(element)) {
            result = ZDataResultCode::UndefinedResult;
            continue;
        }
        result = SetString(row, values[next++]);
    }
    return result;
}

// Excluding and including are both refused, and the record list is left as it was.
ZDataResultCode ZBaseReferenceCache::ExcludeRange(unsigned, unsigned, QVector<ZExclusionRecord>&)
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZBaseReferenceCache::IncludeRange(unsigned, unsigned, QVector<ZExclusionRecord>&)
{
    return ZDataResultCode::InvalidOperation;
}

bool ZBaseReferenceCache::HasExcludedValues() const
{
    return false;
}

bool ZBaseReferenceCache::HasExcludedInRange(unsigned, unsigned) const
{
    return false;
}

// False just like HasExcludedInRange, so neither answer may be taken as the opposite of the other.
bool ZBaseReferenceCache::HasIncludedInRange(unsigned, unsigned) const
{
    return false;
}
