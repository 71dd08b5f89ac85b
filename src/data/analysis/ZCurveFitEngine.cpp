/*
 * Turns the points of a source bundle into fitted parameters in two stages joined by the state
 * lock. StartFit runs on the caller's thread: it ends the previous worker, copies the accepted
 * points into m_points, guesses start values and only then starts the thread. Work then solves a
 * free straight line directly or hands the free parameters to the minimiser, which calls back into
 * Evaluate. Because Evaluate and the final bookkeeping take the state lock themselves, they must
 * be entered without it. Both a finished and a failed attempt end with the two reports, raised
 * after the lock is released. Event handlers on the source bundle lead back to StartFit, so a
 * change means reading everything again.
 */
#include "data/analysis/ZCurveFitEngine.h"

#include "core/events/ZDelegate.h"
#include "core/support/NumberHelpers.h"
#include "data/analysis/IDataCurveFitFunction.h"
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/values/ZDataValue.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Also serves as a marker: Work stores its outcome only while m_status still holds this value.
constexpr int FitRunningStatus = 12;
constexpr int FitFailedStatus = 10;
// Given when the minimiser path found every parameter fixed, whatever the minimiser itself
// returned.
constexpr int FitWithoutFreeParameters = 3;
// The most rows asked for in one GetPoints call: 25000 rows are read as 10000, 10000 and 5000.
constexpr unsigned FitBlockRows = 10000;
// |H| or |I| at most this makes a straight line's correlation ±1.
constexpr double FitCorrelationFloor = 1.1102230246251565e-15;

template <class Args>
using FitDelegate = ZTwoArgDelegate<ZCurveFitEngine, ZCurveFitEngine, ZData::IDataBundle&, Args&>;

// SubscribeSource builds a new delegate for each call, so removal depends on a delegate equal in
// object and method, not on the instance that was added.
template <class Args>
void Hook(bool subscribe, ZEvent<ZData::IDataBundle&, Args&>& event, const FitDelegate<Args>& delegate)
{
    if (subscribe)
        event.AddHandler(delegate);
    else
        event.RemoveHandler(delegate);
}

// A value's number for a fit: an imaginary value is not one.
bool FitNumber(const ZDataValue& value, double offset, double& number)
{
    if (!value.IsPresent())
        return false;
    // The number is written before it is judged, so a caller may use it only when the result is
    // true.
    number = value.ToDouble() - offset;
    return IsUsableDouble(number);
}

// The leading digit of |v| times ten times its power of ten: the size an
// uncertainty must stay under to mean anything. 0 for 0.
double UncertaintyLimit(double value)
{
    // For 250, v becomes 2.5 and e -2, which gives 100 * 2 * 10 = 2000. For 0.035, v becomes 3.5
    // and e 2, which gives 0.01 * 3 * 10 = 0.3. The sign of the value plays no part.
    double v = std::fabs(value);
    int e = 0;
    if (v > 0 && v < 1) {
        while (v < 1) {
            v *= 10;
            ++e;
        }
    } else {
        while (v >= 10) {
            v /= 10;
            --e;
        }
    }
    return std::pow(10.0, -e) * std::floor(v) * 10;
}

}  // namespace

// Has to run before the first ZCurveFit::Create that is to yield an engine, since Create gives
// null without a maker.
void ZCurveFitEngine::Register()
{
    ZCurveFit::SetMaker([](ZData::IDataBundleCurveFit* owner) -> std::unique_ptr<ZCurveFit> {
        return std::make_unique<ZCurveFitEngine>(owner);
    });
}

ZCurveFitEngine::ZCurveFitEngine(ZData::IDataBundleCurveFit* owner) : ZCurveFit(owner) {}

ZCurveFitEngine::~ZCurveFitEngine()
{
    // The worker runs this class's overrides on this class's members, so it must have ended before
    // any of them is destroyed. Unsubscribing follows while both source pointers are still set,
    // and outside the state lock.
    StopAndWait();
    SubscribeSource(false);
    std::scoped_lock lock(m_stateLock);
    m_function = nullptr;
}

