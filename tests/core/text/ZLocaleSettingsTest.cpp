/*
 * Checks how the settings take over the user's locale, what they keep when an answer cannot be
 * used, and how start-up and the setters change them. The answers come from a locale source,
 * either a real Qt locale or a simulated one whose fields a test edits. ResetFromSystem carries
 * them into the record that the getters return, so the source has to be in place before that call.
 * Each settings object is local to its test or loop pass, but the installed source is shared.
 */
#include <gtest/gtest.h>

#include "core/text/ZLocaleSettings.h"
#include "platform/locale/QtLocaleSource.h"
#include "platform/locale/SimulatedLocaleSource.h"

namespace {

// Makes a given Qt locale the user's locale while it lives.
class InstalledQtLocale {
public:
    explicit InstalledQtLocale(const QLocale& locale) : m_source(locale)
    {
        // Hands out a pointer to the member, which is already built when this body runs. The
        // object has to outlive every read of the locale.
        Platform::InstallLocaleSource(&m_source);
    }
    // The body of a destructor runs before the members are destroyed, so the source is withdrawn
    // while it still exists.
    ~InstalledQtLocale() { Platform::InstallLocaleSource(nullptr); }
    // A copy would withdraw the source in its own destructor and so end the original's locale
    // early.
    InstalledQtLocale(const InstalledQtLocale&) = delete;
    InstalledQtLocale& operator=(const InstalledQtLocale&) = delete;

private:
    Platform::QtLocaleSource m_source;
};

// Ten characters in order of value, so the index of a character is the digit it stands for.
const QString kArabicIndicDigits = QString::fromUtf16(
    u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669");

struct SystemLocaleCase {
    QLocale locale;
    QString abbreviation;
    // Sublanguage shifted left by ten bits, plus the primary language. Arabic is (3 << 10) | 1 =
    // 0x0C01, the id of the language table's row and not one for Egypt.
    int languageId;
    QString decimal;
    QString thousands;
    QString list;
    QString nativeDigits;  // empty for Latin digits
};

TEST(ZLocaleSettings, ResetFromSystemTakesTheUsersLocale)
{
    const SystemLocaleCase cases[] = {
        // The neutral locale has no language of the table.
        {QLocale::c(), "", 0, ".", ",", ",", ""},
        {QLocale(QStringLiteral("en_US")), "enu", 0x0409, ".", ",", ",", ""},
        {QLocale(QStringLiteral("de_DE")), "dex", 0x0407, ",", ".", ";", ""},
        {QLocale(QStringLiteral("ar_EG")), "arx", 0x0C01, QString(QChar(0x066B)),
         QString(QChar(0x066C)), ",", kArabicIndicDigits},
    };
    for (const SystemLocaleCase& expected : cases) {
        SCOPED_TRACE(expected.locale.name().toStdString());
        // Lives for one pass of the loop, so the next locale is installed only after this one has
        // been withdrawn.
        InstalledQtLocale installed(expected.locale);
        ZLocaleSettings settings;
        settings.ResetFromSystem();
        EXPECT_EQ(settings.GetLanguageAbbreviation(), expected.abbreviation);
        EXPECT_EQ(settings.GetLanguageId(), expected.languageId);
        EXPECT_EQ(settings.IsArabicLanguage(), expected.abbreviation == QLatin1String("arx"));
        EXPECT_EQ(settings.GetDecimalSeparator(), expected.decimal);
        EXPECT_EQ(settings.GetThousandsSeparator(), expected.thousands);
        EXPECT_EQ(settings.GetListSeparator(), expected.list);
        EXPECT_EQ(settings.UsesLatinDigits(), expected.nativeDigits.isEmpty());
        EXPECT_EQ(settings.GetNativeDigits(), expected.nativeDigits);
    }
}

TEST(ZLocaleSettings, StartsWithDefaultsAndReadingAloneLeavesThem)
{
    InstalledQtLocale installed(QLocale(QStringLiteral("de_DE")));
    ZLocaleSettings settings;
    // Reading alone does not reach the getters: German would show a comma as decimal separator,
    // yet it is still empty.
    settings.ReadSystemLocale();
    EXPECT_TRUE(settings.GetDecimalSeparator().isEmpty());
    EXPECT_TRUE(settings.GetLanguageAbbreviation().isEmpty());
    EXPECT_EQ(settings.GetLanguageId(), 0);
    EXPECT_TRUE(settings.UsesLatinDigits());
    EXPECT_TRUE(settings.UsesLocalizedNames());
    EXPECT_FALSE(settings.Uses24HourClock());
    EXPECT_FALSE(settings.IsRightToLeft());
}

TEST(ZLocaleSettings, UnreadableAnswersKeepEarlierFields)
{
    Platform::SimulatedLocaleSource simulated;
    // The first reset gives usable answers, so there is something to keep when the later ones are
    // refused.
    simulated.Set().decimalSeparator = QStringLiteral(",");
    simulated.Set().nativeDigits = kArabicIndicDigits;
    ZLocaleSettings settings;
    settings.ResetFromSystem();

    // Four characters do not fit the separator; nine digits are no digit set.
    simulated.Set().decimalSeparator = QStringLiteral("<..>");
    // Both bad answers are refused field by field: the comma and the full set of ten digits
    // remain.
    simulated.Set().nativeDigits = kArabicIndicDigits.left(9);
    settings.ResetFromSystem();
    EXPECT_EQ(settings.GetDecimalSeparator(), QStringLiteral(","));
    EXPECT_FALSE(settings.UsesLatinDigits());
    EXPECT_EQ(settings.GetNativeDigits(), kArabicIndicDigits);

    // Three characters are accepted where four were not, which fixes the limit at three.
    simulated.Set().decimalSeparator = QStringLiteral("<.>");
    settings.ResetFromSystem();
    EXPECT_EQ(settings.GetDecimalSeparator(), QStringLiteral("<.>"));
}

TEST(ZLocaleSettings, LatinDigitsReplaceAnEarlierNativeSet)
{
    Platform::SimulatedLocaleSource simulated;
    simulated.Set().nativeDigits = kArabicIndicDigits;
    ZLocaleSettings settings;
    settings.ResetFromSystem();
    ASSERT_FALSE(settings.UsesLatinDigits());

    // Ten Latin digits are a valid answer, unlike the nine above, so they replace the native set.
    // Latin is stored as an empty digit text.
    simulated.Set().nativeDigits = QStringLiteral("0123456789");
    settings.ResetFromSystem();
    EXPECT_TRUE(settings.UsesLatinDigits());
    EXPECT_TRUE(settings.GetNativeDigits().isEmpty());
}

TEST(ZLocaleSettings, StartupTakesTheInterfaceLanguageWithUnitedStatesIds)
{
    // A listed regional tag, a tag matched through its language, and an unlisted one that falls
    // back to English.
    const struct {
        const char* tag;
        const char* abbreviation;
    } languages[] = {{"de-DE", "dex"}, {"ar-EG", "arx"}, {"nb-NO", "enu"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.tag);
        // French differs from United States English in both separators checked at the end, so
        // those checks show whose values were kept.
        InstalledQtLocale installed(QLocale(QStringLiteral("fr_FR")));
        ZLocaleSettings settings;
        // These three values differ from what start-up should leave, so the checks prove that it
        // overwrites them.
        settings.SetUseLocalizedNames(false);
        settings.SetShortDatePattern(QStringLiteral("dd_MM_yyyy"));
        settings.Set24HourClock(true);

        settings.ApplyStartupSettings(QLatin1String(language.tag));
        // The id is (1 << 10) | 9 for all three tags, even where the abbreviation is dex or arx.
        // After start-up neither may be derived from the other.
        EXPECT_EQ(settings.GetLanguageId(), 0x0409);
        EXPECT_EQ(settings.GetLanguageAbbreviation(), QLatin1String(language.abbreviation));
        EXPECT_TRUE(settings.UsesLocalizedNames());
        // The string table holds no texts: the date and time pieces end empty,
        // and the separators stay the user's.
        EXPECT_TRUE(settings.GetShortDatePattern().isEmpty());
        EXPECT_TRUE(settings.GetDateSeparator().isEmpty());
        EXPECT_TRUE(settings.GetHourMinuteSeparator().isEmpty());
        EXPECT_TRUE(settings.GetMinuteSecondSeparator().isEmpty());
        EXPECT_FALSE(settings.Uses24HourClock());
        EXPECT_EQ(settings.GetDecimalSeparator(), QStringLiteral(","));
        EXPECT_EQ(settings.GetListSeparator(), QStringLiteral(";"));
    }
}

TEST(ZLocaleSettings, SettersChangeTheEffectiveRecordUntilTheNextReset)
{
    InstalledQtLocale installed(QLocale(QStringLiteral("en_US")));
    ZLocaleSettings settings;
    settings.ResetFromSystem();
    // None of the values set here is one that the en_US reset gives, so each getter below can pass
    // only if its setter worked.
    settings.SetDecimalSeparator(QStringLiteral(","));
    settings.SetHourMinuteSeparator(QStringLiteral("h"));
    settings.SetMinuteSecondSeparator(QStringLiteral("m"));
    settings.SetDateSeparator(QStringLiteral("."));
    settings.SetShortDatePattern(QStringLiteral("dd_MM_yyyy"));
    settings.Set24HourClock(true);
    settings.SetUseLocalizedNames(false);
    // The primary language comes before the sublanguage; swapping the two numbers would give a
    // different id.
    settings.SetLanguage(QStringLiteral("esl"), 10, 21);

    EXPECT_EQ(settings.GetDecimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(settings.GetHourMinuteSeparator(), QStringLiteral("h"));
    EXPECT_EQ(settings.GetMinuteSecondSeparator(), QStringLiteral("m"));
    EXPECT_EQ(settings.GetDateSeparator(), QStringLiteral("."));
    EXPECT_EQ(settings.GetShortDatePattern(), QStringLiteral("dd_MM_yyyy"));
    EXPECT_TRUE(settings.Uses24HourClock());
    EXPECT_FALSE(settings.UsesLocalizedNames());
    EXPECT_EQ(settings.GetLanguageAbbreviation(), QStringLiteral("esl"));
    EXPECT_EQ(settings.GetLanguageId(), (21 << 10) | 10);

    // A reset drops what the setters changed: the separator, the language and the clock return to
    // their values for the system locale, and the date pattern is empty again.
    settings.ResetFromSystem();
    EXPECT_EQ(settings.GetDecimalSeparator(), QStringLiteral("."));
    EXPECT_TRUE(settings.GetShortDatePattern().isEmpty());
    EXPECT_FALSE(settings.Uses24HourClock());
    EXPECT_EQ(settings.GetLanguageAbbreviation(), QStringLiteral("enu"));
}

}  // namespace
