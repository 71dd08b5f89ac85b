#pragma once

#include <QtCore/QByteArray>

// Small UTF-8 helpers of the formula printers. Every text that comes from a
// user, a workbook or a translation goes into markup through AppendEscaped;
// the printers' own tags and entities are appended as they are.

// Appends text with '&', '<', '>' and '"' written as entities.
void AppendEscaped(QByteArray& out, const char* text, int length);
void AppendEscaped(QByteArray& out, const QByteArray& text);
// Appends text unchanged, or escaped when escape is set.
void AppendText(QByteArray& out, const char* text, int length, bool escape);
void AppendText(QByteArray& out, const QByteArray& text, bool escape);

// Appends the UTF-8 form of a code point.
void AppendCodePoint(QByteArray& out, char32_t codePoint);

// The bytes of the UTF-8 sequence that starts with this lead byte (1 for a
// stray continuation byte, so that a walk always moves on).
int SequenceLength(unsigned char leadByte);
// Whether text[at] is the first byte of a character (not a continuation byte).
bool StartsCharacter(const char* text, int at);

// Subscript digits U+2080 to U+2089 are three bytes, E2 82 80 to E2 82 89.
constexpr int kSubscriptDigitBytes = 3;
bool IsSubscriptDigitAt(const char* text, int length, int at);
// The ASCII digit of the subscript digit at text[at].
char SubscriptDigitValue(const char* text, int at);
