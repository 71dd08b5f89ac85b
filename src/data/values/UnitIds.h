#pragma once

#include <QtCore/QString>

// Unit ids: bits 8-15 the unit group, bits 0-7 the unit within the group.
// These are the ids the data library itself refers to; the units database
// knows every unit of the datasheets.
namespace UnitIds {

constexpr int Unitless = 0;
constexpr int NoUnit = -1;
// Custom units (user text) are 0x8000 to 0x80FF.
constexpr int CustomUnit = 0x8000;

constexpr int TimeGroup = 0x0100;
constexpr int Seconds = 256;
constexpr int Milliseconds = 257;
constexpr int Microseconds = 258;
constexpr int Minutes = 259;
constexpr int Hours = 260;
constexpr int Days = 261;

constexpr int FrequencyGroup = 0x1F00;
constexpr int Hertz = 7936;
constexpr int KiloHertz = 7937;
constexpr int MegaHertz = 7938;
constexpr int GigaHertz = 7939;

}  // namespace UnitIds

// The built-in name of a common unit id, for logs and debugging: "None" for
// -1 and "***Bad value***" for an id without a built-in name. Display texts
// come from the resource registry instead.
QString GetUnitName(int unit);
// The built-in name of the id; empty when it has none.
QString FindBuiltInUnitName(int unit);
