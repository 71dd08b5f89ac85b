#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The cube of a number as std::pow(x, 3.0) gives it, bit for bit, at the cost
// of a few multiplications instead of a call of pow for nearly every x.
//
// x*x*x rounds twice and is an ulp off pow now and then, so the cube is taken
// exactly: x³ = x3 + e3 + e2·x, where x2 + e2 = x·x and x3 + e3 = x2·x are
// exact products, and rounded once. That gives the correctly rounded cube.
// pow is not always correctly rounded: its error before its own rounding is
// at most about 0.009 ulp plus 2.8e-5 ulp per binary order of the result, so
// below 1/64 ulp for results between 2^-234 and 2^234. Where the exact cube
// lies farther than that from a point halfway between two doubles, pow rounds
// it as the exact cube rounds; elsewhere (about 3 in 100 numbers), and for x
// outside 2^-78..2^78, zeros, infinities and NaN, pow itself is called.
namespace FunctionValues {

namespace CubeParts {

// Whether this build's default code has fused multiply-add.
#if defined(__FMA__)
inline constexpr bool kFusedBuild = true;
#else
inline constexpr bool kFusedBuild = false;
#endif

// A number and, where no fused multiply-add is asked for, its halves of
// 26 bits (hi + lo).
struct Halves {
    double value;
    double hi;
    double lo;
};

template <bool Fused>
inline Halves Split(double a)
{
    if constexpr (Fused) {
        return {a, 0.0, 0.0};
    } else {
        const double scaled = 134217729.0 * a;  // 2^27 + 1
        const double hi = scaled - (scaled - a);
        return {a, hi, a - hi};
    }
}

// The exact product a·b as p + error, exact while no product over- or
// underflows: by a fused multiply-add, or from the halves where the
// processor is not asked for one. Both give the same error.
template <bool Fused>
inline double ProductError(const Halves& a, const Halves& b, double p)
{
    if constexpr (Fused)
        return std::fma(a.value, b.value, -p);
    else
        return ((a.hi * b.hi - p) + a.hi * b.lo + a.lo * b.hi) + a.lo * b.lo;
}

// The number whose bits are those of value with the mantissa cleared: the
// power of two at or below |value|.
inline double PowerOfTwoBelow(double value)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) & 0x7ff0000000000000ull);
}

// TryExactCube with or without fused multiply-add; the answers are the same.
template <bool Fused>
inline bool TryExactCubeWith(double x, double& cube)
{
    const Halves xHalves = Split<Fused>(x);
    const double x2 = x * x;
    const double e2 = ProductError<Fused>(xHalves, xHalves, x2);
    const double x3 = x2 * x;
    const double e3 = ProductError<Fused>(Split<Fused>(x2), xHalves, x3);
    // However this sum is rounded, the checks below leave pow's answer.
    const double tail = e3 + e2 * x;
    cube = x3 + tail;
    // What the rounding of x3 + tail left out, exactly (|x3| > |tail|).
    const double leftOut = tail - (cube - x3);
    const double powerBelow = PowerOfTwoBelow(cube);
    const double halfUlp = powerBelow * 0x1p-53;
    // At a power of two the doubles below lie twice as close: left to pow.
    // Without branches, so that blocks of numbers run as vectors.
    const double magnitude = std::fabs(x);
    return (magnitude >= 0x1p-78) & (magnitude <= 0x1p78) & (std::fabs(cube) != powerBelow) &
           (std::fabs(std::fabs(leftOut) - halfUlp) > halfUlp * 0x1p-5);
}

}  // namespace CubeParts

// The correctly rounded cube of x into cube: true when it is also pow's, as
// told above; false, cube meaningless, where pow must be asked.
inline bool TryExactCube(double x, double& cube)
{
    return CubeParts::TryExactCubeWith<CubeParts::kFusedBuild>(x, cube);
}

// pow(x, 3), bit for bit.
inline double CubeOf(double x)
{
    double cube = 0.0;
    return TryExactCube(x, cube) ? cube : std::pow(x, 3.0);
}

// values[i] = pow(values[i], 3) for count numbers, bit for bit: the exact
// cubes of each 64 numbers in a pass of fixed length the compiler runs as
// vectors (with fused multiply-add where the processor has it), pow for the
// few it leaves, and the numbers past the last 64 one by one. Defined with
// the other block forms, in FunctionValues.cpp.
void CubeNumbers(double* values, int count);

}  // namespace FunctionValues
