// Number text conversion: the cache, the digit layout of every output mode
// with its rounding, and the assembly of the text.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/support/TextHelpers.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace {

constexpr int32_t kMostDecimals = 15;
constexpr int32_t kResolutionFigures = 2;
constexpr double kMinutesPerDegree = 60.0;
const QChar kDegreeSign(0x00B0);
const QChar kPlusMinusSign(0x00B1);

// 10^p outside the exact table; rare, so kept out of line.
[[gnu::noinline]] double PowerOfTenByPow(int32_t p)
{
    return std::pow(10.0, p);
}

// 10^p, exact for |p| <= 22. Inline: each value asks for a few.
inline double PowerOfTen(int32_t p)
{
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return p >= 0 && p <= 22 ? kExact[p] : PowerOfTenByPow(p);
}

// x × 10^p, dividing for negative p so that the result stays as exact as the
// power of ten.
inline double ScaleByPowerOfTen(double x, int32_t p)
{
    return p >= 0 ? x * PowerOfTen(p) : x / PowerOfTen(-p);
}

// The shared number texts, looked up once: each value's text asks for them
// more than once.
inline const NumberTextSymbols& FormatterTextSymbols()
{
    static const NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    return symbols;
}

// The locale, looked up once: a text formatted straight into a table asks
// for it on every cell.
inline const ZLocaleSettings& FormatterLocale()
{
    static const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    return locale;
}

// A mantissa that reached 10 moves on to the next exponent.
void Renormalise(ZNumberFormatter::Decomposition& decomposition)
{
    if (decomposition.mantissa >= 10.0) {
        decomposition.mantissa /= 10.0;
        ++decomposition.exponent;
    }
}

// Adds half a unit of the digit at 10^power.
void RoundAt(ZNumberFormatter::Decomposition& decomposition, int32_t power)
{
    decomposition.mantissa += ScaleByPowerOfTen(0.5, power);
    Renormalise(decomposition);
}

// The template with "%1" and "%2" replaced in one pass, so that neither
// replacement is searched again.
QString FillTemplate(const QString& pattern, const QString& first, const QString& second)
{
    QString text;
    text.reserve(pattern.size() + first.size() + second.size());
    const int length = pattern.size();
    for (int i = 0; i < length; ++i) {
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < length) {
            const QChar next = pattern.at(i + 1);
            if (next == QLatin1Char('1') || next == QLatin1Char('2')) {
                text += next == QLatin1Char('1') ? first : second;
                ++i;
                continue;
            }
        }
        text += pattern.at(i);
    }
    return text;
}

// The written exponent: superscript digits with a superscript minus, or the
// text a default formatter gives the integer in mode 1 with no decimals (the
// minus text in front, native digits where the locale has them).
QString ExponentText(int32_t exponent, bool superscript)
{
    const NumberTextSymbols& symbols = FormatterTextSymbols();
    const QString digits = QString::number(std::abs(exponent));
    QString text;
    if (superscript) {
        const QString& superscripts = SuperscriptCharactersText();
        if (exponent < 0) {
            text += symbols.superscriptMinus;
        }
        for (const QChar digit : digits) {
            text += superscripts.at(digit.unicode() - u'0');
        }
        return text;
    }
    text = exponent < 0 ? symbols.minusText + digits : digits;
    ZNumberFormatter::ToNativeDigitsIfNeeded(text);
    return text;
}

// The sign, digits, zeros and decimal separator of a mantissa, written
// straight into the end of a text that is sized once for all of them, so a
// text written into a buffer with room allocates nothing. A sign that goes
// before the digits is written first and taken out again in the rare case
// that they show only zeros.
class MantissaDigits {
public:
    MantissaDigits(QString& text, qsizetype characters, double mantissa, bool negative, int32_t style,
                   const QString& minus)
        : m_text(text), m_start(text.size()), m_rest(mantissa), m_negative(negative), m_style(style), m_minus(minus)
    {
        if (negative && style == ZNumberFormatter::kNegativeParentheses) {
            m_leadingSign = 1;
        } else if (negative && style == ZNumberFormatter::kNegativeLeadingMinus) {
            m_leadingSign = minus.size();
        } else if (negative && style == ZNumberFormatter::kNegativeLeadingMinusSpace) {
            m_leadingSign = minus.size() + 1;
        }
        text.resize(m_start + m_leadingSign + characters);
        m_next = text.data() + m_start;
        if (m_leadingSign == 0) {
            return;
        }
        if (style == ZNumberFormatter::kNegativeParentheses) {
            *m_next++ = QLatin1Char('(');
            return;
        }
        // Nearly always one character, like the separator below.
        if (minus.size() == 1) {
            *m_next++ = minus.front();
        } else {
            m_next = std::copy_n(minus.constData(), minus.size(), m_next);
        }
        if (style == ZNumberFormatter::kNegativeLeadingMinusSpace) {
            *m_next++ = QLatin1Char(' ');
        }
    }