// The old pair of bundle and detail must still be in place for the first SubscribeSource, and the
// new pair complete before the second. A null bundle leaves nothing subscribed. No fit is started
// here.
void ZCurveFitEngine::SetSourceBundle(ZData::IDataBundle* bundle)
{
    // Subscribing takes the bundle's event locks, whose raises call handlers
    // that take the state lock: never under it.
    SubscribeSource(false);
    {
        std::scoped_lock lock(m_stateLock);
        m_sourceBundle = bundle;
    }
    m_sourceDetail = dynamic_cast<IBundleDetail*>(bundle);
    SubscribeSource(true);
}

void ZCurveFitEngine::SetFitFunction(ZData::IDataCurveFitFunction* function)
{
    // Waits for an evaluation in progress, which holds this lock throughout. The worker looks at
    // m_function again at its next evaluation, and a null there ends the fit.
    std::scoped_lock lock(m_stateLock);
    m_function = function;
}

// Must not be called with the state lock held: the worker needs that lock to finish, so Join would
// wait forever.
void ZCurveFitEngine::StopAndWait()
{
    RequestStop();
    Join();
}

// Reads guarded state without locking, so the caller holds the state lock. The number of start
// parameters decides, not that of the current ones; Work separately checks the current count
// against the function.
bool ZCurveFitEngine::IsStraightLine() const
{
    return m_function != nullptr && m_function->GetType() == ZCurveFitType::Polynomial &&
           m_initialParameters.size() == 2;
}

void ZCurveFitEngine::StartFit()
{
    // A worker still telling its reports is waited for too: a running
    // thread cannot be started again.
    StopAndWait();
    std::unique_lock lock(m_stateLock);
    if (m_sourceBundle == nullptr || m_function == nullptr)
        return;
    m_running = true;
    m_status = FitRunningStatus;
    // Only parameters marked as guess go back to their start record; the others continue from the
    // value the last fit left, so a refit after a small data change begins near its old result.
    for (int i = 0; i < m_parameters.size() && i < m_initialParameters.size(); ++i) {
        if (m_parameters[i].guess)
            m_parameters[i] = m_initialParameters[i];
    }
    m_correlation = 0.0;

    const int type = m_function->GetType();
    const bool weighted = IsStraightLine() && m_function->IsWeighted();
    if (!ReadPoints(m_sourceBundle, weighted)) {
        // The flag is read before unlocking, while it still tells why the read ended. The unlock
        // itself is needed because FailPreparation takes the same non-recursive mutex.
        const bool stopped = !m_running;
        lock.unlock();
        // A stop while reading leaves the status as it was.
        FailPreparation(stopped ? FitRunningStatus : FitFailedStatus);
        return;
    }
    if (!ComputeStatistics(type)) {
        lock.unlock();
        FailPreparation(FitRunningStatus);
        return;
    }
    // Comes last because the guesses draw on the extremes, means and spread gathered by the two
    // steps before.
    ZCurveFitGuesses::GuessInitialParameters(type, m_parameters, m_points.statistics);
    if (!m_running)
        return;
    lock.unlock();
    QThread::start(QThread::InheritPriority);
}

