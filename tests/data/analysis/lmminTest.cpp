/*
 * Checks a least-squares minimiser that gets its residuals from an overridden Evaluate.
 * FunctionMinimizer feeds it a callable and numbers the calls, which lets a test break off at an
 * exact evaluation. Small made-up fits cover the edge cases: improper input, huge and tiny call
 * limits, breaks and a start at zero. One fit is compared with cminpack's lmdif, and the NIST
 * problems compare parameters, residual sum and standard errors with certified values. Minimize
 * works in place on the parameter array, so the tests give it a local array or a copy of the
 * start.
 */
#include "data/analysis/lmmin.h"

#include "NistProblems.h"

#include <cminpack.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Residuals from a function of the parameters, counting the evaluations.
class FunctionMinimizer final : public lmmin {
public:
    using Residuals = std::function<void(const double* p, int m, double* r, int& info, int evaluation)>;

    explicit FunctionMinimizer(Residuals residuals) : m_residuals(std::move(residuals)) {}

    int evaluations = 0;

protected:
    void PrintOut(int, const double*, int, const double*, int, int, int, int) override {}
    void Evaluate(const double* p, int m, double* r, int& info, int) override
    {
        // The callable sees the number of the current call counted from 0, so evaluation 0 is the
        // start point; after the fit the counter equals the number of calls made.
        m_residuals(p, m, r, info, evaluations++);
    }

private:
    Residuals m_residuals;
};

FunctionMinimizer::Residuals NistResiduals(const NistProblems::Problem& problem)
{
    // The lambda captures the problem by reference, so the problem has to outlive the minimiser
    // that holds the lambda.
    return [&problem](const double* b, int m, double* r, int&, int) {
        for (int i = 0; i < m; ++i)
            r[i] = problem.y[i] - problem.model(problem.x[i], b);
    };
}

// Gives the number of correct decimal digits: 1.001 against a certified 1 has a relative error of
// 0.001 and gives 3. An exact match answers 16, because the logarithm of 0 would be infinite. The
// certified value must not be zero, as it is the divisor.
double LogRelativeError(double value, double certified)
{
    const double error = std::fabs(value - certified);
    return error == 0 ? 16.0 : -std::log10(error / std::fabs(certified));
}

TEST(LmminTest, OutcomeTextsAndTheCurveFitControl)
{
    EXPECT_EQ(lmmin::OutcomeText(0), "success (sum of squares below underflow limit)");
    EXPECT_EQ(lmmin::OutcomeShortText(3), "success (f,p)");
    EXPECT_EQ(lmmin::OutcomeText(5), "timeout (number of calls to fcn has reached maxcall*(n+1))");
    EXPECT_EQ(lmmin::OutcomeShortText(8), "failed (o)");
    EXPECT_EQ(lmmin::OutcomeText(10), "fatal coding error (improper input parameters)");
    EXPECT_EQ(lmmin::OutcomeShortText(11), "user break");
    // Outcomes run from 0 to 11; a number past either end gives an empty text.
    EXPECT_TRUE(lmmin::OutcomeText(12).isEmpty());
    EXPECT_TRUE(lmmin::OutcomeShortText(-1).isEmpty());

    const lmmin::Control control = lmmin::DefaultControl();
    EXPECT_EQ(control.ftol, 6.661338147750939e-15);
    EXPECT_EQ(control.xtol, 6.661338147750939e-15);
    EXPECT_EQ(control.gtol, 6.661338147750939e-15);
    EXPECT_EQ(control.epsilon, 6.661338147750939e-15);
    EXPECT_EQ(control.stepbound, 100.0);
    EXPECT_EQ(control.maxcall, 10000);
    EXPECT_EQ(control.scale_diag, 1);
    EXPECT_EQ(control.printflags, 0);
}

TEST(LmminTest, ImproperInputEndsWithoutAnEvaluation)
{
    struct Case {
        int n;
        int m;
        double stepbound;
    };
    // One fault in each case: no parameters, fewer residuals than parameters, and a step bound of
    // zero.
    for (const Case c : {Case{0, 3, 100}, Case{3, 2, 100}, Case{1, 3, 0}}) {
        FunctionMinimizer minimizer([](const double*, int m, double* r, int&, int) { std::fill(r, r + m, 1.0); });
        // At least one element is allocated, so the arrays are not empty when n is 0.
        std::vector<double> p(std::max(c.n, 1), 1.0);
        std::vector<double> errors(p.size(), -1.0);
        lmmin::Control control = lmmin::DefaultControl();
        control.stepbound = c.stepbound;
        lmmin::Status status;
        minimizer.Minimize(c.n, p.data(), c.m, errors.data(), control, status);
        EXPECT_EQ(status.info, lmmin::InvalidInput) << c.n << " " << c.m;
        EXPECT_EQ(minimizer.evaluations, 0);
        EXPECT_EQ(status.nfev, 0);
        // A refused call still resets the n errors, here from -1 to 0. With n = 0 there is none to
        // reset, so the spare element is not checked.
        if (c.n > 0) {
            EXPECT_EQ(errors[0], 0.0);
        }
    }
}

