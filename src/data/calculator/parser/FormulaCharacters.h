#pragma once

#include <QtCore/QByteArray>

#include <cstddef>

// The character classes of formula text, read from UTF-8 bytes.

// The code point of the UTF-8 character at text and its byte length; -1 and
// length 1 for a byte that starts no valid character of at most 3 bytes
// (characters above U+FFFF never belong to any class).
struct DecodedCharacter {
    int codePoint;
    int length;
};
DecodedCharacter DecodeCharacter(const unsigned char* text, std::size_t remaining);

// ASCII, Arabic-Indic, extended Arabic-Indic and fullwidth digits.
bool IsFormulaDigit(int codePoint);
int DigitValue(int codePoint);
// "." or U+066B; "," or U+066B.
bool IsFormulaPoint(int codePoint);
bool IsFormulaComma(int codePoint);
// U+2070, U+00B9, U+00B2, U+00B3, U+2074 to U+2079.
bool IsSuperscriptDigit(int codePoint);
int SuperscriptDigitValue(int codePoint);
// Direction marks that the text printer writes: skipped like blanks.
bool IsDirectionMark(int codePoint);
// The byte length of the direction mark that starts at text, or 0.
std::size_t DirectionMarkLengthAt(const unsigned char* text, std::size_t remaining);
// The byte length of the direction mark that ends just before end (no earlier
// than begin), or 0.
std::size_t DirectionMarkLengthBefore(const unsigned char* begin, const unsigned char* end);
// Letters and most characters from U+0080 to U+FFFF, but no blanks,
// operators, superscripts or direction marks.
bool IsNameCharacter(int codePoint);

// The ASCII form of a superscript exponent: U+207B gives "-", U+207A "+",
// each superscript digit its digit; other characters are dropped.
QByteArray SuperscriptToAscii(const char* text);
