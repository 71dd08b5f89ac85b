#pragma once

#include "data/values/ZDataValue.h"

#include <QtCore/QString>

// A constant the repository makes for every workbook (a physical constant of
// the program's table): an experimental constant made from it carries Id as
// its constant type, so that the definition is not made twice.
struct ConstantDefinition {
    // Unit code of a custom unit whose text is UnitText.
    static constexpr int CustomUnit = 0x8000;

    int Id = 0;
    QString Name;
    // May be empty.
    QString Symbol;
    ZDataValue Value;
    int Unit = 0;
    int GenericType = 0;
    // Empty unless Unit is CustomUnit.
    QString UnitText;
};