    // Each digit is the integer part of the mantissa, which then moves on to
    // the next digit. The mantissa is worked on in a local, so the chain of
    // digits does not pass through memory. (Exact integer arithmetic gives
    // the same digits but took longer: the doubles' chains of one text
    // overlap with the next text's, branches on the digits do not.)
    void Digits(int32_t count)
    {
        double rest = m_rest;
        int written = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Clamped before the conversion, which a mantissa at or above 10
            // would otherwise leave undefined; min and max rather than
            // clamp, which branches on every digit.
            const int digit = static_cast<int>(std::min(std::max(rest, 0.0), 9.0));
            *m_next++ = QChar(static_cast<char16_t>(u'0' + digit));
            written |= digit;
            rest = (rest - digit) * 10.0;
        }
        m_rest = rest;
        m_nonZero = m_nonZero || written != 0;
    }

    void Zeros(int32_t count) { m_next = std::fill_n(m_next, std::max(count, 0), QLatin1Char('0')); }

    void Separator(const QString& separator)
    {
        // Nearly always one character, which a copy of any length would call
        // the library for.
        if (separator.size() == 1) {
            *m_next++ = separator.front();
        } else {
            m_next = std::copy_n(separator.constData(), separator.size(), m_next);
        }
    }

    // Completes the negative style's sign around the digits; a negative
    // value that shows only zeros gets no sign.
    void FinishSign()
    {
        if (!m_negative) {
            return;
        }
        if (!m_nonZero) {
            m_text.remove(m_start, m_leadingSign);
            return;
        }
        if (m_style == ZNumberFormatter::kNegativeParentheses) {
            m_text += QLatin1Char(')');
        } else if (m_style == ZNumberFormatter::kNegativeTrailingMinus) {
            m_text += m_minus;
        } else if (m_style == ZNumberFormatter::kNegativeSpaceTrailingMinus) {
            m_text += QLatin1Char(' ');
            m_text += m_minus;
        }
    }

private:
    QString& m_text;
    qsizetype m_start;
    // What is left of the mantissa for the next digits.
    double m_rest;
    bool m_nonZero = false;
    bool m_negative;
    int32_t m_style;
    const QString& m_minus;
    qsizetype m_leadingSign = 0;
    QChar* m_next;
};

// Removes trailing fraction zeros, and the separator when nothing is left
// after it; a trailing minus of native-digit text stays at the end.
void TrimTrailingZeros(QString& text, bool nativeDigits)
{
    const NumberTextSymbols& symbols = FormatterTextSymbols();
    const int separator = symbols.decimalSeparator.isEmpty() ? -1 : text.indexOf(symbols.decimalSeparator);
    if (separator <= 0) {
        return;
    }
    QChar zero = QLatin1Char('0');
    QString trailingMinus;
    if (nativeDigits) {
        const QString nativeDigitText = ZLocaleSettings::Instance().GetNativeDigits();
        if (!nativeDigitText.isEmpty()) {
            zero = nativeDigitText.at(0);
        }
        if (!symbols.minusText.isEmpty() && text.endsWith(symbols.minusText.at(0))) {
            trailingMinus = text.right(1);
            text.chop(1);
        }
    }
    int last = text.size() - 1;
    while (last > separator && text.at(last) == zero) {
        --last;
    }
    text.truncate(last == separator ? separator : last + 1);
    text += trailingMinus;
}

}  // namespace

QString ZNumberFormatter::GetText(double x)
{
    if (!m_settings.textStale && x == m_value && !m_cachedText.isEmpty()) {
        return m_cachedText;
    }
    SetValue(x);
    m_settings.textStale = false;
    return BuildText();
}

QString ZNumberFormatter::Format(double x)
{
    return GetText(x);
}

QString ZNumberFormatter::BuildText()
{
    DigitLayout layout;
    layout.superscript = m_settings.superscriptExponent;
    layout.resolution = m_settings.showResolution;
    layout.exponentFormat = m_settings.exponentFormat;
    QString text;
    AppendTextOfValue(text, m_displayValue, m_decomposition, layout, m_outOfRangeState);
    m_cachedText = text;
    return m_cachedText;
}

