#include "data/values/ZUnitsDatabase.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtXml/QDomElement>

#include <cmath>

#include "data/values/UnitIds.h"
#include "hardware/manager/IDatasheetDatabase.h"
#include "hardware/manager/IHWResourceInfo.h"

namespace {

constexpr int MaxUnitsInGroup = 20;

struct Tables {
    QHash<int, ZUnitsDatabase::UnitRecord> units;
    QHash<int, int> metricDefaults;  // by group
    QHash<int, int> usDefaults;      // by group
};

Tables& State()
{
    static Tables tables;
    return tables;
}

// Group and unit ids come from outside; wrap rather than overflow.
int UnitIdOf(int group, int unitInGroup)
{
    return static_cast<int>((static_cast<quint32>(group) << 8) + static_cast<quint32>(unitInGroup));
}

void EnterDefault(const QDomElement& group, const QString& attribute, const QHash<QString, int>& tags,
                  QHash<int, int>& defaults)
{
    if (!group.hasAttribute(attribute))
        return;
    const auto found = tags.constFind(group.attribute(attribute));
    if (found == tags.constEnd())
        return;
    const int unit = found.value();
    const int unitGroup = ZUnitsDatabase::GetUnitGroup(unit);
    // The group's first unit is the fallback anyway.
    if (unit != unitGroup)
        defaults.insert(unitGroup, unit);
}

void LoadGroup(const QDomElement& group, QHash<QString, int>& tags, Tables& tables)
{
    const int groupId = group.attribute(QStringLiteral("ID")).toInt();
    for (QDomElement unit = group.firstChildElement(QStringLiteral("Unit")); !unit.isNull();
         unit = unit.nextSiblingElement(QStringLiteral("Unit"))) {
        const int id = UnitIdOf(groupId, unit.attribute(QStringLiteral("ID")).toInt());
        const QString tag = unit.attribute(QStringLiteral("Tag"));
        const double scale = unit.attribute(QStringLiteral("Scale")).toDouble();
        if (scale == 0 || !std::isfinite(scale)) {
            qWarning().noquote() << QStringLiteral("ZUnitsDatabase::Load: unit %1 (\"%2\") has no usable scale, ignored")
                                        .arg(id)
                                        .arg(tag);
            continue;
        }
        tags.insert(tag, id);
        tables.units.insert(id, {id, scale, unit.attribute(QStringLiteral("Offset")).toDouble()});
    }
    EnterDefault(group, QStringLiteral("Default"), tags, tables.metricDefaults);
    EnterDefault(group, QStringLiteral("USDefault"), tags, tables.usDefaults);
}

int DefaultOfGroup(int unit, const QHash<int, int>& defaults)
{
    const int group = ZUnitsDatabase::GetUnitGroup(unit);
    return defaults.value(group, group);
}

using MeasurementDefaultChoice = int (*)(int defaultUnit, int usDefaultUnit);

// The datasheet's choice for a sensor's measurement, or the group's default.
int LookupMeasurementDefault(int sensorId, int measurementId, int unit, MeasurementDefaultChoice choice,
                             const QHash<int, int>& groupDefaults)
{
    int defaultUnit = -1;
    int usDefaultUnit = -1;
    const IDatasheetDatabase* database = IDatasheetDatabase::Instance();
    if (database && database->GetMeasurementUnitInfo(sensorId, measurementId, defaultUnit, usDefaultUnit))
        return choice(defaultUnit, usDefaultUnit);
    return DefaultOfGroup(unit, groupDefaults);
}

void WriteResolved(int unit, UnitWithName& resolved)
{
    resolved.unit = unit;
    resolved.name = IHWResourceInfo::UnitDisplayName(unit);
}

}  // namespace

