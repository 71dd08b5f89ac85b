/*
 * Runs curve fits from source points to reported result. A test fills a fake source bundle, gives
 * the fit bundle a function and start parameters, starts it, and waits for a progress event while
 * a worker computes. Straight lines are solved in closed form and other functions by an iterative
 * minimiser. In the tests, 0 to 3 stand for a finished fit, 10 for one that could not be made, 11
 * for a stopped one and 12 for one still running. The fit bundle only refers to its source and its
 * function, so much of the code is about who outlives whom.
 */
#include "data/analysis/ZCurveFitEngine.h"

#include "NistProblems.h"
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "core/events/ZDelegate.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/ZDataBundleCurveFit.h"
#include "data/datasets/OwnerThread.h"
#include "data/inputs/ZDataInput.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A source of points for a fit: a bundle face whose rows are the test's.
class FakePointBundle final : public ZDataBundleCurveFit {
public:
    explicit FakePointBundle(ZData::IDataBundleOwner* owner) : ZDataBundleCurveFit(owner) {}

    int GetAlignedCount() override { return xs.size(); }
    int GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& x, QVector<ZDataValue>& y) override
    {
        // Counted before the failure check, so a refused read counts too. The check of first must
        // also come before the subtraction below, which is unsigned and would wrap for a start
        // past the end. With 25000 rows, a request for 10000 from row 20000 is cut to 5000.
        ++reads;
        if (failRead || first >= static_cast<unsigned>(xs.size()))
            return 2;
        count = std::min<unsigned>(count, xs.size() - first);
        x = xs.mid(static_cast<int>(first), static_cast<int>(count));
        y = ys.mid(static_cast<int>(first), static_cast<int>(count));
        return 0;
    }
    bool HasSelections() override { return selection; }
    // A nonzero offset is what makes an input a time input here, so one array drives both answers.
    // Index 0 is the x input.
    bool IsInputDateTime(int i) override { return offsets[i] != 0; }
    double GetInputTimeOffset(int i) override { return offsets[i]; }
    // The sides as the bundle's inputs number them.
    double GetInputErrorValue(int, int row, int which) override
    {
        // Rows without an entry report an error of 0, so tests that do not weigh their points can
        // leave both lists empty.
        const QVector<double>& side = which == ZDataInput::LowerLimit ? errors : upperErrors;
        return which >= 0 && row < side.size() ? side[row] : 0.0;
    }

    void Add(double x, double y, quint32 xFlags = 0, quint32 yFlags = 0)
    {
        ZDataValue xv(x);
        // The flags are added to the attributes the value already has from its construction.
        // Replacing them would lose those.
        xv.SetAttributes(xv.GetAttributes() | xFlags);
        ZDataValue yv(y);
        yv.SetAttributes(yv.GetAttributes() | yFlags);
        xs.append(xv);
        ys.append(yv);
    }

    // The two lists must stay the same length, because GetPoints cuts the same rows out of both
    // and GetAlignedCount looks only at this one.
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    QVector<double> errors;  // lower side
    QVector<double> upperErrors;
    double offsets[2] = {0.0, 0.0};
    bool selection = false;
    bool failRead = false;
    int reads = 0;
};

// The statuses a fit bundle reports, in order.
class ProgressWatcher final : public ZEventHandlerHost {
public:
    using Delegate = ZTwoArgDelegate<ProgressWatcher, ProgressWatcher, ZData::IDataBundleCurveFit&,
                                     ZData::ZCurveFitBundleProgressEventArgs&>;

    explicit ProgressWatcher(ZData::IDataBundleCurveFit& bundle) : m_bundle(bundle)
    {
        bundle.FitProgress.AddHandler(Delegate(this, &ProgressWatcher::OnProgress));
    }
    // The fit bundle outlives the watcher, so the handler has to be removed here or a later event
    // would call into a destroyed object. Removal works with a newly built delegate for the same
    // object and method.
    ~ProgressWatcher() override { m_bundle.FitProgress.RemoveHandler(Delegate(this, &ProgressWatcher::OnProgress)); }
    void OnProgress(ZData::IDataBundleCurveFit&, ZData::ZCurveFitBundleProgressEventArgs& args)
    {
        statuses.push_back(args.status);
    }