// Fills m_points from scratch. Finding no acceptable point is still a success with a count of 0;
// false is left for a bundle without 2D access, a bad block or a cleared running flag.
bool ZCurveFitEngine::ReadPoints(ZData::IDataBundle* bundle, bool weighted)
{
    m_points = FitPoints();
    m_points.smallestError = DBL_MAX;
    ZCurveFitPoints& s = m_points.statistics;
    // The extremes start reversed, so the first accepted point sets all four. With no accepted
    // point they stay this way.
    s.xMaximum = s.yMaximum = -DBL_MAX;
    s.xMinimum = s.yMinimum = DBL_MAX;

    auto* points = dynamic_cast<ZData::IDataBundle2D*>(bundle);
    if (points == nullptr)
        return false;
    const unsigned total = static_cast<unsigned>(std::max(bundle->GetAlignedCount(), 0));
    m_points.x.reserve(total);
    m_points.y.reserve(total);
    // Date-time inputs are stored relative to their time offset, so the fitted parameters refer to
    // that shifted axis. Other inputs use 0 and stay unchanged.
    const double xOffset = bundle->IsInputDateTime(0) ? bundle->GetInputTimeOffset(0) : 0.0;
    const double yOffset = bundle->IsInputDateTime(1) ? bundle->GetInputTimeOffset(1) : 0.0;
    const bool selection = bundle->HasSelections();

    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    double sumX = 0.0;
    double sumY = 0.0;
    for (unsigned start = 0; start < total;) {
        unsigned count = std::min(total - start, FitBlockRows);
        // Both vectors must hold exactly count values, because the loop below indexes them without
        // a further check. A count of 0 would leave start where it is and never end the loop.
        if (points->GetPoints(start, count, xs, ys) != 0 || xs.size() != static_cast<int>(count) ||
            ys.size() != static_cast<int>(count) || count == 0)
            return false;
        for (unsigned j = 0; j < count; ++j) {
            if (!m_running)
                return false;
            const ZDataValue& xv = xs[j];
            const ZDataValue& yv = ys[j];
            // The attributes of x and y are joined here and below, so a mark on either coordinate
            // applies to the whole point.
            if (m_skipPendingValues && ((xv.GetAttributes() | yv.GetAttributes()) & ZDataValue::Pending))
                continue;
            double x = 0.0;
            double y = 0.0;
            if (!FitNumber(xv, xOffset, x) || !FitNumber(yv, yOffset, y))
                continue;
            if ((xv.GetAttributes() | yv.GetAttributes()) & ZDataValue::Excluded)
                continue;
            // Selections act as a filter only when the bundle has some; without them every
            // remaining point counts.
            if (selection && !((xv.GetAttributes() | yv.GetAttributes()) & ZDataValue::Selected))
                continue;
            m_points.x.push_back(x);
            m_points.y.push_back(y);
            if (weighted) {
                // The error is looked up by the bundle's row, start + j, and not by the index in
                // m_points, which falls behind as soon as a point is skipped.
                double error = bundle->GetInputErrorValue(1, static_cast<int>(start + j), ZDataInput::LowerLimit);
                if (!IsUsableDouble(error))
                    error = 0.0;
                // Pushed once for each accepted point to keep yErrors parallel to x and y. An
                // unusable error is kept as 0, for which FitStraightLine puts in a small
                // substitute.
                m_points.yErrors.push_back(error);
                if (error != 0 && error < m_points.smallestError)
                    m_points.smallestError = error;
            }
            s.xMaximum = std::max(s.xMaximum, x);
            s.xMinimum = std::min(s.xMinimum, x);
            s.yMaximum = std::max(s.yMaximum, y);
            s.yMinimum = std::min(s.yMinimum, y);
            sumX += x;
            sumY += y;
        }
        start += count;
    }
    s.count = static_cast<unsigned>(m_points.x.size());
    // These pointers lead into m_points' own vectors and hold only until those grow or are
    // replaced, so they are taken after the last point is added.
    s.x = m_points.x.data();
    s.y = m_points.y.data();
    if (s.count > 0) {
        s.meanX = sumX / s.count;
        s.meanY = sumY / s.count;
        // Half way between the extremes, not the mean: for y from 2 to 10 it is 8 * 0.5 + 2 = 6.
        s.middleY = (s.yMaximum - s.yMinimum) * 0.5 + s.yMinimum;
    }
    return true;
}

bool ZCurveFitEngine::ComputeStatistics(int type)
{
    ZCurveFitPoints& s = m_points.statistics;
    // Only the two Gaussian kinds get a spread. One point is too few, as the division by count - 1
    // below would be by zero.
    if (s.count < 2 || (type != ZCurveFitType::Gaussian && type != ZCurveFitType::GaussianNormalized))
        return true;
    double sum = 0.0;
    for (unsigned i = 0; i < s.count; ++i) {
        if (!m_running)
            return false;
        sum += (s.x[i] - s.meanX) * (s.x[i] - s.meanX);
    }
    // The sample standard deviation: x values 1, 2, 3 have mean 2 and sum 2, so the spread is
    // sqrt(2 / 2) = 1.
    s.spreadX = std::sqrt(sum / (s.count - 1));
    return true;
}

