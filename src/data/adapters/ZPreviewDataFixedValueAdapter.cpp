#include "data/adapters/ZPreviewDataFixedValueAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"

ZPreviewDataFixedValueAdapter::ZPreviewDataFixedValueAdapter(unsigned head, unsigned tailSize, const ZDataValue& value)
    : ZPreviewFixedAdapter(ZDataAdapterRank::PreviewFixedValue, head, tailSize, value)
{
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return ReadPoint(index, value);
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetDependentValueText(unsigned index, ZStringDataValue& text) const
{
    return ReadPoint(index, text);
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                                  QVector<ZDataValue>& values) const
{
    return ReadBlock(first, count, values);
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetLastStoredValue(ZDataValue& value) const
{
    value = GetFixedValue();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetLastStoredValueText(ZStringDataValue& text) const
{
    text = GetFixedValue();
    return ZDataResultCode::NoError;
}

ZDataResultCode ZPreviewDataFixedValueAdapter::FindIndexForValue(const ZDataValue&, unsigned&, ZDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetIndependentValue(unsigned, ZDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZPreviewDataFixedValueAdapter::GetIndependentValues(unsigned, unsigned&, QVector<ZDataValue>&) const
{
    return ZDataResultCode::InvalidOperation;
}

void ZPreviewDataFixedValueAdapter::SetSettingValue3(QVariant value)
{
    SetFixedValue(ZDataValue(value.toDouble()));
}

ZDataAdapter* ZPreviewDataFixedValueAdapter::Clone() const
{
    return new ZPreviewDataFixedValueAdapter(GetHead(), GetTailSize(), GetFixedValue());
}

qint32 ZPreviewDataFixedValueAdapter::GetAdapterType() const
{
    return ZDataAdapterType::PreviewFixedValue;
}

ZAdapterSettings ZPreviewDataFixedValueAdapter::GetAdapterSettings() const
{
    return MakeSettings(QVariant(GetHead()), QVariant(GetTailSize()), QVariant(GetFixedValue().ToDouble()));
}

QString ZPreviewDataFixedValueAdapter::GetDebugText() const
{
    return QStringLiteral("PreviewFixedValue\nValue=%1,size=%2")
        .arg(GetFixedValue().ToDouble(), 0, 'g')
        .arg(GetSampleCount());
}
