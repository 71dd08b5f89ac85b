/*
 * Smooths one value at a time as the weighted sum of its window, with weights fixed by window
 * size, mode and position. Configure sets the size and mode, FitToCount adapts the window to the
 * row count through Refit and SetPoints, and GetWindowAt then gives the extents that SmoothAt
 * passes to Weigh. The centred weights therefore have to match the current window size before a
 * row is smoothed. Both weight sets share one buffer: SetPoints fills the centred half, and Weigh
 * overwrites the shifted half for an off-centre row.
 */
#include "data/calculator/evaluation/SmoothingFilter.h"

#include "core/numerics/SavitzkyGolay.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <new>

SmoothingFilter::SmoothingFilter()
{
    ReserveCoefficients(m_maxPoints);
    // The member starts at 5, the very size asked for next, so SetPoints would return early and
    // leave the weights uncomputed.
    m_points = 0;
    SetPoints(m_maxPoints);
}

bool SmoothingFilter::Configure(unsigned maxPoints, int mode)
{
    if (maxPoints < 2 || maxPoints > MaximumPoints || (mode != MovingAverage && mode != SavitzkyGolay))
        return false;
    const int points = static_cast<int>(maxPoints);
    if (points == m_maxPoints && mode == m_mode)
        return true;
    // Room comes before any member changes, so a failed allocation leaves the old size, mode and
    // weights in use.
    if (!ReserveCoefficients(points))
        return false;
    m_maxPoints = points;
    m_mode = mode;
    // Makes the next FitToCount refit even for the count it saw last, because that fit was for the
    // old size.
    m_fitted = false;
    // Also when only the mode changed: the weights are the mode's.
    m_points = 0;
    SetPoints(points);
    return true;
}

bool SmoothingFilter::Refit(unsigned count)
{
    m_fittedCount = count;
    m_fitted = true;
    const unsigned maxPoints = static_cast<unsigned>(m_maxPoints);
    int points = m_maxPoints;
    // With 10 points configured, 6 rows give a window of 5, 7 rows one of 7, and 2 rows or fewer
    // leave the window as it was.
    if (count < maxPoints) {
        if (count <= 2)
            return false;
        // An even window of 10 takes 11 rows, five on each side of the centre, so exactly 10 rows
        // have to do with 9 points. From 11 rows on the full 10 apply.
        points = static_cast<int>(count % 2 == 0 ? count - 1 : count);
    } else if (count == maxPoints && maxPoints % 2 == 0) {
        points = m_maxPoints - 1;
    }
    return SetPoints(points);
}

bool SmoothingFilter::SetPoints(int points)
{
    if (points == m_points)
        return false;
    m_points = points;
    // An even size is laid out over one more place: 10 points give 11 places and a half width of
    // 5, while 5 points give 5 places and a half width of 2.
    m_oddPoints = points | 1;
    m_halfWidth = points / 2;
    ComputeSmoothingCoefficients(CentreWeights(), points, m_halfWidth, m_halfWidth);
    return true;
}

ZDataValue SmoothingFilter::SmoothAt(unsigned row, int left, int right, const QVector<ZDataValue>& values)
{
    return SmoothAt(row, left, right, values.constData(), values.size());
}

ZDataValue SmoothingFilter::SmoothAt(unsigned, int left, int right, const ZDataValue* window, int count)
{
    // A negative count checks no values here and is then turned down in Weigh, whose extent is at
    // least 1.
    return Weigh(left, right, window, count, std::all_of(window, window + std::max(count, 0), IsSmoothable));
}