// The largest limits: maxcall·(n + 1) overflows an int, and must still
// allow a fit rather than end it as improper input.
TEST(LmminTest, ALargeCallLimitStillFits)
{
    // With two parameters the limit is maxcall·3. Half the maximum, 1073741823, gives 3221225469,
    // above the int maximum of 2147483647. Both values are needed: wrapped to 32 bits, the first
    // product would still look positive (2147483645), and only the second would turn negative
    // (-1073741827).
    for (const int maxcall : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() / 2}) {
        // y = a + b·x through (0, 1), (1, 3), (2, 5).
        FunctionMinimizer minimizer([](const double* p, int m, double* r, int&, int) {
            for (int i = 0; i < m; ++i)
                r[i] = (1.0 + 2.0 * i) - (p[0] + p[1] * i);
        });
        double p[2] = {0.0, 0.0};
        lmmin::Status status;
        minimizer.Minimize(2, p, 3, nullptr, lmmin::DefaultControl(maxcall), status);
        EXPECT_GE(status.info, lmmin::BelowUnderflow) << maxcall;
        EXPECT_LE(status.info, lmmin::BothConverged) << maxcall;
        EXPECT_NEAR(p[0], 1.0, 1e-9) << maxcall;
        EXPECT_NEAR(p[1], 2.0, 1e-9) << maxcall;
    }
}

TEST(LmminTest, ZeroResidualsAtTheStartSucceedAfterOneEvaluation)
{
    FunctionMinimizer minimizer([](const double*, int m, double* r, int&, int) { std::fill(r, r + m, 0.0); });
    double p[2] = {1.5, -2.0};
    lmmin::Status status;
    minimizer.Minimize(2, p, 4, nullptr, lmmin::DefaultControl(), status);
    EXPECT_EQ(status.info, lmmin::BelowUnderflow);
    // A single call means the fit ended before any Jacobian, which would take one more call for
    // each of the two parameters.
    EXPECT_EQ(status.nfev, 1);
    EXPECT_EQ(status.fnorm, 0.0);
    EXPECT_EQ(p[0], 1.5);
    EXPECT_EQ(p[1], -2.0);
}

TEST(LmminTest, ABreakAtTheFirstCallLeavesTheStartUnchanged)
{
    FunctionMinimizer minimizer([](const double*, int m, double* r, int& info, int) {
        std::fill(r, r + m, 1.0);
        info = -1;
    });
    double p[2] = {3.0, 4.0};
    double errors[2] = {-1, -1};
    lmmin::Status status;
    // The break comes at the start point, before any parameter is displaced, so p keeps its exact
    // values. The errors are still reset from -1 to 0 and do not keep what the caller had in them.
    minimizer.Minimize(2, p, 5, errors, lmmin::DefaultControl(), status);
    EXPECT_EQ(status.info, lmmin::UserBreak);
    EXPECT_EQ(status.nfev, 1);
    EXPECT_EQ(p[0], 3.0);
    EXPECT_EQ(p[1], 4.0);
    EXPECT_EQ(errors[0], 0.0);
    EXPECT_EQ(errors[1], 0.0);
}

TEST(LmminTest, ABreakInsideTheJacobianLeavesThatParameterDisplaced)
{
    FunctionMinimizer minimizer([](const double* p, int m, double* r, int& info, int evaluation) {
        for (int i = 0; i < m; ++i)
            r[i] = p[0] * i - p[1] - 1.0;
        // Evaluation 0 is the start, 1 displaces p[0] and 2 displaces p[1]. At the break p[0] has
        // been restored but p[1] still carries its forward step, so after a break the parameters
        // need not be a point the fit had accepted.
        if (evaluation == 2)
            info = -1;
    });
    double p[2] = {1.0, 2.0};
    lmmin::Status status;
    minimizer.Minimize(2, p, 4, nullptr, lmmin::DefaultControl(), status);
    EXPECT_EQ(status.info, lmmin::UserBreak);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_GT(p[1], 2.0);
    // With a relative step of √epsilon, about 8.2e-8, the displacement of 2.0 is about 1.6e-7,
    // well inside this bound.
    EXPECT_LT(p[1], 2.0 + 1e-6);
}

