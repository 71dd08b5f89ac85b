#pragma once

#include "data/adapters/ZDataAdapter.h"

// Cuts the column to a fixed length and adds a constant to its present
// dependent values; texts of blocks and searches by text pass as upstream
// gives them.
class ZPreviewFixedLengthAdapter : public ZDataAdapter {
public:
    ZPreviewFixedLengthAdapter(unsigned length, double offset);

    unsigned GetLength() const { return m_length; }
    double GetOffset() const { return m_offset; }

    unsigned GetSampleCount() const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    // The text of this adapter's value.
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    // The value at the last index inside the length; an empty column
    // answers NoError and leaves the value.
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;

    // The length and the offset.
    void SetSettingValue1(QVariant value) override;
    void SetSettingValue2(QVariant value) override;
    qint32 GetSettingCount() const override { return 2; }

    // Changes past the length are not passed on.
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // The length and the offset.
    ZAdapterSettings GetAdapterSettings() const override;
    QString GetDebugText() const override;

private:
    // The upstream block read cut to the length, plus the offset when asked.
    ZDataResultCode ReadBlock(ZDataResultCode (ZData::IDataRead::*read)(unsigned, unsigned&, QVector<ZDataValue>&)
                                  const,
                              unsigned first, unsigned& count, QVector<ZDataValue>& values, bool shift) const;

    unsigned m_length;
    double m_offset;
};