    std::vector<int> statuses;

private:
    ZData::IDataBundleCurveFit& m_bundle;
};

QVector<ZCurveFitParameter> Parameters(std::initializer_list<double> values, bool guess = false)
{
    // The values are in the order in which the function numbers its parameters. Tests that hold a
    // parameter mark it as fixed afterwards.
    QVector<ZCurveFitParameter> list;
    for (double v : values)
        list.append(ZCurveFitParameter{v, 0.0, false, guess});
    return list;
}

class CurveFitEngineTest : public BundleTests::BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        // The engine has to be registered before the fit bundle is built, since the bundle gets
        // its fit at construction. The cast below checks that it is this engine.
        ZCurveFitEngine::Register();
        source = std::make_unique<FakePointBundle>(&owner);
        fit = std::make_unique<ZDataBundleCurveFit>(&owner);
        ASSERT_NE(dynamic_cast<ZCurveFitEngine*>(fit->GetFit()), nullptr);
        fit->SetSourceBundle(source.get());
    }
    void TearDown() override
    {
        // The fit goes first because it refers to the source. The functions are members of the
        // fixture and live on until after TearDown.
        fit.reset();
        source.reset();
        BundleTest::TearDown();
    }
    // Fits with a new function of the type and waits for the end.
    int Fit(int type, const QVector<ZCurveFitParameter>& start, unsigned order = 0, bool weighted = false)
    {
        // Order and weighting are set before the function is handed over. For a polynomial the
        // order is the number of coefficients, so 2 means a line and 3 a parabola.
        std::unique_ptr<ZData::IDataCurveFitFunction> function = CreateCurveFitFunction(type);
        function->SetOrder(order);
        function->SetWeighted(weighted);
        fit->SetFitFunction(Keep(std::move(function)));
        fit->SetParameters(start);
        return Refit();
    }
    // A source long enough that a fit of it is still running when the test
    // acts on it.
    void PrepareLongDampedSineFit()
    {
        // The points cover x from 0 to 20 in steps of 0.0001.
        for (int i = 0; i < 200000; ++i)
            source->Add(0.0001 * i, 2.0 + 5.0 * std::sin(3.0 * 0.0001 * i));
        fit->SetFitFunction(Keep(CreateCurveFitFunction(ZCurveFitType::SineDamped)));
        fit->SetParameters(Parameters({1, 0.1, 1, 0, 0}));
    }
    int Refit()
    {
        // The watcher is attached before the start so that the end of a very short fit is not
        // missed. Its statuses are copied to a member because it is gone when this returns.
        ProgressWatcher watcher(*fit);
        fit->StartFit();
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return !watcher.statuses.empty(); }));
        progress = watcher.statuses;
        EXPECT_FALSE(fit->IsFitRunning());
        return fit->GetFitStatus();
    }

    // The fit functions stay the test's, as they stay their caller's, and
    // outlive the fit.
    ZData::IDataCurveFitFunction* Keep(std::unique_ptr<ZData::IDataCurveFitFunction> function)
    {
        // The vector may move its unique_ptrs as it grows, but the functions stay where they are,
        // so the pointer given to the fit remains valid.
        functions.push_back(std::move(function));
        return functions.back().get();
    }

    std::vector<std::unique_ptr<ZData::IDataCurveFitFunction>> functions;
    std::unique_ptr<FakePointBundle> source;
    std::unique_ptr<ZDataBundleCurveFit> fit;
    std::vector<int> progress;
};

