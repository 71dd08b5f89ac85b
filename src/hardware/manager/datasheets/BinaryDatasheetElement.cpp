// The decoded datasheet written as a Sensor element of the datasheets.xml
// form, with its numbers as the sensor stores them.
#include "hardware/manager/datasheets/BinaryDatasheet.h"

#include <QtCore/QStringList>

#include "core/support/XmlAttributes.h"
#include "hardware/manager/DatasheetNames.h"

namespace {

// The top bit picks the unit and is not part of the value: 0x8000000A gives "10s", while 100 gives
// "100Hz".
QString DatasheetRateText(quint32 rate)
{
    if (rate & BinaryDatasheet::PeriodFlag)
        return QString::number(rate & ~BinaryDatasheet::PeriodFlag) + QLatin1Char('s');
    return QString::number(rate) + QStringLiteral("Hz");
}

// Two lowercase hex digits per byte in stored order, without separators, so the 32 bytes give 64
// characters.
QString DatasheetIconText(const std::array<quint8, BinaryDatasheet::IconBytes>& icon)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(icon.data()), int(icon.size())).toHex());
}

// The decoder hands over 0 to 255, of which 0 to 4 index the names; a further name needs the upper
// bound raised with it.
QString DatasheetDisplayName(int display)
{
    static const char* const names[] = {"None", "Digits", "Graph", "Table", "Meter"};
    return display >= 0 && display <= 4 ? QString::fromLatin1(names[display]) : QStringLiteral("Unknown");
}

// The sub-kinds go with those of ConversionParamCount in the decoder, which sets how many numbers
// end up in Params. One without a name, such as 11, is still written, as "Unknown".
QString ConversionTypeName(int subKind)
{
    switch (subKind) {
    case 1: return QStringLiteral("Smooth");
    case 2: return QStringLiteral("Rate");
    case 3: return QStringLiteral("USoundPos");
    case 4: return QStringLiteral("RotaryPos");
    case 5: return QStringLiteral("Derivative");
    case 6: return QStringLiteral("Absorbance");
    case 7: return QStringLiteral("LinearConv");
    case 13: return QStringLiteral("Temperature");
    case 14: return QStringLiteral("JxTemperature");
    case 15: return QStringLiteral("Period");
    default: return QStringLiteral("Unknown");
    }
}

// Reads the same field as ConversionTypeName but with its own numbers: 8 has a name here and none
// there, so the macro type must be told apart first.
QString CombinationTypeName(int subKind)
{
    switch (subKind) {
    case 8: return QStringLiteral("TwoInputCombo");
    case 9: return QStringLiteral("TwoInputVector");
    case 10: return QStringLiteral("ThreeInputVector");
    default: return QStringLiteral("Unknown");
    }
}

void WriteMacroAttributes(QDomElement& element, const BinaryDatasheet::Measurement& measurement)
{
    const QString type = QStringLiteral("Type");
    const QString dataSize = QStringLiteral("DataSize");
    switch (measurement.macroType) {
    case BinaryDatasheet::MacroDirect:
        element.setAttribute(type, QStringLiteral("Direct"));
        element.setAttribute(dataSize, measurement.dataSize);
        break;
    case BinaryDatasheet::MacroRawAnalog:
        element.setAttribute(type, QStringLiteral("RawAnalog"));
        element.setAttribute(dataSize, measurement.dataSize);
        break;
    case BinaryDatasheet::MacroRawDigital:
        element.setAttribute(type, QStringLiteral("RawDigital"));
        element.setAttribute(dataSize, measurement.dataSize);
        break;
    case BinaryDatasheet::MacroFactoryCal:
        element.setAttribute(type, QStringLiteral("FactoryCal"));
        break;
    case BinaryDatasheet::MacroConversion:
        element.setAttribute(type, ConversionTypeName(measurement.subKind));
        break;
    case BinaryDatasheet::MacroUserCal: {
        element.setAttribute(type, QStringLiteral("UserCal"));
        // Lowest bit first: flags of 5 become "1,0,1,0". The decoder keeps just these four bits.
        QStringList bits;
        for (int bit = 0; bit < 4; ++bit)
            bits.append(QString::number((measurement.calFlags >> bit) & 1));
        element.setAttribute(QStringLiteral("CalFlags"), bits.join(QLatin1Char(',')));
        break;
    }
    case BinaryDatasheet::MacroCombination:
        element.setAttribute(type, CombinationTypeName(measurement.subKind));
        break;
    default:
        break;
    }
    // Params and Inputs depend on what was read, not on the type; an empty list leaves its
    // attribute out rather than writing it empty.
    if (!measurement.params.isEmpty()) {
        // Six significant digits: 0.123456789 is written as 0.123457 and 1234567 as 1.23457e+06.
        // QString::number uses a point in every locale, so the comma stays free as the separator.
        QStringList params;
        for (double param : measurement.params)
            params.append(QString::number(param, 'g', 6));
        element.setAttribute(QStringLiteral("Params"), params.join(QLatin1Char(',')));
    }
    if (!measurement.inputs.isEmpty()) {
        QStringList inputs;
        for (int input : measurement.inputs)
            inputs.append(QString::number(input));
        element.setAttribute(QStringLiteral("Inputs"), inputs.join(QLatin1Char(',')));
    }
}

