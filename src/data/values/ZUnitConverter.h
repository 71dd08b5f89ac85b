#pragma once

#include <QtCore/QVector>

#include "data/values/ZDataValue.h"

// Converts values between the unit they are stored in (the base unit) and
// the unit they are shown in (the converter unit), both of one unit group,
// with the scales and offsets of the units database. A plain record, copied
// freely. While a unit is unset or the two are in different groups it is
// inactive and passes values through unchanged.
class ZUnitConverter {
public:
    // Update's answers.
    static constexpr int Ok = 0;
    static constexpr int UnitUnset = 1;
    static constexpr int DifferentGroups = 2;

    int GetBaseUnit() const { return m_baseUnit; }
    int GetConverterUnit() const { return m_converterUnit; }

    // Each answers 0 without doing anything for the unit already set; else
    // stores it (also as the other unit while that is unset) and answers
    // Update.
    int SetBaseUnit(int unit);
    int SetConverterUnit(int unit);
    // Recomputes the scales and offsets; answers Ok, UnitUnset or
    // DifferentGroups.
    int Update();

    // In place, only for a present value while the converter is active; an
    // imaginary value stays as it is and the attribute word is kept.
    void ConvertToBaseUnit(ZDataValue& value) const;
    void ConvertFromBaseUnit(ZDataValue& value) const;
    // ConvertFromBaseUnit of every value: the read path of every converted
    // column, so the arithmetic stays inline.
    void ConvertFromBaseUnit(QVector<ZDataValue>& values) const;

    // The units are equal, or of one group with exactly equal scales and
    // offsets.
    bool IsIdentity() const;

private:
    bool IsActive() const { return m_active && m_baseUnit != m_converterUnit; }
    bool Converts(const ZDataValue& value) const { return value.IsPresent() && IsActive(); }
    // The steps in this order keep the rounding of converting step by step.
    double ToBase(double x) const { return (x - m_converterOffset) / m_converterScale * m_baseScale + m_baseOffset; }
    double FromBase(double x) const { return (x - m_baseOffset) / m_baseScale * m_converterScale + m_converterOffset; }

    int m_active = 0;
    int m_baseUnit = -1;
    int m_converterUnit = -1;
    // Base and converter unit against the first unit of their group.
    double m_baseScale = 1.0;
    double m_baseOffset = 0.0;
    double m_converterScale = 1.0;
    double m_converterOffset = 0.0;
};
