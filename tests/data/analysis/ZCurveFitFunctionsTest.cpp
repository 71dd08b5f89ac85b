/*
 * Checks the curve-fit models and the starting guesses for their parameters against values worked
 * out by hand. CreateCurveFitFunction turns a type number into a model, whose value at a point is
 * compared with a written-out formula and whose block residuals are then compared with its single
 * evaluations. The guess tests describe plain vectors through PointsOf, pass that description to
 * ZCurveFitGuesses with a parameter list and look at the entries afterwards. Values builds the
 * lists for both halves, in the order p0, p1 and so on.
 */
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/analysis/ZCurveFitGuesses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

QVector<ZCurveFitParameter> Values(std::initializer_list<double> values, bool guess = false)
{
    QVector<ZCurveFitParameter> list;
    for (double v : values)
        list.append(ZCurveFitParameter{v, 0.0, false, guess});
    return list;
}

// The residuals of a block are y − f(x) of each point, to the bit, also
// where the model has no value; x[0] is the point of a known y.
void ExpectResidualsOfEachPoint(const ZData::IDataCurveFitFunction& function, const QVector<ZCurveFitParameter>& p,
                                double x0, double y0)
{
    // The points −1 and 0 lie outside the domain of some models. Type 11 with p1 = 1 and p2 = 2
    // takes the logarithm of −3 and −2 there, so NaN is compared as well.
    const double x[] = {x0, x0 + 0.5, -1.0, 0.0};
    const double y[] = {y0, 2.0, -3.0, 4.0};
    // The fifth element lies past the count of 4 given to the call. Its 99 must survive, which
    // catches a write beyond the block.
    double residuals[] = {-1, -1, -1, -1, 99};
    function.EvaluateResiduals(x, y, 4, p, residuals);
    EXPECT_NEAR(residuals[0], 0.0, 1e-12);
    for (int i = 0; i < 4; ++i) {
        const double expected = y[i] - function.Evaluate(x[i], p);
        // memcmp tells 0.0 from -0.0, which == would take as equal. Two NaNs may differ in their
        // bits, so for those it is enough that both sides are NaN.
        EXPECT_TRUE(std::memcmp(&residuals[i], &expected, sizeof expected) == 0 ||
                    (std::isnan(residuals[i]) && std::isnan(expected)))
            << i << ": " << residuals[i] << " " << expected;
    }
    EXPECT_EQ(residuals[4], 99.0);
}

TEST(CurveFitFunctionsTest, EveryTypeHasItsModelAndParameterCount)
{
    struct Case {
        int type;
        int count;
        double x;
        QVector<ZCurveFitParameter> p;
        double expected;
    };
    const double e = std::exp(1.0);
    // The expected values spell out the model with its numbers. Type 5 at x = 3 is 2·3^(2·(3 − 1))
    // + 1 = 2·81 + 1. Type 11 is 2·ln(e·(3 − 2)) + 1, with its constant in p3.
    const Case cases[] = {
        {1, 4, 3, Values({1, 2, 1, 2}), 2 * 4 + 1},
        {2, 3, 3, Values({1, 4, 1}), 4.0 / 2 + 1},
        {3, 3, 3, Values({1, 4, 1}), 4.0 / 4 + 1},
        {4, 4, 3, Values({1, 8, 1, 3}), 8.0 / 8 + 1},
        {5, 5, 3, Values({1, 2, 2, 1, 3}), 2 * 81.0 + 1},
        {6, 3, 0.5, Values({1, 2, 2}), 2 * 10.0 + 1},
        {7, 3, 2, Values({1, 3, 0.5}), 3 / e + 1},
        {8, 4, 3, Values({1, 2, 0.5, 1}), 2 * (1 - 1 / e) + 1},
        {9, 5, 3, Values({1, 2, 2, 1, e}), 2 * std::log(4.0) + 1},
        {10, 4, 3, Values({2, 5, 1, 1}), 2 * 1.0 + 1},
        {11, 4, 3, Values({2, e, 2, 1}), 2 * 1.0 + 1},
        {13, 4, 3, Values({2, 1, 2, 1}), 2 * std::exp(-4.0 / 8) + 1},
        {14, 3, 3, Values({1, 1, 2}), std::exp(-4.0 / 8) / (2.5066282746310002 * 2) + 1},
        {15, 5, 1, Values({2, 1, 0.5, 0.25, 1}), 2 / e * std::sin(0.75) + 1},
        {17, 4, 1, Values({1, 2, 0.5, 0.25}), 2 * std::pow(std::cos(0.75), 2) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto function = CreateCurveFitFunction(c.type);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->GetType(), c.type);
        EXPECT_EQ(function->GetParameterCount(), c.count);
        EXPECT_EQ(function->GetOrder(), 0u);
        EXPECT_FALSE(function->IsWeighted());
        function->SetOrder(4);
        function->SetWeighted(true);
        EXPECT_EQ(function->GetParameterCount(), c.count);
        EXPECT_FALSE(function->IsWeighted());
        EXPECT_NEAR(function->Evaluate(c.x, c.p), c.expected, 1e-12);
        ExpectResidualsOfEachPoint(*function, c.p, c.x, c.expected);
    }
    // A number without a model gives null. Types 0, 12 and 18 do have one, but their parameter
    // count follows the order, so they have tests of their own.
    for (int type : {16, 19, -1})
        EXPECT_EQ(CreateCurveFitFunction(type), nullptr) << type;
}