QString ZNumberFormatter::FormatToText(double v) const
{
    QString text;
    AppendFormattedText(v, text);
    return text;
}

void ZNumberFormatter::AppendFormattedText(double v, QString& text) const
{
    const bool arabic = FormatterLocale().IsArabicLanguage();
    DigitLayout layout;
    layout.superscript = arabic;
    layout.resolution = m_settings.showResolution;
    layout.exponentFormat = arabic ? kExponentTimes : kExponentE;
    // The value is not compared with the range: range marks belong to Value.
    AppendTextOfValue(text, v, Decompose(v, m_settings.zlLowerValue, m_settings.zlUpperValue), layout,
                      kInsideRange);
}

QString ZNumberFormatter::FormattedTextCharacters() const
{
    const int32_t mode = m_settings.outputFormatMode;
    if (mode == kGeographic || mode == kDateTime || mode == kDateTimeMilliseconds) {
        return {};
    }
    const NumberTextSymbols& symbols = FormatterTextSymbols();
    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    // Digits, the separator as written and as native digits replace it,
    // the negative styles' and range marks' signs, the resolution's sign,
    // then every text the symbols can put into a number.
    QString characters = QStringLiteral("0123456789.()*<> ") + kPlusMinusSign;
    for (const QString* text :
         {&symbols.plusText, &symbols.minusText, &symbols.caret, &symbols.exponentTemplate,
          &symbols.starExponentTemplate, &symbols.timesExponentTemplate, &symbols.infinityText,
          &symbols.minusInfinityText, &symbols.notANumberText, &symbols.superscriptMinus, &symbols.superscriptPlus,
          &symbols.decimalSeparator, &SuperscriptCharactersText()}) {
        characters += *text;
    }
    characters += locale.GetDecimalSeparator();
    characters += locale.GetNativeDigits();
    return characters;
}

void ZNumberFormatter::AppendTextOfValue(QString& text, double value, Decomposition decomposition,
                                         DigitLayout layout, int32_t outOfRangeState) const
{
    const NumberTextSymbols& symbols = FormatterTextSymbols();
    if (decomposition.notANumber) {
        text += symbols.notANumberText;
        return;
    }
    if (decomposition.infinite) {
        text += decomposition.negative ? symbols.minusInfinityText : symbols.infinityText;
        return;
    }
    switch (m_settings.outputFormatMode) {
    case kGeographic:
        text += FormatGeographic(value);
        return;
    case kDateTime:
    case kDateTimeMilliseconds:
        text += FormatDateTime(value, m_settings.dateTimeFormat, m_settings.elapsedTime, m_settings.outputFormatMode);
        return;
    default:
        FormatPartsForValue(value, decomposition, layout);
        AppendAssembledText(text, decomposition, layout, outOfRangeState);
        return;
    }
}

