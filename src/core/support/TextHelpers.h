#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Appends to output the characters of input that may stand in an identifier
// and answers whether any character was dropped. The first character stays
// only when it is a letter; later ones when they are letters, digits, "_",
// ".", or subscript characters (U+2080 to U+2094, U+1D62 to U+1D6A).
bool SanitizeIdentifier(const QString& input, QString& output);

// Whether the text holds any of the digits 0 to 9.
bool ContainsDigit(const QString& text);

// Bytes taken by the text's UTF-16 characters.
qint64 QStringByteSize(const QString& text);
