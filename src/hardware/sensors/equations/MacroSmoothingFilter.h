#pragma once

#include <array>
#include <memory>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Savitzky-Golay weights of order 4 for the "smooth" node: the centred
// weights of the current point count, and asymmetric weights for windows of
// an even count, which have one point more on their newer side.
//
// Weights sit in slots numbered from 1 in the wrap-around order of the core
// routine: slot 1 the evaluation point, slot 1 + j the point j places
// newer, slot np + 1 - j the point j places older. The buffer holds the
// asymmetric weights in its slots 1 .. odd points and the centred ones from
// the centre, odd points + 2 further on. It only grows.
//
// Each smoothing node keeps its own set, so nodes with different windows do
// not recompute one shared set in turn, and sensors decoded on different
// threads share nothing.
class MacroSmoothingFilter {
public:
    static constexpr int Order = 4;

    // Five points, their centred weights computed, in 14 doubles.
    MacroSmoothingFilter();
    MacroSmoothingFilter(const MacroSmoothingFilter&) = delete;
    MacroSmoothingFilter& operator=(const MacroSmoothingFilter&) = delete;

    // Computes the centred weights for n points (n / 2 on each side; an
    // even n is widened by one and its end weights are halved), growing the
    // buffer to 2 x ((n | 1) + 2) doubles when it is smaller. False, with
    // nothing changed, for n below 1.
    bool SetPoints(int n);
    // Forgets the point count, so that the next SmoothAt computes again.
    void ClearPoints() { m_points = 0; }

    // Weights for count points, L newer and R older than the evaluation
    // point, into target slots 1 .. count (count + 1 for an even count,
    // which is computed one point wider and then has its end weights
    // adjusted). target must hold one slot more than that.
    static void ComputeWeights(std::span<double> target, int count, int left, int right);

    // The smoothed value at window index L with L newer and R older values
    // (index 0 is the newest); 0 when L + R + 1 is not the window's size.
    // Takes the window's size as the point count first when it differs.
    // Inline for the steady state, a full window at its centre.
    double SmoothAt(int left, int right, std::span<const double> window)
    {
        double value = 0.0;
        if (left == right && left + right + 1 == static_cast<int>(window.size()) && SmoothCentred(window, value))
            return value;
        return SmoothAtAnyShape(left, right, window);
    }

    // SmoothAt of a window of Points() values at its centre, the steady
    // state of a smoothing node, when an unrolled sum covers it; false,
    // with value untouched, for any other window.
    bool SmoothCentred(std::span<const double> window, double& value) const
    {
        if (static_cast<int>(window.size()) != m_points || !m_centredSum)
            return false;
        value = m_centredSum(m_windowOrderWeights.data(), window.data());
        return true;
    }

    int Points() const { return m_points; }
    int OddPoints() const { return m_oddPoints; }
    int HalfWidth() const { return m_halfWidth; }
    int Capacity() const { return m_capacity; }
    // Weight slot k (1 .. odd points) of the centred window.
    double CentredWeight(int slot) const { return m_centre[slot]; }

private:
    double SmoothAtAnyShape(int left, int right, std::span<const double> window);
    // The weighted sum in its one order: the evaluation point, then the
    // newer values outward, then the older ones. Floating-point addition
    // does not associate, so this order is what keeps values the same.
    double WeightedSum(const double* weights, int left, int right, const double* window) const
    {
        double value = weights[1] * window[left];
        // Unrolled for fewer loop steps per sample; the order is unchanged.
#pragma GCC unroll 4
        for (int j = 0; j < left; ++j)
            value += weights[2 + j] * window[left - 1 - j];
#pragma GCC unroll 4
        for (int j = 0; j < right; ++j)
            value += weights[m_oddPoints - j] * window[left + 1 + j];
        return value;
    }

