// The parser of number text as the user types it.
#include <algorithm>
#include <cmath>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

#include "core/text/NumberTextSymbols.h"
#include "core/text/ZNumberFormatter.h"

namespace {

// Larger exponents are capped anyway; stopping the accumulation here keeps a
// long run of exponent digits from overflowing.
constexpr int32_t kExponentAccumulationCap = 100000;
// With E as the exponent mark, "1E400" is read as 1E308 and reports 308 as its exponent: 10^308
// still fits a double, 10^309 would be infinite.
constexpr int32_t kLargestExponent = 308;

enum Notation : int32_t { kNotationE = 0, kNotationStar = 1, kNotationTimes = 2, kNotationNone = 3 };

struct ParseResult {
    double value = 0.0;
    bool error = false;
    int32_t fractionDigits = 0;
    int32_t exponent = 0;
    bool hasExponentMark = false;
    // Digits on both sides of the separator, leading zeros included, but reported just for text
    // with an exponent part: "12.5E3" gives 3, "12.5" gives 0.
    int32_t mantissaDigits = 0;
    // Set together with error when the text stops before the first exponent digit, as in "1E" or
    // "1E-".
    bool incompleteExponent = false;
    int32_t notation = kNotationNone;
};

// Length of the first of the symbols the text starts with (without regard to
// case), 0 when none does; an empty symbol never matches.
int MatchedLength(QStringView text, const QString& first, const QString& second = QString())
{
    for (const QString* symbol : {&first, &second}) {
        // Without the check an empty first symbol would match with length 0 and keep the second
        // from being tried.
        if (!symbol->isEmpty() && text.startsWith(*symbol, Qt::CaseInsensitive)) {
            return symbol->size();
        }
    }
    return 0;
}

// Reads the text left to right, removing what each step recognises.
class NumberTextParser {
public:
    // Keeps a reference to the separator, so the caller's string must outlive the parser. One
    // parser reads one text, because Parse does not reset the members.
    NumberTextParser(const QString& decimalSeparator) : m_symbols(NumberTextSymbols::Shared()), m_separator(decimalSeparator) {}

    // "1.5E3" adds 1, switches to the fraction, adds 5 × 0.1, switches to the exponent and
    // collects 3; Finish then returns 1.5 × 1000 = 1500 with one fraction digit and two mantissa
    // digits. Empty text skips the loop and comes out as 0 without an error.
    ParseResult Parse(const QString& input)
    {
        static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
        QString text = input;
        text.remove(whiteSpace);
        // Counted over the whole text, since Step stops at a second mark and does not see what
        // follows. An empty mark needs its own case because an empty string is found at every
        // position.
        const int exponentMarks = m_symbols.exponentMark.isEmpty() ? 0 : text.count(m_symbols.exponentMark, Qt::CaseInsensitive);

        QStringView rest(text);
        while (!rest.isEmpty() && Step(rest)) {
        }
        return Finish(exponentMarks);
    }

private:
    // One recognised piece; false when the loop ends.
    bool Step(QStringView& rest)
    {
        if (const int length = MatchedLength(rest, m_symbols.plusText, m_symbols.superscriptPlus)) {
            rest = rest.mid(length);
            return true;
        }
        // A minus counts wherever it stands before the exponent part, so "5-" reads as -5 like
        // "-5". It sets a flag instead of toggling one: "--5" is -5 too.
        if (const int length = MatchedLength(rest, m_symbols.minusText, m_symbols.superscriptMinus)) {
            (m_inExponent ? m_negativeExponent : m_negativeMantissa) = true;
            rest = rest.mid(length);
            return true;
        }
        if (const int length = MatchedLength(rest, m_separator)) {
            // Later separators are skipped.
            if (!m_inFraction) {
                // Digits after this point are weighted by m_scale, starting with tenths. With a
                // point as separator, "1.2.3" reads as 1.23.
                m_inFraction = true;
                m_scale = 0.1;
            }
            rest = rest.mid(length);
            return true;
        }
        if (const int length = MatchedLength(rest, m_symbols.starTimesMark)) {
            return TimesTen(rest, length, kNotationStar);
        }
        if (const int length = MatchedLength(rest, m_symbols.timesMark)) {
            return TimesTen(rest, length, kNotationTimes);
        }
        if (const int length = MatchedLength(rest, m_symbols.exponentMark)) {
            m_result.notation = kNotationE;
            // A second mark ends the reading; Finish reports it.
            if (m_inExponent) {
                return false;
            }
            m_result.hasExponentMark = true;
            m_inExponent = true;
            rest = rest.mid(length);
            return true;
        }
        if (const int length = MatchedLength(rest, m_symbols.caret)) {
            rest = rest.mid(length);
            return true;
        }
        // Native and superscript digits have a digit value too.
        const int digit = rest.front().digitValue();
        // Neither a symbol nor a digit: the reading stops here, but Finish still delivers what
        // came before, so "12a" gives 12 with the error set.
        if (digit < 0) {
            m_result.error = true;
            return false;
        }
        AddDigit(digit);
        rest = rest.mid(1);
        return true;
    }

