#include "data/adapters/ZPreviewDataFixedStringValueAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"

ZPreviewDataFixedStringValueAdapter::ZPreviewDataFixedStringValueAdapter(unsigned head, unsigned tailSize,
                                                                         const ZStringDataValue& text)
    : ZPreviewFixedAdapter(ZDataAdapterRank::PreviewFixedStringValue, head, tailSize, text)
{
}

ZDataResultCode ZPreviewDataFixedStringValueAdapter::GetDependentValueText(unsigned index,
                                                                           ZStringDataValue& text) const
{
    return ReadPoint(index, text);
}

ZDataResultCode ZPreviewDataFixedStringValueAdapter::GetDependentValueTexts(unsigned first, unsigned& count,
                                                                            QVector<ZStringDataValue>& texts) const
{
    return ReadBlock(first, count, texts);
}

ZDataResultCode ZPreviewDataFixedStringValueAdapter::GetLastStoredValueText(ZStringDataValue& text) const
{
    text = GetFixedValue();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZPreviewDataFixedStringValueAdapter::FindIndexForValueText(const ZDataValue&, unsigned&,
                                                                           ZStringDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZPreviewDataFixedStringValueAdapter::GetIndependentValue(unsigned, ZDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZPreviewDataFixedStringValueAdapter::GetIndependentValues(unsigned, unsigned&,
                                                                          QVector<ZDataValue>&) const
{
    return ZDataResultCode::InvalidOperation;
}

void ZPreviewDataFixedStringValueAdapter::SetSettingValue3(QVariant value)
{
    SetFixedValue(ZStringDataValue(value.toString()));
}

ZDataAdapter* ZPreviewDataFixedStringValueAdapter::Clone() const
{
    return new ZPreviewDataFixedStringValueAdapter(GetHead(), GetTailSize(), GetFixedValue());
}

qint32 ZPreviewDataFixedStringValueAdapter::GetAdapterType() const
{
    return ZDataAdapterType::PreviewFixedStringValue;
}

ZAdapterSettings ZPreviewDataFixedStringValueAdapter::GetAdapterSettings() const
{
    return MakeSettings(QVariant(GetHead()), QVariant(GetTailSize()), QVariant(GetFixedValue().GetText()));
}

QString ZPreviewDataFixedStringValueAdapter::GetDebugText() const
{
    // One arg call: a text holding "%2" must not take the size.
    return QStringLiteral("PreviewFixedStringValue\nValue=%1,size=%2")
        .arg(GetFixedValue().GetText(), QString::number(GetSampleCount()));
}