TEST(LmminTest, AStartAtZeroStillGetsADifferenceStep)
{
    // cminpack's lmdif takes a step of 0 at x = 0 and divides by it.
    FunctionMinimizer minimizer([](const double* p, int m, double* r, int&, int) {
        for (int i = 0; i < m; ++i)
            r[i] = p[0] + p[1] * i - (3.0 + 0.5 * i);
    });
    double p[2] = {0.0, 0.0};
    double errors[2];
    lmmin::Status status;
    minimizer.Minimize(2, p, 5, errors, lmmin::DefaultControl(), status);
    EXPECT_LE(status.info, lmmin::BothConverged);
    EXPECT_NEAR(p[0], 3.0, 1e-9);
    EXPECT_NEAR(p[1], 0.5, 1e-9);
    // Unscaled errors of a straight line over x = 0..4: √(Sxx/D) and √(n/D).
    EXPECT_NEAR(errors[0], std::sqrt(30.0 / 50.0), 1e-6);
    EXPECT_NEAR(errors[1], std::sqrt(5.0 / 50.0), 1e-6);
}

TEST(LmminTest, TheCallLimitEndsTheFit)
{
    const NistProblems::Problem& problem = NistProblems::Thurber();
    FunctionMinimizer minimizer(NistResiduals(problem));
    std::vector<double> p = problem.start1;
    // With seven parameters this allows 2·(7 + 1) = 16 calls. If each trial step is accepted, the
    // count goes 1, then 9 after a Jacobian and a trial, then 17, where the limit is noticed.
    lmmin::Control control = lmmin::DefaultControl(2);
    lmmin::Status status;
    minimizer.Minimize(7, p.data(), static_cast<int>(problem.x.size()), nullptr, control, status);
    EXPECT_EQ(status.info, lmmin::CallLimit);
    // Checked after each trial step, so a Jacobian (7 calls) may pass it.
    EXPECT_GE(status.nfev, 16);
    EXPECT_LE(status.nfev, 16 + 7);
}

// cminpack's lmdif is the yardstick: on a problem where none of the four
// rules of our loop matters, both find the same point in as many calls.
TEST(LmminTest, AgreesWithCminpackLmdifOnMisra1a)
{
    const NistProblems::Problem& problem = NistProblems::Misra1a();
    const int m = static_cast<int>(problem.x.size());
    const lmmin::Control control = lmmin::DefaultControl();

    FunctionMinimizer minimizer(NistResiduals(problem));
    std::vector<double> ours = problem.start2;
    lmmin::Status status;
    minimizer.Minimize(2, ours.data(), m, nullptr, control, status);

    std::vector<double> theirs = problem.start2;
    // lmdif works in arrays supplied by its caller. fjac holds two columns of m rows, hence 2·m,
    // with m passed again as its leading dimension; wa4 needs m elements, the other work arrays
    // one for each parameter.
    std::vector<double> fvec(m), fjac(2 * m), diag(2), qtf(2), wa1(2), wa2(2), wa3(2), wa4(m);
    int ipvt[2];
    int nfev = 0;
    // lmdif takes a plain C function pointer, so the lambda may capture nothing and the problem
    // travels through the void pointer. The const_cast in the call is only for that passage: the
    // problem is cast back to const here and only read.
    const auto residuals = [](void* data, int mm, int, const double* b, double* r, int) {
        const auto* pr = static_cast<const NistProblems::Problem*>(data);
        for (int i = 0; i < mm; ++i)
            r[i] = pr->y[i] - pr->model(pr->x[i], b);
        return 0;
    };
    // Both minimisers must get the same conditions for the comparison to mean anything: maxcall·3
    // is the same budget as maxcall·(n + 1) for two parameters, and mode 1 lets lmdif scale the
    // variables itself, as scale_diag = 1 does on our side.
    const int info = lmdif(residuals, const_cast<NistProblems::Problem*>(&problem), m, 2, theirs.data(), fvec.data(),
                           control.ftol, control.xtol, control.gtol, control.maxcall * 3, control.epsilon, diag.data(),
                           1, control.stepbound, 0, &nfev, fjac.data(), m, ipvt, qtf.data(), wa1.data(), wa2.data(),
                           wa3.data(), wa4.data());
    ASSERT_GE(info, 1);
    ASSERT_LE(info, 8);
    EXPECT_NEAR(ours[0], theirs[0], 1e-9 * std::fabs(theirs[0]));
    EXPECT_NEAR(ours[1], theirs[1], 1e-9 * std::fabs(theirs[1]));
    // Both sides are the Euclidean norm of the residuals, not its square.
    EXPECT_NEAR(status.fnorm, enorm(m, fvec.data()), 1e-12);
}

