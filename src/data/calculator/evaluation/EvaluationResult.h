#pragma once

#include "data/values/ZDataValue.h"

// What the entry operations of the evaluator return, and what a formula
// answers for each row it is asked for. status is an EvaluationStatus (0 a
// value, 2 a single value for the whole column; above 2 the row ends a work
// order).
struct EvaluationResult {
    int status = 0;
    ZDataValue independentValue;
    ZDataValue value;
};