    // "x10" or "*10": the mark, "1", "0" and at least one more character.
    bool TimesTen(QStringView& rest, int markLength, int32_t notation)
    {
        // The length test has to come first, as it keeps both at() calls inside the text. "5x10"
        // fails here as a plain error, while "5x10^" passes and is reported by Finish as an
        // incomplete exponent.
        if (rest.size() < markLength + 3 || rest.at(markLength) != QLatin1Char('1') ||
            rest.at(markLength + 1) != QLatin1Char('0')) {
            m_result.error = true;
            return false;
        }
        m_result.notation = notation;
        m_result.hasExponentMark = true;
        m_inExponent = true;
        rest = rest.mid(markLength + 2);
        return true;
    }

    void AddDigit(int digit)
    {
        // Tested before the fraction, because m_inFraction stays set after the mark: the 3 of
        // "1.5E3" belongs to the exponent.
        if (m_inExponent) {
            m_exponent = std::min(m_exponent * 10 + digit, kExponentAccumulationCap);
            m_exponentDigitSeen = true;
        } else if (m_inFraction) {
            m_mantissa += digit * m_scale;
            m_scale /= 10.0;
            ++m_result.fractionDigits;
            ++m_mantissaDigits;
        } else {
            m_mantissa = m_mantissa * 10.0 + digit;
            ++m_mantissaDigits;
        }
    }

    ParseResult Finish(int exponentMarks)
    {
        if (m_negativeMantissa) {
            m_mantissa = -m_mantissa;
        }
        // "1E" is incomplete. "1EE" is a plain error because of its two marks, and "1Ea" keeps the
        // error that Step has already set.
        if (m_inExponent && !m_exponentDigitSeen) {
            if (!m_result.error) {
                m_result.error = true;
                m_result.incompleteExponent = exponentMarks <= 1;
            }
        } else if (exponentMarks > 1) {
            m_result.error = true;
        }
        if (m_exponent != 0) {
            const int32_t exponent = std::min(m_exponent, kLargestExponent);
            // Dividing by an exact power of ten keeps small results exact.
            const double power = std::pow(10.0, exponent);
            m_mantissa = m_negativeExponent ? m_mantissa / power : m_mantissa * power;
            m_result.exponent = m_negativeExponent ? -exponent : exponent;
        }
        m_result.mantissaDigits = m_inExponent ? m_mantissaDigits : 0;
        m_result.value = m_mantissa;
        return m_result;
    }

    const NumberTextSymbols& m_symbols;
    const QString& m_separator;
    ParseResult m_result;
    double m_mantissa = 0.0;
    double m_scale = 0.1;
    // Magnitude without sign; m_negativeExponent is applied in Finish.
    int32_t m_exponent = 0;
    int32_t m_mantissaDigits = 0;
    bool m_inFraction = false;
    bool m_inExponent = false;
    // Tells "1E0", which is complete, from "1E"; m_exponent is 0 in both.
    bool m_exponentDigitSeen = false;
    bool m_negativeMantissa = false;
    bool m_negativeExponent = false;
};

template <typename T>
void Deliver(T* out, T value)
{
    // Results the caller has no use for may be null; IsValidNumberText asks for the error alone.
    if (out) {
        *out = value;
    }
}

}  // namespace

// The value is returned even when the error is set, so a caller that must reject bad text has to
// ask for the error.
double ZNumberFormatter::ParseNumber(const QString& text, const QString& decimalSeparator, bool* error,
                                     int32_t* fractionDigits, int32_t* exponent, bool* hasExponentMark,
                                     int32_t* mantissaDigits, bool* incompleteExponent, int32_t* notation)
{
    const ParseResult result = NumberTextParser(decimalSeparator).Parse(text);
    Deliver(error, result.error);
    Deliver(fractionDigits, result.fractionDigits);
    Deliver(exponent, result.exponent);
    Deliver(hasExponentMark, result.hasExponentMark);
    Deliver(mantissaDigits, result.mantissaDigits);
    Deliver(incompleteExponent, result.incompleteExponent);
    Deliver(notation, result.notation);
    return result.value;
}

double ZNumberFormatter::ParseNumberLocal(const QString& text, bool* error, int32_t* fractionDigits,
                                          int32_t* exponent, bool* hasExponentMark, int32_t* mantissaDigits,
                                          bool* incompleteExponent, int32_t* notation)
{
    return ParseNumber(text, NumberTextSymbols::Shared().decimalSeparator, error, fractionDigits, exponent,
                       hasExponentMark, mantissaDigits, incompleteExponent, notation);
}

bool ZNumberFormatter::IsValidNumberText(const QString& text)
{
    bool error = false;
    ParseNumber(text, NumberTextSymbols::Shared().decimalSeparator, &error);
    return !error;
}
