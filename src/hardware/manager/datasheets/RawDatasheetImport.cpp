/*
 * Normalises the attributes of a Sensor element and of the Measurement elements below it, in
 * place, through shared DOM handles. RewriteSensorElement treats the sensor's own attributes, then
 * passes each measurement to RewriteMeasurementElement with one list of visible names, so the
 * outcome for a measurement depends on those before it. The text helpers keep no state: they turn
 * names into tags, units into unit tags and numbers into finite doubles, and answer a fallback
 * instead of failing. Names and units are read before their attributes are removed, so a second
 * run over the same element would find none left.
 */
#include "hardware/manager/datasheets/RawDatasheetImport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <cmath>

#include "core/support/XmlAttributes.h"
#include "hardware/manager/DatasheetNames.h"

namespace {

// One spelling of a unit and the tag it maps to. Rows may share a tag, as "bpm" and "Beats/Min"
// do, and MapUnitAlias matches either field, so a text that already is a tag is accepted too.
struct UnitAliasRow {
    const char16_t* unitText;
    const char16_t* tag;
};

// Order matters: the first matching row wins, so texts that differ only in
// case share the earlier row's tag.
constexpr UnitAliasRow kUnitAliasRows[] = {
    {u"", u"Unitless"}, {u"A", u"A"}, {u"Beats/Min", u"BeatsPerMin"}, {u"bpm", u"BeatsPerMin"},
    {u"Breath/Min", u"BreathPerMin"}, {u"C", u"C"}, {u"Counts/Sample", u"CountsPerSample"}, {u"\uFFFD", u"Deg"},
    {u"\uFFFDC", u"DegC"}, {u"\uFFFDF", u"DegF"}, {u"Deg C", u"DegC"}, {u"Deg F", u"DegF"},
    {u"F", u"F"}, {u"Hz", u"Hz"}, {u"J", u"J"}, {u"J*s", u"Js"},
    {u"K", u"K"}, {u"liters", u"L"}, {u"liters/sec", u"Lps"}, {u"\uFFFDC", u"MicroC"},
    {u"N", u"N"}, {u"NTU", u"NTU"}, {u"Nm", u"Nm"}, {u"N/m^2", u"Nm2"},
    {u"N/m\u00B2", u"Nm\u00B2"}, {u"% max", u"Percentmax"}, {u"% of scale max", u"Percentofscalemax"}, {u"V", u"V"},
    {u"Volts", u"V"}, {u"W", u"W"}, {u"Ws", u"Ws"}, {u"atm", u"atm"},
    {u"cfm", u"cfm"}, {u"cm", u"cm"}, {u"counts", u"counts"}, {u"dBA", u"dBA"},
    {u"dBC", u"dBC"}, {u"days", u"days"}, {u"deg", u"deg"}, {u"deg/s", u"degps"},
    {u"deg/s/s", u"degps2"}, {u"deg/s^2", u"degps2"}, {u"drops", u"drops"}, {u"eV", u"eV"},
    {u"eV*s", u"eVs"}, {u"feet", u"feet"}, {u"ft/s", u"fps"}, {u"ft", u"ft"},
    {u"cubic feet", u"ft3"}, {u"ft^3", u"ft3"}, {u"gauss", u"gauss"}, {u"g/m^3", u"gpm3"},
    {u"g", u"grav"}, {u"hPa", u"hPa"}, {u"hr", u"hours"}, {u"in", u"in"},
    {u"in Hg", u"inHg"}, {u"kPa", u"kPa"}, {u"kWh", u"kWh"}, {u"kg", u"kg"},
    {u"knots", u"knots"}, {u"km/hr", u"kph"}, {u"k/hr", u"kph"}, {u"lb", u"lbs"},
    {u"lux", u"lux"}, {u"m", u"m"}, {u"mA", u"mA"}, {u"mBar", u"mBar"},
    {u"mF", u"mF"}, {u"mL", u"mL"}, {u"mV", u"mV"}, {u"mg/L", u"mgpL"},
    {u"mil", u"mil"}, {u"mils", u"mil"}, {u"min", u"minutes"}, {u"mm", u"mm"},
    {u"mmHg", u"mmHg"}, {u"mm Hg", u"mmHg"}, {u"mph", u"mph"}, {u"m/s", u"mps"},
    {u"ms", u"ms"}, {u"m/s/s", u"ms2"}, {u"m/s^2", u"ms2"}, {u"mT", u"mtesla"},
    {u"nC", u"nC"}, {u"nF", u"nF"}, {u"o.d.", u"od"}, {u"pF", u"pF"},
    {u"%", u"percent"}, {u"pounds", u"lbs"}, {u"ppm", u"ppm"}, {u"ppt", u"ppt"},
    {u"psi", u"psi"}, {u"Pulses", u"pulses"}, {u"rad", u"rad"}, {u"rad/s", u"radps"},
    {u"rad/s/s", u"radps2"}, {u"rad/s^2", u"radps2"}, {u"respirations/min", u"respirationsmin"}, {u"s", u"s"},
    {u"T", u"tesla"}, {u"torr", u"torr"}, {u"\uFFFDC", u"uC"}, {u"\uFFFDF", u"uF"},
    {u"\uFFFDS/cm", u"uSpcm"}, {u"\uFFFDW/m^2", u"uWpm2"}, {u"us", u"us"}, {u"W/m^2", u"wpm2"},
};
// Adding or removing a row means changing this count as well, or the build stops.
static_assert(sizeof kUnitAliasRows / sizeof kUnitAliasRows[0] == 108, "the alias table has 108 rows");

const QString kName = QStringLiteral("Name");
const QString kShortName = QStringLiteral("ShortName");
const QString kInternal = QStringLiteral("Internal");
const QString kVisible = QStringLiteral("Visible");
const QString kDisplay = QStringLiteral("Display");
const QString kParams = QStringLiteral("Params");
const QString kZeroOnRead = QStringLiteral("ZeroOnRead");

int ImportIntegerAttribute(const QDomElement& element, const QString& name)
{
    return DatasheetNames::IntegerAttribute(element, name, 0);
}

// Rewrites each comma-separated item as a number. Empty items vanish and later ones move up, while
// an item that is no number becomes 0: "1.50,,abc" gives "1.5,0", and 1234567 gives "1.23457e+06".
QString NormalisedParams(const QString& text)
{
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The C library's %g: 6 significant digits, the shorter notation.
        items.append(QString::number(RawDatasheetImport::ParseDatasheetNumber(item), 'g', 6));
    }
    return items.join(QLatin1Char(','));
}

