#pragma once

#include "data/storage/ZImplicitStorage.h"

// The row numbers 0, 1, 2, ...: value i is i as a real number, so nothing
// but the count is kept. Values given to it are only checked for being whole
// numbers; it keeps no flags, so exclusion is not supported.
class ZIndexCache : public ZImplicitStorage {
public:
    ZIndexCache() = default;

    // "CacheDataCount".
    void SaveToXml(QDomElement& element) const override;
    // "CacheDataCount", or "DataCacheDataSize" when that is missing, else 0.
    // A count above the storage bound is refused and logged: the storage is
    // then empty and the answer false.
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    bool IsAscending() const override;
    double GetInterval() const override;

    // Nothing is ever pending: both leave first and last untouched.
    void CommitPending(unsigned& first, unsigned& last) override;
    void RemovePending(unsigned& first, unsigned& last) override;

    // 1; setting it is ignored.
    double GetEpsilon() const override;
    void SetEpsilon(double epsilon) override;

    std::unique_ptr<IDataStorage> Clone() const override;
    void Clear() override;
    void SetCount(unsigned count) override;
    unsigned GetCount() const override;
    unsigned GetCommittedCount() const override;

    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    // The value's number when it is a whole number below the count.
    unsigned FindValue(const ZDataValue& value) const override;
    // The value's number when it is a whole number, with no count check.
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    // The number truncated (0 for an imaginary or NaN value), plus 1 when
    // roundUp and it is not whole; NoIndex when that is no index, or when
    // mustBeInside and it is not below the count.
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    // Not supported: NoIndex, found false.
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    // Each adds to the count (StorageBufferOverflow past the storage bound).
    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;
    // InvalidValue unless the number is whole; the count grows by one, or to
    // index + 1 when index lies beyond it.
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    // InvalidValue unless the number is a whole number not below 0; the
    // count becomes number + 1.
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;
    // InvalidValue unless whole, InvalidIndex outside; changes nothing.
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    // The count becomes index + n when that is not below it.
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    // No offset: ignored, 0.
    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    double GetDataOffset() const override;

    ZDataResultCode RemoveValue(unsigned index) override;
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;

private:
    // The count grown to count, or StorageBufferOverflow.
    ZDataResultCode GrowTo(quint64 count);

    unsigned m_count = 0;
};