    // The products of two neighbouring weights, (2m, 2m + 1) in window
    // order, with their values. The two weights come in one 16-byte load;
    // each value is loaded alone, as it was stored, so that a value stored
    // a few samples ago still forwards from its store. Each product is the
    // same rounded product as before.
    struct ProductPair {
        double low;
        double high;
    };
    // sumSoFar only orders the code: the pair is loaded where it is added,
    // so that the pairs do not all wait in registers.
    static ProductPair MultiplyPair(const double* weights, const double* window, [[maybe_unused]] double sumSoFar)
    {
#if defined(__SSE2__)
        __m128d w = _mm_load_pd(weights);
        // Keeps the pair one load: the compiler would load each weight
        // again where it is used.
        asm("" : "+x"(w) : "x"(sumSoFar));
        return {_mm_cvtsd_f64(_mm_mul_sd(w, _mm_load_sd(window))),
                _mm_cvtsd_f64(_mm_mul_sd(_mm_unpackhi_pd(w, w), _mm_load_sd(window + 1)))};
#else
        return {weights[0] * window[0], weights[1] * window[1]};
#endif
    }

    // WeightedSum of a centred window of 2 Half + 1 points, unrolled whole
    // for its size, with the weights in window order (newest first). The
    // terms are added one by one in the same order; their products are
    // formed two at a time, index pairs (2m, 2m + 1), which saves a load
    // per pair: the sample path is bound by the loads in flight while each
    // sum's chain of additions runs. A pair the order does not take
    // together (it straddles the evaluation point or the ends) is formed
    // one product at a time.
    template <int Half>
    static double CentredSum(const double* weights, const double* window)
    {
        double value = weights[Half] * window[Half];
        // Newer side, Half - 1 down to 0.
        constexpr int OddNewest = Half % 2 != 0;
        if constexpr (OddNewest)
            value += weights[Half - 1] * window[Half - 1];
        [&]<int... M>(std::integer_sequence<int, M...>) {
            ((value = AddPairDownward(value, weights + 2 * (Half / 2 - 1 - M), window + 2 * (Half / 2 - 1 - M))), ...);
        }(std::make_integer_sequence<int, Half / 2>{});
        // Older side, Half + 1 up to 2 Half.
        if constexpr (Half > 0 && !OddNewest)
            value += weights[Half + 1] * window[Half + 1];
        constexpr int FirstOlderPair = (Half + 2) / 2;
        [&]<int... M>(std::integer_sequence<int, M...>) {
            ((value = AddPairUpward(value, weights + 2 * (FirstOlderPair + M), window + 2 * (FirstOlderPair + M))), ...);
        }(std::make_integer_sequence<int, (Half - 1) / 2>{});
        if constexpr (Half > 0)
            value += weights[2 * Half] * window[2 * Half];
        return value;
    }
    // value plus the pair's two terms, the higher index first or the lower.
    static double AddPairDownward(double value, const double* weights, const double* window)
    {
        const ProductPair products = MultiplyPair(weights, window, value);
        return (value + products.high) + products.low;
    }
    static double AddPairUpward(double value, const double* weights, const double* window)
    {
        const ProductPair products = MultiplyPair(weights, window, value);
        return (value + products.low) + products.high;
    }
    using CentredSumFunction = double (*)(const double*, const double*);
    // Windows of up to 65 points are unrolled; wider ones take the loop,
    // whose overhead weighs less beside their many terms.
    static constexpr int WidestUnrolledHalf = 32;
    // The unrolled sum for a half-width, null past the widest unrolled one.
    static CentredSumFunction FindCentredSum(int half);

    int m_points = 0;
    int m_oddPoints = 0;
    int m_halfWidth = 0;
    int m_capacity = 0;
    std::unique_ptr<double[]> m_buffer;
    double* m_centre = nullptr;
    // The centred weights' unrolled sum; null: WeightedSum.
    CentredSumFunction m_centredSum = nullptr;
    // With an unrolled sum, the centred weights again in window order,
    // newest first, for its paired products.
    alignas(16) std::array<double, 2 * WidestUnrolledHalf + 1> m_windowOrderWeights{};
    // The asymmetric weights in the buffer are for this (points, L, R);
    // L = 0 when there are none.
    int m_asymmetricLeft = 0;
    int m_asymmetricRight = 0;
};