// Ordinary least squares of y = a + b·x over x = 1..4, y = 2.1, 3.9, 6.2,
// 7.8, worked by hand from the sums (n 4, Σx 10, Σx² 30, Σy 20, Σxy 59.8,
// Σy² 119.9, D 20): a 0.15, b 1.94, Σr² 0.082, r 0.9978283297548611.
TEST_F(CurveFitEngineTest, AStraightLineIsFittedInClosedForm)
{
    const double x[] = {1, 2, 3, 4};
    const double y[] = {2.1, 3.9, 6.2, 7.8};
    for (int i = 0; i < 4; ++i)
        source->Add(x[i], y[i]);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    const QVector<ZCurveFitParameter> p = fit->GetParameters();
    EXPECT_NEAR(p[0].value, 0.15, 1e-12);
    EXPECT_NEAR(p[1].value, 1.94, 1e-12);
    // s = √(Σr²/(n−2)); σ(a) = √(Sxx/D)·s, σ(b) = √(n/D)·s.
    const double s = std::sqrt(0.082 / 2);
    // With s ≈ 0.2025 this gives σ(a) ≈ 0.248 and σ(b) ≈ 0.0906.
    EXPECT_NEAR(p[0].uncertainty, std::sqrt(30.0 / 20.0) * s, 1e-12);
    EXPECT_NEAR(p[1].uncertainty, std::sqrt(4.0 / 20.0) * s, 1e-12);
    EXPECT_NEAR(fit->GetCorrelation(), 0.9978283297548611, 1e-12);
    // The mean squared error divides by the number of points, 4, while the uncertainties above
    // divide by the degrees of freedom, 2.
    EXPECT_NEAR(fit->GetMeanSquaredError(), 0.082 / 4, 1e-12);
}

TEST_F(CurveFitEngineTest, TwoPointsGiveAnExactLineWithoutUncertainty)
{
    source->Add(1, 5);
    source->Add(3, 1);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    const QVector<ZCurveFitParameter> p = fit->GetParameters();
    // The slope is (1 − 5) / (3 − 1) = −2, and the line meets x = 0 at 5 + 2 = 7.
    EXPECT_NEAR(p[0].value, 7.0, 1e-12);
    EXPECT_NEAR(p[1].value, -2.0, 1e-12);
    // With two points n − 2 is 0, and dividing by it would be undefined. The closed form reports 0
    // here, whereas the minimiser reports NaN when it has no points to spare.
    EXPECT_EQ(p[0].uncertainty, 0.0);
    EXPECT_EQ(p[1].uncertainty, 0.0);
    EXPECT_EQ(fit->GetCorrelation(), -1.0);
}

TEST_F(CurveFitEngineTest, ALineOfOnePointOrOneXFails)
{
    source->Add(2, 5);
    // The determinant n·Σx² − (Σx)² is 1·4 − 4 = 0 for the single point and 2·8 − 16 = 0 for two
    // points at x = 2, so no slope exists in either case.
    EXPECT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({3, 4}), 2), 10);
    source->Add(2, 6);
    EXPECT_EQ(Refit(), 10);
    // After the failure the parameters read 0 and not the start values 3 and 4.
    EXPECT_EQ(fit->GetParameters()[0].value, 0.0);
    EXPECT_EQ(fit->GetParameters()[1].value, 0.0);
}