// Takes the state lock itself, so callers release theirs first. The reports go out after the
// block, with 0 evaluations, so that an owner waiting for the end of a fit hears of this one too.
void ZCurveFitEngine::FailPreparation(int status)
{
    {
        std::scoped_lock lock(m_stateLock);
        m_points = FitPoints();
        m_running = false;
        m_status = status;
    }
    ReportFitUpdated(0);
    ReportFitCompleted();
}

// Holds the state lock in separate stretches, so a stop or a new function can come in between
// them. The closed form fits within the first stretch; the minimiser runs outside because Evaluate
// locks for each call.
void ZCurveFitEngine::Work()
{
    int outcome = 0;
    int evaluations = 0;
    int freeParameters = 0;
    bool line = false;
    bool closedForm = false;
    {
        std::scoped_lock lock(m_stateLock);
        const bool usable = m_function != nullptr && m_parameters.size() == m_function->GetParameterCount();
        if (!m_running || !usable) {
            // Nothing is fitted; the flag must not stay set and the owner
            // hears of it like any other end.
            m_points = FitPoints();
            m_status = m_running ? FitFailedStatus : lmmin::UserBreak;
            m_running = false;
        } else {
            line = IsStraightLine();
            closedForm = line && !m_initialParameters[0].fixed && !m_initialParameters[1].fixed;
            if (closedForm)
                outcome = FitStraightLine();
        }
    }
    bool stopped = false;
    // Also entered after the unusable case above: the flag is then clear, so FitByMinimiser
    // returns at once, and the status already set keeps its result from being stored.
    if (!closedForm) {
        outcome = FitByMinimiser(evaluations, freeParameters);
        stopped = outcome == lmmin::UserBreak;
    }

    {
        std::scoped_lock lock(m_stateLock);
        if (m_status == FitRunningStatus) {
            unsigned points = 0;
            // Must come before the points are released and the running flag is cleared, since
            // SumOfSquares needs both. After a stop it adds nothing and leaves points at 0.
            const double sum = SumOfSquares(points);
            // A stopped fit has no residuals to judge it by: its
            // uncertainties and mean squared residual are left alone.
            if (!line && !stopped)
                CheckUncertainties(sum, points, freeParameters);
            m_points = FitPoints();
            m_running = false;
            // The closed form never counts free parameters, so without the closedForm test its
            // outcome would be replaced by the code for a fit with none.
            m_status = stopped ? lmmin::UserBreak
                               : (!closedForm && freeParameters == 0 ? FitWithoutFreeParameters : outcome);
            if (points != 0)
                m_meanSquaredResidual = sum / points;
        }
    }
    ReportFitUpdated(evaluations);
    ReportFitCompleted();
}

// The minimiser sees only the free parameters, packed in list order. With the second of three
// fixed, values holds the first and third, and values[1] goes back to the third.
int ZCurveFitEngine::FitByMinimiser(int& evaluations, int& freeParameters)
{
    std::vector<double> values;
    std::vector<double> errors;
    lmmin::Control control{};
    int m = 0;
    {
        std::scoped_lock lock(m_stateLock);
        // A stop that came after the closed-form decision is seen here,
        // under the lock the minimiser's every evaluation checks it under.
        if (!m_running)
            return lmmin::UserBreak;
        for (const ZCurveFitParameter& parameter : m_parameters) {
            if (!parameter.fixed)
                values.push_back(parameter.value);
        }
        control = lmmin::DefaultControl(m_iterationLimit);
        m = static_cast<int>(m_points.x.size());
        m_correlation = 0.0;
    }
    freeParameters = static_cast<int>(values.size());
    errors.resize(values.size());
    lmmin::Status status;
    Minimize(freeParameters, values.data(), m, errors.data(), control, status);
    evaluations = status.nfev;

    std::scoped_lock lock(m_stateLock);
    size_t k = 0;
    // The found values are written back because Evaluate leaves its latest trial in m_parameters,
    // which need not be the best one. The bound on k covers a parameter list that changed while
    // the lock was free.
    for (ZCurveFitParameter& parameter : m_parameters) {
        if (parameter.fixed || k >= values.size())
            continue;
        parameter.value = values[k];
        parameter.uncertainty = errors[k];
        ++k;
    }
    return status.info;
}

