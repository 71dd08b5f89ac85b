#pragma once

#include <QtCore/QString>

// Result codes and flags that the parameter manager, its groups, its caches
// and the parameter columns share.

// Results of the manager's and the groups' operations.
constexpr int kDone = 0;
constexpr int kNoGroup = 1;
constexpr int kAlreadyDefined = 3;
constexpr int kReadOnly = 4;
constexpr int kNoRow = 5;
constexpr int kNotDefined = 6;
constexpr int kNullNumber = 7;
constexpr int kNumberUsed = 8;
constexpr int kNoPreset = 10;

// Attribute flags of a parameter.
constexpr int UserDefinedAttribute = 0x1;
constexpr int NumericAttribute = 0x400;

// The id attribute of a group's and the manager's XML elements.
inline const QString kIDAttribute = QStringLiteral("ID");
