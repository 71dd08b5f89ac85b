#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>

struct ASTNode;
struct CalcSymbol;

// The text under which the user wrote a symbol whose stored name differs
// (a Greek letter written out by name).
using SpelledNames = QHash<const CalcSymbol*, QByteArray>;

// Records the user's spacing in a parsed tree: walks it in source order,
// finds each token of each node in the text and stores in the node's
// spacing counts how many bytes lie before the token (modulo 256; an
// argument list's fourth count holds its separator). Counts set before a
// token that is not found stay. False for a null root or text, or when a
// token was not found.
bool MeasureSpacing(ASTNode* root, const char* text, const SpelledNames& spelledNames);

// The superscript form of an exponent's ASCII text (digits and signs);
// false when a character has none.
bool AsciiToSuperscript(const QByteArray& text, QByteArray& superscript);
