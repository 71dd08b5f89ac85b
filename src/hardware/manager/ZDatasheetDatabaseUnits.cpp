// The unit operations of the datasheet database: the Units section of
// datasheets.xml, walked in document order on every call.
#include "hardware/manager/ZDatasheetDatabase.h"

#include <cmath>

#include "hardware/manager/DatasheetNames.h"

namespace {

// Unsigned arithmetic: a huge group id from the file wraps instead of
// overflowing.
int DatasheetUnitId(int groupId, int unitInGroup)
{
    // The unit id fills the low byte: group 3, unit 5 gives 3 × 256 + 5 = 773. UnitGroupPart and
    // UnitInGroupPart undo this only for unit ids from 0 to 255; 256 would carry into the group
    // part.
    return static_cast<int>(static_cast<unsigned>(groupId) * 256u + static_cast<unsigned>(unitInGroup));
}

int DatasheetUnitIdOf(const QDomElement& unitGroup, const QDomElement& unit)
{
    return DatasheetUnitId(DatasheetNames::IntegerAttribute(unitGroup, DatasheetNames::ID),
                           DatasheetNames::IntegerAttribute(unit, DatasheetNames::ID));
}

int UnitGroupPart(int unit)
{
    return unit >> 8;
}

int UnitInGroupPart(int unit)
{
    return unit & 0xFF;
}

// Skipping empty parts makes an absent or empty attribute an empty list, which GetCompatibleUnits
// reads as no restriction. Parts are not trimmed, so a blank after a comma stays part of the next
// tag.
QStringList SplitDatasheetList(const QString& list)
{
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Scale and Offset of a Unit; absent attributes read as 0.
struct UnitPlacement {
    double scale = 0.0;
    double offset = 0.0;
};

UnitPlacement PlacementOf(const QDomElement& unit)
{
    return {unit.attribute(DatasheetNames::Scale).toDouble(), unit.attribute(DatasheetNames::Offset).toDouble()};
}

// The default-unit answer of one measurement, written in at most two steps;
// the second write completes it.
class MeasurementDefaultsWriter {
public:
    MeasurementDefaultsWriter(int& defaultUnit, int& usDefaultUnit) : m_default(defaultUnit), m_usDefault(usDefaultUnit)
    {
    }

    // Each UnitGroup starts its own count, so a value written for an earlier group does not help
    // to complete the answer of a later one.
    void StartGroup() { m_written = 0; }
    // True when this write completed the answer.
    bool WriteUsDefault(int unit) { return Write(m_usDefault, unit); }
    bool WriteDefault(int unit) { return Write(m_default, unit); }

private:
    // The count is shared by both targets: with the US default already written in this group, the
    // write of the default returns true, and the other way round.
    bool Write(int& target, int unit)
    {
        target = unit;
        if (m_written == 1)
            return true;
        m_written = 1;
        return false;
    }

    int& m_default;
    int& m_usDefault;
    int m_written = 0;
};

// The default tags found so far in one GetMeasurementUnitInfo call.
struct DefaultTags {
    bool usFound = false;
    bool defaultFound = false;
    QString usTag;
    QString defaultTag;

    // Reads the Group children with the measurement's subset tag. A Group without Locale gives the
    // default and, while no US tag is known, the US default too; one with Locale usc sets the US
    // default in any case. So within one UnitGroup the usc Group wins whether it comes before or
    // after the plain one.
    void TakeFromGroups(const QDomElement& unitGroup, const QString& subsetTag)
    {
        for (QDomElement group = unitGroup.firstChildElement(DatasheetNames::Group); !group.isNull();
             group = group.nextSiblingElement(DatasheetNames::Group)) {
            if (group.attribute(DatasheetNames::Tag) != subsetTag)
                continue;
            if (group.hasAttribute(DatasheetNames::Locale)) {
                if (group.attribute(DatasheetNames::Locale) == QLatin1String("usc")) {
                    usTag = group.attribute(DatasheetNames::Default);
                    usFound = true;
                }
                continue;
            }
            defaultTag = group.attribute(DatasheetNames::Default);
            defaultFound = true;
            if (!usFound) {
                usTag = defaultTag;
                usFound = true;
            }
        }
    }

    // Runs after TakeFromGroups and fills only what is still missing, so a Group's tags take
    // precedence. A matching Group without Locale has already set both, and USDefault and Default
    // are then not read.
    void TakeFromUnitGroup(const QDomElement& unitGroup)
    {
        if (!usFound && unitGroup.hasAttribute(DatasheetNames::USDefault)) {
            usTag = unitGroup.attribute(DatasheetNames::USDefault);
            usFound = true;
        }
        if (!defaultFound && unitGroup.hasAttribute(DatasheetNames::Default)) {
            defaultTag = unitGroup.attribute(DatasheetNames::Default);
            defaultFound = true;
        }
    }
};

}  // namespace

int ZDatasheetDatabase::FindUnitId(const QString& unitTag) const
{
    const QDomElement units = Section(DatasheetNames::Units);
    for (QDomElement group = units.firstChildElement(DatasheetNames::UnitGroupElement); !group.isNull();
         group = group.nextSiblingElement(DatasheetNames::UnitGroupElement)) {
        for (QDomElement unit = group.firstChildElement(DatasheetNames::Unit); !unit.isNull();
             unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
            if (unit.attribute(DatasheetNames::Tag) == unitTag)
                return DatasheetUnitIdOf(group, unit);
        }
    }
    return -1;
}

// Matches both parts of the id: 773 looks for unit 5 in group 3. A unit found without a Tag gives
// the same empty text as no unit.
QString ZDatasheetDatabase::GetUnitTag(int unitId) const
{
    const QDomElement units = Section(DatasheetNames::Units);
    for (QDomElement group = units.firstChildElement(DatasheetNames::UnitGroupElement); !group.isNull();
         group = group.nextSiblingElement(DatasheetNames::UnitGroupElement)) {
        if (DatasheetNames::IntegerAttribute(group, DatasheetNames::ID) != UnitGroupPart(unitId))
            continue;
        for (QDomElement unit = group.firstChildElement(DatasheetNames::Unit); !unit.isNull();
             unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
            if (DatasheetNames::IntegerAttribute(unit, DatasheetNames::ID) == UnitInGroupPart(unitId))
                return unit.attribute(DatasheetNames::Tag);
        }
    }
    return {};
}

bool ZDatasheetDatabase::GetUnitsOfGroup(const QString& groupTag, QStringList& unitTags, QList<int>& unitIds,
                                         QString& defaultTag) const
{
    unitTags.clear();
    unitIds.clear();
    const QDomElement units = Section(DatasheetNames::Units);
    QDomElement group = units.firstChildElement(DatasheetNames::UnitGroupElement);
    while (!group.isNull() && group.attribute(DatasheetNames::Tag) != groupTag)
        group = group.nextSiblingElement(DatasheetNames::UnitGroupElement);
    if (group.isNull())
        return false;
    // One entry goes into each list per unit, so a position in unitTags also finds the id;
    // ZHWResourceInfo::GetGenericMeasurementUnits depends on this.
    for (QDomElement unit = group.firstChildElement(DatasheetNames::Unit); !unit.isNull();
         unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
        unitTags.append(unit.attribute(DatasheetNames::Tag));
        unitIds.append(DatasheetUnitIdOf(group, unit));
    }
    defaultTag = group.attribute(DatasheetNames::Default);
    // A group without units counts as a failure, so true promises at least one entry.
    return !unitTags.isEmpty();
}

bool ZDatasheetDatabase::GetCompatibleUnits(const QString& unitTag, const QString& subsetTag, QList<int>& units,
                                            int& defaultUnit) const
{
    defaultUnit = -1;
    units.clear();
    QDomElement unitGroup;
    const QDomElement section = Section(DatasheetNames::Units);
    // The inner break leaves only the unit loop; the isNull test on unitGroup ends the outer one,
    // which keeps the first group that has the tag.
    for (QDomElement group = section.firstChildElement(DatasheetNames::UnitGroupElement);
         !group.isNull() && unitGroup.isNull(); group = group.nextSiblingElement(DatasheetNames::UnitGroupElement)) {
        for (QDomElement unit = group.firstChildElement(DatasheetNames::Unit); !unit.isNull();
             unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
            if (unit.attribute(DatasheetNames::Tag) == unitTag) {
                unitGroup = group;
                break;
            }
        }
    }
    if (unitGroup.isNull())
        return false;

    // The default is taken from the chosen Group first, then from the UnitGroup, then from unitTag
    // itself; an empty Default counts as none at each level.
    QString defaultTag = unitGroup.attribute(DatasheetNames::Default);
    QDomElement chosen;
    if (!subsetTag.isEmpty()) {
        for (QDomElement group = unitGroup.firstChildElement(DatasheetNames::Group); !group.isNull();
             group = group.nextSiblingElement(DatasheetNames::Group)) {
            if (group.attribute(DatasheetNames::Tag) != subsetTag)
                continue;
            const QStringList locales = SplitDatasheetList(group.attribute(DatasheetNames::Locale));
            // A Group without Locale is taken only while nothing is chosen, but one that lists the
            // user's code always replaces the choice. With a plain Group and one for "enu,fra",
            // code enu gets the second in either order; if several list the code, the last wins.
            if ((locales.isEmpty() && chosen.isNull()) || locales.contains(m_localeCode))
                chosen = group;
        }
    }
    // Left empty when no Group was chosen or its UnitList is empty, and then every unit of the
    // UnitGroup is offered.
    QStringList allowed;
    if (!chosen.isNull()) {
        allowed = SplitDatasheetList(chosen.attribute(DatasheetNames::UnitList));
        if (!chosen.attribute(DatasheetNames::Default).isEmpty())
            defaultTag = chosen.attribute(DatasheetNames::Default);
    }
    if (defaultTag.isEmpty())
        defaultTag = unitTag;

    for (QDomElement unit = unitGroup.firstChildElement(DatasheetNames::Unit); !unit.isNull();
         unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
        const int id = DatasheetUnitIdOf(unitGroup, unit);
        const QString tag = unit.attribute(DatasheetNames::Tag);
        // Tested before the filter, so the default is found even outside the offered units: with
        // m, cm and mm, UnitList "m,cm" and Default mm, units gets two ids and defaultUnit is that
        // of mm. It stays -1 if no unit bears the tag.
        if (tag == defaultTag)
            defaultUnit = id;
        if (allowed.isEmpty() || allowed.contains(tag))
            units.append(id);
    }
    return true;
}

// Looks for a UnitGroup holding the measurement's UnitType, collects the two default tags and
// turns them into unit ids. It returns at the second write within one group; on false the outputs
// may be untouched or partly written.
bool ZDatasheetDatabase::GetMeasurementUnitInfo(int sensorId, int measurementId, int& defaultUnit,
                                                int& usDefaultUnit) const
{
    DefaultTags tags;
    MeasurementDefaultsWriter writer(defaultUnit, usDefaultUnit);
    const QDomElement section = Section(DatasheetNames::Units);
    for (const QDomElement& measurement : FindMeasurementElements(sensorId, measurementId)) {
        const QString unitTag = measurement.attribute(DatasheetNames::UnitType);
        const QString subsetTag = measurement.attribute(DatasheetNames::UnitGroupAttribute);
        for (QDomElement unitGroup = section.firstChildElement(DatasheetNames::UnitGroupElement); !unitGroup.isNull();
             unitGroup = unitGroup.nextSiblingElement(DatasheetNames::UnitGroupElement)) {
            writer.StartGroup();
            for (QDomElement unit = unitGroup.firstChildElement(DatasheetNames::Unit); !unit.isNull();
                 unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
                if (unit.attribute(DatasheetNames::Tag) != unitTag)
                    continue;
                if (!subsetTag.isEmpty())
                    tags.TakeFromGroups(unitGroup, subsetTag);
                tags.TakeFromUnitGroup(unitGroup);
                // The group's first unit serves for a default that no attribute names. With
                // neither tag found, both writes happen here and the call is done.
                const int first = DatasheetUnitIdOf(unitGroup, unitGroup.firstChildElement(DatasheetNames::Unit));
                if (!tags.usFound)
                    writer.WriteUsDefault(first);
                if (!tags.defaultFound && writer.WriteDefault(first))
                    return true;
                // With units m and ft, Default m and USDefault ft, m is written first and ft
                // completes the answer. If both tags are the same, one unit passes both tests and
                // completes it alone.
                for (QDomElement candidate = unitGroup.firstChildElement(DatasheetNames::Unit); !candidate.isNull();
                     candidate = candidate.nextSiblingElement(DatasheetNames::Unit)) {
                    const QString tag = candidate.attribute(DatasheetNames::Tag);
                    const int id = DatasheetUnitIdOf(unitGroup, candidate);
                    if (tags.usFound && tag == tags.usTag && writer.WriteUsDefault(id))
                        return true;
                    if (tags.defaultFound && tag == tags.defaultTag && writer.WriteDefault(id))
                        return true;
                }
            }
        }
    }
    return false;
}

bool ZDatasheetDatabase::GetUnitConversion(int fromUnit, int toUnit, double& scale, double& offset) const
{
    if (UnitGroupPart(fromUnit) != UnitGroupPart(toUnit))
        return false;
    // Answered before the Units section is read, so a unit the file does not know still converts
    // to itself.
    if (fromUnit == toUnit) {
        scale = 1.0;
        offset = 0.0;
        return true;
    }
    const QDomElement section = Section(DatasheetNames::Units);
    QDomElement unitGroup = section.firstChildElement(DatasheetNames::UnitGroupElement);
    while (!unitGroup.isNull() &&
           DatasheetNames::IntegerAttribute(unitGroup, DatasheetNames::ID) != UnitGroupPart(fromUnit))
        unitGroup = unitGroup.nextSiblingElement(DatasheetNames::UnitGroupElement);
    if (unitGroup.isNull())
        return false;
    UnitPlacement from;
    UnitPlacement to;
    bool fromSeen = false;
    bool toSeen = false;
    for (QDomElement unit = unitGroup.firstChildElement(DatasheetNames::Unit); !unit.isNull();
         unit = unit.nextSiblingElement(DatasheetNames::Unit)) {
        const int inGroup = DatasheetNames::IntegerAttribute(unit, DatasheetNames::ID);
        if (!toSeen && inGroup == UnitInGroupPart(toUnit)) {
            to = PlacementOf(unit);
            toSeen = true;
        }
        if (!fromSeen && inGroup == UnitInGroupPart(fromUnit)) {
            from = PlacementOf(unit);
            fromSeen = true;
        }
    }
    // Also catches a unit that was not found, whose scale is still 0, and keeps the division below
    // from dividing by zero.
    if (to.scale == 0.0 || from.scale == 0.0)
        return false;
    // Each unit is value = Scale × base + Offset; solving the from side for base and putting it
    // into the to side gives these factors. From Scale 1, Offset 0 to Scale 1.8, Offset 32: ratio
    // 1.8, shift 32, so 100 becomes 212. The other way, ratio is about 0.556 and shift about
    // -17.8.
    const double ratio = to.scale / from.scale;
    const double shift = to.offset - ratio * from.offset;
    // A Scale or Offset that is not a finite number gives no usable factors.
    if (!std::isfinite(ratio) || !std::isfinite(shift))
        return false;
    scale = ratio;
    offset = shift;
    return true;
}
