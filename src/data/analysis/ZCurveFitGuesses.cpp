/*
 * Fills in start values for a fit by reading the shape of its points, writing them straight into
 * the parameter list. GuessInitialParameters picks the rules by type and hands the two sine types
 * to GuessSineParameters. There the frequency comes from EstimateAngularFrequency and must be
 * stored before EstimatePhase runs, because the phase depends on it. Cosine squared calls
 * EstimatePhase with frequency 0 instead, which makes it measure a period itself and fall back to
 * the transform if it finds none. No state is kept between calls.
 */
#include "data/analysis/ZCurveFitGuesses.h"

#include "core/support/NumberHelpers.h"
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/analysis/RealFFTMagnitudes.h"

#include <cfloat>
#include <cmath>
#include <deque>
#include <vector>

namespace {

constexpr double GuessPi = 3.141592653589793;
constexpr double GuessTwoPi = 6.283185307179586;
constexpr double GuessHalfPi = 1.5707963267948966;
constexpr double GuessThreeHalvesPi = 4.71238898038469;
constexpr double GuessXTolerance = 1e-9;
constexpr unsigned GuessLargestTransform = 4096;

// The size test lets a list shorter than the model's parameter count pass through. The index must
// not be negative.
bool IsGuessed(const QVector<ZCurveFitParameter>& p, int i)
{
    return i < p.size() && p[i].guess;
}

void Guess(QVector<ZCurveFitParameter>& p, int i, double value)
{
    if (IsGuessed(p, i))
        p[i].value = value;
}

bool SameX(double a, double b)
{
    return CompareWithTolerance(a, b, GuessXTolerance) == 0;
}

// Where y returned to its start value: between c − 1 and c, linearly.
double CrossingOfStartValue(const ZCurveFitPoints& points, int c, double y0)
{
    const double* x = points.x;
    const double* y = points.y;
    // Without an earlier point there is nothing to interpolate from, and two equal y values would
    // divide by zero, so the point's own x is used.
    if (c < 1 || y[c] == y[c - 1])
        return x[c];
    // With x going from 4 to 5, y from 1 to 3 and y0 = 2, the result is 4 + 1·(2 − 1)/(3 − 1) =
    // 4.5.
    return x[c - 1] + (x[c] - x[c - 1]) * (y0 - y[c - 1]) / (y[c] - y[c - 1]);
}

}  // namespace

void ZCurveFitGuesses::GuessInitialParameters(int type, QVector<ZCurveFitParameter>& p,
                                              const ZCurveFitPoints& points)
{
    switch (type) {
    case ZCurveFitType::InverseSquare:
    case ZCurveFitType::InverseNth: Guess(p, 0, points.meanY); break;
    case ZCurveFitType::InverseExponential:
        // The model equals p0 at x = p3 and tends to p0 + p1 for a positive p2. With y between 2
        // and 10 this gives p0 = 12 and p1 = −10, a curve that starts at 12 and levels out at 2.
        Guess(p, 0, points.yMinimum + points.yMaximum);
        Guess(p, 1, -points.yMaximum);
        break;
    case ZCurveFitType::Sine: GuessSineParameters(p, 0, 1, points); break;
    case ZCurveFitType::Gaussian:
        Guess(p, 1, points.meanX);
        Guess(p, 2, points.spreadX);
        break;
    case ZCurveFitType::GaussianNormalized:
        Guess(p, 0, points.meanX);
        Guess(p, 2, points.spreadX);
        break;
    case ZCurveFitType::SineDamped: GuessSineParameters(p, 4, 0, points); break;
    case ZCurveFitType::CosineSquared:
        Guess(p, 1, points.yMaximum - points.yMinimum);
        Guess(p, 0, points.yMinimum);
        if (IsGuessed(p, 2) || IsGuessed(p, 3)) {
            const PhaseEstimate estimate = EstimatePhase(points, 0.0);
            Guess(p, 3, estimate.phase - GuessHalfPi);
            // cos² goes through two periods while its cosine goes through one, so p2 is half the
            // frequency seen in the data.
            Guess(p, 2, estimate.angularFrequency * 0.5);
        }
        break;
    default: break;
    }
}