TEST_F(CurveFitEngineTest, AWeightedLineWeighsByTheLowerErrors)
{
    // Three points on y = 1 + 2x with small errors and one far point with a
    // huge one: the line goes through the three.
    const double x[] = {0, 1, 2, 3};
    const double y[] = {1, 3, 5, 17};
    for (int i = 0; i < 4; ++i)
        source->Add(x[i], y[i]);
    // A weight is 1/σ²: 10000 for each of the three near points and 1e-12 for the far one, which
    // then hardly counts.
    source->errors = {0.01, 0.01, 0.01, 1e6};
    // Upper errors that would pull the line to the far point.
    source->upperErrors = {1e6, 1e6, 1e6, 0.01};
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2, true), 0);
    const QVector<ZCurveFitParameter> p = fit->GetParameters();
    // The weighted sums are S₀ = 30000, Σwx = 30000 and Σwx² = 50000, so D = 6e8 and σ(b) =
    // √(30000 / 6e8) ≈ 0.0071. It follows from the given errors alone, not from the scatter of the
    // points.
    EXPECT_NEAR(p[0].value, 1.0, 1e-9);
    EXPECT_NEAR(p[1].value, 2.0, 1e-9);
    // σ(b) = √(S₀/D) of the weighted sums.
    EXPECT_NEAR(p[1].uncertainty, std::sqrt(30000.0 / (30000.0 * 50000.0 - 30000.0 * 30000.0)), 1e-9);
}

TEST_F(CurveFitEngineTest, PointsThatCannotBeFittedAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    source->Add(0, 1);
    source->Add(1, 3);
    source->Add(2, 5);
    // From here on each point has a reason to be dropped. What remains is (0, 1), (1, 3) and (2,
    // 5), which lie on y = 1 + 2x; a single point let through would move the line. DBL_MAX is a
    // finite number, so a test for NaN and infinity would not catch it.
    source->Add(nan, 100);
    source->Add(3, std::numeric_limits<double>::infinity());
    source->Add(4, DBL_MAX);
    source->Add(-DBL_MAX, 2);
    source->Add(5, 100, ZDataValue::Excluded);
    source->Add(6, 100, 0, ZDataValue::Pending);
    source->Add(7, 100, ZDataValue::Pending);
    // A default-built value holds no number. It is appended directly because Add takes only
    // doubles, with a y beside it to keep the lists equally long.
    source->xs.append(ZDataValue());
    source->ys.append(ZDataValue(100.0));
    // The pending points above, flagged on x or on y, are left out under this setting.
    fit->SetIgnorePendingValues(true);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    EXPECT_NEAR(fit->GetParameters()[0].value, 1.0, 1e-12);
    EXPECT_NEAR(fit->GetParameters()[1].value, 2.0, 1e-12);
}

TEST_F(CurveFitEngineTest, UnderASelectionOnlySelectedPointsAreFitted)
{
    source->selection = true;
    source->Add(0, 1, ZDataValue::Selected);
    // This point is flagged on y only, the others on x: either side is enough to select a point.
    // With the unselected (3, 100) included, the slope would be 29.9.
    source->Add(1, 3, 0, ZDataValue::Selected);
    source->Add(2, 5, ZDataValue::Selected);
    source->Add(3, 100);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    EXPECT_NEAR(fit->GetParameters()[1].value, 2.0, 1e-12);
}

TEST_F(CurveFitEngineTest, OffsetsOfTimeInputsAreSubtractedFromTheValuesRead)
{
    source->offsets[0] = 100.0;
    for (int i = 0; i < 5; ++i)
        source->Add(100.0 + i, 3.0 + 0.5 * i);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    // The x values 100 to 104 are fitted as 0 to 4, so the intercept is 3. Without the subtraction
    // it would be 3 − 0.5 × 100 = −47.
    EXPECT_NEAR(fit->GetParameters()[0].value, 3.0, 1e-12);
}

TEST_F(CurveFitEngineTest, BlocksOfTenThousandRowsAreRead)
{
    for (int i = 0; i < 25000; ++i)
        source->Add(i, 2.0 * i + 1.0);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    // 25000 rows take blocks of 10000, 10000 and 5000. An extra read to find the end would make it
    // four and fail here.
    EXPECT_EQ(source->reads, 3);
    EXPECT_NEAR(fit->GetParameters()[1].value, 2.0, 1e-9);
}

