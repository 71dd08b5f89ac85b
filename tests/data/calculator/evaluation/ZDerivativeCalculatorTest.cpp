#include "data/calculator/evaluation/ZDerivativeCalculator.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Curve = std::function<double(double)>;

ZDerivativeCalculator MakeCalculator(int algorithm, int span, bool adaptive = false)
{
    ZDerivativeCalculator calculator;
    calculator.SetAlgorithm(algorithm);
    calculator.SetSpan(span);
    calculator.SetAdaptive(adaptive);
    return calculator;
}

// Feeds the points (x, curve(x)) in order; the answers of AddPoint, and in
// last the last value given.
std::vector<bool> Feed(ZDerivativeCalculator& calculator, const std::vector<double>& xs, const Curve& curve,
                       QPointF& last)
{
    std::vector<bool> answers;
    for (double x : xs) {
        QPointF out(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
        const bool given = calculator.AddPoint(QPointF(x, curve(x)), out);
        if (given)
            last = out;
        answers.push_back(given);
    }
    return answers;
}

std::vector<double> Steps(double first, double step, int count)
{
    std::vector<double> xs;
    for (int i = 0; i < count; ++i)
        xs.push_back(first + step * i);
    return xs;
}

struct AccuracyCase {
    const char* name;
    int algorithm;
    int span;
    std::vector<double> xs;
    Curve curve;
    double x;
    double derivative;
};

class DerivativeAccuracyTest : public ::testing::TestWithParam<AccuracyCase> {};

// One full window; every expected figure is worked out by hand in the case.
TEST_P(DerivativeAccuracyTest, GivesTheDerivativeAtTheMiddleOfTheWindow)
{
    const AccuracyCase& test = GetParam();
    ZDerivativeCalculator calculator = MakeCalculator(test.algorithm, test.span);
    QPointF out;
    const std::vector<bool> answers = Feed(calculator, test.xs, test.curve, out);
    ASSERT_TRUE(answers.back());
    EXPECT_DOUBLE_EQ(out.x(), test.x);
    EXPECT_NEAR(out.y(), test.derivative, 1e-9);
}

const auto square = [](double t) { return t * t; };
const auto cube = [](double t) { return t * t * t; };
const auto line = [](double t) { return 3.0 - 2.5 * t; };

INSTANTIATE_TEST_SUITE_P(
    Algorithms, DerivativeAccuracyTest,
    ::testing::Values(
        // (16 - 0) / (4 - 0).
        AccuracyCase{"LegacySlope", ZDerivativeCalculator::QuarvoLegacy, 5, Steps(0, 1, 5), square, 2, 4},
        // Means of 4, 9, 16 and of 0, 1, 4: 29/3 - 5/3 = 8, over 2 x spacing 1.
        AccuracyCase{"AveragingOdd", ZDerivativeCalculator::Averaging, 5, Steps(0, 1, 5), square, 2, 4},
        // Means of 4, 9 and of 0, 1: 6.5 - 0.5 = 6, over 2 x spacing 1; 2t at 1.5.
        AccuracyCase{"AveragingEven", ZDerivativeCalculator::Averaging, 4, Steps(0, 1, 4), square, 1.5, 3},
        // (0 - 8 x 1 + 8 x 27 - 64) / 12 = 12 = 3t^2 at 2.
        AccuracyCase{"SavitzkyGolayCube", ZDerivativeCalculator::SavitzkyGolay, 5, Steps(0, 1, 5), cube, 2, 12},
        // t^4 at t = 0 .. 6: (-67 - 58 x 16 + 58 x 256 + 67 x 625 - 22 x 1296) / 252 = 108 = 4t^3 at 3;
        // with x = t / 2 the same sum over the spacing 1/2 is 4x^3 at 1.5 = 13.5.
        AccuracyCase{"SavitzkyGolayQuarticHalfSteps", ZDerivativeCalculator::SavitzkyGolay, 7, Steps(0, 0.5, 7),
                     [](double x) { return x * x * x * x; }, 1.5, 13.5},
        // Any chord of a straight line has its slope.
        AccuracyCase{"VernierLine", ZDerivativeCalculator::Vernier, 5, Steps(10, 0.25, 5), line, 10.5, -2.5},
        // Chords of t^2 symmetric about 3 all have the slope 6: (1 x 6 + 2 x 6 + 3 x 6) / 6.
        AccuracyCase{"VernierSquare", ZDerivativeCalculator::Vernier, 7, Steps(0, 1, 7), square, 3, 6},
        // Sum of (t - 2) t^2 = -1 + 9 + 32 = 40, over the sum of (t - 2)^2 = 10.
        AccuracyCase{"LeastSquaresSquare", ZDerivativeCalculator::QuarvoCalculatorLegacy, 5, Steps(0, 1, 5), square,
                     2, 4},
        AccuracyCase{"LeastSquaresLine", ZDerivativeCalculator::QuarvoCalculatorLegacy, 7, Steps(-3, 2, 7), line, 3,
                     -2.5},
        // An unknown number takes the legacy slope: (36 - 0) / 6.
        AccuracyCase{"UnknownIsSlope", 9, 7, Steps(0, 1, 7), square, 3, 6}),
    [](const ::testing::TestParamInfo<AccuracyCase>& info) { return std::string(info.param.name); });

struct TableCase {
    int points;
    std::vector<double> weights;  // oldest point first, before the division
    double divisor;
};

class SavitzkyGolayTableTest : public ::testing::TestWithParam<TableCase> {};

// The derivative of a unit impulse at spacing 1 is the weight of its place.
// The weights were recomputed exactly, apart from the code under test, as the
// least-squares quartic's coefficient of t over t = -n/2 .. n/2, with Python
// fractions:
//   A[i][j] = sum(Fraction(k) ** (i + j) for k in offsets), i, j = 0 .. 4
//   a = solve(A, unit vector 1);  weight(k) = sum(a[j] * k ** j)
// and agree with the published first-derivative table.
TEST_P(SavitzkyGolayTableTest, WeighsEachPointOfTheWindow)
{
    const TableCase& test = GetParam();
    for (int place = 0; place < test.points; ++place) {
        ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::SavitzkyGolay, test.points);
        ASSERT_EQ(calculator.GetSpan(), test.points);
        QPointF out;
        const std::vector<bool> answers =
            Feed(calculator, Steps(0, 1, test.points), [place](double t) { return t == place ? 1.0 : 0.0; }, out);
        ASSERT_TRUE(answers.back());
        EXPECT_NEAR(out.y(), test.weights[place] / test.divisor, 1e-12) << test.points << " points, place " << place;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SavitzkyGolayTableTest,
    ::testing::Values(TableCase{5, {1, -8, 0, 8, -1}, 12}, TableCase{7, {22, -67, -58, 0, 58, 67, -22}, 252},
                      TableCase{9, {86, -142, -193, -126, 0, 126, 193, 142, -86}, 1188},
                      TableCase{11, {300, -294, -532, -503, -296, 0, 296, 503, 532, 294, -300}, 5148},
                      TableCase{13,
                                {1133, -660, -1578, -1796, -1489, -832, 0, 832, 1489, 1796, 1578, 660, -1133},
                                24024}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::to_string(info.param.points) + "Points"; });

struct SpanCase {
    int algorithm;
    int requested;
    int validated;
};

class DerivativeSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(DerivativeSpanTest, ClampsToTheAlgorithmsRangeAndLogsTheChange)
{
    const SpanCase& test = GetParam();
    TestSupport::LogCapture log;
    EXPECT_EQ(ValidateDerivativeSpan(test.algorithm, test.requested), test.validated);
    const QString line =
        QStringLiteral("%1 Forcing span = %2").arg(DerivativeAlgorithmName(test.algorithm)).arg(test.validated);
    EXPECT_EQ(log.Count(line), test.validated != test.requested ? 1 : 0);
    EXPECT_EQ(log.Messages().size(), test.validated != test.requested ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, DerivativeSpanTest,
    ::testing::Values(
        // Odd spans only: the parity is the request's, so an even request
        // above the range ends one past it.
        SpanCase{0, 1, 2}, SpanCase{0, 4, 5}, SpanCase{0, 5, 5}, SpanCase{0, 128, 129}, SpanCase{0, 129, 128},
        SpanCase{0, 200, 129}, SpanCase{2, 3, 5}, SpanCase{2, 4, 5}, SpanCase{2, 9, 9}, SpanCase{2, 14, 13},
        SpanCase{2, 15, 13}, SpanCase{3, 2, 3}, SpanCase{3, 12, 13},
        // Any span within the range.
        SpanCase{1, 4, 4}, SpanCase{1, 1, 2}, SpanCase{1, 500, 128}, SpanCase{4, 2, 3}, SpanCase{4, 64, 64},
        SpanCase{-1, 2, 3}, SpanCase{7, 1000, 128},
        // Far outside any range: no overflow on the way.
        SpanCase{0, std::numeric_limits<int>::max(), 128}, SpanCase{1, std::numeric_limits<int>::min(), 2}),
    [](const ::testing::TestParamInfo<SpanCase>& info) {
        const auto number = [](int n) {
            return n < 0 ? "Minus" + std::to_string(-static_cast<long long>(n)) : std::to_string(n);
        };
        return "Algorithm" + number(info.param.algorithm) + "Span" + number(info.param.requested);
    });

TEST(ZDerivativeCalculator, NamesTheAlgorithmsAsTheLogDoes)
{
    EXPECT_EQ(DerivativeAlgorithmName(0), QStringLiteral("Quarvo Legacy"));
    EXPECT_EQ(DerivativeAlgorithmName(1), QStringLiteral("Averaging"));
    EXPECT_EQ(DerivativeAlgorithmName(2), QStringLiteral("Savitsky-Golay"));
    EXPECT_EQ(DerivativeAlgorithmName(3), QStringLiteral("Vernier"));
    EXPECT_EQ(DerivativeAlgorithmName(4), QStringLiteral("Quarvo Calculator Legacy"));
    EXPECT_EQ(DerivativeAlgorithmName(5), QStringLiteral("unknown"));
    EXPECT_EQ(DerivativeAlgorithmName(-1), QStringLiteral("unknown"));
}

TEST(ZDerivativeCalculator, StartsAsAveragingOverThreePoints)
{
    const ZDerivativeCalculator calculator;
    EXPECT_EQ(calculator.GetAlgorithm(), ZDerivativeCalculator::Averaging);
    EXPECT_EQ(calculator.GetSpan(), 3);
    EXPECT_EQ(calculator.GetOrder(), 0);
    EXPECT_FALSE(calculator.IsAdaptive());
}

TEST(ZDerivativeCalculator, SettingTheLegacyAlgorithmForcesAnOddSpan)
{
    ZDerivativeCalculator calculator;
    calculator.SetSpan(4);
    TestSupport::LogCapture log;
    calculator.SetAlgorithm(ZDerivativeCalculator::QuarvoLegacy);
    EXPECT_EQ(calculator.GetSpan(), 5);
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("Quarvo Legacy Forcing span = 5")});
}

