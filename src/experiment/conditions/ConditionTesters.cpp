#include "experiment/conditions/ConditionTesters.h"

#include "core/support/NumberHelpers.h"
#include "experiment/conditions/ConditionBehavior.h"

#include <cmath>

namespace {
constexpr int NotComparable = 2;
}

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
    default:
        return nullptr;
    }
}

int ConditionTester::CompareNumbers(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return NotComparable;
    return CompareWithTolerance(a, b, Tolerance);
}

int ConditionTester::CompareToLevel(double value) const
{
    return CompareNumbers(value, m_level.ToDouble());
}

bool ValueAboveTest::Test(const ZDataValue& value)
{
    const int order = CompareToLevel(value.ToDouble());
    return order == 0 || order == 1;
}

bool ValueBelowTest::Test(const ZDataValue& value)
{
    const int order = CompareToLevel(value.ToDouble());
    return order == 0 || order == -1;
}

bool ValueEqualsTest::Test(const ZDataValue& value)
{
    return CompareToLevel(value.ToDouble()) == 0;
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