TEST_F(CurveFitEngineTest, AFailedReadEndsTheFitWithStatusTenAndReports)
{
    source->Add(0, 1);
    source->Add(1, 2);
    source->failRead = true;
    EXPECT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 10);
    // The failure is reported exactly once. Without a report, whoever waits for the end of the fit
    // would wait forever.
    EXPECT_EQ(progress, std::vector<int>{10});
}

TEST_F(CurveFitEngineTest, AnExponentialIsFittedByTheMinimiser)
{
    // y = 2 + 5·e^(−0.7·x) exactly.
    for (int i = 0; i < 30; ++i)
        source->Add(0.2 * i, 2.0 + 5.0 * std::exp(-0.7 * 0.2 * i));
    const int status = Fit(ZCurveFitType::ExponentialNatural, Parameters({1, 1, 1}));
    // The test accepts each of the statuses 0 to 3 and leaves the real check to the parameters.
    EXPECT_GE(status, 0);
    EXPECT_LE(status, 3);
    const QVector<ZCurveFitParameter> p = fit->GetParameters();
    EXPECT_NEAR(p[0].value, 2.0, 1e-8);
    EXPECT_NEAR(p[1].value, 5.0, 1e-8);
    EXPECT_NEAR(p[2].value, 0.7, 1e-8);
}

TEST_F(CurveFitEngineTest, TheMisra1aFitMatchesTheCertifiedValuesAndScaledErrors)
{
    const NistProblems::Problem& problem = NistProblems::Misra1a();
    for (size_t i = 0; i < problem.x.size(); ++i)
        source->Add(problem.x[i], problem.y[i]);
    // b1·(1 − e^(−b2·x)) is the inverse exponential p1·(1 − e^(−p2·(x − p3))) + p0 with p0, p3 fixed at 0.
    QVector<ZCurveFitParameter> start = Parameters({0, 500, 1e-4, 0});
    // Fixed parameters keep their start value, so only the amplitude and the rate are free.
    start[0].fixed = true;
    start[3].fixed = true;
    const int status = Fit(ZCurveFitType::InverseExponential, start);
    EXPECT_LE(status, 3);
    const QVector<ZCurveFitParameter> p = fit->GetParameters();
    EXPECT_NEAR(p[1].value, problem.certified[0], 1e-6 * problem.certified[0]);
    EXPECT_NEAR(p[2].value, problem.certified[1], 1e-6 * problem.certified[1]);
    // The certified standard errors include the scatter of the residuals, so the fit's
    // uncertainties must be scaled by it too. They are held to 1e-4 relative, more loosely than
    // the values at 1e-6.
    EXPECT_NEAR(p[1].uncertainty, problem.standardErrors[0], 1e-4 * problem.standardErrors[0]);
    EXPECT_NEAR(p[2].uncertainty, problem.standardErrors[1], 1e-4 * problem.standardErrors[1]);
    // The sum of squares is divided by the 14 observations, not by the 12 degrees of freedom.
    EXPECT_NEAR(fit->GetMeanSquaredError(), problem.residualSumOfSquares / 14, 1e-9);
}

TEST_F(CurveFitEngineTest, AllParametersFixedGivesStatusThree)
{
    source->Add(0, 1);
    source->Add(1, 2);
    source->Add(2, 4);
    QVector<ZCurveFitParameter> start = Parameters({1, 1, 1});
    for (ZCurveFitParameter& p : start)
        p.fixed = true;
    // There is nothing to adjust, so the fit counts as finished although the curve misses the
    // data: at x = 0 it gives 1 + 1 = 2 where the point has 1.
    EXPECT_EQ(Fit(ZCurveFitType::ExponentialNatural, start), 3);
}

TEST_F(CurveFitEngineTest, AsManyPointsAsFreeParametersLeavesEveryUncertaintyUndefined)
{
    // Three points for three free parameters leave no degree of freedom to estimate the scatter
    // from.
    source->Add(0, 7);
    source->Add(1, 4);
    source->Add(2, 3);
    Fit(ZCurveFitType::ExponentialNatural, Parameters({1, 5, 1}));
    for (const ZCurveFitParameter& p : fit->GetParameters())
        EXPECT_TRUE(std::isnan(p.uncertainty));
}

