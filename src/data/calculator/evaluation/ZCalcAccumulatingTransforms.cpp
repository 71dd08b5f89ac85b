/*
 * Turns a stream of points into running statistics, a held first value, amplitudes per period or a
 * thinned series. Each transform keeps its state in members between calls, so points have to
 * arrive in order and ResetAccumulator comes before a new run. For the statistics, Accumulate
 * fixes the sequence of observing, counting, adding and output, and the subclasses fill in those
 * steps.
 */
#include "data/calculator/evaluation/ZCalcAccumulatingTransforms.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// Replaces a change filter threshold of 0, so differences up to this size count as no change.
constexpr double kSmallestThreshold = 2.220446049250313e-16;

// A statistic's number in the form of the row's value: real, y's flags.
ZDataValue OntoCopyOf(const ZDataValue& y, double number)
{
    ZDataValue result = y;
    result = number;
    return result;
}

}  // namespace

// ---- Statistics ----

int ZCalcStatisticTransform::Accumulate(const CalcPoint& point, CalcPoint& out)
{
    Observe(point.y);
    if (!m_single || point.y.IsValid()) {
        // Counted before Add, because the standard deviation divides by the count while adding;
        // the other order would divide by zero at the first value.
        ++m_count;
        Add(point.y);
    }
    out.x = point.x;
    // In the single form a skipped row still yields the statistic of the earlier rows, once there
    // is one.
    out.y = m_count > 0 ? Output(point.y) : ZDataValue();
    return m_single ? SingleValue : Ok;
}

void ZCalcStatisticTransform::ResetAccumulator()
{
    m_count = 0;
    ResetStatistic();
}

void ZCalcExtremeTransform::Observe(const ZDataValue& y)
{
    // The first valid value starts the extreme, and later ones replace it only when strictly
    // beyond it: 3, 5, 2 give the maxima 3, 5, 5 and the minima 3, 3, 2.
    if (m_extreme.IsPresent() ? (m_minimum ? y < m_extreme : y > m_extreme) : y.IsValid())
        m_extreme = y;
}