TEST(ZDerivativeCalculator, SlidesOnePointPerPointOnceTheWindowIsFull)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::QuarvoLegacy, 5);
    QPointF out;
    const std::vector<bool> answers = Feed(calculator, Steps(1, 1, 6), square, out);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, true, true}));
    // Points 2 .. 6: (36 - 4) / 4 about 4.
    EXPECT_DOUBLE_EQ(out.x(), 4.0);
    EXPECT_DOUBLE_EQ(out.y(), 8.0);
    EXPECT_EQ(calculator.GetPointCount(), 4);
}

TEST(ZDerivativeCalculator, AdaptiveUsesShorterWindowsOfTheSpansParity)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::SavitzkyGolay, 9, true);
    std::vector<QPointF> given;
    for (int t = 0; t < 10; ++t) {
        QPointF out;
        if (calculator.AddPoint(QPointF(t, cube(t)), out))
            given.push_back(out);
        // The window of 3 is refused: no weights; its points stay.
        if (t == 2) {
            EXPECT_EQ(calculator.GetPointCount(), 3);
        }
    }
    // Windows of 5, 7, 9 points from t = 0, then 9 points from t = 1; the
    // quartic fit is exact for t^3: 3t^2 at each middle.
    ASSERT_EQ(given.size(), 4u);
    const double middles[] = {2, 3, 4, 5};
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_DOUBLE_EQ(given[i].x(), middles[i]);
        EXPECT_NEAR(given[i].y(), 3 * middles[i] * middles[i], 1e-9);
    }
}

