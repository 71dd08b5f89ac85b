#pragma once

#include <QtCore/QString>

namespace Conditions {

// The kind of test a condition makes (saved by name).
enum ConditionBehavior : int {
    BehaviorNone = 0,
    BehaviorImmediate = 1,
    BehaviorPositiveEdge = 2,
    BehaviorNegativeEdge = 3,
    BehaviorIsAbove = 4,
    BehaviorIsBelow = 5,
    BehaviorEquals = 6,
};

// "None" ... "Equals"; "***Bad value***" for any other code.
QString ConditionBehaviorName(int behavior);
// The code of one of the seven names, else the text's decimal integer value
// (0 when it is not one); the value is not range-checked.
int ConditionBehaviorFromText(const QString& text);

}  // namespace Conditions