TEST_F(CurveFitEngineTest, AFittedZeroLeavesEveryUncertaintyUndefined)
{
    // y = 1 + x² with noise even in x, over x symmetric about 0: the linear
    // coefficient fits to 0 within rounding, far under its own error, so no
    // uncertainty of the fit means anything.
    const double noise[] = {0.02, -0.01, 0.015, 0.0, 0.015, -0.01, 0.02};
    for (int i = 0; i < 7; ++i)
        source->Add(i - 3, 1.0 + (i - 3) * (i - 3) + noise[i]);
    Fit(ZCurveFitType::Polynomial, Parameters({0.5, 0, 0.5}), 3);
    const QVector<ZCurveFitParameter> p = fit->GetParameters();
    // Checks that the middle coefficient really came out as zero within rounding. Only then do the
    // NaN checks below test the intended case.
    ASSERT_LT(std::fabs(p[1].value), 1e-9);
    for (const ZCurveFitParameter& parameter : p)
        EXPECT_TRUE(std::isnan(parameter.uncertainty));
}

TEST_F(CurveFitEngineTest, AParameterListOfTheWrongLengthIsNotFitted)
{
    source->Add(0, 1);
    source->Add(1, 2);
    // This function takes three parameters and gets two, so the fit must refuse before it
    // evaluates anything.
    EXPECT_EQ(Fit(ZCurveFitType::ExponentialNatural, Parameters({1, 1})), 10);
}

TEST_F(CurveFitEngineTest, AStopEndsAMinimiserFitWithAUserBreak)
{
    PrepareLongDampedSineFit();
    ProgressWatcher watcher(*fit);
    fit->StartFit();
    // Status 12 can be expected here only because the source is so long that the worker cannot
    // have finished yet.
    EXPECT_EQ(fit->GetFitStatus(), 12);
    fit->StopFit();
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return !watcher.statuses.empty(); }));
    EXPECT_EQ(fit->GetFitStatus(), 11);
    // The stopped fit reports once, with 11, and sends no second report for a normal end.
    EXPECT_EQ(watcher.statuses, std::vector<int>{11});
}

// A damped sine whose worker, as it decides how to fit, sets off a stop
// from another thread and lets it go on only once that thread is on its way
// to the lock the worker holds: the stop lands as the worker lets go, before
// the minimiser or at its first evaluation.
class StopAtDecisionFunction final : public ZData::IDataCurveFitFunction {
public:
    explicit StopAtDecisionFunction(ZCurveFit& fit)
        : m_fit(fit), m_inner(CreateCurveFitFunction(ZCurveFitType::SineDamped)), m_owner(std::this_thread::get_id())
    {
    }
    // Destroying a thread that is still joinable ends the program, so it is joined even when a
    // test leaves early.
    ~StopAtDecisionFunction() override { JoinStopper(); }

    int GetType() const override
    {
        // The thread check comes first, so calls from the thread that built the object leave it
        // armed. The exchange then lets only one call per Arm set off the stop. The stop needs a
        // thread of its own because the worker calling this holds the lock that RequestStop waits
        // for.
        if (std::this_thread::get_id() != m_owner && m_armed.exchange(false)) {
            std::atomic<bool> started{false};
            m_stopper = std::thread([this, &started] {
                started = true;
                m_fit.RequestStop();
            });
            // Besides timing the stop, the loop keeps started alive until the new thread has
            // written to it. The thread does not touch it again afterwards.
            while (!started)
                std::this_thread::yield();
        }
        return m_inner->GetType();
    }
    int GetParameterCount() const override { return m_inner->GetParameterCount(); }
    double Evaluate(double x, const QVector<ZCurveFitParameter>& parameters) const override
    {
        return m_inner->Evaluate(x, parameters);
    }
    void Arm() { m_armed = true; }
    // Must be called between two uses of Arm: assigning a new thread over one that is still
    // joinable would end the program.
    void JoinStopper()
    {
        if (m_stopper.joinable())
            m_stopper.join();
    }

private:
    ZCurveFit& m_fit;
    std::unique_ptr<ZData::IDataCurveFitFunction> m_inner;
    std::thread::id m_owner;
    // Set on the test's thread and cleared on the worker, hence atomic, and mutable because
    // GetType is const.
    mutable std::atomic<bool> m_armed{false};
    mutable std::thread m_stopper;
};

