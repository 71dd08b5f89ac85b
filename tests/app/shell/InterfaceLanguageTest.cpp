/*
 * Checks how the interface language is chosen, first from the system's language list and then from
 * a preferences file that may override it. The file test is table driven: each case writes its
 * content to a temporary folder, reads it back through ReadPreferredLanguage with a fixed
 * fallback, and compares both the language and the log.
 */
#include "app/shell/InterfaceLanguage.h"

#include "support/LogCapture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SystemLanguage, TakesTheFirstInterfaceLanguageOrUnitedStatesEnglish)
{
    EXPECT_EQ(SystemLanguageCode({"fr-CA", "en-US"}), "fr-CA");
    EXPECT_EQ(SystemLanguageCode({}), "en-US");
    // "C" is the plain POSIX locale and names no language, so it gets the same fallback as an
    // empty list.
    EXPECT_EQ(SystemLanguageCode({"C"}), "en-US");
}

struct PreferencesCase {
    const char* name;
    const char* content;  // null: no file
    const char* language;
    const char* logged;   // the error name logged, or null
};

class PreferencesFileTest : public testing::TestWithParam<PreferencesCase> {};

TEST_P(PreferencesFileTest, LanguageCodeOverridesTheSystemLanguageOnlyWhenAString)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    if (GetParam().content != nullptr) {
        QFile file(path);
        // The file object goes out of scope at the end of this block, which closes it and flushes
        // the content before the read below.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    TestSupport::LogCapture log;
    // The fallback fr-FR differs from the de-DE used in the files, so the result shows which of
    // the two sources was taken.
    EXPECT_EQ(ReadPreferredLanguage(path, QStringLiteral("fr-FR")), QString::fromLatin1(GetParam().language));
    if (GetParam().logged == nullptr) {
        EXPECT_TRUE(log.Messages().isEmpty());
    } else {
        EXPECT_EQ(log.Count(QStringLiteral("KelvaneViewModel::StartDispatcher: Error reading language setting file: ") +
                            QString::fromLatin1(GetParam().logged)),
                  1);
    }
}

// Number and NoMember are valid JSON objects, so they fall back without a log entry. NotJson stops
// after the colon and NotAnObject is an array, and these two fall back with one logged error each.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferencesFileTest,
    testing::Values(PreferencesCase{"Missing", nullptr, "fr-FR", nullptr},
                    PreferencesCase{"Text", R"({"theme":"dark","LanguageCode":"de-DE"})", "de-DE", nullptr},
                    PreferencesCase{"Number", R"({"LanguageCode":7})", "fr-FR", nullptr},
                    PreferencesCase{"NoMember", R"({})", "fr-FR", nullptr},
                    PreferencesCase{"NotJson", R"({"LanguageCode":)", "fr-FR", "syntax_error"},
                    PreferencesCase{"NotAnObject", R"(["de-DE"])", "fr-FR", "expected_brace"}),
    [](const testing::TestParamInfo<PreferencesCase>& info) { return std::string(info.param.name); });

}  // namespace
