#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// A colour as 0xAARRGGBB: alpha in the top byte, then red, green and blue.
using ColorValue = quint32;

// The value with all 32 bits set means "no colour".
constexpr ColorValue kNoColor = 0xFFFFFFFFu;

// Sets the colour to no colour and answers it.
ColorValue ResetColorValue(ColorValue& color);

// Parses "#RRGGBB", "#RRGGBBA" or "#RRGGBBAA" (hexadecimal digits; alpha FF
// when not given). Any other text, or a pair that is not hexadecimal, gives
// no colour.
ColorValue ColorFromHexString(const QString& text);

// "#rrggbb" in lower-case hexadecimal; the alpha byte is dropped.
QString ColorToHexString(ColorValue color);