void ZCurveFitGuesses::GuessSineParameters(QVector<ZCurveFitParameter>& p, int offset, int amplitude,
                                           const ZCurveFitPoints& points)
{
    const bool periodic = IsGuessed(p, 2) || IsGuessed(p, 3);
    if (periodic && points.count > 2) {
        // The transform takes the points as evenly spaced, with the first two giving the spacing.
        const double spacing = std::fabs(points.x[1] - points.x[0]);
        const double omega = EstimateAngularFrequency(points.y, points.count, spacing);
        // A frequency of 0 means no estimate, and p2 then keeps the value it had.
        if (omega != 0)
            Guess(p, 2, omega);
    }
    Guess(p, amplitude, (points.yMaximum - points.yMinimum) * 0.5);
    Guess(p, offset, points.middleY);
    // The p2 used here is the new guess, or the caller's own value when p2 is not guessed. If it
    // is 0, EstimatePhase finds a frequency for its phase, but that frequency is not stored in p2.
    if (periodic)
        Guess(p, 3, EstimatePhase(points, p.value(2).value).phase);
}

double ZCurveFitGuesses::EstimateAngularFrequency(const double* y, unsigned count, double spacing)
{
    if (y == nullptr || count == 0 || spacing == 0)
        return 0.0;
    unsigned b = 2;
    while (b <= count && b <= GuessLargestTransform)
        b *= 2;
    // The loop ends one doubling too far, hence the halving. A count of 1000 stops at b = 1024 and
    // gives n = 512, and 5000 values stop at 8192 and give 4096.
    const unsigned n = b / 2;
    if (n < 4)
        return 0.0;
    std::vector<double> buffer(2 * static_cast<size_t>(n), 0.0);
    std::copy(y, y + n, buffer.begin());
    FFTPeak peak;
    if (!RealFFTMagnitudes(buffer.data(), n, peak))
        return 0.0;
    // With n = 512, a spacing of 0.01 and the peak in bin 8, this is 2π·8 / 5.12, about 9.82
    // radians per unit of x.
    return GuessTwoPi * peak.bin / (n * spacing);
}

