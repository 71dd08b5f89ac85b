#include "data/values/ZPhysicalQuantity.h"

#include <QtXml/QDomElement>

#include "data/values/UnitIds.h"

namespace {

const QString UnitsAttribute = QStringLiteral("Units");

}  // namespace

ZPhysicalQuantity::ZPhysicalQuantity(const ZDataValue& value, int unit)
    : ZDataValue(value), m_unit(unit)
{
}

ZPhysicalQuantity::ZPhysicalQuantity(int value, int unit)
    : ZDataValue(static_cast<double>(value)), m_unit(unit)
{
}

ZPhysicalQuantity::ZPhysicalQuantity(double value, int unit)
    : ZDataValue(value), m_unit(unit)
{
}

bool ZPhysicalQuantity::IsValid() const
{
    return ZDataValue::IsValid() && m_defined;
}

void ZPhysicalQuantity::SaveToXml(QDomElement& element) const
{
    ZDataValue::SaveToXml(element);
    element.setAttribute(UnitsAttribute, QString::number(m_unit));
}

bool ZPhysicalQuantity::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    ZDataValue::LoadFromXml(element);
    m_unit = element.attribute(UnitsAttribute).toInt(nullptr, 10);
    return true;
}

QString ZPhysicalQuantity::ToString() const
{
    return QString::asprintf("%lf ", ToDouble()) + GetUnitName(m_unit);
}

QString ZPhysicalQuantity::ToDebugString() const
{
    return QStringLiteral("{Value: %1, Units: %2}").arg(ToDouble()).arg(m_unit);
}

bool ZPhysicalQuantity::ConvertThrough(std::span<const UnitConversion> table, int unit)
{
    for (const UnitConversion& entry : table) {
        if (entry.from == m_unit && entry.to == unit) {
            static_cast<ZDataValue&>(*this) = ZDataValue(entry.function(ToDouble()));
            m_unit = unit;
            m_defined = true;
            return true;
        }
    }
    return false;
}

std::span<const ZPhysicalQuantity::UnitConversion> ZPhysicalQuantity::TimeConversions()
{
    using namespace UnitIds;
    static constexpr UnitConversion Table[] = {
        {Hours, Seconds, [](double x) { return x * 3600; }},
        {Minutes, Seconds, [](double x) { return x * 60; }},
        {Seconds, Hours, [](double x) { return x * 0.0002777777777777778; }},
        {Seconds, Minutes, [](double x) { return x * 0.016666666666666666; }},
        {Seconds, Seconds, [](double x) { return x; }},
        {Seconds, Microseconds, [](double x) { return x * 1000000; }},
        {Seconds, Milliseconds, [](double x) { return x * 1000; }},
        {Milliseconds, Seconds, [](double x) { return x * 0.001; }},
        {Microseconds, Seconds, [](double x) { return x * 1e-6; }},
    };
    return Table;
}
