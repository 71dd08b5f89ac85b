#pragma once

#include "data/adapters/ZDataAdapter.h"

#include <atomic>

// Adds a constant to the dependent values of a column: a user offset (type
// 1007), the negated zero offset of a time column's data set (1012) or the
// data set's start time in seconds since the epoch (1017), so that relative
// times read as dates and times. A value searched by is shifted back before
// the upstream searches it. Empty values stay empty; texts, independent
// values and edits pass unchanged. No lock.
class ZAdapterOffset : public ZDataAdapter {
public:
    // A user offset of 0.
    ZAdapterOffset();
    ZAdapterOffset(qint32 adapterType, double offset);

    double GetOffset() const { return m_offset.load(std::memory_order_relaxed); }
    void SetOffset(double offset) { m_offset.store(offset, std::memory_order_relaxed); }

    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    // This adapter's last dependent value, and its text.
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    void TransformValue(ZDataValue& value) const override;

    // The offset becomes the new start time in seconds since the epoch.
    void RaiseDataStartTimeChanged(ZData::ZDataStartTimeChangedEventArgs& args) override;

    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // First the offset.
    ZAdapterSettings GetAdapterSettings() const override;
    qint32 GetSettingCount() const override;
    // The offset, read as a double.
    void SetSettingValue1(QVariant value) override;
    QString GetDebugText() const override;

    // The rank and "Offset"; the type is not saved.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    // The upstream's answer, with the offset added to a present value when
    // the answer is NoError.
    ZDataResultCode Shifted(ZDataResultCode code, ZDataValue& value) const;
    // A copy of a searched value shifted back to the upstream's values.
    ZDataValue Unshifted(const ZDataValue& value) const;

    qint32 m_adapterType;
    // Changed on the chain's thread while readers on other threads add it.
    std::atomic<double> m_offset;
};
