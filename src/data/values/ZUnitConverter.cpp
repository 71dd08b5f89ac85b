#include "data/values/ZUnitConverter.h"

#include "data/values/ZUnitsDatabase.h"

int ZUnitConverter::SetBaseUnit(int unit)
{
    if (unit == m_baseUnit)
        return Ok;
    m_baseUnit = unit;
    if (m_converterUnit == -1)
        m_converterUnit = unit;
    return Update();
}

int ZUnitConverter::SetConverterUnit(int unit)
{
    if (unit == m_converterUnit)
        return Ok;
    m_converterUnit = unit;
    if (m_baseUnit == -1)
        m_baseUnit = unit;
    return Update();
}

int ZUnitConverter::Update()
{
    m_active = 0;
    m_baseScale = m_converterScale = 1.0;
    m_baseOffset = m_converterOffset = 0.0;
    if (m_baseUnit == -1 || m_converterUnit == -1)
        return UnitUnset;
    if (!ZUnitsDatabase::AreUnitsInSameGroup(m_baseUnit, m_converterUnit))
        return DifferentGroups;
    if (m_baseUnit == m_converterUnit)
        return Ok;
    m_active = 1;
    const ZUnitsDatabase::UnitRecord reference =
        ZUnitsDatabase::GetUnitConversion(ZUnitsDatabase::GetUnitGroup(m_baseUnit));
    const ZUnitsDatabase::UnitRecord base = ZUnitsDatabase::GetUnitConversion(m_baseUnit);
    const ZUnitsDatabase::UnitRecord converter = ZUnitsDatabase::GetUnitConversion(m_converterUnit);
    // The database refuses units of scale 0, so these divisions are sound.
    m_baseScale = base.scale / reference.scale;
    m_baseOffset = base.offset - reference.offset;
    m_converterScale = converter.scale / reference.scale;
    m_converterOffset = converter.offset - reference.offset;
    return Ok;
}

void ZUnitConverter::ConvertToBaseUnit(ZDataValue& value) const
{
    if (Converts(value) && value.IsPresentReal())
        value = ZDataValue(value.GetAttributes(), ToBase(value.GetStoredValue()));
}

void ZUnitConverter::ConvertFromBaseUnit(ZDataValue& value) const
{
    if (Converts(value) && value.IsPresentReal())
        value = ZDataValue(value.GetAttributes(), FromBase(value.GetStoredValue()));
}

void ZUnitConverter::ConvertFromBaseUnit(QVector<ZDataValue>& values) const
{
    if (!IsActive())
        return;
    for (ZDataValue& value : values) {
        if (value.IsPresentReal())
            value = ZDataValue(value.GetAttributes(), FromBase(value.GetStoredValue()));
    }
}

bool ZUnitConverter::IsIdentity() const
{
    if (m_baseUnit == m_converterUnit)
        return true;
    return ZUnitsDatabase::AreUnitsInSameGroup(m_baseUnit, m_converterUnit) && m_baseScale == m_converterScale &&
           m_baseOffset == m_converterOffset;
}
