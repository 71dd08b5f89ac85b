/*
 * Checks the static helpers that write integers and existing text with the digits, signs and
 * decimal point of a locale. The formatting and conversion tests build a TestLocale first and make
 * their calls while it is alive. One integer table drives both the Latin and the Arabic test, so a
 * new row needs an expectation for each. Native expectations are written in ASCII and pass through
 * ArabicIndic, which converts digits only, so the Arabic decimal point is added by hand.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/text/NumberTextSymbols.h"
#include "core/text/ZNumberFormatter.h"
#include "support/TestLocale.h"

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

// With localeSign false the native text carries its sign last, with true first; the Latin text has
// it first either way. showPlus marks positive values only, so zero stays bare.
struct IntegerCase {
    int32_t value;
    bool localeSign;
    bool showPlus;
    const char* latin;    // with Latin digits
    const char* native;   // Arabic-Indic locale, digits written as ASCII here
};

// The magnitude of the lowest int32_t is 2147483648, one more than the type can hold, so negating
// that value in 32 bits would overflow.
const IntegerCase kIntegerCases[] = {
    {-5, false, false, "-5", "5-"},
    {-5, true, false, "-5", "-5"},
    {0, false, false, "0", "0"},
    {0, true, true, "0", "0"},
    {7, false, true, "+7", "7+"},
    {7, false, false, "7", "7"},
    {1234567, false, false, "1234567", "1234567"},
    {std::numeric_limits<int32_t>::max(), false, false, "2147483647", "2147483647"},
    // The lowest value is a negative number like any other.
    {std::numeric_limits<int32_t>::min(), false, false, "-2147483648", "2147483648-"},
    {std::numeric_limits<int32_t>::min(), true, false, "-2147483648", "-2147483648"},
};

// The ASCII digits of the text as Arabic-Indic digits.
QString ArabicIndic(const char* text)
{
    QString converted = QString::fromUtf8(text);
    const QString digits = TestSupport::ArabicIndicDigits();
    for (QChar& c : converted) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // The distance from '0' is the index into the digit string: '7' picks index 7. Signs,
            // letters and the point fail the range check and stay.
            c = digits.at(c.unicode() - u'0');
        }
    }
    return converted;
}

TEST(IntegerText, LatinDigits)
{
    TestLocale locale(LocaleKind::Neutral);
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZNumberFormatter::FormatInteger(c.value, c.localeSign, c.showPlus), QString::fromUtf8(c.latin));
    }
}

TEST(IntegerText, NativeDigitsPutTheSignLast)
{
    TestLocale locale(LocaleKind::Arabic);
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZNumberFormatter::FormatInteger(c.value, c.localeSign, c.showPlus), ArabicIndic(c.native));
    }
}

TEST(IntegerText, UsesTheSymbolsSigns)
{
    TestLocale locale(LocaleKind::Neutral);
    // Set after the locale is in place, this text must still reach the result, so the sign is read
    // from the shared symbols and is not a fixed hyphen.
    NumberTextSymbols::Shared().minusText = QString(QChar(0x2212));
    EXPECT_EQ(ZNumberFormatter::FormatInteger(-3, false, false), QString(QChar(0x2212)) + QLatin1Char('3'));
}

TEST(NativeDigits, ConvertsDigitsAndThePoint)
{
    TestLocale locale(LocaleKind::Arabic);
    QString text = QStringLiteral("12.5 kg");
    ZNumberFormatter::ToNativeDigits(text);
    EXPECT_EQ(text, ArabicIndic("12") + QChar(0x066B) + ArabicIndic("5 kg"));

    QString conditional = QStringLiteral("7");
    ZNumberFormatter::ToNativeDigitsIfNeeded(conditional);
    EXPECT_EQ(conditional, ArabicIndic("7"));
}

TEST(NativeDigits, OnlyWhenTheLocaleNeedsThem)
{
    TestLocale locale(LocaleKind::German);
    // The same text goes through both calls: the conditional one must leave it alone, the
    // unconditional one still swaps the point for the German comma while the digits stay Latin.
    QString text = QStringLiteral("12.5");
    ZNumberFormatter::ToNativeDigitsIfNeeded(text);
    EXPECT_EQ(text, QStringLiteral("12.5"));
    ZNumberFormatter::ToNativeDigits(text);
    EXPECT_EQ(text, QStringLiteral("12,5"));
}

TEST(NativeDigits, CStrings)
{
    TestLocale locale(LocaleKind::Arabic);
    std::unique_ptr<char[]> result;
    EXPECT_TRUE(ZNumberFormatter::ToNativeDigitsCString("3.5", &result));
    ASSERT_TRUE(result);
    EXPECT_EQ(QString::fromUtf8(result.get()), ArabicIndic("3") + QChar(0x066B) + ArabicIndic("5"));

    // The pointer still owns the "3.5" text here, so finding it null afterwards shows that a
    // failed call clears the output.
    EXPECT_FALSE(ZNumberFormatter::ToNativeDigitsCString("abc", &result));
    EXPECT_FALSE(result);
    EXPECT_FALSE(ZNumberFormatter::ToNativeDigitsCString(nullptr, &result));
    EXPECT_FALSE(result);
    EXPECT_FALSE(ZNumberFormatter::ToNativeDigitsCString("1", nullptr));
}

TEST(NativeDigits, NonNumericCharacters)
{
    {
        TestLocale locale(LocaleKind::Neutral);
        EXPECT_FALSE(ZNumberFormatter::HasNonNumericCharacter(nullptr));
        EXPECT_FALSE(ZNumberFormatter::HasNonNumericCharacter(""));
        EXPECT_FALSE(ZNumberFormatter::HasNonNumericCharacter("0123.456789"));
        EXPECT_TRUE(ZNumberFormatter::HasNonNumericCharacter("-1"));
        EXPECT_TRUE(ZNumberFormatter::HasNonNumericCharacter("1,5"));
    }
    {
        TestLocale locale(LocaleKind::Arabic);
        // Kept in a named variable because constData points into it. Under this locale the
        // accepted set is the native one, so plain "12" counts as non-numeric.
        const QByteArray native = (ArabicIndic("12") + QChar(0x066B) + ArabicIndic("5")).toUtf8();
        EXPECT_FALSE(ZNumberFormatter::HasNonNumericCharacter(native.constData()));
        EXPECT_TRUE(ZNumberFormatter::HasNonNumericCharacter("12"));
    }
}

TEST(SharedNumberTexts, SuperscriptCharacters)
{
    const QString& text = SuperscriptCharactersText();
    // Asserted first because the lookups below index up to 11: the digits sit at their own value,
    // followed by plus and minus.
    ASSERT_EQ(text.size(), 12);
    for (int digit = 0; digit < 10; ++digit) {
        EXPECT_EQ(text.at(digit).digitValue(), digit);
    }
    EXPECT_EQ(text.at(10), QChar(0x207A));
    EXPECT_EQ(text.at(11), QChar(0x207B));
}

TEST(SharedNumberTexts, StartEmptyExceptTheSuperscriptSigns)
{
    const NumberTextSymbols fresh;
    EXPECT_TRUE(fresh.plusText.isEmpty());
    EXPECT_TRUE(fresh.minusText.isEmpty());
    EXPECT_TRUE(fresh.decimalSeparator.isEmpty());
    EXPECT_EQ(fresh.superscriptMinus, QString(QChar(0x207B)));
    EXPECT_EQ(fresh.superscriptPlus, QString(QChar(0x207A)));

    NumberTextSymbols library;
    library.AssignLibraryTexts();
    EXPECT_EQ(library.minusInfinityText, QStringLiteral("-") + QChar(0x221E));
    EXPECT_EQ(library.timesExponentTemplate, QStringLiteral("%1x10%2"));
    EXPECT_EQ(library.notANumberText, QStringLiteral("NAN"));
}

}  // namespace