TEST(CurveFitFunctionsTest, APolynomialHasTheCoefficientsItIsGiven)
{
    auto polynomial = CreateCurveFitFunction(0);
    EXPECT_EQ(polynomial->GetParameterCount(), 0);
    EXPECT_EQ(polynomial->Evaluate(3.0, Values({5})), 0.0);
    // The order is the number of coefficients, not the degree: 3 gives p0 + p1·x + p2·x², which at
    // x = 2 is 1 + 4 + 12 = 17.
    polynomial->SetOrder(3);
    polynomial->SetWeighted(true);
    EXPECT_TRUE(polynomial->IsWeighted());
    EXPECT_EQ(polynomial->GetParameterCount(), 3);
    EXPECT_EQ(polynomial->Evaluate(2.0, Values({1, 2, 3})), 1 + 4 + 12.0);
    // x⁰ is 1 at x = 0.
    EXPECT_EQ(polynomial->Evaluate(0.0, Values({4, 2, 3})), 4.0);
    ExpectResidualsOfEachPoint(*polynomial, Values({1, 2, 3}), 2.0, 17.0);
}

TEST(CurveFitFunctionsTest, TheSumTypesHaveThreeParametersPerTerm)
{
    for (int type : {12, 18}) {
        SCOPED_TRACE(type);
        auto sum = CreateCurveFitFunction(type);
        // Without terms the constant p0 is left, so the count is 1 + 3·order: 1 at order 0 and 7
        // at order 2.
        EXPECT_EQ(sum->GetParameterCount(), 1);
        EXPECT_EQ(sum->Evaluate(1.0, Values({2.5})), 2.5);
        sum->SetOrder(2);
        EXPECT_EQ(sum->GetOrder(), 2u);
        EXPECT_EQ(sum->GetParameterCount(), 7);
        const auto shape = [type](double a) { return type == 12 ? std::sin(a) : std::cosh(a); };
        EXPECT_NEAR(sum->Evaluate(0.5, Values({1, 2, 3, 0.1, 0.5, 1, 0.2})),
                    1 + 2 * shape(1.5 + 0.1) + 0.5 * shape(0.5 + 0.2), 1e-12);
        ExpectResidualsOfEachPoint(*sum, Values({1, 2, 3, 0.1, 0.5, 1, 0.2}), 0.5,
                                   1 + 2 * shape(1.5 + 0.1) + 0.5 * shape(0.5 + 0.2));
    }
}

TEST(CurveFitFunctionsTest, ResultsOutsideADomainAreNotClamped)
{
    auto logarithm = CreateCurveFitFunction(11);
    // The logarithm is taken of p1·(x − p2). At x = 2 that is 0 and gives minus infinity; at x = 1
    // it is −1 and gives NaN.
    EXPECT_EQ(logarithm->Evaluate(2.0, Values({1, 1, 2, 0})), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(logarithm->Evaluate(1.0, Values({1, 1, 2, 0}))));
    ExpectResidualsOfEachPoint(*logarithm, Values({1, 1, 2, 0}), 3.0, 0.0);
    // A short list reads its missing parameters as 0: here p3.
    ExpectResidualsOfEachPoint(*logarithm, Values({1, 1, 2}), 3.0, 0.0);
    auto inverse = CreateCurveFitFunction(2);
    EXPECT_TRUE(std::isinf(inverse->Evaluate(1.0, Values({0, 1, 1}))));
}

// The result keeps pointers into x and y, so both vectors must outlive it and keep their size.
// Neither may be empty, since the extremes are dereferenced and the means divide by the size. The
// count is taken from x, so y must be as long. spreadX stays at its default unless a test sets it.
ZCurveFitPoints PointsOf(const std::vector<double>& x, const std::vector<double>& y)
{
    ZCurveFitPoints points;
    points.x = x.data();
    points.y = y.data();
    points.count = static_cast<unsigned>(x.size());
    points.xMinimum = *std::min_element(x.begin(), x.end());
    points.xMaximum = *std::max_element(x.begin(), x.end());
    points.yMinimum = *std::min_element(y.begin(), y.end());
    points.yMaximum = *std::max_element(y.begin(), y.end());
    double sx = 0, sy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
    }
    points.meanX = sx / x.size();
    points.meanY = sy / y.size();
    // Halfway between the extremes, not the mean: y = {1, 5, 2, 8} gives 4.5 here but a meanY of
    // 4.
    points.middleY = (points.yMaximum - points.yMinimum) * 0.5 + points.yMinimum;
    return points;
}