ZDataValue ZCalcExtremeTransform::Output(const ZDataValue& y) const
{
    // The plain form counts unusable rows too, so this can be asked before an extreme exists.
    return m_extreme.IsPresent() ? OntoCopyOf(y, m_extreme.GetStoredValue()) : ZDataValue();
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcMinimumTransform::Clone() const
{
    // A clone takes over the settings only; its count and extreme start afresh.
    return std::make_unique<ZCalcMinimumTransform>(FunctionId(), IsSingle());
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcMaximumTransform::Clone() const
{
    return std::make_unique<ZCalcMaximumTransform>(FunctionId(), IsSingle());
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcSumTransform::Clone() const
{
    return std::make_unique<ZCalcSumTransform>(FunctionId(), IsSingle());
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcAverageTransform::Clone() const
{
    return std::make_unique<ZCalcAverageTransform>(FunctionId(), IsSingle());
}

void ZCalcStandardDeviationTransform::Add(const ZDataValue& y)
{
    if (!y.IsPresentReal()) {
        // Stays set until the reset, so one such value empties every later result of the run.
        m_empty = true;
        return;
    }
    m_flags |= y.GetFlags();
    const double value = y.GetStoredValue();
    // The first factor uses the mean before this value and the second the mean after it. For 2, 4,
    // 6 the mean runs 2, 3, 4 and the squares 0, 2, 8, which gives a variance of 8 / 2 = 4 and a
    // deviation of 2.
    const double delta = value - m_mean;
    m_mean += delta / Count();
    m_squares += delta * (value - m_mean);
}

ZDataValue ZCalcStandardDeviationTransform::Output(const ZDataValue& y) const
{
    if (m_empty)
        return ZDataValue();
    // One value leaves no n - 1 to divide by, so its deviation is given as 0.
    if (Count() == 1)
        return OntoCopyOf(y, 0.0);
    // Rounding may leave a tiny negative sum for constant data; only that
    // is clamped, so that a NaN in the data stays NaN as in sum and avg.
    const double quotient = m_squares / (Count() - 1);
    const double variance = quotient < 0.0 ? 0.0 : quotient;
    return ZDataValue(m_flags, std::sqrt(variance));
}

void ZCalcStandardDeviationTransform::ResetStatistic()
{
    m_empty = false;
    m_flags = 0;
    m_mean = 0.0;
    m_squares = 0.0;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcStandardDeviationTransform::Clone() const
{
    return std::make_unique<ZCalcStandardDeviationTransform>(FunctionId(), IsSingle());
}

ZDataValue ZCalcCountTransform::Output(const ZDataValue& y) const
{
    // With an unusable value in the middle of three, the plain form gives 1, 2, 3 and the single
    // form 1, 1, 2.
    return OntoCopyOf(y, Count());
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcCountTransform::Clone() const
{
    return std::make_unique<ZCalcCountTransform>(FunctionId(), IsSingle());
}

// ---- first ----

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcFirstTransform::Clone() const
{
    return std::make_unique<ZCalcFirstTransform>(FunctionId());
}

bool ZCalcFirstTransform::GetRestartRow(int row, int& restartRow) const
{
    if (row != 0)
        return false;
    restartRow = 0;
    return true;
}

int ZCalcFirstTransform::Evaluate(int row, const CalcPoint& point, CalcPoint& out)
{
    // Only this step fills the held value: Accumulate alone does not know the row and gives an
    // empty value until row 0 has passed through here.
    if (row == 0) {
        m_hasValue = true;
        m_held = point.y;
    }
    return Accumulate(point, out);
}

int ZCalcFirstTransform::Accumulate(const CalcPoint& point, CalcPoint& out)
{
    out.x = point.x;
    out.y = m_hasValue ? m_held : ZDataValue();
    return Ok;
}

void ZCalcFirstTransform::ResetAccumulator()
{
    m_hasValue = false;
    m_held = ZDataValue();
}

// ---- peakamp ----

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcPeakAmpTransform::Clone() const
{
    return std::make_unique<ZCalcPeakAmpTransform>(FunctionId(), m_period);
}

void ZCalcPeakAmpTransform::ResetRange()
{
    // Low starts at the top of the range and high at the bottom, so that the first ordinary number
    // replaces both.
    m_low = ZDataValue(kLargest);
    m_high = ZDataValue(-kLargest);
}

int ZCalcPeakAmpTransform::Accumulate(const CalcPoint& point, CalcPoint& out)
{
    const double v = point.x.ToDouble();
    if (point.y < m_low)
        m_low = point.y;
    if (point.y > m_high)
        m_high = point.y;
    // The first period is measured from x = 0, not from the first row. With period 10 and x at 4,
    // 8 and 12, the first result comes at 12 and the next at 22 or later. Written as a negation so
    // that a NaN in x gives no value.
    if (!(m_period <= v - m_lastX))
        return NoValue;
    out.x = point.x;
    out.y = OntoCopyOf(point.y, (m_high - m_low).ToDouble() / 2.0);
    m_lastX = v;
    // The point that closes a period counts in that period only, as the range is emptied after its
    // output.
    ResetRange();
    return Ok;
}

void ZCalcPeakAmpTransform::ResetAccumulator()
{
    m_lastX = 0.0;
    ResetRange();
}

// ---- chgfilter ----

ZCalcChangeFilterTransform::ZCalcChangeFilterTransform(int functionId, double threshold)
    : ZCalcAccumulatingTransform(functionId), m_constant(threshold),
      m_threshold(threshold == 0.0 ? kSmallestThreshold : std::fabs(threshold))
{
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcChangeFilterTransform::Clone() const
{
    // Passes the threshold as it was given; the constructor derives the working one from it again.
    return std::make_unique<ZCalcChangeFilterTransform>(FunctionId(), m_constant);
}

int ZCalcChangeFilterTransform::Accumulate(const CalcPoint& point, CalcPoint& out)
{
    // Compares with the last passed point, not the last seen, so slow drift gets through in the
    // end: with threshold 1, the values 0, 0.6, 1.2 pass 0 and 1.2. A difference equal to the
    // threshold is held back.
    if (m_hasLast && m_threshold >= std::fabs((point.y - m_last).GetStoredValue()))
        return NoValue;
    m_last = point.y;
    m_hasLast = true;
    out = point;
    return Ok;
}
