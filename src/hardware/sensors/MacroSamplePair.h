#pragma once

// One (time, value) result of a measurement macro: time in seconds since the
// start of the run, value in the measurement's base unit. Arrays of pairs are
// handed on as the 16-byte sample records of the new-data event.
struct MacroSamplePair {
    double time = 0.0;
    double value = 0.0;
};

static_assert(sizeof(MacroSamplePair) == 2 * sizeof(double), "sample records are two adjacent doubles");
