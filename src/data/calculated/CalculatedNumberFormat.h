#pragma once

// The number format a calculated column starts with: two fixed decimals.
constexpr int FixedDecimalsMode = 1;
constexpr int FixedDecimals = 2;
