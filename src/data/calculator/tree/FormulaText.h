#pragma once

#include <QtCore/QByteArray>

// Helpers for formula texts: the NUL-terminated UTF-8 strings that nodes and
// symbols own, the left side of an assignment, and the written forms of names.

// Answers whether a name is a function as the parser service resolves it.
class IFunctionNameLookup {
public:
    virtual ~IFunctionNameLookup() = default;
    virtual bool IsFunctionName(const char* name) const = 0;
};

// A new[] copy, freed with delete[]; null gives null.
char* DuplicateText(const char* text);
char* DuplicateText(const QByteArray& text);

// How a name must be written: 0 plainly (also a null text and a complete
// double-quoted name), 2 when it holds one of "+-*/^><=", 1 when it holds a
// blank, starts with an ASCII digit, is a function name or holds a
// superscript character.
int ClassifyName(const char* text, const IFunctionNameLookup* functions);

bool ContainsUnderscore(const char* text);

// The assignment sign: a double-quoted name at the start directly followed by
// "=", else the first "=" that is not part of "==", "<=" or ">=". Gives 0
// without a sign; otherwise the class of the left side (trimmed of white
// space, byte range [leftStart, leftEnd)), and trimmed tells whether white
// space was cut.
int FindAssignment(const char* text, const IFunctionNameLookup* functions, int& signPosition, bool& trimmed,
                   int& leftStart, int& leftEnd);

// A new text: the left side in double quotes, then the text from the sign
// on; with a sign position of 0 or less the whole text. The caller frees it.
char* QuoteLeftSide(const char* text, int signPosition, int leftStart, int leftEnd, bool addLineFeed);
// The same without the quotes.
char* TrimLeftSide(const char* text, int signPosition, int leftStart, int leftEnd, bool addLineFeed);

// The stored form of a written name: the inside of a double-quoted name (no
// "_" allowed), or x_12 as x with subscript digits; false when the text is
// used as written. nameClass receives the name's class either way.
bool NormaliseName(const char* text, const IFunctionNameLookup* functions, QByteArray& result, int& nameClass);
