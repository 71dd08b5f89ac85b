/*
 * Gives the readers of datasheets.xml one shared spelling for each name, plus a helper that reads
 * integer attributes. Elements come first and attributes after them. The strings must match the
 * document exactly, since XML names are case-sensitive, and a changed spelling makes lookups miss
 * without a compile error.
 */
#pragma once

#include <QtCore/QString>
#include <QtXml/QDomElement>

#include "core/support/XmlAttributes.h"

// Element and attribute names of datasheets.xml that more than one reader of
// the hardware manager uses.
namespace DatasheetNames {

// As inline variables, these exist once in the program however many sources include the header.
inline const QString Sensors = QStringLiteral("Sensors");
inline const QString Sensor = QStringLiteral("Sensor");
inline const QString Measurement = QStringLiteral("Measurement");
inline const QString Interfaces = QStringLiteral("Interfaces");
inline const QString Interface = QStringLiteral("Interface");
inline const QString Outputs = QStringLiteral("Outputs");
inline const QString Output = QStringLiteral("Output");
inline const QString GenericMeasurements = QStringLiteral("GenericMeasurements");
inline const QString Units = QStringLiteral("Units");
inline const QString UnitGroupElement = QStringLiteral("UnitGroup");
inline const QString Unit = QStringLiteral("Unit");
// One tag serves both group sections; the parent element, SensorGroups or InterfaceGroups, tells
// which kind a group is.
inline const QString Group = QStringLiteral("Group");
inline const QString SensorGroups = QStringLiteral("SensorGroups");
inline const QString InterfaceGroups = QStringLiteral("InterfaceGroups");

inline const QString ID = QStringLiteral("ID");
inline const QString Tag = QStringLiteral("Tag");
inline const QString NameTag = QStringLiteral("NameTag");
inline const QString IconID = QStringLiteral("IconID");
inline const QString NumInputs = QStringLiteral("NumInputs");
inline const QString UnitType = QStringLiteral("UnitType");
// Spelled like UnitGroupElement. Elements and attributes are looked up separately, so the two do
// not clash, and each constant belongs to its own kind of lookup.
inline const QString UnitGroupAttribute = QStringLiteral("UnitGroup");
inline const QString Default = QStringLiteral("Default");
inline const QString USDefault = QStringLiteral("USDefault");
inline const QString Locale = QStringLiteral("Locale");
// The attribute counterpart of the Units element, under another constant name because the text is
// the same.
inline const QString UnitList = QStringLiteral("Units");
inline const QString Scale = QStringLiteral("Scale");
inline const QString Offset = QStringLiteral("Offset");
// DatasheetGroupCache reads this and InterfaceIDs as comma-separated ids and ranges, such as
// "3,10-12".
inline const QString SensorIDs = QStringLiteral("SensorIDs");
inline const QString InterfaceIDs = QStringLiteral("InterfaceIDs");
inline const QString DiscoveryImage = QStringLiteral("DiscoveryImage");

// A decimal integer attribute; absent or not a number gives the fallback.
inline int IntegerAttribute(const QDomElement& element, const QString& name, int fallback = 0)
{
    // Starts as the fallback, which is what remains when no number is read. With the default of 0,
    // a caller cannot tell a missing attribute from a written 0.
    int value = fallback;
    ReadIntAttribute(element, name, value);
    return value;
}

}  // namespace DatasheetNames
