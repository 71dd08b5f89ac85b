/*
 * Computes Savitzky-Golay weights for a window size and applies them as a weighted sum. SetPoints
 * fills the centred weights and, for odd sizes up to 65, copies them into window order for an
 * unrolled sum. SmoothAtAnyShape calls SetPoints when the window's size differs from the current
 * one, then reads the centred or the asymmetric half of the shared buffer.
 */
#include "hardware/sensors/equations/MacroSmoothingFilter.h"

#include "core/numerics/SavitzkyGolay.h"

#include <cmath>

MacroSmoothingFilter::MacroSmoothingFilter()
{
    SetPoints(5);
}

bool MacroSmoothingFilter::SetPoints(int n)
{
    if (n < 1)
        return false;
    const int odd = n | 1;
    const int needed = 2 * (odd + 2);
    // A smaller n keeps the buffer and the larger m_centre offset: after 9 points it stays at 11,
    // ample for the slots of 5.
    if (m_capacity < needed) {
        m_buffer = std::make_unique<double[]>(needed);
        m_capacity = needed;
        m_centre = m_buffer.get() + odd + 2;
    }
    m_points = n;
    m_oddPoints = odd;
    m_halfWidth = n / 2;
    m_centredSum = n % 2 != 0 ? FindCentredSum(m_halfWidth) : nullptr;
    m_asymmetricLeft = 0;
    ComputeWeights(std::span<double>(m_centre, odd + 1), n, n / 2, n / 2);
    if (m_centredSum) {
        const int half = m_halfWidth;
        m_windowOrderWeights[half] = m_centre[1];
        // Undoes the wrap-around order: with 5 points, slots 1 to 5 go to window indices 2, 1, 0,
        // 4, 3.
        for (int j = 1; j <= half; ++j) {
            m_windowOrderWeights[half - j] = m_centre[1 + j];
            m_windowOrderWeights[half + j] = m_centre[odd + 1 - j];
        }
    }
    return true;
}

MacroSmoothingFilter::CentredSumFunction MacroSmoothingFilter::FindCentredSum(int half)
{
    // One instantiation per half-width from 0 to 32, so the half-width is itself the index.
    static constexpr auto sums = []<int... H>(std::integer_sequence<int, H...>) {
        return std::array<CentredSumFunction, sizeof...(H)>{&CentredSum<H>...};
    }(std::make_integer_sequence<int, WidestUnrolledHalf + 1>{});
    return half >= 0 && half <= WidestUnrolledHalf ? sums[half] : nullptr;
}

void MacroSmoothingFilter::ComputeWeights(std::span<double> target, int count, int left, int right)
{
    if (count % 2 != 0) {
        ComputeSavitzkyGolayCoefficients(target, count, left, right, 0, Order);
        return;
    }
    const int np = count + 1;
    ComputeSavitzkyGolayCoefficients(target, np, left, right, 0, Order);
    double a = 0.0;
    int firstAdjusted = 0;
    int secondAdjusted = 0;
    if (left == 0) {
        a = target[2];
        target[2] = 0.0;
        firstAdjusted = 2;
    } else if (right == 0) {
        a = target[np];
        target[np] = 0.0;
        firstAdjusted = np;
    } else {
        // For 4 points with 2 on each side, d and e are both 0.5: slots 3 and 4 are halved, and
        // the other three are multiplied by 1 / (1 - a).
        const double d = 1.0 - static_cast<double>(left) / count;
        const double e = 1.0 - static_cast<double>(right) / count;
        a = (1.0 - e) * std::fabs(target[left + 2]) + (1.0 - d) * std::fabs(target[left + 1]);
        target[left + 1] *= d;
        target[left + 2] *= e;
        firstAdjusted = left + 1;
        secondAdjusted = left + 2;
    }
    const double rescale = 1.0 / (1.0 - a);
    for (int slot = 1; slot <= np; ++slot) {
        if (slot != firstAdjusted && slot != secondAdjusted)
            target[slot] *= rescale;
    }
}

double MacroSmoothingFilter::SmoothAtAnyShape(int left, int right, std::span<const double> window)
{
    const int size = static_cast<int>(window.size());
    // Past this test the size is at least 1, so SetPoints cannot refuse it.
    if (left < 0 || right < 0 || left + right + 1 != size)
        return 0.0;
    if (m_points != size)
        SetPoints(size);
    const double* weights = m_centre;
    if (left != right) {
        if (m_asymmetricLeft != left || m_asymmetricRight != right) {
            // This span ends before m_centre, so the centred weights survive.
            ComputeWeights(std::span<double>(m_buffer.get(), m_oddPoints + 1), m_points, left, right);
            m_asymmetricLeft = left;
            m_asymmetricRight = right;
        }
        weights = m_buffer.get();
    }
    return WeightedSum(weights, left, right, window.data());
}
