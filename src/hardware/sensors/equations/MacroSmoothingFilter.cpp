#include "hardware/sensors/equations/MacroSmoothingFilter.h"

#include "core/numerics/SavitzkyGolay.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// MacroSmoothingFilter's unrolled centred sum with 32-byte loads, for
// processors with AVX: the products are formed four at a time, in groups
// of window indices 4g .. 4g + 3, and added one by one in the sum's order.
// Compiled for AVX alone, without fused multiply-add, so each product and
// sum is rounded as in the plain code.
template <int Half>
struct SmoothingWideCentredSum {
    static constexpr int Count = 2 * Half + 1;
    // Groups of four within the window; the last one to three values are
    // multiplied alone.
    static constexpr int Groups = Count / 4;

    // The window index added at a step: the evaluation point, the newer
    // values outward, then the older ones.
    static constexpr int IndexAt(int step) { return step <= Half ? Half - step : step; }
    // A group is multiplied at the first step that adds one of its terms,
    // so that the groups do not all wait in registers.
    static constexpr bool MultipliesGroup(int step)
    {
        for (int earlier = 0; earlier < step; ++earlier) {
            if (IndexAt(earlier) / 4 == IndexAt(step) / 4)
                return false;
        }
        return true;
    }

    [[gnu::target("avx")]] static double Sum(const double* weights, const double* window)
    {
        __m256d products[Groups > 0 ? Groups : 1];
        double value = 0.0;
        AddSteps(value, products, weights, window, std::make_integer_sequence<int, Count>{});
        return value;
    }

    template <int... Step>
    [[gnu::target("avx"), gnu::always_inline]] static inline void AddSteps(double& value, __m256d* products,
                                                                          const double* weights, const double* window,
                                                                          std::integer_sequence<int, Step...>)
    {
        (AddStep<Step>(value, products, weights, window), ...);
    }

    template <int Step>
    [[gnu::target("avx"), gnu::always_inline]] static inline void AddStep(double& value, __m256d* products,
                                                                         const double* weights, const double* window)
    {
        constexpr int index = IndexAt(Step);
        constexpr int group = index / 4;
        double term = 0.0;
        if constexpr (group < Groups) {
            if constexpr (MultipliesGroup(Step))
                products[group] = _mm256_mul_pd(LoadGroup<group>(window, value), _mm256_load_pd(weights + 4 * group));
            term = Lane<index % 4>(products[group]);
        } else {
            term = weights[index] * window[index];
        }
        if constexpr (Step == 0)
            value = term;
        else
            value += term;
    }

    // The values of a group. The first group holds the values stored in
    // the last four samples, loaded one by one so that each forwards from
    // its store: one wide load would wait for all four stores to retire.
    // sumSoFar only orders the code.
    template <int Group>
    [[gnu::target("avx"), gnu::always_inline]] static inline __m256d LoadGroup(const double* window, double sumSoFar)
    {
        if constexpr (Group == 0) {
            double x0 = window[0];
            double x1 = window[1];
            double x2 = window[2];
            double x3 = window[3];
            asm("" : "+x"(x0), "+x"(x1), "+x"(x2), "+x"(x3) : "x"(sumSoFar));
            return _mm256_setr_pd(x0, x1, x2, x3);
        } else {
            __m256d values = _mm256_loadu_pd(window + 4 * Group);
            asm("" : "+x"(values) : "x"(sumSoFar));
            return values;
        }
    }

    template <int L>
    [[gnu::target("avx"), gnu::always_inline]] static inline double Lane(__m256d four)
    {
        const __m128d half = L < 2 ? _mm256_castpd256_pd128(four) : _mm256_extractf128_pd(four, 1);
        return L % 2 == 0 ? _mm_cvtsd_f64(half) : _mm_cvtsd_f64(_mm_unpackhi_pd(half, half));
    }
};

}  // namespace
#endif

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
    if (m_capacity < needed) {
        m_buffer = std::make_unique<double[]>(needed);
        m_capacity = needed;
        m_centre = m_buffer.get() + odd + 2;
    }
    m_points = n;
    m_oddPoints = odd;
    m_halfWidth = n / 2;
    m_centredSum = nullptr;
    if (n % 2 != 0) {
        m_centredSum = FindCentredSum(m_halfWidth, CentredSumLoads::Wide);
        if (!m_centredSum)
            m_centredSum = FindCentredSum(m_halfWidth, CentredSumLoads::Narrow);
    }
    m_asymmetricLeft = 0;
    ComputeWeights(std::span<double>(m_centre, odd + 1), n, n / 2, n / 2);
    if (m_centredSum) {
        const int half = m_halfWidth;
        m_windowOrderWeights[half] = m_centre[1];
        for (int j = 1; j <= half; ++j) {
            m_windowOrderWeights[half - j] = m_centre[1 + j];
            m_windowOrderWeights[half + j] = m_centre[odd + 1 - j];
        }
    }
    return true;
}

MacroSmoothingFilter::CentredSumFunction MacroSmoothingFilter::FindCentredSum(int half, CentredSumLoads loads)
{
    if (half < 0 || half > WidestUnrolledHalf)
        return nullptr;
    if (loads == CentredSumLoads::Narrow) {
        static constexpr auto sums = []<int... H>(std::integer_sequence<int, H...>) {
            return std::array<CentredSumFunction, sizeof...(H)>{&CentredSum<H>...};
        }(std::make_integer_sequence<int, WidestUnrolledHalf + 1>{});
        return sums[half];
    }
#if defined(__x86_64__)
    static constexpr auto wideSums = []<int... H>(std::integer_sequence<int, H...>) {
        return std::array<CentredSumFunction, sizeof...(H)>{&SmoothingWideCentredSum<H>::Sum...};
    }(std::make_integer_sequence<int, WidestUnrolledHalf + 1>{});
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (avx)
        return wideSums[half];
#endif
    return nullptr;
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
    if (left < 0 || right < 0 || left + right + 1 != size)
        return 0.0;
    if (m_points != size)
        SetPoints(size);
    const double* weights = m_centre;
    if (left != right) {
        if (m_asymmetricLeft != left || m_asymmetricRight != right) {
            ComputeWeights(std::span<double>(m_buffer.get(), m_oddPoints + 1), m_points, left, right);
            m_asymmetricLeft = left;
            m_asymmetricRight = right;
        }
        weights = m_buffer.get();
    }
    return WeightedSum(weights, left, right, window.data());
}