TEST_F(CurveFitEngineTest, AStopAtTheClosedFormDecisionIsAUserBreakWithoutANaNResidual)
{
    // Long enough that no fit of it ends before the stop lands.
    for (int i = 0; i < 200000; ++i)
        source->Add(0.0001 * i, 2.0 + 5.0 * std::sin(3.0 * 0.0001 * i));
    auto function = std::make_unique<StopAtDecisionFunction>(*fit->GetFit());
    // Taken before the function is moved into Keep, since the test still has to arm it for each
    // attempt.
    StopAtDecisionFunction* stopping = function.get();
    fit->SetFitFunction(Keep(std::move(function)));
    fit->SetParameters(Parameters({1, 0.1, 1, 0, 0}));
    // Where exactly the stop lands depends on how the threads are scheduled, so the fit is
    // repeated to meet more than one case.
    for (int attempt = 0; attempt < 20; ++attempt) {
        stopping->Arm();
        const int status = Refit();
        stopping->JoinStopper();
        ASSERT_EQ(status, 11) << "attempt " << attempt;
        // A stop before the first evaluation leaves no residual to average, and that must not
        // surface as NaN.
        EXPECT_FALSE(std::isnan(fit->GetMeanSquaredError())) << "attempt " << attempt;
    }
}

// A caller that replaces its function, or drops the fit, deletes its own
// function then: the fit must not have deleted it already.
TEST_F(CurveFitEngineTest, TheCallerDeletesItsOwnFitFunction)
{
    source->Add(1, 2);
    source->Add(2, 4);
    source->Add(3, 6.5);
    // Not passed to Keep, because this test deletes the functions itself at chosen moments.
    auto first = CreateCurveFitFunction(ZCurveFitType::Polynomial);
    first->SetOrder(2);
    fit->SetFitFunction(first.get());
    fit->SetParameters(Parameters({0, 0}));
    ASSERT_EQ(Refit(), 0);
    auto second = CreateCurveFitFunction(ZCurveFitType::ExponentialNatural);
    fit->SetFitFunction(second.get());
    // The first function may go only now that the fit has been given the second one.
    first.reset();
    fit->SetParameters(Parameters({1, 1, 0.5}));
    // With three points for three parameters the result itself does not matter, only that the fit
    // has ended.
    EXPECT_NE(Refit(), 12);
    // The fit is dropped while the second function still exists. If the fit had deleted it, the
    // reset below would delete it twice. TearDown then finds an empty pointer and does nothing.
    fit.reset();
    second.reset();
}

