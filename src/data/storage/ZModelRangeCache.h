#pragma once

#include "data/storage/ZAttributeExceptionList.h"
#include "data/storage/ZImplicitStorage.h"

// The points of a model range from a begin to an end value: steps + 1 values,
// value i = i × increment + begin for i < steps; the last value is the end
// itself when the end is exact or the last step lies within epsilon of it,
// else the last step. Only the flags of indices that carry any are kept, in
// the exception list.
//
// The range is fixed by its rule: appends, inserts, sets and removals answer
// NoError and change nothing.
class ZModelRangeCache : public ZImplicitStorage {
public:
    // The most steps a range holds, so that its count fits the storage bound.
    static constexpr quint64 MaxSteps = MaxElementCount - 1;

    // Two values, begin and end: increment 0, one step, the end exact.
    ZModelRangeCache(double begin, double end);
    // steps equal steps: increment (end - begin) ÷ steps, epsilon 1e-8; no
    // steps: increment 0 and the end exact. More than MaxSteps steps are
    // refused and logged, giving the two-value range.
    ZModelRangeCache(double begin, double end, unsigned steps);
    // Steps of the increment from begin towards end. The step count is the
    // whole number of increments that fit (a count that misses the next
    // whole number only by rounding error counts as that number), epsilon a
    // tenth of the increment's last decimal place. An infinite end gives one
    // step and the end exact; an increment of 0 or pointing away from the end
    // gives increment 0 and one step (the end exact for 0). A step count that
    // is not finite or above MaxSteps is refused and logged, giving the
    // two-value range.
    ZModelRangeCache(double begin, double end, double increment);
    // All 0 until loaded.
    ZModelRangeCache();

    // "ModelRangeCacheBegin", "ModelRangeCacheEnd", "ModelRangeCacheSteps",
    // "ModelRangeCacheInc", "CacheEpsilon" and an "AttributeExceptionList"
    // child when any index has flags. The exact-end state is not written.
    void SaveToXml(QDomElement& element) const override;
    // Reads the same (epsilon 1e-8 when missing). The end is exact again for
    // an increment of 0 or an infinite end, as the constructors make them,
    // so a two-value range keeps its end. A step count that is not finite,
    // negative or above MaxSteps is refused and logged: the range is then the
    // default one and the answer false.
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    // end > begin.
    bool IsAscending() const override;
    // The increment.
    double GetInterval() const override;

    double GetBegin() const { return m_begin; }
    double GetEnd() const { return m_end; }
    unsigned GetSteps() const { return m_steps; }

    // Nothing is ever pending: both leave first and last untouched.
    void CommitPending(unsigned& first, unsigned& last) override;
    void RemovePending(unsigned& first, unsigned& last) override;

    double GetEpsilon() const override;
    void SetEpsilon(double epsilon) override;

    // An exact copy, flags included. (Rebuilding it from the step count
    // would change the values of a range whose increment does not divide it.)
    std::unique_ptr<IDataStorage> Clone() const override;
    // Drops the flags; the rule stays.
    void Clear() override;
    // Ignored.
    void SetCount(unsigned count) override;
    // steps + 1.
    unsigned GetCount() const override;
    unsigned GetCommittedCount() const override;

    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    // A block that reaches the last index ends with the end value itself.
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    // The nearest step of a value between begin and end.
    unsigned FindValue(const ZDataValue& value) const override;
    // The nearest step, with no range check.
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    // The nearest step; one more when roundUp and the value is off it beyond
    // epsilon; NoIndex when mustBeInside and past the last index.
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    // Not supported: NoIndex, found false.
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    // No offset: ignored, 0.
    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    double GetDataOffset() const override;

    ZDataResultCode RemoveValue(unsigned index) override;
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;

protected:
    const ZAttributeExceptionList* GetExceptionList() const override;

private:
    // begin..end in one step of increment 0 with the end exact.
    void MakeTwoValueRange();
    // Logs a step count the range cannot hold and falls back to two values.
    void RefuseSteps(const char* method, double steps);
    double StepValue(quint64 index) const;
    double LastValue() const;

    double m_begin = 0.0;
    double m_end = 0.0;
    double m_increment = 0.0;
    unsigned m_steps = 0;
    double m_epsilon = 0.0;
    bool m_endExact = false;
    ZAttributeExceptionList m_exceptions;
};
