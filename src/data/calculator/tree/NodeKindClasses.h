#pragma once

#include <QtCore/QtGlobal>

struct ASTNode;

// Classes of node kinds, expression kinds and codes that the tree walkers,
// the checker, the evaluator and the printers ask about.

// 5 leaves and assignments ... 0 relational kinds and argument lists; -1 for
// every other kind. Higher binds tighter.
int PrecedenceOf(int kind);
// -1 when a binds less tightly than b, 1 when more tightly, 0 when equal.
int ComparePrecedence(int a, int b);

bool IsBinaryOperatorKind(int kind);    // 5-9, 13-20
bool IsArithmeticBinaryKind(int kind);  // 5-9
bool IsProductOrPowerKind(int kind);    // 7, 8, 9, 13, 14
bool IsUnaryKind(int kind);             // 10, 11, 12, 28: operand left, right empty
bool IsBranchKind(int kind);            // 33-35: condition or statement on both sides
bool IsLiteralKind(int kind);           // 1, 2, 36
bool IsNumberLiteralKind(int kind);     // 1, 2
bool IsLeafKind(int kind);              // 1, 2, 3, 36
bool IsReferenceKind(int kind);         // 3

bool IsDataMeasurementExpressionKind(int kind);  // 2, 5
bool IsRangeExpressionKind(int kind);            // 3, 6
bool IsNumberExpressionKind(int kind);           // 1, 4
bool IsExpressionKind2To4(int kind);
bool IsCheckSuccess(int code);                   // 0, 1
bool IsCodeIn22To29(int code);
// Any of the analysis flags 0x0001, 0x0200, 0x0400, 0x0800, 0x1000, or a
// non-zero low byte of extra.
bool NeedsAttention(quint32 flags, quint32 extra);
bool IsByteSet(quint32 value);       // bits 0-7
bool IsThirdByteSet(quint32 value);  // bits 16-23