// Steps 4.2 to 4.10 for one Measurement; answers whether its Internal
// attribute was non-zero.
bool RewriteMeasurementElement(QDomElement measurement, QStringList& visibleNames)
{
    using RawDatasheetImport::MakeDatasheetTag;
    const QString name = measurement.attribute(kName);
    const QString shortName = measurement.attribute(kShortName);
    // Kept apart from the local flag below, which also turns true for a repeated name: only a
    // measurement marked in the source may set ZeroOnRead on the sensor.
    const bool markedInternal = ImportIntegerAttribute(measurement, kInternal) != 0;
    bool internal = markedInternal;
    if (!internal) {
        // The comparison is exact and covers only unmarked measurements, since a marked one never
        // enters the list. Of two unmarked "Temperature" entries the first gets Visible=1 and the
        // second InternalUnit=1.
        if (visibleNames.contains(name)) {
            // A second visible measurement of that name carries only the unit.
            measurement.setAttribute(QStringLiteral("InternalUnit"), 1);
            internal = true;
        } else {
            measurement.setAttribute(kVisible, 1);
            visibleNames.append(name);
        }
    }
    measurement.setAttribute(DatasheetNames::NameTag, MakeDatasheetTag(name));
    if (!internal) {
        if (!shortName.isEmpty() && shortName != name)
            measurement.setAttribute(QStringLiteral("ShortNameTag"), MakeDatasheetTag(shortName));
        measurement.setAttribute(QStringLiteral("SymbolTag"), QString());
    }
    // The tags above were made from these two, so they can go only now.
    measurement.removeAttribute(kName);
    measurement.removeAttribute(kShortName);
    static const QString zeroFlags[] = {kVisible,
                                        QStringLiteral("VisibleSds"),
                                        kInternal,
                                        QStringLiteral("InternalUnit"),
                                        QStringLiteral("TrevaxoDisplay"),
                                        QStringLiteral("TrevaxoDefault"),
                                        QStringLiteral("OffsetZero"),
                                        kZeroOnRead};
    // Runs after Visible and InternalUnit were decided, so the 1 written above survives while a 0
    // from the source is dropped.
    for (const QString& flag : zeroFlags) {
        if (ImportIntegerAttribute(measurement, flag) == 0)
            measurement.removeAttribute(flag);
    }
    if (internal || measurement.attribute(kDisplay) == QLatin1String("None"))
        measurement.removeAttribute(kDisplay);
    static const QString numbers[] = {QStringLiteral("Accuracy"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                      QStringLiteral("TypicalMin"), QStringLiteral("TypicalMax")};
    // An absent or unreadable number is passed on as 0.
    for (const QString& number : numbers)
        WriteDoubleAttribute(measurement, number, RawDatasheetImport::ParseDatasheetNumber(measurement.attribute(number)));
    const QString params = NormalisedParams(measurement.attribute(kParams));
    // When no item is left, as for a text of commas alone, the attribute keeps its old text.
    if (!params.isEmpty())
        measurement.setAttribute(kParams, params);
    measurement.setAttribute(DatasheetNames::UnitType,
                             RawDatasheetImport::MapUnitAlias(measurement.attribute(DatasheetNames::UnitList)));
    measurement.removeAttribute(DatasheetNames::UnitList);
    return markedInternal;
}

}  // namespace

