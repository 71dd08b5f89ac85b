#pragma once

#include "hardware/bluetooth/geomagnetic/MagneticModel.h"

// The EGM96 geoid heights in metres on the 15-minute grid, built into the
// program read-only (made at build time from Debian's proj-data): 721 rows
// from latitude +90 to -90, 1441 columns from longitude 0 to 360 east, the
// last column repeating the first.
namespace EmbeddedGeoid {

constexpr int kRows = 721;
constexpr int kColumns = 1441;
constexpr long kHeights = long(kRows) * kColumns;

const float* Heights();

// Gives a geoid record of the model's defaults this grid and marks it
// initialised.
void Give(MagGeoid& geoid);

}  // namespace EmbeddedGeoid
