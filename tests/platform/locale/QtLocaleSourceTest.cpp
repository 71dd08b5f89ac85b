/*
 * Checks the tag, separators, digits and names that a locale source derives from a given QLocale,
 * and that a simulated source replaces the current one while it lives. The expected values sit in
 * a table, so a further locale needs only a row.
 */
#include <gtest/gtest.h>

#include "platform/locale/QtLocaleSource.h"
#include "platform/locale/SimulatedLocaleSource.h"

namespace {

// The separators and digits are UTF-16 strings because some lie outside Latin-1, such as U+202F
// between French thousands.
struct LocaleCase {
    const char* locale;  // null for the C locale
    const char* tag;
    const char16_t* decimal;
    const char16_t* thousands;
    const char16_t* list;
    // Zero to nine, in order.
    const char16_t* digits;
};

// The Arabic and Persian rows, whose decimal mark is U+066B and not a comma, keep ',' between list
// items.
const LocaleCase kLocaleCases[] = {
    {nullptr, "C", u".", u",", u",", u"0123456789"},
    {"en_US", "en-US", u".", u",", u",", u"0123456789"},
    // A decimal comma takes ';' between list items.
    {"de_DE", "de-DE", u",", u".", u";", u"0123456789"},
    {"fr_FR", "fr-FR", u",", u"\u202F", u";", u"0123456789"},
    // Right to left, with Arabic-Indic digits and separators.
    {"ar_EG", "ar-EG", u"\u066B", u"\u066C", u",",
     u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"},
    {"fa_IR", "fa-IR", u"\u066B", u"\u066C", u",",
     u"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"},
};

TEST(QtLocaleSource, AnswersForGivenLocales)
{
    for (const LocaleCase& expected : kLocaleCases) {
        // Labels a failure with the tag, since the locale field is null in the first row.
        SCOPED_TRACE(expected.tag);
        const QLocale locale =
            expected.locale != nullptr ? QLocale(QLatin1String(expected.locale)) : QLocale::c();
        const Platform::QtLocaleSource source(locale);
        EXPECT_EQ(source.LanguageTag(), QLatin1String(expected.tag));
        EXPECT_EQ(source.DecimalSeparator(), QString::fromUtf16(expected.decimal));
        EXPECT_EQ(source.ThousandsSeparator(), QString::fromUtf16(expected.thousands));
        EXPECT_EQ(source.ListSeparator(), QString::fromUtf16(expected.list));
        EXPECT_EQ(source.NativeDigits(), QString::fromUtf16(expected.digits));
    }
}

TEST(QtLocaleSource, LanguageNameNamesTheTerritory)
{
    EXPECT_EQ(Platform::QtLocaleSource(QLocale(QStringLiteral("en_US"))).LanguageName(),
              QStringLiteral("English (United States)"));
    // The C locale has no territory to put in brackets.
    EXPECT_EQ(Platform::QtLocaleSource(QLocale::c()).LanguageName(), QStringLiteral("C"));
}

TEST(SimulatedLocaleSource, IsCurrentWhileItLives)
{
    // Read first, so that the last check holds whatever locale the machine runs in.
    const QString machineTag = Platform::CurrentLocaleSource().LanguageTag();
    {
        Platform::SimulatedLocaleSource simulated;
        // Set gives access to the live values: the change shows through the current source without
        // a further call.
        simulated.Set().languageTag = QStringLiteral("xx-YY");
        EXPECT_EQ(Platform::CurrentLocaleSource().LanguageTag(), QStringLiteral("xx-YY"));
    }
    EXPECT_EQ(Platform::CurrentLocaleSource().LanguageTag(), machineTag);
}

}  // namespace