TEST(CurveFitGuessesTest, TheFftFindsTheStrongestLine)
{
    // 8 cycles over 256 samples at 0.01 s: ω = 2π·8 / (256·0.01).
    std::vector<double> y(300);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = std::sin(2 * M_PI * 8 * i / 256.0);
    EXPECT_NEAR(ZCurveFitGuesses::EstimateAngularFrequency(y.data(), 300, 0.01), 2 * M_PI * 8 / 2.56, 1e-9);
    EXPECT_EQ(ZCurveFitGuesses::EstimateAngularFrequency(y.data(), 3, 0.01), 0.0);
    EXPECT_EQ(ZCurveFitGuesses::EstimateAngularFrequency(y.data(), 300, 0.0), 0.0);
    EXPECT_EQ(ZCurveFitGuesses::EstimateAngularFrequency(nullptr, 300, 0.01), 0.0);
    // At most 4096 values are transformed.
    std::vector<double> longer(10000);
    for (size_t i = 0; i < longer.size(); ++i)
        longer[i] = std::sin(2 * M_PI * 64 * i / 4096.0);
    EXPECT_NEAR(ZCurveFitGuesses::EstimateAngularFrequency(longer.data(), 10000, 1.0), 2 * M_PI * 64 / 4096, 1e-12);
}

TEST(CurveFitGuessesTest, ThePhaseOfFewPointsIsZeroWithTheGivenFrequency)
{
    const std::vector<double> x = {0, 1, 2, 3, 4, 5};
    const std::vector<double> y = {0, 1, 0, -1, 0, 1};
    const ZCurveFitGuesses::PhaseEstimate estimate = ZCurveFitGuesses::EstimatePhase(PointsOf(x, y), 1.5);
    EXPECT_EQ(estimate.phase, 0.0);
    EXPECT_EQ(estimate.angularFrequency, 1.5);
}

TEST(CurveFitGuessesTest, ASineGetsItsFrequencyPhaseAmplitudeAndOffset)
{
    // y = 3 + 2·sin(2π·x / 1.6 + 0.5) sampled 0.01 apart over 1000 points.
    std::vector<double> x(1000);
    std::vector<double> y(1000);
    const double omega = 2 * M_PI / 1.6;
    for (int i = 0; i < 1000; ++i) {
        x[i] = 0.01 * i;
        y[i] = 3 + 2 * std::sin(omega * x[i] + 0.5);
    }
    QVector<ZCurveFitParameter> p = Values({0, 0, 0, 0}, true);
    ZCurveFitGuesses::GuessInitialParameters(12, p, PointsOf(x, y));
    // The samples cover about 6.25 periods, 0.039 rad apart. One therefore lies within 0.02 rad of
    // a full peak, which costs at most 2·(1 − cos 0.02) ≈ 0.0004 of the amplitude.
    EXPECT_NEAR(p[0].value, 3.0, 1e-3);
    EXPECT_NEAR(p[1].value, 2.0, 1e-3);
    // The FFT's frequency is within one bin (2π / 10.24) of the truth.
    EXPECT_NEAR(p[2].value, omega, 2 * M_PI / 10.24);
    // The phase walk finds the first peak: φ within a few samples of 0.5.
    const double phaseError = std::remainder(p[3].value - 0.5, 2 * M_PI);
    // The remainder has folded the difference into −π to π, so a phase whole turns away from 0.5
    // counts as equal.
    EXPECT_LT(std::fabs(phaseError), 0.5);
}

TEST(CurveFitGuessesTest, OnlyParametersMarkedForGuessingChange)
{
    const std::vector<double> x = {0, 1, 2, 3};
    const std::vector<double> y = {1, 5, 2, 8};
    QVector<ZCurveFitParameter> p = Values({7, 7, 7, 7}, false);
    p[1].guess = true;
    ZCurveFitPoints points = PointsOf(x, y);
    points.spreadX = 1.25;
    ZCurveFitGuesses::GuessInitialParameters(13, p, points);
    EXPECT_EQ(p[0].value, 7.0);
    // Entry 1 is the one marked. Its guess is the mean of x, (0 + 1 + 2 + 3) / 4 = 1.5.
    EXPECT_EQ(p[1].value, 1.5);
    EXPECT_EQ(p[2].value, 7.0);

    QVector<ZCurveFitParameter> inverse = Values({0, 0, 0, 0}, true);
    ZCurveFitGuesses::GuessInitialParameters(8, inverse, points);
    // With a positive rate, type 8 tends to p0 + p1 as x grows: here 9 − 8 = 1, the smallest y.
    EXPECT_EQ(inverse[0].value, 9.0);
    EXPECT_EQ(inverse[1].value, -8.0);

    // A sine of fewer than four points gets no frequency.
    QVector<ZCurveFitParameter> sine = Values({0, 0, 0.75, 0}, true);
    const std::vector<double> sx = {0, 1, 2};
    const std::vector<double> sy = {0, 1, 0};
    ZCurveFitGuesses::GuessInitialParameters(12, sine, PointsOf(sx, sy));
    EXPECT_EQ(sine[2].value, 0.75);
    EXPECT_EQ(sine[3].value, 0.0);
}

}  // namespace
