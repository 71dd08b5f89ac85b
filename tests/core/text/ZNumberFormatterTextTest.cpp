/*
 * Checks the finished number text for each output mode, first under a neutral locale, then with a
 * decimal comma and with Arabic digits. Most cases go through TextInMode, which builds a new
 * formatter for each call, so no cached text passes from one case to the next; the cache has its
 * own tests that reuse one formatter. GetText stores the value and caches its text, whereas
 * FormatToText and AppendFormattedText leave both alone and write exponents in their own style.
 * Two shared checks compare these calls over many layouts and run under the neutral and the Arabic
 * locale.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/NumberTextSymbols.h"
#include "core/text/ZNumberFormatter.h"
#include "support/TestLocale.h"

namespace ZNumberFormatterTextTests {

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The mode is set before adjust runs, so adjust can rely on it or replace it. The default
// argument, like a nullptr in a table row, gives an empty std::function; calling that would throw,
// hence the test before the call.
QString TextInMode(double value, int32_t mode, const std::function<void(ZNumberFormatter&)>& adjust = {})
{
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(mode);
    if (adjust) {
        adjust(formatter);
    }
    return formatter.GetText(value);
}

class NumberText : public ::testing::Test {
protected:
    TestLocale m_locale{LocaleKind::Neutral};
};

// The digit settings count differently: 3 scientific digits are the whole mantissa, as in 3.57,
// while 3 engineering digits are the decimals, as in 356.789.
struct WorkedExample {
    double value;
    const char* scientific;           // mode 0, 3 digits
    const char* fixedDecimals;        // mode 1, 2 decimals
    const char* significantFigures;   // mode 2, 3 figures
    const char* engineering;          // mode 3, 3 digits
};

TEST_F(NumberText, WorkedExamplesInEveryMode)
{
    // Modes 1 and 2 switch to an exponent once the decimal exponent reaches -4 or 7. 0.000356789
    // has exponent -4 and switches, 0.00356789 has -3 and stays plain, even though two decimals
    // then show only zeros. Mode 3 lowers the exponent to a multiple of three, so exponent 5
    // becomes 3 with mantissa 356.789, and it drops the power when that exponent is 0. Mode 0
    // writes it even then.
    const WorkedExample examples[] = {
        {356789.123, "3.57x10⁵", "356789.12", "357000", "356.789x10³"},
        {0.000356789, "3.57x10⁻⁴", "3.57x10⁻⁴", "3.57x10⁻⁴", "356.789x10⁻⁶"},
        {0.00356789, "3.57x10⁻³", "0.00", "0.00357", "3.568x10⁻³"},
        {0.0, "0.00x10⁰", "0.00", "0.00", "0.000"},
        {9.9999, "1.00x10¹", "10.00", "10.0", "10.000"},
        {-2.5, "-2.50x10⁰", "-2.50", "-2.50", "-2.500"},
        {98765432.1, "9.88x10⁷", "9.88x10⁷", "9.88x10⁷", "98.765x10⁶"},
    };
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE(example.value);
        EXPECT_EQ(TextInMode(example.value, ZNumberFormatter::kScientific), Utf8(example.scientific));
        EXPECT_EQ(TextInMode(example.value, ZNumberFormatter::kFixedDecimals), Utf8(example.fixedDecimals));
        EXPECT_EQ(TextInMode(example.value, ZNumberFormatter::kSignificantFigures),
                  Utf8(example.significantFigures));
        EXPECT_EQ(TextInMode(example.value, ZNumberFormatter::kEngineering), Utf8(example.engineering));
    }
}

struct StyledCase {
    const char* name;
    double value;
    int32_t mode;
    std::function<void(ZNumberFormatter&)> adjust;
    const char* expected;
};

TEST_F(NumberText, ExponentStylesAndSuperscripts)
{
    const auto plain = [](ZNumberFormatter& f) { f.SetSuperscriptExponent(false); };
    // The returned function runs after this call has ended, so it captures style and superscript
    // by value.
    const auto format = [](int32_t style, bool superscript) {
        return [=](ZNumberFormatter& f) {
            f.SetExponentFormat(style);
            f.SetSuperscriptExponent(superscript);
        };
    };
    // The caret belongs to the "x10" form without superscripts; the E form never needs one and
    // writes a plus before a positive exponent. Style 3 and unknown styles leave the exponent out
    // altogether, so the text shows the bare mantissa. A trailing minus belongs to the mantissa
    // and stands before the power, as in "2.50-x10⁰".
    const StyledCase cases[] = {
        {"caret without superscripts", 356789.123, 0, plain, "3.57x10^5"},
        {"E with superscripts", 356789.123, 0, format(0, true), "3.57E+⁵"},
        {"E plain", 356789.123, 0, format(0, false), "3.57E+5"},
        {"star", 356789.123, 0, format(1, true), "3.57*10⁵"},
        {"no exponent text", 356789.123, 0, format(3, true), "3.57"},
        {"negative E exponent", 0.000356789, 0, format(0, false), "3.57E-4"},
        {"negative caret exponent", 0.000356789, 0, format(2, false), "3.57x10^-4"},
        {"unknown exponent style", 356789.123, 0, format(9, true), "3.57"},
        {"trailing minus before the exponent", -2.5, 0,
         [](ZNumberFormatter& f) { f.SetNegativeNumberStyle(3); }, "2.50-x10⁰"},
    };
    for (const StyledCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextInMode(c.value, c.mode, c.adjust), Utf8(c.expected));
    }
}

TEST_F(NumberText, RoundingAndSwitchingEdges)
{
    const auto decimals = [](int32_t d) { return [=](ZNumberFormatter& f) { f.SetFixedDecimals(d); }; };
    // Halves round away from zero, so 2.5 gives 3 and not the even 2. Modes 1 and 2 choose the
    // exponent form from the unrounded value: 9999999 has exponent 6, stays below the limit of 7
    // and is written out as 10000000. Mode 3 rounds the exponent down, not towards zero, so 0.5
    // with exponent -1 becomes 500 at -3. Mode 2 without the switch needs 8 decimals to show three
    // figures of 1.5e-6.
    const StyledCase cases[] = {
        {"default mode", 4567.891, 1, nullptr, "4567.89"},
        {"half rounds up at 0 decimals", 0.5, 1, decimals(0), "1"},
        {"1.5 at 0 decimals", 1.5, 1, decimals(0), "2"},
        {"2.5 at 0 decimals", 2.5, 1, decimals(0), "3"},
        {"negative that shows zeros has no sign", -0.001, 1, nullptr, "0.00"},
        {"tiny values are zero", 1e-308, 1, nullptr, "0.00"},
        {"carry in mode 2", 999.9996, 2, nullptr, "1000"},
        {"carry in mode 1", 999.9996, 1, nullptr, "1000.00"},
        {"carry in mode 0", 999.9996, 0, nullptr, "1.00x10³"},
        {"carry in mode 3", 999.9996, 3, nullptr, "1.000x10³"},
        {"switch decided before rounding", 9999999.0, 2, nullptr, "10000000"},
        {"below the upper exponent", 9999999.0, 1, nullptr, "9999999.00"},
        {"at the upper exponent", 1e7, 1, nullptr, "1.00x10⁷"},
        {"rounded up to the upper exponent", 9999999.0, 0, nullptr, "1.00x10⁷"},
        {"mode 3 never switches", 1e20, 3, nullptr, "100.000x10¹⁸"},
        {"mode 3 at -1", 0.5, 3, nullptr, "500.000x10⁻³"},
        {"mode 3 at -2", 0.05, 3, nullptr, "50.000x10⁻³"},
        {"unknown modes show zero", 123.0, 9, nullptr, "0"},
        {"unknown modes switch too", 1e9, 9, nullptr, "1.00x10⁹"},
        {"switch from mode 1 keeps the decimals", 1e-5, 1, decimals(4), "1.0000x10⁻⁵"},
        {"SN switch off", 1e9, 1, [](ZNumberFormatter& f) { f.SetSNThresholdAllowed(false); }, "1000000000.00"},
        {"SN switch off for tiny values", 1e-300, 1, [](ZNumberFormatter& f) { f.SetSNThresholdAllowed(false); },
         "0.00"},
        {"SN switch off in mode 2", 1.5e-6, 2, [](ZNumberFormatter& f) { f.SetSNThresholdAllowed(false); },
         "0.00000150"},
    };
    for (const StyledCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextInMode(c.value, c.mode, c.adjust), Utf8(c.expected));
    }
}

TEST_F(NumberText, SpecialValues)
{
    const QString infinity = QString(QChar(0x221E));
    // A finite 1e308 already shows as infinity, while 9.99e307 is still written as a number.
    EXPECT_EQ(TextInMode(1e308, 1), infinity);
    EXPECT_EQ(TextInMode(std::numeric_limits<double>::infinity(), 0), infinity);
    EXPECT_EQ(TextInMode(-1e308, 1), QStringLiteral("-") + infinity);
    EXPECT_EQ(TextInMode(std::nan(""), 1), QStringLiteral("NAN"));
    EXPECT_EQ(TextInMode(9.99e307, 0), Utf8("9.99x10³⁰⁷"));
}

TEST_F(NumberText, NegativeNumberStyles)
{
    // The index is the style number. Style 5 has no sign text, so -2.5 looks like a positive
    // number there.
    const char* expected[] = {"(2.50)", "-2.50", "- 2.50", "2.50-", "2.50 -", "2.50"};
    for (int32_t style = 0; style < 6; ++style) {
        SCOPED_TRACE(style);
        EXPECT_EQ(TextInMode(-2.5, 1, [=](ZNumberFormatter& f) { f.SetNegativeNumberStyle(style); }),
                  Utf8(expected[style]));
        // A negative value that shows only zeros has no sign in any style,
        // also behind text already in the buffer; an exponent follows the
        // signed mantissa.
        const ZNumberFormatter styled = [=] {
            ZNumberFormatter f;
            f.SetNegativeNumberStyle(style);
            return f;
        }();
        QString buffer = QStringLiteral("a;");
        styled.AppendFormattedText(-0.001, buffer);
        EXPECT_EQ(buffer, QStringLiteral("a;0.00"));
        // Exponent 9 is past the switch limit, so the fixed mode yields an exponent. FormatToText
        // writes it as E+9 although the formatter's own style is "x10", and a closing parenthesis
        // or trailing minus comes before it.
        EXPECT_EQ(styled.FormatToText(-2.5e9), Utf8(expected[style]) + QStringLiteral("E+9"));
    }
}

TEST_F(NumberText, ZeroWindowShowsZerosInEveryMode)
{
    const auto window = [](ZNumberFormatter& f) {
        f.SetZLThresholdAllowed(true);
        f.SetZLWindow(-0.001, 0.001);
    };
    // Without the window 0.0001 has exponent -4 and would show as 1.00x10⁻⁴. Inside it, sign and
    // exponent vanish, and the zeros follow the mode's digit setting: two decimals in mode 0,
    // three in mode 3.
    EXPECT_EQ(TextInMode(0.0001, 1, window), QStringLiteral("0.00"));
    EXPECT_EQ(TextInMode(-0.0001, 0, window), QStringLiteral("0.00"));
    EXPECT_EQ(TextInMode(0.0001, 2, window), QStringLiteral("0.00"));
    EXPECT_EQ(TextInMode(0.0001, 3, window), QStringLiteral("0.000"));
    EXPECT_EQ(TextInMode(0.0001, 1,
                         [&](ZNumberFormatter& f) {
                             window(f);
                             f.SetFixedDecimals(0);
                         }),
              QStringLiteral("0"));
    // Outside the window the value shows as usual.
    EXPECT_EQ(TextInMode(0.002, 1, window), QStringLiteral("0.00"));
    // Mode 1 shows 0.00 for 0.002 merely by rounding; this mode reveals that the value really lies
    // outside the window.
    EXPECT_EQ(TextInMode(0.002, 2, window), QStringLiteral("0.00200"));
}

struct ValidationCase {
    double value;
    int32_t action;
    const char* expected;
};

TEST_F(NumberText, RangeValidationMarks)
{
    // Action 1 replaces the number by stars, 2 appends a mark for the side that was passed, 3
    // shows the bound instead, and 0 changes nothing. The last row shows that a value inside the
    // range is never marked.
    const ValidationCase cases[] = {
        {12.0, 1, "***"}, {12.0, 2, "12.00 >"}, {12.0, 3, "10.00"}, {-12.0, 2, "-12.00 <"},
        {-12.0, 1, "***"}, {-12.0, 3, "-10.00"}, {12.0, 0, "12.00"},  {5.0, 1, "5.00"},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A second trace is needed because 12.0 and -12.0 appear under several actions.
        SCOPED_TRACE(c.action);
        ZNumberFormatter formatter;
        formatter.SetRangeLower(-10.0);
        formatter.SetRangeUpper(10.0);
        formatter.SetRangeValidation(true, c.action);
        EXPECT_EQ(formatter.GetText(c.value), Utf8(c.expected));
    }
}

TEST_F(NumberText, ResolutionSuffix)
{
    ZNumberFormatter formatter;
    formatter.SetShowResolution(true);
    formatter.SetResolution(0.05);
    // The resolution does not share the value's two decimals: 0.05 appears with three.
    EXPECT_EQ(formatter.GetText(12.345), Utf8("12.35 ± 0.050"));
}

TEST_F(NumberText, GeographicDegreesAndMinutes)
{
    // The upper range bound selects the letters: 90 gives N or S, 180 gives E or W, and the
    // default range only a sign. The letter replaces the minus, so the degrees are written without
    // one. The minutes are the fraction times 60: 0.5125 gives 30.75.
    const auto upper = [](double bound) { return [=](ZNumberFormatter& f) { f.SetRangeUpper(bound); }; };
    EXPECT_EQ(TextInMode(45.5125, 5, upper(90.0)), Utf8("N 45°30.75"));
    EXPECT_EQ(TextInMode(-45.5125, 5, upper(90.0)), Utf8("S 45°30.75"));
    EXPECT_EQ(TextInMode(-122.25, 5, upper(180.0)), Utf8("W 122°15.00"));
    EXPECT_EQ(TextInMode(7.25, 5), Utf8("+ 7°15.00"));
    // Minutes that round to 60 carry into the degrees, and a rounded 10 keeps
    // two digits.
    EXPECT_EQ(TextInMode(7.99999, 5), Utf8("+ 8°00.00"));
    // The fraction gives 9.9996 minutes. A leading zero chosen before rounding would turn that
    // into 010.00.
    EXPECT_EQ(TextInMode(7.16666, 5), Utf8("+ 7°10.00"));
}

TEST_F(NumberText, CachedTextFollowsEverySetter)
{
    ZNumberFormatter formatter;
    EXPECT_EQ(formatter.GetText(2.5), QStringLiteral("2.50"));
    EXPECT_FALSE(formatter.IsTextStale());
    EXPECT_EQ(formatter.GetText(2.5), QStringLiteral("2.50"));

    // The changes add up on one formatter, and their order matters: each must alter the visible
    // text. The exponent styles show nothing until mode 0 has brought an exponent into the text,
    // so they come after it.
    const std::function<void(ZNumberFormatter&)> setters[] = {
        [](ZNumberFormatter& f) { f.SetFixedDecimals(3); },
        [](ZNumberFormatter& f) { f.SetFixedDecimals(40); },   // clamped to 15
        [](ZNumberFormatter& f) { f.SetOutputFormatMode(0); },
        [](ZNumberFormatter& f) { f.SetExponentFormat(0); },
        [](ZNumberFormatter& f) { f.SetSuperscriptExponent(false); },
        [](ZNumberFormatter& f) { f.SetNegativeNumberStyle(0); },
    };
    QString previous = formatter.GetText(-2.5);
    for (const auto& set : setters) {
        set(formatter);
        EXPECT_TRUE(formatter.IsTextStale());
        const QString text = formatter.GetText(-2.5);
        EXPECT_NE(text, previous);
        previous = text;
    }
    // A zero exponent gets no plus, unlike E+5.
    EXPECT_EQ(previous, QStringLiteral("(2.50)E0"));
}

TEST_F(NumberText, CacheServesOnlyTheSameValue)
{
    ZNumberFormatter formatter;
    EXPECT_EQ(formatter.GetText(1.0), QStringLiteral("1.00"));
    // A different value has to replace both the cached text and the stored value, though no
    // setting changed.
    EXPECT_EQ(formatter.GetText(2.0), QStringLiteral("2.00"));
    EXPECT_EQ(formatter.GetValue(), 2.0);
    EXPECT_EQ(formatter.GetText(std::nan("")), QStringLiteral("NAN"));
    // NaN differs from itself, so a plain comparison with the stored value never matches. The
    // repeated call must give the right text all the same.
    EXPECT_EQ(formatter.GetText(std::nan("")), QStringLiteral("NAN"));
}

TEST_F(NumberText, FormatToTextLeavesTheValueAndCache)
{
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(0);
    EXPECT_EQ(formatter.GetText(1.0), Utf8("1.00x10⁰"));
    // The exponent reads E+5 here, although GetText of the same formatter writes "x10" with
    // superscripts.
    EXPECT_EQ(formatter.FormatToText(356789.123), QStringLiteral("3.57E+5"));
    EXPECT_EQ(formatter.GetValue(), 1.0);
    EXPECT_FALSE(formatter.IsTextStale());
    // The first value's text comes back unchanged, so the call in between did not overwrite the
    // cache.
    EXPECT_EQ(formatter.GetText(1.0), Utf8("1.00x10⁰"));

    // The formatter's value is out of range; the other value carries no mark.
    ZNumberFormatter validated;
    validated.SetRangeUpper(10.0);
    validated.SetRangeValidation(true, ZNumberFormatter::kRangeShowStars);
    EXPECT_EQ(validated.GetText(12.0), QStringLiteral("***"));
    EXPECT_EQ(validated.FormatToText(5.0), QStringLiteral("5.00"));
}

// Formatters whose texts take every branch of the text assembly: plain
// digits, the exponent templates, range marks, the resolution suffix and the
// negative styles.
std::vector<ZNumberFormatter> FormattersOfEveryLayout()
{
    std::vector<ZNumberFormatter> formatters;
    for (const int32_t mode : {ZNumberFormatter::kScientific, ZNumberFormatter::kFixedDecimals,
                               ZNumberFormatter::kSignificantFigures, ZNumberFormatter::kEngineering}) {
        formatters.emplace_back(0.0, mode, 3);
    }
    ZNumberFormatter parentheses;
    parentheses.SetNegativeNumberStyle(ZNumberFormatter::kNegativeParentheses);
    // The vector stores a copy, which takes over the settings but not the value or cached text.
    // That is enough, because callers pass each value along.
    formatters.push_back(parentheses);
    ZNumberFormatter resolution;
    resolution.SetResolution(0.05);
    resolution.SetShowResolution(true);
    formatters.push_back(resolution);
    return formatters;
}

// A text appended to a buffer is the text FormatToText gives, placed after
// what the buffer held, whatever the layout.
void ExpectAppendedTextsEqualFormattedTexts()
{
    const double values[] = {0.0, 1.25, -2.5, 356789.123, 0.000356789, 98765432.1, 1e300, -1e-300,
                             std::nan(""), -std::numeric_limits<double>::infinity()};
    for (const ZNumberFormatter& formatter : FormattersOfEveryLayout()) {
        // Digits and a point before: only the appended text is converted.
        QString buffer = QStringLiteral("cell 1.5;");
        QString expected = buffer;
        for (const double value : values) {
            formatter.AppendFormattedText(value, buffer);
            expected += formatter.FormatToText(value);
            EXPECT_EQ(buffer, expected) << value << " in mode " << formatter.GetOutputFormatMode();
        }
    }
}

TEST_F(NumberText, AppendedTextsAreTheFormattedTexts)
{
    ExpectAppendedTextsEqualFormattedTexts();
}

// Every character a number text holds is among the formatter's characters,
// in every layout, with the sign, exponent, resolution and special texts;
// the modes whose texts have words of their own name none.
void ExpectTextsWithinTheirCharacters()
{
    // The values are chosen for what they add to a text: 9.99995 carries into a new digit, -0.001
    // loses its sign at two decimals, 1e300 needs a three-digit exponent, and NaN and the
    // infinities use words or symbols of their own.
    const double values[] = {0.0,   -0.0,   1.25,  -2.5,     9.99995, -0.001, 356789.123, 0.000356789,
                             1e300, -1e-300, 1e-5, -98765432.1, std::nan(""), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::infinity()};
    std::vector<ZNumberFormatter> formatters = FormattersOfEveryLayout();
    for (int32_t style = ZNumberFormatter::kNegativeParentheses; style <= ZNumberFormatter::kNegativeSpaceTrailingMinus;
         ++style) {
        // Scientific mode puts an exponent in every text, so each negative style is checked
        // together with the exponent characters.
        ZNumberFormatter styled(0.0, ZNumberFormatter::kScientific, 3);
        styled.SetNegativeNumberStyle(style);
        formatters.push_back(styled);
    }
    for (const ZNumberFormatter& formatter : formatters) {
        // The set is fetched once, before any value is known, and so has to cover all of them.
        const QString characters = formatter.FormattedTextCharacters();
        for (const double value : values) {
            const QString text = formatter.FormatToText(value);
            for (const QChar c : text) {
                EXPECT_TRUE(characters.contains(c))
                    << "U+" << std::hex << c.unicode() << " of " << text.toStdString() << " in mode "
                    << formatter.GetOutputFormatMode();
            }
        }
    }
    for (const int32_t mode :
         {ZNumberFormatter::kDateTime, ZNumberFormatter::kGeographic, ZNumberFormatter::kDateTimeMilliseconds}) {
        // An empty result here means that no set is named, not that the texts are empty.
        EXPECT_TRUE(ZNumberFormatter(0.0, mode, 3).FormattedTextCharacters().isEmpty()) << mode;
    }
}

TEST_F(NumberText, TextsHoldOnlyTheFormattersCharacters)
{
    ExpectTextsWithinTheirCharacters();
}

TEST_F(NumberText, FormatDouble)
{
    // The arguments after the value are: drop trailing zeros, number of decimals, the locale's own
    // sign position, and whether an exponent may be used. Dropping stops at the decimal point, so
    // 10.0 gives 10 and not 1. Zero is a bare 0 even when zeros are kept, and negative zero shows
    // no sign. Without permission for an exponent 1e-5 rounds to 0.00. A request for 99 decimals
    // is cut to 15.
    EXPECT_EQ(ZNumberFormatter::FormatDouble(2.5, true, 3, false, false), QStringLiteral("2.5"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(3.0, true, 2, false, false), QStringLiteral("3"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(0.0, true, 2, false, false), QStringLiteral("0"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(-0.0, false, 2, false, false), QStringLiteral("0"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(10.0, true, 2, false, false), QStringLiteral("10"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(-1.250, true, 4, true, false), QStringLiteral("-1.25"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(1e-5, false, 2, false, true), Utf8("1.00x10⁻⁵"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(1e-5, false, 2, false, false), QStringLiteral("0.00"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(1.5, false, 99, false, false), QStringLiteral("1.500000000000000"));
}

class NumberTextGerman : public ::testing::Test {
protected:
    TestLocale m_locale{LocaleKind::German};
};

TEST_F(NumberTextGerman, DecimalComma)
{
    EXPECT_EQ(TextInMode(4567.891, 1), QStringLiteral("4567,89"));
    EXPECT_EQ(TextInMode(356789.123, 0), Utf8("3,57x10⁵"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(2.5, true, 3, false, false), QStringLiteral("2,5"));
    // Dropping the zeros of "3,00" must recognise the comma as well, or it would be left behind as
    // "3,".
    EXPECT_EQ(ZNumberFormatter::FormatDouble(3.0, true, 2, false, false), QStringLiteral("3"));
    EXPECT_EQ(ZNumberFormatter().FormatToText(0.5), QStringLiteral("0,50"));
}

class NumberTextArabic : public ::testing::Test {
protected:
    TestLocale m_locale{LocaleKind::Arabic};

    // The text with ASCII digits replaced by Arabic-Indic ones and "." by the
    // Arabic decimal separator.
    static QString Native(const char* text)
    {
        QString converted = Utf8(text);
        const QString digits = TestSupport::ArabicIndicDigits();
        for (QChar& c : converted) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                c = digits.at(c.unicode() - u'0');
            } else if (c == QLatin1Char('.')) {
                c = QChar(0x066B);
            }
        }
        return converted;
    }
};

// The buffer starts with ASCII digits, which only this locale could convert by mistake; under the
// neutral one such an error would stay invisible.
TEST_F(NumberTextArabic, AppendedTextsAreTheFormattedTextsInNativeDigits)
{
    ExpectAppendedTextsEqualFormattedTexts();
}

TEST_F(NumberTextArabic, TextsHoldOnlyTheFormattersCharactersInNativeDigits)
{
    ExpectTextsWithinTheirCharacters();
}

TEST_F(NumberTextArabic, NativeDigitsEverywhere)
{
    EXPECT_TRUE(ZNumberFormatter().UsesNativeDigits());
    EXPECT_EQ(TextInMode(4567.891, 1), Native("4567.89"));
    // Native digits put the caret after the exponent.
    EXPECT_EQ(TextInMode(356789.123, 0, [](ZNumberFormatter& f) { f.SetSuperscriptExponent(false); }),
              Native("3.57x105^"));
    // FormatToText writes superscript "x10" exponents in Arabic.
    EXPECT_EQ(ZNumberFormatter(0.0, ZNumberFormatter::kScientific, 3).FormatToText(356789.123), Native("3.57x10⁵"));
    // A trailing minus, and a leading one when the locale's sign is asked for.
    EXPECT_EQ(ZNumberFormatter::FormatDouble(-2.5, true, 2, false, false), Native("2.5-"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(-2.5, true, 2, true, false), Native("-2.5"));
    // Dropping zeros has to work with native digits too: the decimals of 20.00 go, the zero of 20
    // stays.
    EXPECT_EQ(ZNumberFormatter::FormatDouble(20.0, true, 2, false, false), Native("20"));
    EXPECT_EQ(ZNumberFormatter::FormatDouble(0.0, true, 2, false, false), Native("0"));
}

}  // namespace

}  // namespace ZNumberFormatterTextTests