struct NistCase {
    const NistProblems::Problem& (*problem)();
    // 1 selects start1, any other number start2.
    int start;
    // Correct digits of the parameters this minimiser reaches; 6 unless it
    // falls short.
    double parameterDigits = 6.0;
};

class LmminNistTest : public testing::TestWithParam<NistCase> {};

TEST(LmminNistTyping, TheCertifiedSumOfSquaresComesOutOfTheTypedData)
{
    for (const auto* problem : {&NistProblems::Misra1a(), &NistProblems::Chwirut2(), &NistProblems::Lanczos3(),
                                &NistProblems::Mgh09(), &NistProblems::Thurber()}) {
        // No fit is run here: the model is evaluated at the certified parameters. A mistyped data
        // point or model would show up here, and not just as a seeming failure of the minimiser in
        // the tests below.
        const double sum = NistProblems::SumOfSquares(*problem, problem->certified.data());
        EXPECT_GE(LogRelativeError(sum, problem->residualSumOfSquares), 9.0) << problem->name;
    }
}

TEST_P(LmminNistTest, ReachesTheCertifiedValues)
{
    const NistProblems::Problem& problem = GetParam().problem();
    const int n = static_cast<int>(problem.certified.size());
    const int m = static_cast<int>(problem.x.size());
    std::vector<double> b = GetParam().start == 1 ? problem.start1 : problem.start2;
    std::vector<double> errors(n);
    FunctionMinimizer minimizer(NistResiduals(problem));
    lmmin::Status status;
    minimizer.Minimize(n, b.data(), m, errors.data(), lmmin::DefaultControl(), status);

    EXPECT_LE(status.info, lmmin::NoFurtherImprovement) << lmmin::OutcomeText(status.info).toStdString();
    // fnorm is the norm, so it has to be squared before it is compared with the certified sum.
    const double sum = status.fnorm * status.fnorm;
    EXPECT_GE(LogRelativeError(sum, problem.residualSumOfSquares), 6.0) << problem.name << " sum " << sum;
    // Minimize returns unscaled errors. The standard error is that error times √(sum / (m − n)),
    // with m − n degrees of freedom: a sum of 8 with 6 points and 4 parameters would give a factor
    // of 2. It needs more points than parameters.
    const double scale = std::sqrt(sum / (m - n));
    for (int j = 0; j < n; ++j) {
        // 6 digits admit a relative error of 1e-6, the 5.2 given for some cases about 6.3e-6.
        EXPECT_GE(LogRelativeError(b[j], problem.certified[j]), GetParam().parameterDigits) << problem.name << " b" << j + 1 << " " << b[j];
        EXPECT_GE(LogRelativeError(errors[j] * scale, problem.standardErrors[j]), 4.0)
            << problem.name << " se" << j + 1 << " " << errors[j] * scale;
    }
}

INSTANTIATE_TEST_SUITE_P(StRD, LmminNistTest,
                         testing::Values(NistCase{NistProblems::Misra1a, 1}, NistCase{NistProblems::Misra1a, 2},
                                         NistCase{NistProblems::Chwirut2, 1}, NistCase{NistProblems::Chwirut2, 2},
                                         // Three nearly collinear exponentials: with a forward-difference
                                         // Jacobian the stringent tests stop it about 5.3 digits
                                         // from the certified parameters (the sum of squares
                                         // still to 6 and more).
                                         NistCase{NistProblems::Lanczos3, 1, 5.2},
                                         NistCase{NistProblems::Lanczos3, 2, 5.2},
                                         NistCase{NistProblems::Mgh09, 1}, NistCase{NistProblems::Mgh09, 2},
                                         NistCase{NistProblems::Thurber, 1}, NistCase{NistProblems::Thurber, 2}),
                         [](const testing::TestParamInfo<NistCase>& info) {
                             // gtest wants each generated name to be unique and free of spaces and
                             // punctuation, so no two rows may share both problem and start, and a
                             // problem's name must be usable as part of an identifier.
                             return std::string(info.param.problem().name) + "Start" +
                                    std::to_string(info.param.start);
                         });

}  // namespace
