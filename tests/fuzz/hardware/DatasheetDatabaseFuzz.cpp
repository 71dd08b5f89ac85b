// datasheets.xml from outside: any bytes load (or leave the database empty),
// and every lookup, group query, unit operation and sorted list over the ids
// the file names answers.
#include <QtCore/QSet>

#include <cstdint>

#include "fuzz/hardware/DatasheetFuzzFolder.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {

// Takes the ID attribute of each direct child of the section, whatever its element name. A missing
// section is a null element, so the loop does not run and only the seeded ids come back. A missing
// or non-numeric ID reads as 0, and repeated ids collapse in the set.
QSet<int> IdsUnder(const QDomElement& section)
{
    // Seeded so that the lookups still run when nothing was loaded, and so that ids the file may
    // not name are asked as well.
    QSet<int> ids{0, -1, 1};
    for (QDomElement element = section.firstChildElement(); !element.isNull(); element = element.nextSiblingElement())
        ids.insert(element.attribute(QStringLiteral("ID")).toInt());
    return ids;
}

// Gathers unit ids from the database's own answers, and tags from both those answers and the
// document, then feeds them back into the tag, compatibility and conversion queries.
void WorkUnits(const ZDatasheetDatabase& database, const QDomElement& units)
{
    QList<int> unitIds{0, -1, 0x8000};
    QStringList tags;
    for (QDomElement group = units.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        // Declared anew for each group, so what is appended below comes from this group's call
        // alone.
        QList<int> ids;
        QStringList groupTags;
        QString defaultTag;
        database.GetUnitsOfGroup(group.attribute(QStringLiteral("Tag")), groupTags, ids, defaultTag);
        unitIds += ids;
        tags += groupTags;
        // These tags are read straight from the document, so they are tried even if the group
        // query did not report them.
        for (QDomElement subset = group.firstChildElement(); !subset.isNull(); subset = subset.nextSiblingElement())
            tags.append(subset.attribute(QStringLiteral("Tag")));
    }
    for (const QString& tag : tags) {
        database.FindUnitId(tag);
        QList<int> compatible;
        int defaultUnit = 0;
        // Pairing each tag with only the first four keeps the work linear: 100 tags make at most
        // 400 calls, not 10,000.
        for (const QString& subset : tags.mid(0, 4))
            database.GetCompatibleUnits(tag, subset, compatible, defaultUnit);
    }
    // The cap bounds the pairs at 24 * 24 = 576. The three seeds come first in the list, which
    // leaves room for 21 ids from the groups. A unit is also converted to itself.
    for (int from : unitIds.mid(0, 24)) {
        database.GetUnitTag(from);
        database.Resources().GetUnitName(from);
        for (int to : unitIds.mid(0, 24)) {
            double scale = 0.0;
            double offset = 0.0;
            database.GetUnitConversion(from, to, scale, offset);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    // Must come before Load: writing the file also sets the common resource path on the first
    // call.
    DatasheetFuzz::WriteSensorsFile(QStringLiteral("datasheets.xml"),
                                    QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    ZDatasheetDatabase database;
    database.Load();
    // After a failed load the root may be null; its sections are then null too, and each id set
    // shrinks to the seeds.
    const QDomElement root = database.GetDocumentRoot();
    const QSet<int> sensors = IdsUnder(root.firstChildElement(QStringLiteral("Sensors")));
    const QSet<int> sensorGroups = IdsUnder(root.firstChildElement(QStringLiteral("SensorGroups")));
    for (int sensor : sensors) {
        // Starts null for each sensor, so if the lookup leaves it untouched the measurement loop
        // below has nothing to walk.
        QDomElement element;
        database.GetSensorElement(sensor, element);
        database.GetSensorIconId(sensor);
        database.Resources().GetSensorName(sensor);
        database.Resources().GetSensorIconPath(sensor);
        for (QDomElement m = element.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
            const int measurement = m.attribute(QStringLiteral("ID")).toInt();
            database.Resources().GetMeasurementName(sensor, measurement);
            int defaultUnit = 0;
            int usDefaultUnit = 0;
            database.GetMeasurementUnitInfo(sensor, measurement, defaultUnit, usDefaultUnit);
        }
        // Each sensor is asked against each group, so pairs where the sensor is not a member are
        // covered too.
        for (int group : sensorGroups)
            database.IsSensorInGroup(sensor, group);
    }
    for (int group : sensorGroups) {
        QList<QPair<QString, int>> names;
        database.GetMeasurementNames(group, names);
    }
    // IdsUnder returns its set by value, and the range-for keeps that temporary alive for the
    // whole loop.
    for (int group : IdsUnder(root.firstChildElement(QStringLiteral("InterfaceGroups")))) {
        for (int type : IdsUnder(root.firstChildElement(QStringLiteral("Interfaces"))))
            database.IsInterfaceInGroup(type, group);
    }
    for (int type : IdsUnder(root.firstChildElement(QStringLiteral("Interfaces")))) {
        database.Resources().GetInterfaceImagePath(type, 0);
        database.Resources().GetInterfaceName(type);
    }
    for (int output : IdsUnder(root.firstChildElement(QStringLiteral("Outputs")))) {
        QDomElement element;
        database.GetOutputElement(output, element);
    }
    QList<int> ids;
    QStringList groups;
    database.GetGenericMeasurementUnitGroups(ids, groups, false);
    // Only ids the database itself listed are asked here, unlike the seeded sets above.
    for (int generic : ids)
        database.Resources().GetGenericMeasurementName(generic);
    database.Resources().GetGenericMeasurementUnits();
    WorkUnits(database, root.firstChildElement(QStringLiteral("Units")));
    return 0;
}
