/*
 * Checks the general equation nodes from the inside out: how a parent evaluates and resets its
 * children, what single nodes yield over a series of samples, and which flags a tree reports. The
 * first tests build trees by hand from scripted children; the rest load equation text into a rig,
 * set its measurements and evaluate sample by sample. Most nodes carry state from one sample to
 * the next, so the order of the samples, and the samples on which a node is not evaluated, are
 * part of what is checked. A sample without a value is an empty optional, which is distinct from
 * 0.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/equations/EquationRig.h"
#include "hardware/sensors/equations/MacroSmoothingFilter.h"
#include "hardware/sensors/equations/QuarvoMacroOpSmooth.h"
#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <cmath>
#include <optional>
#include <vector>

namespace EquationNodeTests {

using EquationTestSupport::At;
using EquationTestSupport::EquationRig;
using EquationTestSupport::Missing;
using EquationTestSupport::ValuesOver;
using Outputs = std::vector<std::optional<double>>;
constexpr std::nullopt_t None = std::nullopt;

// A child that answers as told and records the time it was handed.
class ScriptedNode final : public QuarvoMacroOperation {
public:
    ScriptedNode(bool answer, double ownTime, bool carriesTime) : m_answer(answer), m_ownTime(ownTime)
    {
        SetCarriesTime(carriesTime);
    }
    bool Evaluate(double) override
    {
        ++evaluations;
        // The handed time has to be read before SetTime replaces it with the node's own. That own
        // time is set even when the answer is false, which lets a test see whether a failing
        // child's time still reaches the parent.
        handedTime = GetTime();
        SetTime(m_ownTime);
        return m_answer;
    }
    void Reset() override { ++resets; }

    int evaluations = 0;
    int resets = 0;
    // No test hands down a negative time, so -1 means the node was never evaluated.
    double handedTime = -1.0;

private:
    bool m_answer;
    double m_ownTime;
};

TEST(EvaluateChildrenTest, HandsTimeDownAndTakesItBackFromTimeCarryingChildren)
{
    QuarvoMacroOperation node;
    // The parent takes ownership through the unique_ptr below; these raw pointers are for looking
    // at the children and hold only while the parent lives.
    auto* first = new ScriptedNode(true, 2.0, true);
    auto* constant = new ScriptedNode(true, 9.0, false);
    auto* failing = new ScriptedNode(false, 3.0, true);
    auto* later = new ScriptedNode(true, 4.0, false);
    node.AddChild(std::unique_ptr<QuarvoMacroOperation>(first));
    node.AddChild(std::unique_ptr<QuarvoMacroOperation>(constant));
    node.AddChild(std::unique_ptr<QuarvoMacroOperation>(failing));
    node.AddChild(std::unique_ptr<QuarvoMacroOperation>(later));
    node.SetTime(1.0);

    // A count of 0 means all children. The parent's time goes 1 to 2 after the first child, stays
    // 2 past the constant's 9, becomes 3 from the failing child, whose time is taken although it
    // has no value, and stays 3 past the last child's 4.
    EXPECT_FALSE(node.EvaluateChildren(0, 0.1)) << "one child had no value";
    EXPECT_EQ(first->handedTime, 1.0);
    EXPECT_EQ(constant->handedTime, 2.0) << "the first child's time was taken back";
    EXPECT_EQ(failing->handedTime, 2.0) << "the constant's was not";
    EXPECT_EQ(later->evaluations, 1) << "a child without a value does not stop the later ones";
    EXPECT_EQ(later->handedTime, 3.0);
    EXPECT_EQ(node.GetTime(), 3.0);

    node.SetTime(1.0);
    EXPECT_TRUE(node.EvaluateChildren(2, 0.1)) << "only the first two";
    EXPECT_EQ(failing->evaluations, 1);
}

TEST(EvaluateChildrenTest, AMissingChildStopsTheLoop)
{
    QuarvoMacroOperation node;
    node.AddChild(nullptr);
    auto* after = new ScriptedNode(true, 1.0, true);
    node.AddChild(std::unique_ptr<QuarvoMacroOperation>(after));
    // Unlike a child that merely has no value, a null child ends the loop at once, so the one
    // after it is not evaluated.
    EXPECT_FALSE(node.EvaluateChildren(0, 0.1));
    EXPECT_EQ(after->evaluations, 0);
    EXPECT_FALSE(node.IsPeriodic());
    EXPECT_FALSE(node.IsZeroable());
}

TEST(ResetTreeTest, ZeroesAndResetsEveryNode)
{
    QuarvoMacroOperation node;
    auto* child = new ScriptedNode(true, 5.0, true);
    node.AddChild(std::unique_ptr<QuarvoMacroOperation>(child));
    node.AddChild(nullptr);
    node.SetTime(1.0);
    // Gives the child its time of 5 so that there is something to clear. ScriptedNode::Reset only
    // counts calls, so the zero checked below must come from ResetTree itself, which also has to
    // step over the null child.
    node.EvaluateChildren(1, 0.1);
    node.ResetTree();
    EXPECT_EQ(node.GetTime(), 0.0);
    EXPECT_EQ(child->GetTime(), 0.0);
    EXPECT_EQ(child->resets, 1);
}

// One row runs its inputs through measurement 1, a period apart in seconds. The expected list
// needs one entry per input, with None where the node must hold its value back.
struct SeriesCase {
    const char* equation;
    double period;
    std::vector<double> inputs;
    Outputs expected;
};

class EquationSeriesTable : public testing::TestWithParam<SeriesCase> {};

TEST_P(EquationSeriesTable, YieldsWhatTheNodeComputes)
{
    const SeriesCase& c = GetParam();
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QString::fromUtf8(c.equation))) << c.equation;
    rig.calc.Reset();
    const Outputs outputs = ValuesOver(rig, c.inputs, c.period);
    ASSERT_EQ(outputs.size(), c.expected.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Presence is compared first and stops the test on a difference, so the expected value
        // read below is known to exist when the output does.
        ASSERT_EQ(outputs[i].has_value(), c.expected[i].has_value()) << c.equation << " sample " << i;
        if (outputs[i]) {
            EXPECT_NEAR(*outputs[i], *c.expected[i], 1e-9) << c.equation << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    GeneralNodes, EquationSeriesTable,
    testing::Values(
        SeriesCase{"chgfilter(0.5,[1])", 0.1, {1, 1.2, 1.6, 1.9}, {1, None, 1.6, None}},
        SeriesCase{"last(1,[1])", 0.1, {4, 5, 6}, {None, 4, 5}},
        SeriesCase{"sum([1])", 0.1, {1, 2, 3}, {1, 3, 6}},
        SeriesCase{"integral([1])", 0.5, {2, 2, 4}, {1, 2, 4}},
        SeriesCase{"max([1])", 0.1, {-5, -3, -4}, {-5, -3, -3}},
        SeriesCase{"filter([1],0,1)", 0.1, {-1, 0, 0.5, 1, 2}, {None, 0, 0.5, 1, None}},
        SeriesCase{"limit([1],0,1)", 0.1, {-1, 0.5, 2}, {0, 0.5, 1}},
        SeriesCase{"table([1],0,0,10,100)", 0.1, {5, -1, 12}, {50, -10, 120}},
        SeriesCase{"table([1],0,0,10,100,20,0)", 0.1, {15, 25}, {50, -50}},
        SeriesCase{"table([1],0,0,10)", 0.1, {5, 5}, {None, None}},
        SeriesCase{"count([1],1)", 0.25, {1, 1, 1, 1, 1, 1, 1, 1}, {None, None, None, 4, None, None, None, 4}},
        SeriesCase{"timestamp([1],0.001)", 0.1, {0x8001, 5, 0x8000, 7}, {None, 32.773, None, 0.007}},
        SeriesCase{"smooth([1],1e300)", 0.1, {3}, {None}},
        SeriesCase{"smooth([1],0)", 0.1, {3}, {None}}));

// Windows of up to five values are fitted exactly: each yields the value at
// its evaluation point, index c / 2 from the newest, from half a window on.
INSTANTIATE_TEST_SUITE_P(
    ShortSmoothingWindows, EquationSeriesTable,
    testing::Values(SeriesCase{"smooth([1],1)", 0.1, {3, 7, 8, 2, 5, 11}, {3, 7, 8, 2, 5, 11}},
                    SeriesCase{"smooth([1],2)", 0.1, {3, 7, 8, 2, 5, 11}, {3, 3, 7, 8, 2, 5}},
                    SeriesCase{"smooth([1],3)", 0.1, {3, 7, 8, 2, 5, 11}, {3, 3, 7, 8, 2, 5}},
                    SeriesCase{"smooth([1],4)", 0.1, {3, 7, 8, 2, 5, 11}, {None, 3, 7, 7, 8, 2}},
                    SeriesCase{"smooth([1],5)", 0.1, {3, 7, 8, 2, 5, 11}, {None, 3, 7, 7, 8, 2}},
                    SeriesCase{"smooth([1],6)", 0.1, {3, 7, 8, 2, 5}, {None, None, 7, 7, 8}}));

// The slope is (3 - 1) / 0.1 = 20, stamped halfway between 0 and 0.1 s. It needs a stored
// predecessor, which is why neither the first sample nor the first one after a reset yields.
TEST(DerivativeNode, PlacesTheSlopeMidwayAndSkipsTheFirstSample)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("deriv([1])")));
    EXPECT_FALSE(rig.Sample(0.0, {1}));
    const auto output = rig.Sample(0.1, {3});
    ASSERT_TRUE(output);
    EXPECT_NEAR(output->value, 20, 1e-12);
    EXPECT_NEAR(output->time, 0.05, 1e-15);
    rig.calc.Reset();
    EXPECT_FALSE(rig.Sample(0.2, {4})) << "a reset forgets the previous sample";
}

TEST(CountNode, StampsEachIntervalOnePeriodAfterItsLastSample)
{
    EquationRig rig;
    rig.samplePeriod = 0.25;
    ASSERT_TRUE(rig.Load(QStringLiteral("count([1],1)")));
    std::optional<MacroSamplePair> output;
    for (int i = 0; i < 4; ++i)
        output = rig.Sample(i * 0.25, {1});
    ASSERT_TRUE(output);
    // The samples lie at 0, 0.25, 0.5 and 0.75 s, so the interval closes at 0.75 + 0.25 = 1.
    EXPECT_DOUBLE_EQ(output->time, 1.0);
    EXPECT_EQ(output->value, 4);
}

TEST(CacheNode, RepeatsTheLastGoodValueAndItsTime)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("cache([1])")));
    rig.Set(1, Missing());
    EXPECT_FALSE(rig.Evaluate(0.0)) << "nothing cached yet";
    rig.Set(1, At(1.0, 5));
    EXPECT_EQ(rig.Evaluate(1.0)->value, 5);
    rig.Set(1, Missing());
    // Evaluated at 2 s with no input, the node must hand back the pair from 1 s, time included,
    // rather than stamp the old value as new.
    const auto repeated = rig.Evaluate(2.0);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->value, 5);
    EXPECT_EQ(repeated->time, 1.0);
}

TEST(CombineNode, TakesTheFirstArgumentWithAValueAndLeavesTheRestUnevaluated)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("combine([1],deriv([2]))")));
    rig.Set(1, Missing());
    rig.Set(2, At(0.0, 0));
    // With [1] missing, the derivative is evaluated and stores 0 at 0 s, though it has no slope to
    // give yet.
    EXPECT_FALSE(rig.Evaluate(0.0)) << "the derivative's first sample";

    rig.Set(1, At(1.0, 7));
    rig.Set(2, At(1.0, 100));
    const auto first = rig.Evaluate(1.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 7);

    rig.Set(1, Missing());
    // The slope runs from the stored 0 at 0 s to 4 at 2 s: 4 / 2 = 2, stamped at the midpoint 1 s.
    // Had the derivative been evaluated at 1 s as well, it would give 4 - 100 = -96, stamped at
    // 1.5 s.
    rig.Set(2, At(2.0, 4));
    const auto second = rig.Evaluate(2.0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, 2) << "the derivative never saw the sample at 1 s";
    EXPECT_EQ(second->time, 1.0);
}

// The two inputs may arrive on different samples. The first is kept until the second comes, giving
// 6 / -2 = -3 stamped midway between 1 and 3 s. Yielding uses both up, so the next output needs a
// new value of each.
TEST(DiffNode, NeedsAFreshValueOfBothAndDividesByTimeWhenAsked)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("diff([1],[2],1)")));
    rig.Set(1, At(1.0, 10));
    rig.Set(2, Missing());
    EXPECT_FALSE(rig.Evaluate(1.0));
    rig.Set(1, Missing());
    rig.Set(2, At(3.0, 4));
    auto output = rig.Evaluate(3.0);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->value, (10.0 - 4.0) / (1.0 - 3.0));
    EXPECT_EQ(output->time, 2.0);
    rig.Set(1, At(4.0, 1));
    rig.Set(2, Missing());
    EXPECT_FALSE(rig.Evaluate(4.0)) << "only the first input is fresh";

    ASSERT_TRUE(rig.Load(QStringLiteral("diff([1],[2])")));
    rig.Set(1, At(1.0, 10));
    rig.Set(2, At(3.0, 4));
    output = rig.Evaluate(3.0);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->value, 6) << "without the flag, the plain difference";
}

// The window argument is evaluated last, so its time ends up on the output. The inputs 0, 2, 4, 6,
// 8 give the middle value 4, which belongs to 2 s, yet the stamp is 4 s: the lag is not taken out
// of the time.
TEST(SmoothNode, TakesItsTimeFromTheWindowArgument)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("smooth([1],[2])")));
    rig.Set(2, At(0.0, 5));
    std::optional<MacroSamplePair> output;
    for (int i = 0; i < 5; ++i) {
        rig.Set(1, At(i, i * 2.0));
        rig.Set(2, At(i, 5));
        output = rig.Evaluate(i);
    }
    ASSERT_TRUE(output);
    EXPECT_EQ(output->time, 4.0);
    EXPECT_NEAR(output->value, 4.0, 1e-12) << "the middle of the window: it lags by half a window";

    ASSERT_TRUE(rig.Load(QStringLiteral("smooth([1],5)")));
    for (int i = 0; i < 5; ++i)
        output = rig.Sample(i, {i * 2.0});
    EXPECT_EQ(output->time, 0.0) << "a number carries the time 0";
}

TEST(SmoothNode, ANewWindowArgumentKeepsTheValuesAndAResetDropsThem)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("smooth([1],[2])")));
    for (int i = 0; i < 5; ++i) {
        rig.Set(1, At(i, i));
        rig.Set(2, At(i, 5));
        rig.Evaluate(i);
    }
    rig.Set(1, At(5, 5));
    // Widening from 5 to 9 keeps the five values held and adds the new one. Six are enough to
    // yield, as half of 9 rounds down to 4, and the weights are fitted to the six values present
    // and not to the nine asked for.
    rig.Set(2, At(5, 9));
    EXPECT_TRUE(rig.Evaluate(5));
    // This pointer is used again after the reset, which has to empty the node without replacing
    // it.
    const auto* smooth = dynamic_cast<const QuarvoMacroOpSmooth*>(rig.calc.GetRoot());
    ASSERT_NE(smooth, nullptr);
    const std::vector<double> window(smooth->Window().begin(), smooth->Window().end());
    EXPECT_EQ(window, (std::vector<double>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(smooth->Weights().Points(), 6);

    rig.calc.Reset();
    EXPECT_TRUE(smooth->Window().empty());
    EXPECT_EQ(smooth->Weights().Points(), 0) << "the weights are computed again after a reset";
}

// The smoothed value in the one order the node sums it: the evaluation
// point, the newer values outward, then the older ones outward. Floating
// addition does not associate, so any other order would change low bits.
double SmoothedInSumOrder(const std::vector<double>& newestFirst)
{
    // The list must not be empty, as the evaluation point is read unchecked. Five values give left
    // 2, right 2 and 5 slots; six give left 3, right 2 and 7 slots, since the slot count is made
    // odd.
    const int count = static_cast<int>(newestFirst.size());
    const int left = count / 2;
    const int right = count % 2 != 0 ? left : left - 1;
    const int slots = count | 1;
    std::vector<double> weights(slots + 1);
    MacroSmoothingFilter::ComputeWeights(weights, count, left, right);
    // Weights start at index 1 with the evaluation point. Newer values follow upward from 2, and
    // older ones run downward from the last slot. For six values the newer use 2 to 4 and the
    // older 7 and 6, so slot 5 is left out.
    double value = weights[1] * newestFirst[left];
    for (int j = 1; j <= left; ++j)
        value += weights[1 + j] * newestFirst[left - j];
    for (int j = 1; j <= right; ++j)
        value += weights[slots + 1 - j] * newestFirst[left + j];
    return value;
}

TEST(SmoothNode, SumsEveryWindowInItsOrderToTheBit)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("smooth([1],[2])")));
    rig.calc.Reset();
    // Odd, even, growing and shrinking windows, each held long enough for
    // the store to move its window to the back more than once, up to one
    // wider than the unrolled sums reach. The unrolled sums pair their
    // terms by the parity of the half-width, so the growing ones cover odd
    // and even half-widths and the widest unrolled.
    const int windows[] = {7, 11, 15, 21, 33, 6, 9, 40, 5, 65, 71};
    std::vector<double> newestFirst;
    int sample = 0;
    for (int points : windows) {
        for (int k = 0; k < 150; ++k, ++sample) {
            // An uneven input, so that a wrong weight, a shifted window or a changed order of
            // adding shows up in the sum.
            const double x = 100 * std::sin(sample * 0.37) + std::cos(sample * 1.91) / 3 + sample * 1e-3;
            // One value in, at most one out: a smaller window argument
            // shrinks the window a value per sample.
            newestFirst.insert(newestFirst.begin(), x);
            if (static_cast<int>(newestFirst.size()) > points)
                newestFirst.pop_back();
            rig.Set(1, At(sample, x));
            rig.Set(2, At(sample, points));
            const auto output = rig.Evaluate(sample);
            // It yields from half a window on.
            const int count = static_cast<int>(newestFirst.size());
            // The half is a whole-number division: for 7 points it is 3, so the first two samples
            // yield nothing and the third does. Later window arguments find enough values already
            // held.
            if (count < points / 2) {
                EXPECT_FALSE(output) << "sample " << sample;
                continue;
            }
            ASSERT_TRUE(output) << "sample " << sample;
            // Compared for equality without a tolerance, as a change in the order of adding may
            // show only in the last bits.
            EXPECT_EQ(output->value, SmoothedInSumOrder(newestFirst)) << points << " points, sample " << sample;
        }
    }
}

struct FlagCase {
    const char* equation;
    bool periodic;
    bool zeroable;
};

// A tree's flags depend on its children as well as its root: sqrt alone keeps both flags, but over
// deriv it is no longer zeroable. Nodes that hold samples back, such as chgfilter and filter, are
// not periodic although their input is.
TEST(NodeFlags, FollowTheNodesAndTheirArguments)
{
    const FlagCase cases[] = {
        {"[1]", true, true},
        {"[1]*2+sqrt([2])", true, true},
        {"deriv([1])", true, false},
        {"sqrt(deriv([1]))", true, false},
        {"chgfilter(1,[1])", false, true},
        {"filter([1],0,1)", false, true},
        {"timestamp([1],1)", false, false},
        {"bpmap([2])", false, true},
        {"bppeak([2])", false, true},
        {"bloodpressure([1])", true, true},
        {"ekgbeat([1],0)", false, false},
        {"perbreathvolume([1],[2],3)", false, false},
        {"usound([1],[2])", true, true},
        {"bitpodpos([1],1,1)", false, false},
        {"gmIntervalCount([1])", true, true},
        {"dewpoint([1],[2])", true, true},
        {"smooth([1],5)", true, true},
    };
    for (const FlagCase& c : cases) {
        EquationRig rig;
        ASSERT_TRUE(rig.Load(QString::fromUtf8(c.equation))) << c.equation;
        EXPECT_EQ(rig.calc.IsPeriodic(), c.periodic) << c.equation;
        EXPECT_EQ(rig.calc.IsZeroable(), c.zeroable) << c.equation;
    }
}

}  // namespace EquationNodeTests
