/*
 * Keeps numbered polynomials, one of which can correct a measurement by the value of another. Add,
 * Set and LoadFromXml fill the map; Activate copies the chosen entry's coefficients and unit
 * scales into members, and Apply works from those copies, so a sample costs no map lookup or unit
 * conversion. Both macros, with their measurements, must be set before Activate or LoadFromXml
 * runs, or no calibration becomes active.
 */
#include "hardware/sensors/PolynomialCalibrationSet.h"

#include "core/support/XmlAttributes.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>

namespace {

const QString PolynomialCalTag = QStringLiteral("PolynomialCal");
const QString IdAttribute = QStringLiteral("ID");
const QString NameAttribute = QStringLiteral("Name");
const QString DateTimeAttribute = QStringLiteral("DateTime");
const QString DependentUnitsAttribute = QStringLiteral("DepUnits");
const QString IndependentUnitsAttribute = QStringLiteral("IndUnits");
const QString CoefficientsAttribute = QStringLiteral("Coefficients");
const QString ActiveIdAttribute = QStringLiteral("ActivePolynomialCalID");
const QString UseRawValuesAttribute = QStringLiteral("UseRawValues");

// The sensor's own slots travel with its memory, not with the settings.
constexpr int FirstSavedId = 4;
// A calibration in these dependent units of a measurement in those is in
// thousandths of the measurement's unit.
constexpr int MilliDependentUnit = 2560;
constexpr int MilliMeasurementUnit = 1280;

// toInt gives 0 for a missing or unreadable attribute, so a child without an ID is stored under id
// 0.
int IntegerAttributeOrZero(const QDomElement& element, const QString& name)
{
    return element.attribute(name).toInt();
}

}  // namespace

PolynomialCalibrationSet::PolynomialCalibrationSet(int independentMeasurementId)
    : m_independentMeasurementId(independentMeasurementId)
{
}

// The search for a free id starts at m_nextFreeId, which moves up but never back. In a new set,
// two adds with id -1 give 10 and 11; a third that asks for 10 finds it taken and gets 12.
int PolynomialCalibrationSet::Add(const PolynomialCalEntry& entry, int requestedId)
{
    int id = requestedId;
    if (id < 0 || m_entries.contains(id)) {
        while (m_entries.contains(m_nextFreeId))
            ++m_nextFreeId;
        id = m_nextFreeId;
    }
    m_entries.insert(id, entry);
    return id;
}

// The pointer leads into the map, so it must not be kept across a later change to the entries.
const PolynomialCalEntry* PolynomialCalibrationSet::Find(int id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.constEnd() ? nullptr : &found.value();
}

// Replacing the entry of the active id leaves the copied coefficients and scales in use; Activate
// has to run again before Apply sees the new ones.
bool PolynomialCalibrationSet::Set(int id, const PolynomialCalEntry& entry)
{
    m_entries.insert(id, entry);
    return true;
}

bool PolynomialCalibrationSet::Remove(int id)
{
    return m_entries.remove(id) > 0;
}

// Count 0 is what makes Apply return its value unchanged, so the old coefficients and scales can
// stay in their members unread.
void PolynomialCalibrationSet::Deactivate()
{
    m_activeId = 0;
    m_activeCoefficientCount = 0;
}

bool PolynomialCalibrationSet::Activate(int id)
{
    const PolynomialCalEntry* entry = Find(id);
    const bool macrosKnown = m_dependentMacro && m_dependentMacro->GetMeasurement() && m_independentMacro &&
                             m_independentMacro->GetMeasurement();
    // More coefficients than Apply uses would be active without correcting
    // anything, so such a calibration is not made active at all.
    if (!entry || !macrosKnown || entry->coefficients.size() > MaxCoefficients) {
        Deactivate();
        return false;
    }
    qDebug().noquote() << QStringLiteral("*************** Cal Coefficients ****************");
    m_activeId = id;
    // An entry without coefficients still becomes active, but with count 0 it corrects nothing.
    m_activeCoefficientCount = static_cast<int>(entry->coefficients.size());
    for (int k = 0; k < m_activeCoefficientCount; ++k) {
        m_activeCoefficients[k] = entry->coefficients[k];
        qDebug().noquote() << QString::asprintf("%c = %e", 'A' + k, m_activeCoefficients[k]);
    }
    // Id and count are already set here, so a failed conversion must clear them, or Apply would
    // combine the new polynomial with the old scales.
    if (!ComputeScales(*entry)) {
        Deactivate();
        return false;
    }
    return true;
}

