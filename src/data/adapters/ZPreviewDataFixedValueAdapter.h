#pragma once

#include "data/adapters/ZPreviewFixedAdapter.h"

// The fixed-value preview with a number: the dependent values and texts of
// the tail are the fixed value. Independent values and searches by them are
// not offered.
class ZPreviewDataFixedValueAdapter : public ZPreviewFixedAdapter<ZDataValue> {
public:
    ZPreviewDataFixedValueAdapter(unsigned head, unsigned tailSize, const ZDataValue& value);

    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // The fixed value, and its text.
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    // InvalidOperation.
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;

    // The fixed value, read as a double.
    void SetSettingValue3(QVariant value) override;

    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // The head, the tail size and the fixed value as a double (NaN when imaginary).
    ZAdapterSettings GetAdapterSettings() const override;
    QString GetDebugText() const override;
};