// Called by Minimize for each set of trial values, which also become the current parameters
// visible to other readers. Everything is checked again each time because the lock was free since
// the last call.
void ZCurveFitEngine::Evaluate(const double* parameters, int m, double* residuals, int& info, int)
{
    std::scoped_lock lock(m_stateLock);
    if (!m_running || m_function == nullptr || m_parameters.size() != m_function->GetParameterCount() ||
        m > static_cast<int>(m_points.x.size())) {
        // A negative info tells the minimiser to break off; the residuals are then left unfilled.
        info = -1;
        return;
    }
    int k = 0;
    for (ZCurveFitParameter& parameter : m_parameters) {
        if (!parameter.fixed)
            parameter.value = parameters[k++];
    }
    // One call for all points: the running flag is checked above, and the
    // state lock held from there on keeps any stop out until they are done.
    m_function->EvaluateResiduals(m_points.x.data(), m_points.y.data(), m, m_parameters, residuals);
}

// Needs the state lock. The count covers just the terms added, so sum / points stays a proper mean
// even after an early break: residuals 1, -2 and 2 give 9 over 3 points, a mean of 3.
double ZCurveFitEngine::SumOfSquares(unsigned& points) const
{
    double sum = 0.0;
    points = 0;
    const size_t n = m_points.x.size();
    for (size_t i = 0; i < n; ++i) {
        if (m_function == nullptr || m_parameters.size() != m_function->GetParameterCount() || !m_running)
            break;
        const double r = m_function->Evaluate(m_points.x[i], m_parameters) - m_points.y[i];
        sum += r * r;
        ++points;
    }
    return sum;
}

void ZCurveFitEngine::CheckUncertainties(double sum, unsigned points, int freeParameters)
{
    // The residual scatter per degree of freedom turns the minimiser's raw errors into
    // uncertainties: a sum of 18 over 5 points with 3 free parameters gives sqrt(18 / 2) = 3.
    const double scale = std::sqrt(sum / (static_cast<double>(points) - freeParameters));
    for (ZCurveFitParameter& parameter : m_parameters)
        parameter.uncertainty *= scale;
    // An exact fit has uncertainties of 0, which the zero test below would otherwise reject.
    if (sum == 0)
        return;
    for (const ZCurveFitParameter& parameter : m_parameters) {
        const double u = parameter.uncertainty;
        // A free parameter of value 250 has the limit 2000, so an uncertainty of 2500 fails. A
        // free parameter of value 0 has the limit 0 and cannot pass. Fixed parameters are tested
        // for NaN only.
        const bool meaningless =
            std::isnan(u) || (!parameter.fixed && (CompareWithTolerance(u, UncertaintyLimit(parameter.value),
                                                                        DBL_EPSILON) >= 0 ||
                                                   CompareWithTolerance(u, 0.0, DBL_EPSILON) == 0));
        if (meaningless) {
            // One meaningless uncertainty discredits the whole fit, so all of them become NaN,
            // those of fixed parameters included.
            for (ZCurveFitParameter& p : m_parameters)
                p.uncertainty = std::numeric_limits<double>::quiet_NaN();
            return;
        }
    }
}

