#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// What the semantic check found out about a formula; the parser's error code
// lives in it too.
struct ExpressionAnalysis {
    quint32 flags = 0;
    quint32 referenceFlags = 0;
    quint32 maxSmoothWindow = 0;
    quint32 maxReach = 0;
    quint32 maxDerivativeHalfWidth = 0;
    quint32 code = 3;   // not checked yet
    quint32 kind = 0;
    double constantValue = 0.0;
    // The unknown character, or the failing function id as one character.
    QString text;
};

// Flags, reference flags and the smoothing window to 0, code 3, kind 0,
// constant 0, text empty; the reach and derivative width keep their values.
void ResetAnalysis(ExpressionAnalysis& analysis);
void CopyAnalysis(ExpressionAnalysis& analysis, const ExpressionAnalysis& from);
