#pragma once

#include <array>

// A small dense solver for normal equations. Matrices and vectors are indexed
// from 1, as in the numerical literature; row and column 0 are unused. The
// storage is fixed so that a solve never allocates.
inline constexpr int kLuMaxSize = 9;

using LuMatrix = std::array<std::array<double, kLuMaxSize + 1>, kLuMaxSize + 1>;
using LuVector = std::array<double, kLuMaxSize + 1>;
using LuPivots = std::array<int, kLuMaxSize + 1>;

// Replaces a[1..n][1..n] by the LU decomposition of a row permutation of it
// (Crout's method with implicit partial pivoting). indx receives the pivot row
// of each column, parity +1 or -1 for an even or odd number of row swaps.
// A singular matrix is logged ("Singular matrix in routine LUDCMP") and still
// decomposed, a zero pivot standing in as a tiny one, so callers always get a
// result. False, with nothing changed, when n is outside 1..kLuMaxSize.
bool LUDecompose(LuMatrix& a, int n, LuPivots& indx, double& parity);

// Solves A x = b with the output of LUDecompose; b holds x on return.
// False, with b unchanged, when n is outside 1..kLuMaxSize or indx holds a
// row outside 1..n.
bool LUBackSubstitute(const LuMatrix& a, int n, const LuPivots& indx, LuVector& b);
