#pragma once

#include <QtCore/QChar>

#include "data/calculator/tree/ExpressionAnalysis.h"

// Answers both formula faces read from an analysis record.

// The first character of the analysis text; a null character when empty.
QChar UnknownCharacterOf(const ExpressionAnalysis& analysis);
// The function whose call failed the check: codes 7 to 15 carry its id as
// the text's first character. Parse codes 5 and 6 carry none (6 the unknown
// name), so they answer false like every other code.
bool FailingFunctionIdOf(const ExpressionAnalysis& analysis, int& id);