ZCurveFitGuesses::PhaseEstimate ZCurveFitGuesses::EstimatePhase(const ZCurveFitPoints& points,
                                                                double givenAngularFrequency)
{
    PhaseEstimate result{0.0, givenAngularFrequency};
    const int n = static_cast<int>(points.count);
    const double* x = points.x;
    const double* y = points.y;
    if (n <= 6 || x == nullptr || y == nullptr)
        return result;

    // Where several points share an extreme x, the last of them is taken. Equal indices, as when
    // all x are the same, leave no range to walk.
    int iMin = 0;
    int iMax = 0;
    for (int i = 1; i < n; ++i) {
        if (x[i] == points.xMinimum)
            iMin = i;
        if (x[i] == points.xMaximum)
            iMax = i;
    }
    if (iMin == iMax)
        return result;
    // The walk always goes forward through the arrays. d tells whether x rises or falls on the
    // way, so descending data works too.
    const int d = iMin < iMax ? 1 : -1;
    const double startX = d > 0 ? points.xMinimum : points.xMaximum;
    const double endX = d > 0 ? points.xMaximum : points.xMinimum;
    int s = (d > 0 ? iMin : iMax) + 1;
    while (s < n && SameX(x[s], startX))
        ++s;
    // s becomes the last point of the run sharing the start x, and e below the first of the run
    // sharing the end x, so the walk does not begin or end inside a group of repeated x.
    --s;
    int e = d > 0 ? iMax : iMin;
    while (e > 0 && SameX(x[e - 1], endX))
        --e;

    // Both grow with the number of points to ride out noise. 1100 points give a cube root of 10.3,
    // so a window of 9 and a threshold of 4; 100 points give 3 and 2.
    const int window = std::max(static_cast<int>(std::pow(static_cast<double>(n), 0.3333333333333333)) - 1, 2);
    const int threshold = std::max(window / 2, 2);
    if (s >= e || s + window - 1 >= n)
        return result;

    const double y0 = y[s];
    std::deque<int> steps;
    int trend = 0;
    int firstTrend = 0;
    bool signChanged = false;
    bool departed = false;
    bool crossedMiddle = false;
    bool peakFound = false;
    bool middleFound = false;
    bool periodFound = false;
    int sinceClosest = 0;
    int sinceFarthest = 0;
    int sinceMiddle = 0;
    int returns = 0;
    double closestToStart = DBL_MAX;
    double farthestFromMiddle = 0.0;
    double closestToMiddle = std::fabs(y0 - points.middleY);
    int closest = -1;
    int farthest = -1;
    int middle = -1;
    double previousD = y[s + window - 1] - y0;
    double previousM = y0 - points.middleY;
    double previousX = x[s + window - 1];
    double periodEnd = DBL_MAX;

    for (int j = s + window; j <= e; ++j) {
        // Points that repeat the previous x or step back against the walk's direction are left
        // out.
        if (SameX(x[j], previousX) || (x[j] - previousX) * d < 0)
            continue;
        if (static_cast<int>(steps.size()) > window) {
            trend -= steps.front();
            steps.pop_front();
        }
        // The trend sums the signs of y's change across one window over the last window + 1 steps,
        // so a single outlier cannot turn it.
        const int step = y[j] > y[j - window] ? 1 : (y[j] < y[j - window] ? -1 : 0);
        trend += step;
        steps.push_back(step);
        if (!signChanged) {
            if (std::abs(trend) > threshold) {
                if (firstTrend == 0)
                    firstTrend = trend;
                signChanged = trend * firstTrend < 0;
            } else if (j == n - 1 && firstTrend == 0) {
                firstTrend = trend;
            }
        }

        const double dy = y[j] - y0;
        if (!periodFound && std::fabs(dy) <= closestToStart) {
            closestToStart = std::fabs(dy);
            closest = j;
            // An approach to the start value counts as a return only after more than threshold
            // points without a closer one, and only once y has crossed that value. A sine passes
            // its start value halfway through a period as well, so the first return just restarts
            // the search and the second ends the period.
            sinceClosest = 0;
        } else if (++sinceClosest > threshold && departed) {
            ++returns;
            if (returns < 2) {
                departed = false;
                closestToStart = DBL_MAX;
            } else if (peakFound || middleFound) {
                periodFound = true;
                periodEnd = CrossingOfStartValue(points, closest, y0);
            }
        }
        if ((dy * previousD < 0 || (previousD == 0 && dy != 0)) && firstTrend != 0)
            departed = true;
        previousD = dy;

        const double a = std::fabs(y[j] - points.middleY);
        if (!peakFound && a >= farthestFromMiddle) {
            farthestFromMiddle = a;
            farthest = j;
            // Peak and middle crossing exclude each other: whichever is confirmed first blocks the
            // other and fixes the phase.
            sinceFarthest = 0;
        } else if (++sinceFarthest > threshold && !middleFound && signChanged) {
            peakFound = true;
        }

        const double m = y[j] - points.middleY;
        if (!middleFound && std::fabs(m) <= closestToMiddle) {
            closestToMiddle = std::fabs(m);
            middle = j;
            sinceMiddle = 0;
        } else if (++sinceMiddle > threshold && !peakFound && crossedMiddle) {
            middleFound = true;
        }
        if ((m * previousM < 0 || (previousM == 0 && m != 0)) && firstTrend != 0)
            crossedMiddle = true;
        previousM = m;
        previousX = x[j];

        if (periodFound && (peakFound || middleFound))
            break;
    }
    // The points may end too soon after the second approach for the threshold to confirm it. The
    // closest point found so far is then accepted.
    if (!periodFound && departed && returns == 1 && closest >= 0) {
        periodFound = true;
        periodEnd = CrossingOfStartValue(points, closest, y0);
    }

    double omega = givenAngularFrequency;
    if (omega == 0) {
        omega = periodFound ? GuessTwoPi / std::fabs(periodEnd - x[s])
                            : EstimateAngularFrequency(y, points.count, std::fabs(x[n - 1] - x[s]) / n);
    }
    result.angularFrequency = omega;
    // Written as a negation so that NaN is turned away as well.
    if (!(omega > 0))
        return result;
    // A sine is highest at phase π/2 and lowest at 3π/2, and the first trend tells which extreme
    // was met. With omega = 2 and a maximum 0.5 after the first point, the phase is π/2 − 1, about
    // 0.57.
    if (peakFound && farthest >= 0)
        result.phase = (firstTrend > 0 ? GuessHalfPi : GuessThreeHalvesPi) - omega * (x[farthest] - x[s]);
    else if (middleFound && middle >= 0)
        result.phase = (firstTrend > 0 ? GuessTwoPi : GuessPi) - omega * (x[middle] - x[s]);
    return result;
}
