#include "data/measurements/single/ZSingleValueDataSource.h"

#include "core/support/XmlAttributes.h"
#include "data/adapters/ZConstantDataAdapter.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/single/ZSingleValueChangedEventArgs.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/ZUnitConverter.h"

namespace {
const QString kValueAttribute = QStringLiteral("Value");
const QString kDataSymbolElement = QStringLiteral("DataSymbol");
}  // namespace

ZSingleValueDataSource::ZSingleValueDataSource(const QUuid& euid) : ZDataSource(euid) {}

ZDataResultCode ZSingleValueDataSource::SetValue(const ZDataValue& value)
{
    if (!value.IsValid())
        return ZDataResultCode::NoError;
    // Only a held number can be equal: an empty value holds 0.0 as well, and
    // taking that for equal would leave a new constant empty when it is set
    // to 0.
    if (m_value.IsPresent() && m_value.ToDouble() == value.ToDouble())
        return ZDataResultCode::NoError;
    ZData::ZSingleValueChangedEventArgs args(m_value, value);
    m_value = value;
    ResetAccuracyDefaults();
    RaiseSingleValueChanged(args);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZSingleValueDataSource::SetValueInDefaultUnits(const ZDataValue& value)
{
    ZDataValue converted = value;
    if (GetBaseUnit() != GetDefaultUnit())
        ConvertBetween(converted, GetDefaultUnit(), true);
    return SetValue(converted);
}

ZDataResultCode ZSingleValueDataSource::SetValueInUnit(const ZDataValue& value, int unit)
{
    ZDataValue converted = value;
    if (unit != GetBaseUnit() && !ConvertBetween(converted, unit, true))
        return ZDataResultCode::InvalidOperation;
    return SetValue(converted);
}

ZDataResultCode ZSingleValueDataSource::GetValue(ZDataValue& out) const
{
    out = m_value;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZSingleValueDataSource::GetValueInDefaultUnits(ZDataValue& out) const
{
    out = m_value;
    if (GetBaseUnit() != GetDefaultUnit())
        ConvertBetween(out, GetDefaultUnit(), false);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZSingleValueDataSource::GetValueInUnit(ZDataValue& out, int unit) const
{
    out = m_value;
    if (unit != GetBaseUnit() && !ConvertBetween(out, unit, false))
        return ZDataResultCode::InvalidOperation;
    return ZDataResultCode::NoError;
}

bool ZSingleValueDataSource::ConvertBetween(ZDataValue& value, int unit, bool toBase) const
{
    ZUnitConverter converter;
    converter.SetBaseUnit(GetBaseUnit());
    converter.SetConverterUnit(unit);
    if (converter.Update() != ZUnitConverter::Ok)
        return false;
    if (toBase)
        converter.ConvertToBaseUnit(value);
    else
        converter.ConvertFromBaseUnit(value);
    return true;
}

void ZSingleValueDataSource::SetDataSymbol(const ZDataSymbol& symbol)
{
    if (m_symbolAssigned && !(symbol != m_dataSymbol))
        return;
    m_symbolAssigned = true;
    m_dataSymbol = symbol;
    ZData::ZDataSymbolChangedEventArgs args(m_dataSymbol);
    RaiseDataSymbolChanged(args);
}

const ZDataSymbol& ZSingleValueDataSource::GetDataSymbol()
{
    if (!m_symbolAssigned) {
        m_symbolAssigned = true;
        m_dataSymbol = ZDataSymbol::NextSymbol();
    }
    return m_dataSymbol;
}

ZConstantDataAdapter* ZSingleValueDataSource::CreateConstantAdapter()
{
    return new ZConstantDataAdapter(GetSingleValueInterface());
}

void ZSingleValueDataSource::ResetAccuracyDefaults()
{
    SetDefaultMinimumDisplayValue(m_value.ToDouble());
    SetDefaultMaximumDisplayValue(m_value.ToDouble());
    ZDataSource::SetDefaultAccuracy(0.0);
}

void ZSingleValueDataSource::SaveToXml(QDomElement& element) const
{
    ZDataSource::SaveToXml(element);
    WriteDoubleAttribute(element, kValueAttribute, m_value.ToDouble());
    QDomElement symbol = AppendChildElement(element, kDataSymbolElement);
    m_dataSymbol.SaveToXml(symbol);
}

bool ZSingleValueDataSource::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    m_value = ZDataValue(element.attribute(kValueAttribute).toDouble());
    const QDomElement symbol = element.firstChildElement(kDataSymbolElement);
    if (!symbol.isNull()) {
        m_dataSymbol.LoadFromXml(symbol);
        m_symbolAssigned = true;
    }
    return true;
}

void ZSingleValueDataSource::AnnounceDestruction()
{
    AnnounceDeletion();
}