void ZNumberFormatter::FormatPartsForValue(double value, Decomposition& decomposition, DigitLayout& layout) const
{
    const Settings& s = m_settings;
    const int32_t decimals = std::min(s.fixedDecimals, kMostDecimals);
    const int32_t mode = s.outputFormatMode;

    if (s.zlThresholdAllowed && decomposition.inZeroWindow) {
        decomposition.negative = false;
        switch (mode) {
        case kFixedDecimals:
            layout.fractionZeros = decimals;
            layout.decimalPoint = decimals != 0;
            break;
        case kSignificantFigures:
            layout.fractionZeros = s.significantFigures - 1;
            break;
        case kEngineering:
            layout.fractionZeros = s.engineeringNotation;
            break;
        default:
            layout.fractionZeros = s.scientificNotation - 1;
            break;
        }
        return;
    }

    int32_t& e = decomposition.exponent;
    const bool switchToScientific =
        s.snThresholdAllowed && mode != kEngineering && (e >= s.snUpperExponent || e <= s.snLowerExponent);
    const auto takeRoundedDigits = [&](int32_t leading, int32_t fractionDigits) {
        layout.leadingDigits = leading;
        layout.integerZeros = 0;
        layout.fractionZeros = 0;
        layout.decimalPoint = true;
        layout.fractionDigits = fractionDigits;
    };

    if (switchToScientific || mode == kScientific) {
        int32_t fractionDigits = s.scientificNotation - 1;
        if (switchToScientific && mode == kFixedDecimals) {
            fractionDigits = decimals;
        } else if (switchToScientific && mode == kSignificantFigures) {
            fractionDigits = s.significantFigures - 1;
        }
        RoundAt(decomposition, -fractionDigits);
        takeRoundedDigits(1, fractionDigits);
        layout.exponent = true;
        layout.shownExponent = e;
        return;
    }

    switch (mode) {
    case kFixedDecimals: {
        // From the value itself, so the rounding is that of the decimals.
        decomposition.mantissa = ScaleByPowerOfTen(std::fabs(value) + ScaleByPowerOfTen(0.5, -decimals), -e);
        Renormalise(decomposition);
        if (e >= 0) {
            takeRoundedDigits(e + 1, 0);
        } else {
            takeRoundedDigits(0, 0);
            layout.integerZeros = 1;
            layout.fractionZeros = std::min(std::abs(e + 1), decimals);
        }
        layout.fractionDigits = std::max(decimals - layout.fractionZeros, 0);
        layout.decimalPoint = decimals != 0;
        break;
    }
    case kSignificantFigures: {
        const int32_t figures = s.significantFigures;
        RoundAt(decomposition, 1 - figures);   // 5 × 10^-figures
        takeRoundedDigits(e + 1, figures - e - 1);
        if (e > figures - 1) {
            layout.leadingDigits = figures;
            layout.integerZeros = e - figures + 1;
            layout.decimalPoint = false;
        } else if (e < 0) {
            layout.leadingDigits = 0;
            layout.integerZeros = 1;
            layout.fractionZeros = std::abs(e) - 1;
            layout.fractionDigits = figures;
        }
        break;
    }
    case kEngineering: {
        const int32_t decimalsAfterPoint = s.engineeringNotation;
        int32_t r = std::abs(e) % 3;
        int32_t power = -decimalsAfterPoint;
        if (e > 0) {
            power = -(r + decimalsAfterPoint);
        } else if (r == 1) {
            power = -decimalsAfterPoint - 2;
        } else if (r == 2) {
            power = -decimalsAfterPoint - 1;
        }
        RoundAt(decomposition, power);
        r = std::abs(e) % 3;
        if (e >= 0) {
            takeRoundedDigits(r + 1, decimalsAfterPoint);
            layout.shownExponent = e - r;
            layout.exponent = layout.shownExponent != 0;
        } else {
            takeRoundedDigits(r == 0 ? 1 : (r == 1 ? 3 : 2), decimalsAfterPoint);
            layout.shownExponent = (e - 2) / 3 * 3;
            layout.exponent = true;
        }
        break;
    }
    default:
        // Unknown modes keep the initial layout: "0".
        break;
    }
}

void ZNumberFormatter::AppendAssembledText(QString& out, const Decomposition& decomposition,
                                           const DigitLayout& layout, int32_t outOfRangeState) const
{
    const Settings& s = m_settings;
    const bool outOfRange = outOfRangeState == kAboveRange || outOfRangeState == kBelowRange;
    if (s.rangeValidation && s.rangeValidationAction == kRangeShowStars && outOfRange) {
        out += QStringLiteral("***");
        return;
    }
    const NumberTextSymbols& symbols = FormatterTextSymbols();
    const qsizetype start = out.size();
    const int32_t leadingDigits = std::max(layout.leadingDigits, 0);
    const int32_t integerZeros = std::max(layout.integerZeros, 0);
    const int32_t fractionZeros = std::max(layout.fractionZeros, 0);
    const int32_t fractionDigits = std::max(layout.fractionDigits, 0);
    const bool separator = layout.decimalPoint && (fractionZeros > 0 || fractionDigits > 0);
    MantissaDigits digits(out,
                          qsizetype{leadingDigits} + integerZeros + fractionZeros + fractionDigits +
                              (separator ? symbols.decimalSeparator.size() : 0),
                          decomposition.mantissa, decomposition.negative, s.negativeNumberStyle, symbols.minusText);
    digits.Digits(leadingDigits);
    digits.Zeros(integerZeros);
    if (separator) {
        digits.Separator(symbols.decimalSeparator);
    }
    digits.Zeros(fractionZeros);
    digits.Digits(fractionDigits);
    digits.FinishSign();

    if (layout.exponent) {
        // The templates place the mantissa, so it leaves the end of the text
        // and comes back inside them.
        const QString text = out.mid(start);
        out.truncate(start);
        const int32_t x = layout.shownExponent;
        const QString exponent = ExponentText(x, layout.superscript);
        if (layout.exponentFormat == kExponentE) {
            out += FillTemplate(symbols.exponentTemplate, text, x > 0 ? symbols.plusText + exponent : exponent);
        } else if (layout.exponentFormat == kExponentStar || layout.exponentFormat == kExponentTimes) {
            const QString& pattern =
                layout.exponentFormat == kExponentStar ? symbols.starExponentTemplate : symbols.timesExponentTemplate;
            const QString caret = layout.superscript ? QString() : symbols.caret;
            // Latin text reads "x10^5"; elsewhere the caret follows the exponent.
            const bool latin = ZLocaleSettings::Instance().UsesLatinDigits();
            out += FillTemplate(pattern, text, latin ? caret + exponent : exponent + caret);
        } else {
            out += text;
        }
    }

    if (s.rangeValidation && s.rangeValidationAction == kRangeAppendMark) {
        if (outOfRangeState == kAboveRange) {
            out += QStringLiteral(" >");
        } else if (outOfRangeState == kBelowRange) {
            out += QStringLiteral(" <");
        }
    }

    if (layout.resolution) {
        ZNumberFormatter resolution;
        resolution.SetOutputFormatMode(kSignificantFigures);
        resolution.SetSignificantFigures(kResolutionFigures);
        out += QLatin1Char(' ') + kPlusMinusSign + QLatin1Char(' ') + resolution.GetText(s.resolution);
    }

    if (m_nativeDigits) {
        QString text = out.mid(start);
        ToNativeDigits(text);
        out.truncate(start);
        out += text;
    }
}