// Least squares from running sums, without iteration. For the points (0,1), (1,3), (2,5): sx = 3,
// sy = 9, sxx = 5, sxy = 13 and d = 3 * 5 - 9 = 6, so the intercept is (45 - 39) / 6 = 1 and the
// slope (39 - 27) / 6 = 2.
int ZCurveFitEngine::FitStraightLine()
{
    const std::vector<double>& xs = m_points.x;
    const std::vector<double>& ys = m_points.y;
    const size_t n = xs.size();
    const bool weighted = m_function->IsWeighted() && m_points.yErrors.size() == n;
    // Stands in for an error of 0, whose weight would be infinite. With a smallest non-zero error
    // of 0.2 it is 0.0002, a weight of 25000000 against 25, so the line is drawn very close to
    // such points.
    const double zeroError = m_points.smallestError != DBL_MAX ? m_points.smallestError / 1000 : DBL_EPSILON;
    double s0 = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    bool stopped = false;
    for (size_t i = 0; i < n && !stopped; ++i) {
        stopped = !m_running;
        if (stopped)
            break;
        double w = 1.0;
        if (weighted) {
            const double sigma = m_points.yErrors[i] != 0 ? m_points.yErrors[i] : zeroError;
            w = 1.0 / (sigma * sigma);
        }
        const double x = xs[i];
        const double y = ys[i];
        s0 += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        syy += w * y * y;
        sxy += w * x * y;
    }
    double q = 0.0;
    for (size_t i = 0; i < n && !stopped; ++i) {
        stopped = !m_running;
        if (!stopped)
            q += (xs[i] - sx / n) * (xs[i] - sx / n);
    }
    const double g = weighted ? s0 : static_cast<double>(n);
    const double d = stopped ? 0.0 : g * sxx - sx * sx;

    ZCurveFitParameter& intercept = m_parameters[0];
    ZCurveFitParameter& slope = m_parameters[1];
    int outcome = 0;
    // The determinant d is 0 when all x are equal, as for two points at x = 4: 2 * 32 - 64 = 0. No
    // slope exists then, and dividing would give infinities or NaN.
    if (n < 2 || d == 0) {
        intercept.value = slope.value = 0.0;
        outcome = FitFailedStatus;
    } else {
        intercept.value = (sy * sxx - sx * sxy) / d;
        slope.value = (g * sxy - sx * sy) / d;
    }

    m_correlation = 0.0;
    if (n >= 2) {
        const double h = syy * g - sy * sy;
        const double i = sxx * g - sx * sx;
        const double root = std::sqrt(h * i);
        // Without measurable scatter in x or y the quotient would be 0 / 0 or rounding noise, so
        // only the slope's sign is used. A level line, slope 0, counts as +1.
        if (root == 0 || q == 0 || std::fabs(i) <= FitCorrelationFloor || std::fabs(h) <= FitCorrelationFloor)
            m_correlation = slope.value >= 0 ? 1.0 : -1.0;
        else
            m_correlation = (sxy * g - sx * sy) / root;
    }

    intercept.uncertainty = slope.uncertainty = 0.0;
    // Two points fix a line exactly and leave n - 2 = 0 degrees of freedom, so their uncertainties
    // stay 0.
    if (n > 2 && outcome == 0) {
        // With weights the uncertainties follow from the given y errors alone; without them the
        // scatter must be estimated from the residuals.
        if (weighted) {
            intercept.uncertainty = std::sqrt(sxx / d);
            slope.uncertainty = std::sqrt(s0 / d);
        } else {
            double residuals = 0.0;
            for (size_t k = 0; k < n && !stopped; ++k) {
                stopped = !m_running;
                const double r = ys[k] - intercept.value - slope.value * xs[k];
                residuals += r * r;
            }
            if (!stopped) {
                const double s = std::sqrt(residuals / (n - 2));
                intercept.uncertainty = std::sqrt(sxx / d) * s;
                slope.uncertainty = std::sqrt(n / d) * s;
            }
        }
    }
    return outcome;
}

