#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Codes, defaults and XML names that several kinds of measurement share.

// The value kinds of a column: numbers, and symbols from a list.
constexpr int kNumberKind = 1;
constexpr int kSymbolKind = 3;
// The naming flag that appends the units to a generated name.
constexpr uint kAppendUnitsFlag = 8;
// The tolerance of value compares in a measurement's data sets.
constexpr double kEpsilon = 1e-9;
// The epsilon the value caches of a measurement's data sets start with.
constexpr double kCacheEpsilon = 1e-9;
// The value type of a column of numbers.
constexpr int kNumericValues = 1;
// The independent variable type of a column over time.
constexpr int kTimeVariable = 1;
// The number-formatter mode that shows a fixed count of decimals.
constexpr int kFixedDecimalsMode = 1;
// The typical maximum of a timer's values, in seconds.
constexpr double kTypicalMaximum = 10.0;
// The sensor measurement's state while it shows a preview.
constexpr int PreviewState = 2;
// The number in a name template.
inline const QString kNumberPlaceholder = QStringLiteral("%1");

inline const QString kStorageKindAttribute = QStringLiteral("UserBuffStorageType");
inline const QString kIndependentTypeAttribute = QStringLiteral("MeasurementIndVarType");
