/*
 * Puts an analysis back to its unchecked code, or copies one whole, including the two fields a
 * reset leaves alone.
 */
#include "data/calculator/tree/ExpressionAnalysis.h"

void ResetAnalysis(ExpressionAnalysis& analysis)
{
    analysis.flags = 0;
    analysis.referenceFlags = 0;
    analysis.maxSmoothWindow = 0;
    analysis.code = 3;
    analysis.kind = 0;
    analysis.constantValue = 0.0;
    analysis.text.clear();
}

void CopyAnalysis(ExpressionAnalysis& analysis, const ExpressionAnalysis& from)
{
    analysis = from;
}