// Uses both macros and their measurements untested; Activate has checked them. The scales are
// written only after both conversions succeed.
bool PolynomialCalibrationSet::ComputeScales(const PolynomialCalEntry& entry)
{
    const int dependentUnit = m_dependentMacro->GetMeasurement()->GetUnitType();
    // This pair of units bypasses the unit database, and the independent value is taken as it
    // comes.
    if (entry.dependentUnit == MilliDependentUnit && dependentUnit == MilliMeasurementUnit) {
        m_independentScale = 1.0;
        m_dependentScale = 0.001;
        return true;
    }
    const ZDatasheetDatabase& units = m_units ? *m_units : ZDatasheetDatabase::Instance();
    double independentScale = 1.0;
    double dependentScale = 1.0;
    double unusedOffset = 0.0;
    if (!units.GetUnitConversion(entry.independentUnit, m_independentMacro->GetMeasurement()->GetUnitType(),
                                 independentScale, unusedOffset) ||
        !units.GetUnitConversion(entry.dependentUnit, dependentUnit, dependentScale, unusedOffset))
        return false;
    m_independentScale = independentScale;
    m_dependentScale = dependentScale;
    return true;
}

double PolynomialCalibrationSet::Apply(double value, double independentValue) const
{
    if (m_useRawValues || m_activeCoefficientCount == 0)
        return value;
    // The scale leads from the calibration's unit to the measurement's, so dividing by it brings
    // the value back into the unit the polynomial was made for.
    const double x = independentValue / m_independentScale;
    // Horner's scheme from the highest power down: coefficients 1, 2, 3 at x = 2 give 3, then 8,
    // then 17, which is 1 + 2 * 2 + 3 * 4.
    double polynomial = 0.0;
    for (int k = m_activeCoefficientCount - 1; k >= 0; --k)
        polynomial = polynomial * x + m_activeCoefficients[k];
    return value - m_dependentScale * polynomial;
}

// A QDomElement is a handle on a shared node, so writing through this copy changes the caller's
// document.
bool PolynomialCalibrationSet::SaveToXml(QDomElement settings) const
{
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        if (it.key() < FirstSavedId)
            continue;
        const PolynomialCalEntry& entry = it.value();
        QDomElement element = AppendChildElement(settings, PolynomialCalTag);
        element.setAttribute(IdAttribute, it.key());
        element.setAttribute(NameAttribute, entry.name);
        element.setAttribute(DateTimeAttribute, entry.dateTime.toString(Qt::ISODate));
        element.setAttribute(DependentUnitsAttribute, entry.dependentUnit);
        element.setAttribute(IndependentUnitsAttribute, entry.independentUnit);
        // Twelve significant digits are written, so a reloaded coefficient can differ slightly
        // from the one in memory.
        QStringList coefficients;
        for (int k = 0; k < std::min<int>(entry.coefficients.size(), StoredCoefficients); ++k)
            coefficients.append(QString::number(entry.coefficients[k], 'g', 12));
        element.setAttribute(CoefficientsAttribute, coefficients.join(QLatin1Char(',')));
    }
    // An active id below 4 is written although its entry is not; it takes effect on loading only
    // if the set already holds that slot.
    WriteIntAttribute(settings, ActiveIdAttribute, m_activeId);
    WriteBoolAttribute(settings, UseRawValuesAttribute, m_useRawValues);
    return true;
}

// Loading adds to the set without clearing it; of two children with the same id the later one
// wins.
bool PolynomialCalibrationSet::LoadFromXml(const QDomElement& settings)
{
    for (QDomElement element = settings.firstChildElement(PolynomialCalTag); !element.isNull();
         element = element.nextSiblingElement(PolynomialCalTag)) {
        PolynomialCalEntry entry;
        entry.name = element.attribute(NameAttribute);
        entry.dateTime = QDateTime::fromString(element.attribute(DateTimeAttribute), Qt::ISODate);
        entry.dependentUnit = IntegerAttributeOrZero(element, DependentUnitsAttribute);
        entry.independentUnit = IntegerAttributeOrZero(element, IndependentUnitsAttribute);
        // Skipping empty parts lets an empty attribute give no coefficients instead of a single 0.
        const QStringList parts = element.attribute(CoefficientsAttribute).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& part : parts)
            entry.coefficients.append(part.toDouble());
        m_entries.insert(IntegerAttributeOrZero(element, IdAttribute), entry);
    }
    // Runs after the loop because Activate looks the id up among the stored entries.
    if (settings.hasAttribute(ActiveIdAttribute))
        Activate(IntegerAttributeOrZero(settings, ActiveIdAttribute));
    ReadBoolAttribute(settings, UseRawValuesAttribute, m_useRawValues);
    return true;
}
