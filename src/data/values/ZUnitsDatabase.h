#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// A unit id with its display text (from the resource registry): the element
// of unit lists.
struct UnitWithName {
    int unit = -1;
    QString name;
};

// The process-wide table of units: for each unit id its scale and offset
// against the reference unit of its group (value in the unit = value in the
// reference × scale + offset), and the metric and US default unit of each
// group. Filled from the "Units" section of the datasheet database by Load at
// data-engine start and only read afterwards, on the data-engine thread.
//
// Unit ids carry their group in bits 8-15; 0x8000 to 0x80FF are custom units
// (user text), whose group is -1.
class ZUnitsDatabase {
public:
    struct UnitRecord {
        int unit;  // -1 in the record answered for an unknown id
        double scale;
        double offset;
    };

    ZUnitsDatabase() = delete;

    // Replaces the tables with the units section of the installed datasheet
    // database. A unit whose "Scale" is 0 or not a finite number could not be
    // converted from, so it is refused and logged.
    static void Load();

    static bool IsCustomUnit(int unit);
    // -1 for a custom unit, else the id of the group's first unit.
    static int GetUnitGroup(int unit);
    // {-1, 1.0, 0.0} for an id not in the table.
    static UnitRecord GetUnitConversion(int unit);
    // The group's default unit, or the group's first unit when it names none
    // (-1 for a custom unit).
    static int GetGroupDefaultUnit(int unit);
    static int GetGroupUSDefaultUnit(int unit);
    // The default unit that the datasheet gives for a sensor's measurement;
    // the group's default when it gives none.
    static int LookupDefaultUnit(int sensorId, int measurementId, int unit);
    static int LookupUSDefaultUnit(int sensorId, int measurementId, int unit);
    // Mode 0 the metric default, 1 the US default, any other the unit itself;
    // writes the chosen unit and its display name.
    static void ResolveDisplayUnit(int sensorId, int measurementId, int unit, int mode, UnitWithName& resolved);
    static void ResolveGroupUnit(int unit, int mode, UnitWithName& resolved);
    // The units of the group from its first unit upward, at most 20, up to
    // the first id missing from the table.
    static void GetUnitsOfGroup(int unit, QList<UnitWithName>& units);

    // These two look only at the ids. Negative and custom ids are in no group.
    static bool AreUnitsInSameGroup(int a, int b);
    // The same group, or one a time and the other a frequency unit.
    static bool AreUnitsConvertible(int a, int b);
};
