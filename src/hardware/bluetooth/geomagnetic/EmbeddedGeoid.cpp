#include "hardware/bluetooth/geomagnetic/EmbeddedGeoid.h"

// The grid's bytes go into the read-only data as the build made them; an
// assembler include keeps four megabytes of heights out of the compiler.
// KELVANE_GEOID_GRID_FILE is the build's path of the grid.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl kelvane_embedded_geoid_heights\n"
    ".type kelvane_embedded_geoid_heights, @object\n"
    "kelvane_embedded_geoid_heights:\n"
    ".incbin \"" KELVANE_GEOID_GRID_FILE "\"\n"
    ".size kelvane_embedded_geoid_heights, . - kelvane_embedded_geoid_heights\n"
    ".popsection\n");

extern "C" const float kelvane_embedded_geoid_heights[EmbeddedGeoid::kHeights];

namespace EmbeddedGeoid {

const float* Heights()
{
    return kelvane_embedded_geoid_heights;
}

void Give(MagGeoid& geoid)
{
    geoid.heights = Heights();
    geoid.initialised = true;
}

}  // namespace EmbeddedGeoid
