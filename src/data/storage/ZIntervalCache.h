#pragma once

#include "data/storage/ZAttributeExceptionList.h"
#include "data/storage/ZImplicitStorage.h"
#include "data/values/ZDataValue.h"

class ZDataCache;

// Equally spaced values, a column sampled at a fixed interval: value i is
// i × interval + the start's number (NaN for an imaginary start), a real
// number carrying the flags recorded for i. Only the start, the interval and
// the count are kept; values given to it are not checked against the rule,
// only their flags are recorded, in the exception list.
//
// Only a finite interval above 0 spaces a grid. Without one the values still
// follow the rule, but the searches answer NoIndex and ExtendToValue
// InvalidValue, so nothing divides by it; a workbook naming such an interval
// is refused on loading.
//
// It can only lose values at its start or its end; a data set that must drop
// inner values replaces it by a stored copy (ToDataCache).
class ZIntervalCache : public ZImplicitStorage {
public:
    // Count 0, no start, the decimal places of the interval, epsilon 1e-9.
    explicit ZIntervalCache(double interval);
    // Everything 0 or empty, epsilon 0, until loaded.
    ZIntervalCache();

    // "CacheDataCount", "IntervalCacheStartValue", "IntervalCacheInterval",
    // "CacheNumSigDigits", "CacheEpsilon" and an "AttributeExceptionList"
    // child when any index has flags.
    void SaveToXml(QDomElement& element) const override;
    // Reads the same (epsilon 1e-9 when missing; the start a real number).
    // An interval that is not finite and above 0, or a count above the
    // storage bound, is refused and logged: the storage is then as a default
    // one, empty and without an interval, and the answer false.
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    bool IsAscending() const override;
    double GetInterval() const override;

    // Commits the first run of pending records (see the exception list).
    void CommitPending(unsigned& first, unsigned& last) override;
    // The same commit, then RemoveRange over the run.
    void RemovePending(unsigned& first, unsigned& last) override;

    double GetEpsilon() const override;
    void SetEpsilon(double epsilon) override;

    std::unique_ptr<IDataStorage> Clone() const override;
    // Count 0, no start, no flags; the interval stays.
    void Clear() override;
    void SetCount(unsigned count) override;
    unsigned GetCount() const override;
    // The count less the pending records.
    unsigned GetCommittedCount() const override;

    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    // The grid index of a value on the grid, when below the count.
    unsigned FindValue(const ZDataValue& value) const override;
    // The grid index of a value on the grid, with no count check.
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    // The grid index at or below the value; one more when roundUp and the
    // value is off the grid beyond epsilon.
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    // A value off the grid (counted from the start, as the other searches
    // count it) answers NoIndex and leaves found alone. Otherwise below the
    // first value 0, above the last the count (found false), else its index.
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    // The first value becomes the start; the flags are recorded from the
    // old count on. StorageBufferOverflow past the storage bound.
    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    // Only the first double is read (it becomes the start of an empty
    // storage); attributes are recorded for all count new indices.
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;
    // The value becomes the start at index 0 or in an empty storage; later
    // flags move up by one.
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    // Grows or shrinks the grid until its last value is the nearest grid
    // point to value. InvalidValue below the start, for a value that is not
    // finite or without a usable interval; StorageBufferOverflow past the
    // storage bound. With markPending the added indices are pending.
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;
    // Index 0 sets the start; the value's flags are recorded.
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    // The start's number, when there are values.
    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    // The start's number when it is a valid value, else 0.
    double GetDataOffset() const override;

    // Removing index 0 moves the start on by one interval.
    ZDataResultCode RemoveValue(unsigned index) override;
    // InvalidOperation for a range that lies strictly inside.
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;

    // A stored copy: a new numeric cache holding value(0) .. value(count - 1)
    // with their flags and this storage's epsilon. Null, and logged, when the
    // copy cannot hold them all, so that no caller swaps in a shortened
    // column.
    static std::unique_ptr<ZDataCache> ToDataCache(const ZIntervalCache& storage);
    // Clear, then a new interval.
    void Reset(double interval);

protected:
    const ZAttributeExceptionList* GetExceptionList() const override;

private:
    bool HasUsableInterval() const;
    // The number the grid counts from: 0 for an empty start.
    double GridStart() const;
    double RuleValue(quint64 index) const;
    // The grid index at or below the value (epsilon counted in its favour);
    // NoIndex below the start, beyond 4294967294 or without a usable
    // interval.
    unsigned IndexOf(const ZDataValue& value) const;
    bool IsOnGrid(const ZDataValue& value) const;
    void SetInterval(double interval);

    ZDataValue m_start;
    double m_interval = 0.0;
    unsigned m_count = 0;
    int m_significantDigits = 0;
    double m_epsilon = 0.0;
    ZAttributeExceptionList m_exceptions;
};