TEST_F(CurveFitEngineTest, AnIterationLimitThatAllowsNoEvaluationIsRefused)
{
    ZCurveFit& engine = *fit->GetFit();
    // Sets a known limit first, so that the loop can see that a refused one leaves it unchanged.
    ASSERT_TRUE(engine.SetIterationLimit(250));
    for (const int limit : {0, -1, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(engine.SetIterationLimit(limit)) << limit;
        EXPECT_EQ(engine.GetIterationLimit(), 250) << limit;
    }
    // The largest limit still fits: y = 2 + 5·e^(−0.7·x).
    EXPECT_TRUE(engine.SetIterationLimit(std::numeric_limits<int>::max()));
    for (int i = 0; i < 30; ++i)
        source->Add(0.2 * i, 2.0 + 5.0 * std::exp(-0.7 * 0.2 * i));
    const int status = Fit(ZCurveFitType::ExponentialNatural, Parameters({1, 1, 1}));
    EXPECT_GE(status, 0);
    EXPECT_LE(status, 3);
    EXPECT_NEAR(fit->GetParameters()[2].value, 0.7, 1e-8);
}

// The fit bundle outlives its source here: every later call on it, and its
// own destruction in TearDown, must leave the freed source alone.
TEST_F(CurveFitEngineTest, ADestroyedSourceBundleStopsTheFitAndIsForgotten)
{
    // The fit must still be running when its source goes, so that the worker may be using the
    // points at that moment.
    PrepareLongDampedSineFit();
    ProgressWatcher watcher(*fit);
    fit->StartFit();
    ASSERT_TRUE(fit->IsFitRunning());
    source.reset();
    // No waiting is done before this check: the fit must have ended by the time the source's
    // destruction returns, or the worker could read freed points. The event may come later, which
    // is why only that is waited for.
    EXPECT_FALSE(fit->IsFitRunning());
    EXPECT_EQ(fit->GetFitStatus(), 11);
    EXPECT_TRUE(fit->GetSourceBundleId().isNull());
    EXPECT_TRUE(fit->GetSourceColumnName().isEmpty());
    EXPECT_EQ(fit->GetXValueOffset(0), 0.0);
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !watcher.statuses.empty(); }));
    EXPECT_EQ(watcher.statuses, std::vector<int>{11});
    // Without a source a new request does nothing.
    fit->StartFit();
    EXPECT_FALSE(fit->IsFitRunning());
    // A start without a source must not switch the status to 12, as no worker would ever end it.
    EXPECT_EQ(fit->GetFitStatus(), 11);
}

TEST_F(CurveFitEngineTest, AnIdleFitForgetsItsDestroyedSourceAndKeepsItsResult)
{
    source->Add(0, 1);
    source->Add(1, 3);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    source.reset();
    EXPECT_TRUE(fit->GetSourceBundleId().isNull());
    // With no fit running there is nothing to stop, so the status stays 0 and does not become 11.
    EXPECT_EQ(fit->GetFitStatus(), 0);
    EXPECT_NEAR(fit->GetParameters()[1].value, 2.0, 1e-12);
    // Another source is taken up as usual.
    source = std::make_unique<FakePointBundle>(&owner);
    source->Add(0, 1);
    source->Add(1, 4);
    fit->SetSourceBundle(source.get());
    // The function is still the one set before. The new points (0, 1) and (1, 4) give the slope 3.
    EXPECT_EQ(Refit(), 0);
    EXPECT_NEAR(fit->GetParameters()[1].value, 3.0, 1e-12);
}

TEST_F(CurveFitEngineTest, ANewDataNoticeRefits)
{
    source->Add(0, 1);
    source->Add(1, 3);
    ASSERT_EQ(Fit(ZCurveFitType::Polynomial, Parameters({0, 0}), 2), 0);
    source->Add(2, 7);
    // Attached only after the first fit has ended, so the status it receives belongs to the refit.
    ProgressWatcher watcher(*fit);
    ZData::ZBundleDataChangedEventArgs changed(0, 2, 2, 1, 1, 0, false);
    // The event is raised by hand, since adding a point to the fake source sends no notice.
    // StartFit is not called again: the notice alone must start the fit.
    ZData::IDataBundle& face = *source;
    face.DataChanged.Raise(face, changed);
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !watcher.statuses.empty(); }));
    // The points (0, 1), (1, 3) and (2, 7) have the slope (7 − 1) / 2 = 3, against 2 before the
    // third one was added.
    EXPECT_NEAR(fit->GetParameters()[1].value, 3.0, 1e-12);
}

}  // namespace