void ZUnitsDatabase::Load()
{
    Tables tables;
    const IDatasheetDatabase* database = IDatasheetDatabase::Instance();
    if (!database)
        qWarning().noquote() << QStringLiteral("ZUnitsDatabase::Load: no datasheet database");
    const QDomElement root = database ? database->GetDocumentRoot() : QDomElement();
    const QDomElement section = root.firstChildElement(QStringLiteral("Units"));
    // Tags live for the whole load: a group's defaults may name units of
    // groups read before it.
    QHash<QString, int> tags;
    for (QDomElement group = section.firstChildElement(QStringLiteral("UnitGroup")); !group.isNull();
         group = group.nextSiblingElement(QStringLiteral("UnitGroup")))
        LoadGroup(group, tags, tables);
    tables.units.insert(UnitIds::CustomUnit, {UnitIds::CustomUnit, 1.0, 0.0});
    State() = std::move(tables);
}

bool ZUnitsDatabase::IsCustomUnit(int unit)
{
    return static_cast<qint16>(unit & 0xFFFF) < -0x7F00;
}

int ZUnitsDatabase::GetUnitGroup(int unit)
{
    return IsCustomUnit(unit) ? -1 : unit & 0xFF00;
}

ZUnitsDatabase::UnitRecord ZUnitsDatabase::GetUnitConversion(int unit)
{
    return State().units.value(unit, {-1, 1.0, 0.0});
}

int ZUnitsDatabase::GetGroupDefaultUnit(int unit)
{
    return DefaultOfGroup(unit, State().metricDefaults);
}

int ZUnitsDatabase::GetGroupUSDefaultUnit(int unit)
{
    return DefaultOfGroup(unit, State().usDefaults);
}

int ZUnitsDatabase::LookupDefaultUnit(int sensorId, int measurementId, int unit)
{
    return LookupMeasurementDefault(
        sensorId, measurementId, unit, [](int defaultUnit, int) { return defaultUnit; }, State().metricDefaults);
}

int ZUnitsDatabase::LookupUSDefaultUnit(int sensorId, int measurementId, int unit)
{
    return LookupMeasurementDefault(
        sensorId, measurementId, unit, [](int, int usDefaultUnit) { return usDefaultUnit; }, State().usDefaults);
}

void ZUnitsDatabase::ResolveDisplayUnit(int sensorId, int measurementId, int unit, int mode, UnitWithName& resolved)
{
    if (mode == 0)
        unit = LookupDefaultUnit(sensorId, measurementId, unit);
    else if (mode == 1)
        unit = LookupUSDefaultUnit(sensorId, measurementId, unit);
    WriteResolved(unit, resolved);
}

void ZUnitsDatabase::ResolveGroupUnit(int unit, int mode, UnitWithName& resolved)
{
    if (mode == 0)
        unit = GetGroupDefaultUnit(unit);
    else if (mode == 1)
        unit = GetGroupUSDefaultUnit(unit);
    WriteResolved(unit, resolved);
}

void ZUnitsDatabase::GetUnitsOfGroup(int unit, QList<UnitWithName>& units)
{
    units.clear();
    const int first = GetUnitGroup(unit);
    for (int id = first; id < first + MaxUnitsInGroup && State().units.contains(id); ++id) {
        UnitWithName entry;
        WriteResolved(id, entry);
        units.append(entry);
    }
}

bool ZUnitsDatabase::AreUnitsInSameGroup(int a, int b)
{
    if (a < 0 || b < 0 || IsCustomUnit(a) || IsCustomUnit(b))
        return false;
    return ((a >> 8) & 0xFF) == ((b >> 8) & 0xFF);
}

bool ZUnitsDatabase::AreUnitsConvertible(int a, int b)
{
    if (AreUnitsInSameGroup(a, b))
        return true;
    const int groupA = GetUnitGroup(a);
    const int groupB = GetUnitGroup(b);
    return (groupA == UnitIds::TimeGroup && groupB == UnitIds::FrequencyGroup) ||
           (groupA == UnitIds::FrequencyGroup && groupB == UnitIds::TimeGroup);
}
