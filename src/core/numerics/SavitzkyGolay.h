#pragma once

#include <span>

#include "core/numerics/LuDecomposition.h"

// The highest polynomial order the weights can be computed for.
inline constexpr int kMaxSavitzkyGolayOrder = kLuMaxSize - 1;

// Savitzky-Golay weights: the least-squares polynomial of order m through a
// window of nl points before and nr points after a point, evaluated there.
// With ld = 0 the weights smooth (they sum to 1); with ld > 0 they give the
// polynomial's coefficient of offset^ld, i.e. the ld-th derivative divided by
// ld!.
//
// The weights go to c[1..np] in wrap-around order: c[1] is the point itself,
// c[1 + i] the point i to the left, c[np + 1 - i] the point i to the right;
// c[0] is unused, so c must hold at least np + 1 doubles. The rest of
// c[1..np] is cleared.
//
// A window of fewer than m + 1 points cannot determine an order-m polynomial;
// it is fitted with order nl + nr instead, which passes through every value
// and so returns the centre value when smoothing.
//
// Returns 0 on success; nl + nr + 1, with c unchanged, when np is smaller
// than that; -1, logged and with c unchanged, when nl, nr, ld or m is
// negative, m is above kMaxSavitzkyGolayOrder or c is too short.
// Never allocates.
int ComputeSavitzkyGolayCoefficients(std::span<double> c, int np, int nl, int nr, int ld, int m);
