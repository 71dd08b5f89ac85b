#pragma once

#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <cmath>
#include <memory>

#include "core/support/ISavable.h"
#include "data/values/ZDataResultCode.h"

class ZDataValue;
class ZStringDataValue;

// A change that an exclusion operation made: one maximal run of indices whose
// excluded state it actually changed.
struct ZExclusionRecord {
    enum Action : qint32 { Excluded = 1, Included = 2 };

    qint32 action = 0;
    qint32 firstIndex = 0;
    qint32 lastIndex = 0;
};

// The column store of the data library: one ordered sequence of values,
// addressed by a zero-based index, holding one side of a data segment.
// Stored numbers, stored texts and values computed from a rule all answer
// through this interface. Operations answer a ZDataResultCode: NoError;
// InvalidIndex when an index or range lies outside the stored values;
// FileSystemError when the storage's file cannot grow to hold the values;
// InvalidOperation when this kind of storage does not support the operation
// (a search answers NoIndex instead); InvalidValue when this kind cannot
// represent the value; StorageBufferOverflow when it cannot take more values.
//
// Storages have no lock of their own: the owning data set serialises access.
class IDataStorage : public ISavable {
public:
    // Storage type codes, as answered by GetStorageType and saved with a segment.
    enum Type : int {
        DataCacheType = 0,
        IntervalCacheType = 1,
        ModelRangeCacheType = 2,
        IndexCacheType = 4,
        EvaluationCacheType = 5,
        ReferenceCacheType = 6,
        StringCacheType = 7,
        ParameterReferenceCacheType = 8
    };

    // What a search answers when it finds nothing (all bits set).
    static constexpr unsigned NoIndex = ~0u;

    // q truncated toward zero as an index; NoIndex when q is not finite or
    // the truncation falls outside 0 .. NoIndex - 1. Every double that becomes
    // an index goes through here, so no out-of-range conversion happens.
    static unsigned TruncatedIndex(double q)
    {
        if (!std::isfinite(q) || q <= -1.0 || q >= static_cast<double>(NoIndex))
            return NoIndex;
        return static_cast<unsigned>(q);
    }
    // The most values any storage holds, so that every index and count fits
    // the signed 32-bit fields that report them.
    static constexpr quint64 MaxElementCount = 0x7FFFFFFF;

    ~IDataStorage() override = default;

    virtual int GetStorageType() const = 0;
    // True for storages whose values are computed from a rule.
    virtual bool IsImplicit() const = 0;
    virtual bool IsTextStorage() const = 0;
    // True when consecutive values differ by a constant, GetInterval.
    virtual bool HasFixedInterval() const = 0;
    virtual double GetInterval() const = 0;
    // The values strictly increase.
    virtual bool IsAscending() const = 0;

    // Clears the pending bit and reports the first and last index that had
    // it (NoIndex twice when none did).
    virtual void CommitPending(unsigned& first, unsigned& last) = 0;
    // Removes the first run of pending values and reports its range (NoIndex
    // twice when there is none).
    virtual void RemovePending(unsigned& first, unsigned& last) = 0;

    // Tolerance of the value comparisons of this storage.
    virtual double GetEpsilon() const = 0;
    virtual void SetEpsilon(double epsilon) = 0;

    // A new storage of the same kind holding the same values; null when one
    // cannot be made that large.
    virtual std::unique_ptr<IDataStorage> Clone() const = 0;
    virtual void Clear() = 0;
    // The interval and index storages take it as their count; others ignore it.
    virtual void SetCount(unsigned count) = 0;
    virtual unsigned GetCount() const = 0;
    // Number of values without the pending bit.
    virtual unsigned GetCommittedCount() const = 0;

    // One value as text or as a number; InvalidIndex when outside.
    virtual ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const = 0;
    virtual ZDataResultCode GetValue(unsigned index, ZDataValue& out) const = 0;
    // Up to count values from first: count is cut to what exists and out is
    // resized to it; InvalidIndex when first is outside.
    virtual ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const = 0;
    virtual ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const = 0;

    // First index holding equal text.
    virtual unsigned FindString(const ZStringDataValue& value) const = 0;
    // First index whose value equals within epsilon.
    virtual unsigned FindValue(const ZDataValue& value) const = 0;
    // The stored kinds answer as FindString; the implicit kinds NoIndex.
    virtual unsigned FindStringUnbounded(const ZStringDataValue& value) const = 0;
    // As FindValue, but an implicit storage answers the index the value would
    // have even beyond the count.
    virtual unsigned FindValueUnbounded(const ZDataValue& value) const = 0;
    // The index of value; between two values the higher index when roundUp,
    // else the lower. NoIndex when mustBeInside and the result is not below
    // the count.
    virtual unsigned FindNearestIndex(const ZDataValue& value, bool roundUp,
                                      bool mustBeInside) const = 0;
    // On ascending values: the index of value, or where it would be inserted;
    // found tells which.
    virtual unsigned BinarySearch(const ZDataValue& value, bool& found) const = 0;

    virtual ZDataResultCode AppendString(const ZStringDataValue& value) = 0;
    virtual ZDataResultCode AppendValue(const ZDataValue& value) = 0;
    virtual ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) = 0;
    virtual ZDataResultCode AppendValues(const QVector<ZDataValue>& values) = 0;
    // Appends the doubles at first, first + stride, ... below last as numbers
    // carrying attributes; count says how many the caller means.
    virtual ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                          unsigned attributes) = 0;

    // An index beyond the end pads with empty values.
    virtual ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) = 0;
    virtual ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) = 0;
    virtual ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) = 0;
    virtual ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) = 0;
    // An implicit storage extends (or shortens) itself until its last value
    // is value.
    virtual ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) = 0;

    virtual ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) = 0;
    virtual ZDataResultCode SetValue(unsigned index, const ZDataValue& value) = 0;
    // Overwrite from index; values past the end are appended.
    virtual ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) = 0;
    virtual ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) = 0;

    // An additive offset applied to numbers on reading.
    virtual void SetDataOffset(double offset) = 0;
    virtual bool SupportsDataOffset() const = 0;
    virtual double GetDataOffset() const = 0;

    // Later values move down by one.
    virtual ZDataResultCode RemoveValue(unsigned index) = 0;
    // Removes first..last inclusive, last cut to the end; InvalidIndex when
    // last < first or first is outside.
    virtual ZDataResultCode RemoveRange(unsigned first, unsigned last) = 0;
    // No storage supports it.
    virtual ZDataResultCode Reserved() = 0;

    // Sets (resp. clears) the excluded bit on count values from first and
    // appends a record for each run whose state changed.
    virtual ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) = 0;
    virtual ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) = 0;
    virtual bool HasExcludedValues() const = 0;
    // Whether a value in first..last is (resp. is not) excluded; false when
    // last < first or last is NoIndex.
    virtual bool HasExcludedInRange(unsigned first, unsigned last) const = 0;
    virtual bool HasIncludedInRange(unsigned first, unsigned last) const = 0;
};

// The count of values of a storage; 0 for none.
inline unsigned CountOf(const IDataStorage* storage)
{
    return storage != nullptr ? storage->GetCount() : 0;
}
