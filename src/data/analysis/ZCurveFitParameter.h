#pragma once

// One parameter of a fit: its value, its standard error after a fit (NaN
// when judged meaningless), whether the minimiser must leave it as it is,
// and whether it is reset from the start list and guessed before each fit.
struct ZCurveFitParameter {
    double value = 0.0;
    double uncertainty = 0.0;
    bool fixed = false;
    bool guess = false;
};
