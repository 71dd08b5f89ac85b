#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<bool> Answers(ConditionTester& tester, const std::vector<double>& values)
{
    std::vector<bool> answers;
    for (double value : values)
        answers.push_back(tester.Test(ZDataValue(value)));
    return answers;
}

TEST(ConditionTestersTest, LevelTestsCompareWithinTwoToTheMinusFiftyTwo)
{
    const struct {
        int behavior;
        double value;
        bool passes;
    } cases[] = {
        {Conditions::BehaviorIsAbove, 2.0, true},   {Conditions::BehaviorIsBelow, 2.0, true},
        {Conditions::BehaviorEquals, 2.0, true},    {Conditions::BehaviorIsAbove, 2.0 + 1e-15, true},
        {Conditions::BehaviorIsBelow, 2.0 + 1e-15, false}, {Conditions::BehaviorEquals, 2.0 + 1e-15, false},
        {Conditions::BehaviorIsAbove, 1.5, false},  {Conditions::BehaviorIsBelow, 1.5, true},
        // A value that is not a number meets no level test.
        {Conditions::BehaviorIsAbove, NaN, false},  {Conditions::BehaviorIsBelow, NaN, false},
        {Conditions::BehaviorEquals, NaN, false},   {Conditions::BehaviorNone, NaN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.behavior << " " << c.value);
        auto tester = ConditionTester::Make(c.behavior, ZDataValue(2.0));
        ASSERT_NE(tester, nullptr);
        EXPECT_EQ(tester->Test(ZDataValue(c.value)), c.passes);
    }
}

TEST(ConditionTestersTest, EdgeTestsAnswerTheCrossingOfTheLevel)
{
    const struct {
        int behavior;
        std::vector<double> values;
        std::vector<bool> answers;
    } cases[] = {
        {Conditions::BehaviorPositiveEdge, {1, 3, 4}, {false, true, false}},
        {Conditions::BehaviorPositiveEdge, {1, 2, 3}, {false, true, true}},
        {Conditions::BehaviorPositiveEdge, {2, 2}, {false, true}},
        {Conditions::BehaviorPositiveEdge, {3, 1, 3}, {false, false, true}},
        {Conditions::BehaviorPositiveEdge, {1, NaN, 3}, {false, false, false}},
        {Conditions::BehaviorNegativeEdge, {3, 1, 0}, {false, true, false}},
        {Conditions::BehaviorNegativeEdge, {3, 2, 1}, {false, true, true}},
        {Conditions::BehaviorNegativeEdge, {3, NaN, NaN}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behavior);
        auto tester = ConditionTester::Make(c.behavior, ZDataValue(2.0));
        ASSERT_NE(tester, nullptr);
        EXPECT_EQ(Answers(*tester, c.values), c.answers);
    }
}

TEST(ConditionTestersTest, ResetForgetsThePreviousValue)
{
    ValueRisesAboveTest rising(ZDataValue(2.0));
    EXPECT_FALSE(rising.Test(ZDataValue(1.0)));
    rising.Reset();
    EXPECT_FALSE(rising.Test(ZDataValue(3.0)));
    EXPECT_FALSE(rising.Test(ZDataValue(4.0)));
}

TEST(ConditionTestersTest, ImmediateAndUnknownBehavioursHaveNoTester)
{
    for (int behavior : {static_cast<int>(Conditions::BehaviorImmediate), 7, -1})
        EXPECT_EQ(ConditionTester::Make(behavior, ZDataValue(1.0)), nullptr) << behavior;
}

TEST(ConditionTestersTest, BehavioursAreSavedByName)
{
    EXPECT_EQ(Conditions::ConditionBehaviorName(4), QStringLiteral("IsAbove"));
    EXPECT_EQ(Conditions::ConditionBehaviorName(7), QStringLiteral("***Bad value***"));
    EXPECT_EQ(Conditions::ConditionBehaviorFromText(QStringLiteral("NegativeEdge")), 3);
    EXPECT_EQ(Conditions::ConditionBehaviorFromText(QStringLiteral("7")), 7);
    EXPECT_EQ(Conditions::ConditionBehaviorFromText(QStringLiteral("abc")), 0);
}

}  // namespace
