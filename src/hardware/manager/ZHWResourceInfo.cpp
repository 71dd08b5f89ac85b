/*
 * Turns ids and tags of the datasheet database into display names and image paths. Reload reads
 * the string tables of the user's language, then fills the interface names from them and the
 * generic measurement tags from the database. A typical name lookup asks the database for a tag
 * and the string tables for its text, with a fallback when there is none. The database owns this
 * registry and is asked through a reference, so its document must be in place before Reload; the
 * map of generic measurement units is built later, on request.
 */
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

#include "core/files/ApplicationFolders.h"
#include "core/text/ZLocaleSettings.h"
#include "data/values/UnitIds.h"
#include "data/values/ZUnitsDatabase.h"
#include "hardware/manager/DatasheetNames.h"
#include "hardware/manager/InterfaceTypeTable.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {

// Image kind whose file name is formed from the interface type code.
constexpr int InterfaceIconImageKind = 1;

const QString GenericMeasurementWithoutName = QStringLiteral("None");

}  // namespace

// Only the reference may be stored here: the database builds this registry as its first member,
// before its document and records exist, so no query can be made yet.
ZHWResourceInfo::ZHWResourceInfo(const ZDatasheetDatabase& datasheets) : m_datasheets(datasheets) {}

ZHWResourceInfo& ZHWResourceInfo::Instance()
{
    return ZDatasheetDatabase::Instance().Resources();
}

void ZHWResourceInfo::Reload()
{
    m_strings.Clear();
    m_interfaceNames.clear();
    m_genericMeasurementTags.clear();
    // This map is filled on request, so without the clear it would keep names of the previous
    // language.
    m_genericMeasurementUnits.clear();
    BuildStringMaps();
}

void ZHWResourceInfo::BuildStringMaps()
{
    const QString language = ZLocaleSettings::Instance().GetLanguageAbbreviation();
    qDebug().noquote() << QStringLiteral("Inside ZHWResourceInfo::BuildStringMaps(), STARTING pass #1");
    QFile file(GetSensorsFolder() + QStringLiteral("DatasheetStrings_") + language + QStringLiteral(".txt"));
    if (file.open(QIODevice::ReadOnly)) {
        m_strings.Read(file);
        file.close();
        qDebug().noquote() << QStringLiteral("Inside ZHWResourceInfo::BuildStringMaps(), ENDING pass #1");
    }
    // Both run even if the file could not be opened; the lookups then use their fallbacks. The
    // interface names need the strings read above.
    FillInterfaceNames();
    FillGenericMeasurementTags();
}

void ZHWResourceInfo::FillInterfaceNames()
{
    // A missing text is stored as an empty name, which GetInterfaceName treats as none.
    for (const InterfaceTypeRow& row : InterfaceTypeTable)
        m_interfaceNames.insert(row.code, m_strings.interfaces.value(QString::fromLatin1(row.tag)));
}

void ZHWResourceInfo::FillGenericMeasurementTags()
{
    QStringList tags;
    QList<int> ids;
    m_datasheets.GetGenericMeasurements(tags, ids);
    for (int i = 0; i < tags.size(); ++i)
        m_genericMeasurementTags.insert(ids[i], tags[i]);
}

QString ZHWResourceInfo::GetSensorsFolder() const
{
    return GetCommonResourcePath() + QLatin1Char('/') + m_sensorsSubfolder + QLatin1Char('/');
}

QString ZHWResourceInfo::GetFirmwareFolder() const
{
    return QDir(GetCommonResourcePath()).absolutePath() + QStringLiteral("/Firmware/");
}

QString ZHWResourceInfo::GetHardwareImagesFolder() const
{
    return QDir::fromNativeSeparators(GetCommonResourcePath()) + QStringLiteral("/Images/Hardware/");
}

QString ZHWResourceInfo::GetSensorIconPath(int sensorId) const
{
    const int iconId = m_datasheets.GetSensorIconId(sensorId);
    if (iconId == 0)
        return {};
    const QString stem = GetHardwareImagesFolder() + QStringLiteral("Icon") + QString::number(iconId);
    // For icon id 12 this tries Icon12.ico, then Icon12.png; Icon12.svg is answered without a
    // check that it exists.
    for (const char* extension : {".ico", ".png"}) {
        const QString path = stem + QLatin1String(extension);
        if (QFileInfo::exists(path))
            return path;
    }
    return stem + QStringLiteral(".svg");
}

QString ZHWResourceInfo::GetInterfaceImagePath(int interfaceType, int kind) const
{
    // Code 7 gives Icon7r.png, with no database lookup and no check that the file exists.
    if (kind == InterfaceIconImageKind)
        return GetHardwareImagesFolder() + QStringLiteral("Icon%1r.png").arg(interfaceType);
    QDomElement element;
    if (!m_datasheets.GetInterfaceElement(interfaceType, element) ||
        !element.hasAttribute(DatasheetNames::DiscoveryImage))
        return {};
    return GetHardwareImagesFolder() + element.attribute(DatasheetNames::DiscoveryImage);
}

QString ZHWResourceInfo::Untranslated(const QString& text) const
{
    return m_unknownMarker + text + m_unknownMarker;
}

QString ZHWResourceInfo::TranslateOrMark(const QMap<QString, QString>& map, const QString& tag) const
{
    if (tag.isEmpty())
        return {};
    const QString text = map.value(tag);
    return text.isEmpty() ? Untranslated(tag) : text;
}

