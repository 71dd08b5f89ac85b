/*
 * Makes the tester for a behaviour code and holds the value-by-value tests, above all the edge
 * tests. An edge tester carries its previous value from call to call, so values must arrive in
 * sample order.
 */
#include "experiment/conditions/ConditionTesters.h"

#include "experiment/conditions/ConditionBehavior.h"


std::unique_ptr<ConditionTester> ConditionTester::Make(int behavior, const ZDataValue& level)
{
    switch (behavior) {
    case Conditions::BehaviorNone:
        return std::make_unique<NoTest>();
    case Conditions::BehaviorPositiveEdge:
        return std::make_unique<ValueRisesAboveTest>(level);
    case Conditions::BehaviorNegativeEdge:
        return std::make_unique<ValueFallsBelowTest>(level);
    case Conditions::BehaviorIsAbove:
        return std::make_unique<ValueAboveTest>(level);
    case Conditions::BehaviorIsBelow:
        return std::make_unique<ValueBelowTest>(level);
    case Conditions::BehaviorEquals:
        return std::make_unique<ValueEqualsTest>(level);
    // BehaviorImmediate ends here too, so the caller must be ready for null.
    default:
        return nullptr;
    }
}

int ConditionTester::FindFirstPass(const ZDataValue* values, int count)
{
    // A skipped value never reaches Test, so it does not become an edge tester's previous value.
    for (int i = 0; i < count; ++i)
        if (IsComparable(values[i]) && Test(values[i]))
            return i;
    return -1;
}

bool EdgeTester::Test(const ZDataValue& value)
{
    const double current = value.ToDouble();
    const bool crossed = m_hasPrevious && Crosses(m_previous, current);
    m_hasPrevious = true;
    m_previous = current;
    return crossed;
}

bool ValueRisesAboveTest::Crosses(double previous, double value) const
{
    // The two comparisons have opposite argument order, so -1 means below the level before and
    // above it after. With level 5, 4 then 6 gives -1 and -1: crossed.
    const int before = CompareToLevel(previous);
    const int after = CompareNumbers(m_level.ToDouble(), value);
    return (before == 0 || before == -1) && (after == 0 || after == -1);
}

bool ValueFallsBelowTest::Crosses(double previous, double value) const
{
    const int before = CompareToLevel(previous);
    const int after = CompareNumbers(m_level.ToDouble(), value);
    return (before == 0 || before == 1) && (after == 0 || after == 1);
}