QString ZNumberFormatter::FormatGeographic(double value) const
{
    const NumberTextSymbols& symbols = FormatterTextSymbols();
    QString positive = symbols.plusText;
    QString negative = symbols.minusText;
    if (m_settings.rangeUpper <= 90.0) {
        positive = QStringLiteral("N");
        negative = QStringLiteral("S");
    } else if (m_settings.rangeUpper <= 180.0) {
        positive = QStringLiteral("E");
        negative = QStringLiteral("W");
    }

    ZNumberFormatter minutesFormatter;
    minutesFormatter.SetOutputFormatMode(kFixedDecimals);
    minutesFormatter.SetFixedDecimals(std::clamp(m_settings.fixedDecimals, 0, kMostDecimals));
    minutesFormatter.SetSNThresholdAllowed(false);
    const double halfUnit = ScaleByPowerOfTen(0.5, -minutesFormatter.GetFixedDecimals());

    const double magnitude = std::fabs(value);
    double degrees = std::floor(magnitude);
    double minutes = (magnitude - degrees) * kMinutesPerDegree;
    // Minutes that round up to 60 count as the next degree.
    if (minutes + halfUnit >= kMinutesPerDegree) {
        degrees += 1.0;
        minutes = 0.0;
    }

    QString text = (value >= 0.0 ? positive : negative) + QLatin1Char(' ') + QString::number(degrees, 'f', 0) +
                   kDegreeSign;
    // Two minute digits, judged on the rounded minutes.
    if (minutes + halfUnit < 10.0) {
        text += QLatin1Char('0');
    }
    text += minutesFormatter.GetText(minutes);
    if (m_nativeDigits) {
        ToNativeDigits(text);
    }
    return text;
}

QString ZNumberFormatter::FormatDouble(double value, bool trimTrailingZeros, int32_t decimals, bool localeSign,
                                       bool allowScientific)
{
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(kFixedDecimals);
    formatter.SetFixedDecimals(std::clamp(decimals, 0, kMostDecimals));
    formatter.SetSNThresholdAllowed(allowScientific);
    if (value == 0.0) {
        QString zero = QStringLiteral("0");
        if (formatter.m_nativeDigits) {
            ToNativeDigits(zero);
        }
        return zero;
    }

    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    const bool negative = localeSign && value < 0.0;
    const bool leadingMinus = negative && !locale.UsesLatinDigits();
    if (leadingMinus) {
        value = -value;
    }
    if (formatter.m_nativeDigits) {
        formatter.SetNegativeNumberStyle(kNegativeTrailingMinus);
    }
    QString text = formatter.GetText(value);
    if (trimTrailingZeros) {
        TrimTrailingZeros(text, formatter.m_nativeDigits);
    }
    if (leadingMinus) {
        text.prepend(FormatterTextSymbols().minusText);
    } else if (negative && locale.IsRightToLeft() && ContainsDigit(text)) {
        text.prepend(kLeftToRightMark);
    }
    return text;
}