QString ZHWResourceInfo::TranslateSensorString(const QString& tag) const
{
    const QString text = m_strings.sensors.value(tag);
    // The %1 leaves a place for a later arg() call in the untranslated form. An empty tag is not
    // caught here, unlike in TranslateOrMark.
    return text.isEmpty() ? Untranslated(tag + QStringLiteral("%1")) : text;
}

QString ZHWResourceInfo::TranslateMeasurementName(const QString& tag) const
{
    return TranslateOrMark(m_strings.measurements, tag);
}

QString ZHWResourceInfo::TranslateSymbol(const QString& tag) const
{
    return TranslateOrMark(m_strings.symbols, tag);
}

QString ZHWResourceInfo::TranslateDescription(const QString& tag) const
{
    return TranslateOrMark(m_strings.descriptions, tag);
}

QString ZHWResourceInfo::TranslateInterfaceString(const QString& tag) const
{
    const QString text = m_strings.interfaces.value(tag);
    // Falls back to the bare tag, without the markers that TranslateOrMark adds.
    return text.isEmpty() ? tag : text;
}

QString ZHWResourceInfo::GetSensorName(int sensorId) const
{
    const QString tag = m_datasheets.GetSensorTag(sensorId);
    // There are two fallbacks: an id without a tag gives a marked sensor42, a tag without a
    // translation gives the marked tag.
    if (tag.isEmpty())
        return Untranslated(QStringLiteral("sensor%1").arg(sensorId));
    return TranslateOrMark(m_strings.sensors, tag);
}

QString ZHWResourceInfo::GetMeasurementName(int sensorId, int measurementId) const
{
    const QString tag = m_datasheets.GetMeasurementNameTag(sensorId, measurementId);
    if (tag.isEmpty())
        return Untranslated(QStringLiteral("sensor%1:measurement%2").arg(sensorId).arg(measurementId));
    return TranslateOrMark(m_strings.measurements, tag);
}

QString ZHWResourceInfo::GetUnitName(int unit) const
{
    // -1 is what FindUnitId answers for an unknown tag; such ids get an empty name instead of a
    // marked one.
    if (unit == 0 || unit == -1 || ZUnitsDatabase::IsCustomUnit(unit))
        return {};
    const QString tag = m_datasheets.GetUnitTag(unit);
    if (tag.isEmpty()) {
        // The ids the program itself uses (nanometres for wavelengths, say)
        // keep their built-in names where the datasheets define no unit.
        const QString builtIn = FindBuiltInUnitName(unit);
        // Unit 773 is shown as unit3:5 between the markers.
        return builtIn.isEmpty() ? Untranslated(QStringLiteral("unit%1:%2").arg(unit >> 8).arg(unit & 0xFF))
                                 : builtIn;
    }
    return TranslateOrMark(m_strings.units, tag);
}

QString ZHWResourceInfo::GetGenericMeasurementName(int genericId) const
{
    const QString tag = m_datasheets.GetGenericMeasurementTag(genericId);
    const QString text = m_strings.genericMeasurements.value(tag);
    if (!text.isEmpty())
        return text;
    if (tag.isEmpty() || tag == GenericMeasurementWithoutName)
        return {};
    return Untranslated(tag);
}

QString ZHWResourceInfo::GetInterfaceName(int interfaceType) const
{
    const QString name = m_interfaceNames.value(interfaceType);
    return name.isEmpty() ? QStringLiteral("IFace #%1").arg(interfaceType) : name;
}

bool ZHWResourceInfo::GetGenericMeasurementIdByTag(const QString& tag, int& id) const
{
    for (auto entry = m_genericMeasurementTags.constBegin(); entry != m_genericMeasurementTags.constEnd(); ++entry) {
        if (entry.value() == tag) {
            id = entry.key();
            // An id of 0 counts as not found, even when the tag matched.
            return id != 0;
        }
    }
    id = 0;
    return false;
}

const QMap<QString, ZHWResourceInfo::GenericMeasurementUnit>& ZHWResourceInfo::GetGenericMeasurementUnits()
{
    // A filled map is reused until Reload clears it; without tags nothing is built, so a call
    // after a later load can still fill it.
    if (!m_genericMeasurementUnits.isEmpty() || m_genericMeasurementTags.isEmpty())
        return m_genericMeasurementUnits;
    QList<int> ids;
    QStringList unitGroups;
    m_datasheets.GetGenericMeasurementUnitGroups(ids, unitGroups, true);
    for (int row = 0; row < ids.size(); ++row) {
        const QString tag = m_genericMeasurementTags.value(ids[row]);
        QStringList unitTags;
        QList<int> unitIds;
        QString defaultTag;
        // False also for a group without units, so position 0 below is always valid.
        if (!m_datasheets.GetUnitsOfGroup(unitGroups[row], unitTags, unitIds, defaultTag))
            continue;
        // indexOf gives -1 when the default tag is not among the units; max turns that into the
        // first unit.
        const int position = defaultTag.isEmpty() ? 0 : std::max(0, static_cast<int>(unitTags.indexOf(defaultTag)));
        // Keys are translated names, so measurements without one are left out and, of two with the
        // same name, the later replaces the earlier.
        const QString name = m_strings.genericMeasurements.value(tag);
        if (!name.isEmpty())
            m_genericMeasurementUnits.insert(name, {unitIds[position], ids[row]});
    }
    return m_genericMeasurementUnits;
}
