#include "core/support/ColorValue.h"

namespace {

constexpr int kShortestText = 7;
constexpr int kLongestText = 9;

// 0 to 15 for a hexadecimal digit, -1 for anything else.
int HexDigitValue(QChar c)
{
    const char ascii = c.toLatin1();  // 0 outside Latin-1
    if (ascii >= '0' && ascii <= '9')
        return ascii - '0';
    if (ascii >= 'a' && ascii <= 'f')
        return ascii - 'a' + 10;
    if (ascii >= 'A' && ascii <= 'F')
        return ascii - 'A' + 10;
    return -1;
}

// The number written by text[from, from + length) in hexadecimal, or -1 when
// a character is not a hexadecimal digit (signs and blanks included).
int ParseHexDigits(const QString& text, int from, int length)
{
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        const int digit = HexDigitValue(text.at(i));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

ColorValue ResetColorValue(ColorValue& color)
{
    color = kNoColor;
    return color;
}

ColorValue ColorFromHexString(const QString& text)
{
    if (text.size() < kShortestText || text.size() > kLongestText || !text.startsWith(QLatin1Char('#')))
        return kNoColor;
    const int red = ParseHexDigits(text, 1, 2);
    const int green = ParseHexDigits(text, 3, 2);
    const int blue = ParseHexDigits(text, 5, 2);
    const int alpha = text.size() > kShortestText ? ParseHexDigits(text, 7, text.size() - kShortestText) : 0xFF;
    if (red < 0 || green < 0 || blue < 0 || alpha < 0)
        return kNoColor;
    return (ColorValue(alpha) << 24) | (ColorValue(red) << 16) | (ColorValue(green) << 8) | ColorValue(blue);
}

QString ColorToHexString(ColorValue color)
{
    return QLatin1Char('#') + QString::number(color & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0'));
}
