/*
 * Checks the testers that decide whether a value meets a condition, made by ConditionTester::Make
 * from a behavior number and a level. Level tests look at one value at a time and can also search
 * a block for the first value that passes, with the same answer as the single test. Edge tests
 * compare a value with the one before it, so they carry state from call to call until Reset. Make
 * gives null for behaviors without a tester, which callers have to check before use. The last test
 * covers the names under which behaviors are saved.
 */
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Feeds the values in order to one tester, since an edge test's answer depends on the value
// before.
std::vector<bool> Answers(ConditionTester& tester, const std::vector<double>& values)
{
    std::vector<bool> answers;
    for (double value : values)
        answers.push_back(tester.Test(ZDataValue(value)));
    return answers;
}

TEST(ConditionTestersTest, LevelTestsCompareWithinTwoToTheMinusFiftyTwo)
{
    // The level is 2.0 for every row. Above and below both include the level itself. Adding 1e-15
    // moves the value about 8.9e-16 up, beyond the tolerance of about 2.2e-16, so it no longer
    // counts as equal or below.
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

// A block is searched for the first value that can be compared and passes:
// values not a number, excluded, invalid, imaginary or empty are skipped, and
// a level that is not a number or infinite answers as a single test does.
TEST(ConditionTestersTest, ABlockFindsTheFirstComparableValueThatPasses)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // The values to be skipped are mostly 9.0, which would pass IsAbove 2.0. If one of them were
    // not skipped, the search would stop too early and the index would show it.
    ZDataValue imaginary(9.0);
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    const ZDataValue block[] = {
        ZDataValue(NaN),
        ZDataValue(ZDataValue::Excluded, 9.0),
        ZDataValue(0x10000000, 9.0),
        imaginary,
        ZDataValue(),
        ZDataValue(1.0),
        ZDataValue(2.0 + 1e-15),
        ZDataValue(2.0),
        ZDataValue(Infinity),
    };
    // The indices count from 0 in the block, so 5 is the value 1.0, the first comparable one, and
    // -1 means that nothing passed. Above 2.0 the search passes over 1.0 and stops at 6; Equals
    // needs the exact 2.0 at 7. With an infinite level, IsAbove finds the infinity at 8 but Equals
    // finds nothing.
    const struct {
        int behavior;
        double level;
        int first;
    } cases[] = {
        {Conditions::BehaviorNone, 2.0, 5},       {Conditions::BehaviorIsAbove, 2.0, 6},
        {Conditions::BehaviorIsBelow, 2.0, 5},    {Conditions::BehaviorEquals, 2.0, 7},
        {Conditions::BehaviorNone, NaN, 5},       {Conditions::BehaviorIsAbove, NaN, -1},
        {Conditions::BehaviorIsBelow, NaN, -1},   {Conditions::BehaviorEquals, NaN, -1},
        {Conditions::BehaviorIsAbove, Infinity, 8}, {Conditions::BehaviorIsBelow, Infinity, 5},
        {Conditions::BehaviorEquals, Infinity, -1}, {Conditions::BehaviorIsAbove, -Infinity, 5},
        {Conditions::BehaviorIsBelow, -Infinity, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.behavior << " " << c.level);
        auto tester = ConditionTester::Make(c.behavior, ZDataValue(c.level));
        ASSERT_NE(tester, nullptr);
        EXPECT_EQ(tester->FindFirstPass(block, static_cast<int>(std::size(block))), c.first);
        // The value found must also pass the single test. The guard keeps -1 from being used as an
        // index.
        if (c.first >= 0) {
            EXPECT_TRUE(tester->Test(block[c.first]));
        }
    }
    // Within the tolerance of the level counts as at it: the first value of
    // each pair lies just beyond it, the second just within.
    const struct {
        int behavior;
        double outside;
        double within;
    } nearLevel[] = {
        {Conditions::BehaviorIsAbove, -3e-16, -1e-16},
        {Conditions::BehaviorIsBelow, 3e-16, 1e-16},
        {Conditions::BehaviorEquals, 3e-16, -1e-16},
    };
    for (const auto& c : nearLevel) {
        SCOPED_TRACE(testing::Message() << c.behavior << " " << c.outside);
        auto tester = ConditionTester::Make(c.behavior, ZDataValue(0.0));
        const ZDataValue pair[] = {ZDataValue(c.outside), ZDataValue(c.within)};
        EXPECT_EQ(tester->FindFirstPass(pair, 2), 1);
    }
}

TEST(ConditionTestersTest, EdgeTestsAnswerTheCrossingOfTheLevel)
{
    // A rising edge needs a previous value at or below 2 and a current one at or above it. So 1,
    // 2, 3 answers true twice, on reaching the level and on leaving it upwards, while the first
    // value has no predecessor and answers false. NaN takes the place of the previous value: in 1,
    // NaN, 3 the step to 3 is not seen as a crossing.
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
    // Without the reset, going from 1 to 3 would be a crossing of 2. Now 3 counts as a first
    // value, and 4 after it starts from above the level.
    EXPECT_FALSE(rising.Test(ZDataValue(3.0)));
    EXPECT_FALSE(rising.Test(ZDataValue(4.0)));
}

TEST(ConditionTestersTest, ImmediateAndUnknownBehavioursHaveNoTester)
{
    // The cast gives the list a single type, int, which the range loop needs to deduce it.
    for (int behavior : {static_cast<int>(Conditions::BehaviorImmediate), 7, -1})
        EXPECT_EQ(ConditionTester::Make(behavior, ZDataValue(1.0)), nullptr) << behavior;
}

TEST(ConditionTestersTest, BehavioursAreSavedByName)
{
    EXPECT_EQ(Conditions::ConditionBehaviorName(4), QStringLiteral("IsAbove"));
    EXPECT_EQ(Conditions::ConditionBehaviorName(7), QStringLiteral("***Bad value***"));
    EXPECT_EQ(Conditions::ConditionBehaviorFromText(QStringLiteral("NegativeEdge")), 3);
    // A text that is no name is read as a number, and one that is neither, such as abc, gives 0.
    EXPECT_EQ(Conditions::ConditionBehaviorFromText(QStringLiteral("7")), 7);
    EXPECT_EQ(Conditions::ConditionBehaviorFromText(QStringLiteral("abc")), 0);
}

}  // namespace