TEST(ZDerivativeCalculator, AdaptiveEvenSpanStartsAtTwoPoints)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::Averaging, 4, true);
    QPointF out;
    const std::vector<bool> answers = Feed(calculator, Steps(0, 1, 4), square, out);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true}));

    QPointF first;
    ZDerivativeCalculator fresh = MakeCalculator(ZDerivativeCalculator::Averaging, 4, true);
    Feed(fresh, Steps(0, 1, 2), square, first);
    // Two points: their slope, (1 - 0) / 1 at 0.5.
    EXPECT_DOUBLE_EQ(first.x(), 0.5);
    EXPECT_DOUBLE_EQ(first.y(), 1.0);
}

TEST(ZDerivativeCalculator, FlushShortensTheWindowTowardsTheNewestPoint)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::QuarvoLegacy, 7);
    QPointF out;
    Feed(calculator, Steps(1, 1, 10), square, out);
    ASSERT_EQ(calculator.GetPointCount(), 6);  // points 5 .. 10

    ASSERT_TRUE(calculator.Flush(out));
    // Points 6 .. 10: (100 - 36) / 4 about 8.
    EXPECT_DOUBLE_EQ(out.x(), 8.0);
    EXPECT_DOUBLE_EQ(out.y(), 16.0);
    ASSERT_TRUE(calculator.Flush(out));
    // Points 8 .. 10: (100 - 64) / 2 about 9.
    EXPECT_DOUBLE_EQ(out.x(), 9.0);
    EXPECT_DOUBLE_EQ(out.y(), 18.0);
    EXPECT_FALSE(calculator.Flush(out));
    EXPECT_EQ(calculator.GetSpan(), 7);
}