// Call without the state lock. It works on the current bundle and detail, so a removal must come
// before either pointer is changed, or the old handlers stay attached.
void ZCurveFitEngine::SubscribeSource(bool subscribe)
{
    ZData::IDataBundle* bundle = m_sourceBundle;
    if (bundle == nullptr)
        return;
    using ChangedArgs = ZData::ZBundleDataChangedEventArgs;
    using UpdatedArgs = ZData::ZSelectionUpdatedEventArgs;
    using SelectionArgs = ZData::ZSelectionEventArgs;
    using ErrorArgs = ZData::ZErrorOptionsChangedEventArgs;
    Hook(subscribe, bundle->DataChanged, FitDelegate<ChangedArgs>(this, &ZCurveFitEngine::OnBundleDataChanged));
    Hook(subscribe, bundle->SelectionUpdated, FitDelegate<UpdatedArgs>(this, &ZCurveFitEngine::OnSelectionUpdated));
    Hook(subscribe, bundle->SelectionAdded,
         FitDelegate<SelectionArgs>(this, &ZCurveFitEngine::IgnoreSelectionEvent));
    Hook(subscribe, bundle->SelectionRemoved, FitDelegate<SelectionArgs>(this, &ZCurveFitEngine::OnSelectionEvent));
    Hook(subscribe, bundle->SelectionActivated,
         FitDelegate<SelectionArgs>(this, &ZCurveFitEngine::OnSelectionEventIfActive));
    Hook(subscribe, bundle->SelectionDeactivated,
         FitDelegate<SelectionArgs>(this, &ZCurveFitEngine::OnSelectionEvent));
    Hook(subscribe, bundle->ErrorOptionsChanged,
         FitDelegate<ErrorArgs>(this, &ZCurveFitEngine::OnErrorOptionsChanged));
    // Without the inside view there is no notice of the bundle's destruction to subscribe to.
    if (m_sourceDetail == nullptr)
        return;
    const ZOneArgDelegate<ZCurveFitEngine, ZCurveFitEngine, IBundleDetail&> deleted(
        this, &ZCurveFitEngine::OnBundleDeleted);
    if (subscribe)
        m_sourceDetail->Destroyed.AddHandler(deleted);
    else
        m_sourceDetail->Destroyed.RemoveHandler(deleted);
}

// The order matters: the worker ends first, the handlers come off while both pointers are still
// set, and only then are the pointers cleared. The lock is taken last, since neither StopAndWait
// nor SubscribeSource may run under it.
void ZCurveFitEngine::OnBundleDeleted(IBundleDetail& bundle)
{
    if (&bundle != m_sourceDetail)
        return;
    // The worker reads only its own copy of the points, but a fit of a
    // bundle that is gone means nothing; its reports still reach the owner.
    StopAndWait();
    // The bundle's events outlive this raise; its kind's operations do not,
    // so nothing here may ask the bundle anything.
    SubscribeSource(false);
    m_sourceDetail = nullptr;
    std::scoped_lock lock(m_stateLock);
    m_sourceBundle = nullptr;
}

void ZCurveFitEngine::OnBundleDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&)
{
    StartFit();
}

void ZCurveFitEngine::OnSelectionUpdated(ZData::IDataBundle&, ZData::ZSelectionUpdatedEventArgs&)
{
    StartFit();
}

// Adding a selection starts no fit by itself; activating, deactivating, removing or updating one
// is what leads to a refit.
void ZCurveFitEngine::IgnoreSelectionEvent(ZData::IDataBundle&, ZData::ZSelectionEventArgs&) {}

void ZCurveFitEngine::OnSelectionEvent(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs&)
{
    // Compared by id, so an event raised for another bundle does not restart this fit.
    if (bundle.GetBundleId() == GetSourceBundleId())
        StartFit();
}

void ZCurveFitEngine::OnSelectionEventIfActive(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args)
{
    // An activation matters only when the source has selections, because only then does ReadPoints
    // filter by them.
    ZData::IDataBundle* source = GetSourceBundle();
    if (source != nullptr && source->HasSelections())
        OnSelectionEvent(bundle, args);
}

// Error values enter the fit only as weights of a straight line, so other fits keep their result.
// The decision is made under the lock, but StartFit is called after its release because it locks
// and waits for the worker.
void ZCurveFitEngine::OnErrorOptionsChanged(ZData::IDataBundle&, ZData::ZErrorOptionsChangedEventArgs&)
{
    bool refit = false;
    {
        std::scoped_lock lock(m_stateLock);
        refit = IsStraightLine() && m_function->IsWeighted();
    }
    if (refit)
        StartFit();
}
