#pragma once

#include "data/adapters/ZPreviewFixedAdapter.h"

// The fixed-value preview with a text: the dependent texts of the tail are
// the fixed text; dependent values come from upstream for every index.
// Independent values and searches by text are not offered.
class ZPreviewDataFixedStringValueAdapter : public ZPreviewFixedAdapter<ZStringDataValue> {
public:
    ZPreviewDataFixedStringValueAdapter(unsigned head, unsigned tailSize, const ZStringDataValue& text);

    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    // The fixed text.
    ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const override;
    // InvalidOperation.
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;

    // The fixed text, read as a string.
    void SetSettingValue3(QVariant value) override;

    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // The head, the tail size and the text.
    ZAdapterSettings GetAdapterSettings() const override;
    QString GetDebugText() const override;
};