ZDataValue SmoothingFilter::Weigh(int left, int right, const ZDataValue* window, int count, bool smoothable)
{
    ZDataValue result(0.0);
    if (left < 0 || right < 0)
        return result;
    // Wide enough that no pair of extents can overflow it.
    const qint64 extent = static_cast<qint64>(left) + right + 1;
    // Checked before any value or weight is read: a wider extent would run past the places
    // reserved for the weights.
    if (extent != count || extent > m_oddPoints)
        return result;
    const int places = static_cast<int>(extent);

    std::span<const double> weights = CentreWeights();
    const bool centred = left == m_halfWidth && right == m_halfWidth;
    if (!centred) {
        ComputeSmoothingCoefficients(ShiftedWeights(), m_points, left, right);
        weights = ShiftedWeights();
    }
    // What ZDataValue arithmetic gives, without a call per term: one empty
    // or imaginary value empties the result, and the flags of all values,
    // kept only where the centre has them, are the centre's.
    if (!smoothable)
        return ZDataValue();
    // In the wrap-around order the weight of offset -i is at i + 1, that of
    // offset i at places - i + 1 (WeightAt without its modulo). The terms
    // are added in the same order either way, so both loops give the same
    // bits.
    const ZDataValue* centre = window + left;
    const double* weight = weights.data() + 1;
    double sum = centre->GetStoredValue() * weight[0];
    if (centred) {
        for (int i = 1; i <= left; ++i) {
            sum += centre[-i].GetStoredValue() * weight[i];
            sum += centre[i].GetStoredValue() * weight[places - i];
        }
    } else {
        // The longer side sets the number of rounds and the shorter one drops out early. With left
        // 1 and right 3 over 5 places, offset -1 reads weight[1] and offsets 1, 2 and 3 read
        // weight[4], weight[3] and weight[2].
        for (int i = 1; i <= std::max(left, right); ++i) {
            if (i <= left)
                sum += centre[-i].GetStoredValue() * weight[i];
            if (i <= right)
                sum += centre[i].GetStoredValue() * weight[places - i];
        }
    }
    return ZDataValue(centre->GetFlags(), sum);
}

double SmoothingFilter::GetCentreWeight(int offset) const
{
    if (offset < -m_halfWidth || offset > m_halfWidth)
        return 0.0;
    return WeightAt(CentreWeights(), 2 * m_halfWidth + 1, offset);
}

bool SmoothingFilter::ReserveCoefficients(int points)
{
    // Each half holds the odd number of places plus two, as index 0 stays unused: 5 points need 2
    // * 7 = 14 doubles. The buffer only grows, and a new one does not take over the old weights,
    // so they must be computed again afterwards.
    const unsigned needed = 2u * (static_cast<unsigned>(points | 1) + 2u);
    if (m_weightCapacity >= needed)
        return true;
    std::unique_ptr<double[]> weights(new (std::nothrow) double[needed]);
    if (!weights) {
        qWarning().noquote() << QStringLiteral("SmoothingFilter::ReserveCoefficients: no memory for %1 points")
                                    .arg(points);
        return false;
    }
    m_weights = std::move(weights);
    m_weightCapacity = needed;
    return true;
}

void SmoothingFilter::ComputeSmoothingCoefficients(std::span<double> destination, int np, int nl, int nr)
{
    const int places = nl + nr + 1;
    if (m_mode == MovingAverage) {
        // The even share is taken over the places, so 10 points weigh 11 values with 1/11 each.
        std::fill(destination.begin() + 1, destination.begin() + places + 1, 1.0 / places);
        return;
    }
    ComputeSavitzkyGolayCoefficients(destination, places, nl, nr, 0, Order);
    if (np % 2 != 0 || nl + nr != np)
        return;

    // An even window: the places are one more than its points.
    double& farLeft = WeightAt(destination, places, -nl);
    double& farRight = WeightAt(destination, places, nr);
    double others = 1.0;
    if (nl == 0) {
        // A window wholly on one side drops its farthest value, and the rest is scaled up to make
        // good the lost weight.
        others = 1.0 / (1.0 - farRight);
        farRight = 0.0;
    } else if (nr == 0) {
        others = 1.0 / (1.0 - farLeft);
        farLeft = 0.0;
    } else {
        // Each outermost weight loses the share of its own side: with 10 points, 3 left and 7
        // right, the left one keeps 0.7 of its weight and the right one 0.3.
        const double leftShare = static_cast<double>(nl) / np;
        const double rightShare = static_cast<double>(nr) / np;
        const double outer = rightShare * std::fabs(farRight) + leftShare * std::fabs(farLeft);
        farLeft *= 1.0 - leftShare;
        farRight *= 1.0 - rightShare;
        others = 1.0 / (1.0 - outer);
    }
    for (int offset = -nl + 1; offset < nr; ++offset)
        WeightAt(destination, places, offset) *= others;
    // The loop leaves out both ends. In a one-sided window the near end is the smoothed value
    // itself, which still needs the scaling.
    if (nl == 0)
        WeightAt(destination, places, -nl) *= others;
    if (nr == 0)
        WeightAt(destination, places, nr) *= others;
}

double SmoothingFilter::WeightAt(std::span<const double> weights, int places, int offset)
{
    // For 5 places, offsets 0, -1, -2, 2 and 1 lie at indices 1 to 5. Adding places first keeps
    // the remainder from going negative for positive offsets.
    return weights[static_cast<std::size_t>((places - offset) % places) + 1];
}

double& SmoothingFilter::WeightAt(std::span<double> weights, int places, int offset)
{
    return weights[static_cast<std::size_t>((places - offset) % places) + 1];
}