namespace RawDatasheetImport {

// Different texts can end in the same tag, since spaces and punctuation are dropped: "CO2 Gas" and
// "CO2Gas" both give "CO2Gas".
QString MakeDatasheetTag(const QString& displayText)
{
    if (displayText == QLatin1String("pH"))
        return displayText;
    QString tag;
    tag.reserve(displayText.size());
    // Walks whole code points, so a character outside the 16-bit range is tested and copied as one
    // and not as two surrogates. "ΔT (%)" becomes "deltaUTpercent".
    for (const uint c : displayText.toUcs4()) {
        switch (c) {
        case 0x0394: tag += QLatin1String("deltaU"); break;
        case 0x03C9: tag += QLatin1String("omegaL"); break;
        case 0x03A9: tag += QLatin1String("omegaU"); break;
        case 0x03B8: tag += QLatin1String("thetaL"); break;
        case 0x03B1: tag += QLatin1String("alphaL"); break;
        case 0x03C3: tag += QLatin1String("sigmaL"); break;
        case 0x03BB: tag += QLatin1String("lamdaL"); break;
        case '%': tag += QLatin1String("percent"); break;
        default:
            // Greek letters without a case above, such as β, are letters too and stay as they are.
            if (QChar::isLetterOrNumber(c))
                tag += QString::fromUcs4(&c, 1);
            break;
        }
    }
    return tag;
}

double ParseDatasheetNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // QLocale also accepts "inf" and "nan" as numbers; the finite test turns those into 0, as a
    // failed parse such as "12 V" does.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString MapUnitAlias(const QString& unitText)
{
    // Text and tag of a row are both tried before the next row. So "deg" already matches the tag
    // of the earlier "Deg" row and answers "Deg", and "M/S" answers "mps".
    for (const UnitAliasRow& row : kUnitAliasRows) {
        const QStringView tag(row.tag);
        if (unitText.compare(QStringView(row.unitText), Qt::CaseInsensitive) == 0 ||
            unitText.compare(tag, Qt::CaseInsensitive) == 0)
            return tag.toString();
    }
    return QStringLiteral("?? ") + unitText + QStringLiteral(" ??");
}

void RewriteSensorElement(QDomElement sensor, const QString& sourcePath)
{
    sensor.setAttribute(QStringLiteral("FileName"), sourcePath.isEmpty() ? QString() : QFileInfo(sourcePath).fileName());
    sensor.setAttribute(DatasheetNames::Tag, MakeDatasheetTag(sensor.attribute(kName)));
    sensor.setAttribute(DatasheetNames::IconID, 0);
    sensor.removeAttribute(kName);
    // Lives for one sensor, so the same measurement name may be visible once in each sensor.
    QStringList visibleNames;
    bool anyInternal = false;
    // The rewrite touches attributes only and never the element's place among its siblings, so
    // stepping on from the rewritten element works.
    for (QDomElement measurement = sensor.firstChildElement(DatasheetNames::Measurement); !measurement.isNull();
         measurement = measurement.nextSiblingElement(DatasheetNames::Measurement)) {
        if (RewriteMeasurementElement(measurement, visibleNames))
            anyInternal = true;
    }
    if (anyInternal)
        sensor.setAttribute(kZeroOnRead, 1);
}

}  // namespace RawDatasheetImport
