/*
 * Translates behaviour codes to their saved names and back through one table, where a name's
 * position is its code.
 */
#include "experiment/conditions/ConditionBehavior.h"

#include "experiment/ExperimentControlResult.h"

#include <array>

namespace Conditions {

namespace {
// The order must match the enum: a name put in the middle would shift the codes after it.
constexpr std::array<const char*, 7> ConditionBehaviorNames = {"None",     "Immediate", "PositiveEdge", "NegativeEdge",
                                                               "IsAbove", "IsBelow",   "Equals"};
}

QString ConditionBehaviorName(int behavior)
{
    if (behavior < 0 || behavior >= static_cast<int>(ConditionBehaviorNames.size()))
        return ExperimentControls::BadValueName();
    return QString::fromLatin1(ConditionBehaviorNames[static_cast<std::size_t>(behavior)]);
}

int ConditionBehaviorFromText(const QString& text)
{
    for (std::size_t i = 0; i < ConditionBehaviorNames.size(); ++i)
        if (text == QLatin1String(ConditionBehaviorNames[i]))
            return static_cast<int>(i);
    // "IsBelow" was found above as 5; here "4" gives 4 and "4x" gives 0.
    bool converted = false;
    const int number = text.toInt(&converted);
    return converted ? number : BehaviorNone;
}

}  // namespace Conditions