TEST(ZDerivativeCalculator, SecondOrderFlushNeedsFivePoints)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::QuarvoLegacy, 7);
    calculator.SetOrder(2);
    QPointF out;
    Feed(calculator, Steps(1, 1, 10), square, out);
    EXPECT_TRUE(calculator.Flush(out));
    EXPECT_EQ(calculator.GetPointCount(), 4);
    EXPECT_FALSE(calculator.Flush(out));
}

// A window the algorithm cannot take ends the flush with false, not with a
// stale value reported as new.
TEST(ZDerivativeCalculator, FlushReportsARefusedWindow)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::SavitzkyGolay, 7);
    QPointF out;
    Feed(calculator, Steps(0, 1, 10), cube, out);
    ASSERT_TRUE(calculator.Flush(out));
    // Points t = 5 .. 9 with the 5-point weights: 3t^2 at 7.
    EXPECT_DOUBLE_EQ(out.x(), 7.0);
    EXPECT_NEAR(out.y(), 147.0, 1e-9);

    QPointF untouched(-1, -1);
    EXPECT_FALSE(calculator.Flush(untouched));
    EXPECT_EQ(untouched, QPointF(-1, -1));
    EXPECT_FALSE(calculator.Flush(untouched));
    EXPECT_FALSE(calculator.Flush(untouched));
    EXPECT_EQ(calculator.GetSpan(), 7);
}

TEST(ZDerivativeCalculator, SettersClearThePoints)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::Averaging, 5);
    QPointF out;
    Feed(calculator, Steps(0, 1, 3), square, out);
    ASSERT_EQ(calculator.GetPointCount(), 3);

    calculator.SetSpan(1);
    EXPECT_EQ(calculator.GetSpan(), 5);
    EXPECT_EQ(calculator.GetPointCount(), 0);

    Feed(calculator, Steps(0, 1, 3), square, out);
    calculator.SetAlgorithm(ZDerivativeCalculator::Averaging);
    calculator.SetOrder(0);
    EXPECT_EQ(calculator.GetPointCount(), 3);  // nothing changed
    calculator.SetOrder(2);
    EXPECT_EQ(calculator.GetPointCount(), 0);

    Feed(calculator, Steps(0, 1, 3), square, out);
    calculator.SetAlgorithm(ZDerivativeCalculator::Vernier);
    EXPECT_EQ(calculator.GetPointCount(), 0);
    EXPECT_EQ(calculator.GetSpan(), 5);
}

TEST(ZDerivativeCalculator, CopiesKeepTheirOwnPoints)
{
    ZDerivativeCalculator calculator = MakeCalculator(ZDerivativeCalculator::QuarvoLegacy, 3);
    QPointF out;
    Feed(calculator, Steps(0, 1, 2), square, out);
    ZDerivativeCalculator copy = calculator;
    ASSERT_TRUE(copy.AddPoint(QPointF(2, 4), out));
    EXPECT_DOUBLE_EQ(out.y(), 2.0);
    EXPECT_EQ(calculator.GetPointCount(), 2);
    ASSERT_TRUE(calculator.AddPoint(QPointF(2, 10), out));
    EXPECT_DOUBLE_EQ(out.y(), 5.0);
}

}  // namespace