void WriteMeasurementElement(QDomElement& element, const BinaryDatasheet::Measurement& measurement)
{
    WriteMacroAttributes(element, measurement);
    element.setAttribute(DatasheetNames::ID, measurement.id);
    element.setAttribute(QStringLiteral("Name"), measurement.name);
    element.setAttribute(QStringLiteral("Units"), measurement.units);
    // The flags are written as 1 or 0. For a sensor with a version below 2.0, ReadFlags leaves
    // Internal, ZeroOnRead and OffsetZero at 0 and TrevaxoDisplay at 1.
    element.setAttribute(QStringLiteral("VisibleSds"), int(measurement.visibleSds));
    element.setAttribute(QStringLiteral("Internal"), int(measurement.internal));
    element.setAttribute(QStringLiteral("TrevaxoDefault"), int(measurement.trevaxoDefault));
    element.setAttribute(QStringLiteral("TrevaxoDisplay"), int(measurement.trevaxoDisplay));
    element.setAttribute(QStringLiteral("ZeroOnRead"), int(measurement.zeroOnRead));
    element.setAttribute(QStringLiteral("OffsetZero"), int(measurement.offsetZero));
    WriteDoubleAttribute(element, QStringLiteral("Accuracy"), measurement.accuracy);
    element.setAttribute(QStringLiteral("Precision"), measurement.precision);
    element.setAttribute(QStringLiteral("Display"), DatasheetDisplayName(measurement.display));
    WriteDoubleAttribute(element, QStringLiteral("Minimum"), measurement.minimum);
    WriteDoubleAttribute(element, QStringLiteral("Maximum"), measurement.maximum);
    WriteDoubleAttribute(element, QStringLiteral("TypicalMin"), measurement.typicalMin);
    WriteDoubleAttribute(element, QStringLiteral("TypicalMax"), measurement.typicalMax);
}

}  // namespace

// The element is taken by value, but a copy of a QDomElement refers to the same node, so the
// caller's element changes. False means a null element and nothing else: LastError is not looked
// at, so call this after a Decode that returned true.
bool BinaryDatasheet::WriteToElement(QDomElement element) const
{
    if (element.isNull())
        return false;
    element.setAttribute(DatasheetNames::ID, m_sensorId);
    element.setAttribute(QStringLiteral("MaxDatasheet"), m_maxDatasheet);
    element.setAttribute(QStringLiteral("FloatParams"), int(m_floatNumbers));
    element.setAttribute(QStringLiteral("Class"), m_class);
    // Unpacks what ParseVersion packed. The minor number loses its leading zeros: "2.01" comes out
    // as "2.1", while "2.10" stays "2.10".
    element.setAttribute(QStringLiteral("Version"),
                         QStringLiteral("%1.%2").arg(m_version >> 16).arg(m_version & 0xFFFFu));
    element.setAttribute(QStringLiteral("Model"), m_model);
    element.setAttribute(QStringLiteral("Name"), m_name);
    element.setAttribute(QStringLiteral("Latency"), m_latency);
    element.setAttribute(QStringLiteral("Warmup"), m_warmup);
    element.setAttribute(QStringLiteral("Icon"), DatasheetIconText(m_icon));
    element.setAttribute(QStringLiteral("MinRate"), DatasheetRateText(m_minRate));
    element.setAttribute(QStringLiteral("MaxRate"), DatasheetRateText(m_maxRate));
    element.setAttribute(QStringLiteral("DefaultRate"), DatasheetRateText(m_defaultRate));
    // A successful Decode has sorted the records, so they are written in ascending ID order
    // whatever order the sensor stored.
    for (const Measurement& measurement : m_measurements) {
        QDomElement child = AppendChildElement(element, DatasheetNames::Measurement);
        WriteMeasurementElement(child, measurement);
    }
    // The commands come from the extension block, so a sensor with a version below 2.0 has none to
    // write.
    for (const SupportedCommand& command : m_commands) {
        QDomElement child = AppendChildElement(element, QStringLiteral("SupportedCmd"));
        child.setAttribute(DatasheetNames::ID, command.id);
        child.setAttribute(QStringLiteral("Size"), command.size);
    }
    return true;
}

// Looks at direct children in document order, so of two with the same ID the first is returned.
QDomElement FindMeasurementElement(const QDomElement& element, int id)
{
    for (QDomElement child = element.firstChildElement(DatasheetNames::Measurement); !child.isNull();
         child = child.nextSiblingElement(DatasheetNames::Measurement)) {
        bool ok = false;
        // A missing or unreadable ID gives the value 0; without the check of ok, a search for ID 0
        // would match it. "007" reads as 7, while "0x10" is rejected in base 10.
        const int value = child.attribute(DatasheetNames::ID).toInt(&ok, 10);
        if (ok && value == id)
            return child;
    }
    return {};
}
