/*
 * Checks the lookup that turns a language tag into an abbreviation and two language numbers, and
 * the shorter function that returns the abbreviation alone. One table lists tags that match, and a
 * second list holds tags that do not. The two functions differ on a miss: the lookup returns false
 * and leaves its outputs alone, while the other answers with English.
 */
#include <gtest/gtest.h>

#include "core/text/LanguageCodes.h"

namespace {

struct TagCase {
    const char* tag;
    const char* abbreviation;
    // The two numbers combine as in a Windows language identifier, with the sublanguage shifted
    // left by ten bits: 7 and 1 give 0x0407.
    int primaryLanguageId;
    int sublanguageId;
};

// Every rule, with regional tags that must not fall to their language's prefix.
const TagCase kMatchingTags[] = {
    {"ar", "arx", 1, 3},
    {"ar-SA", "arx", 1, 3},
    {"zh-Hans", "chz", 4, 2},
    {"zh-Hans-CN", "chz", 4, 2},
    {"zh-CN", "chz", 4, 2},
    {"zh-Hans-SG", "chz", 4, 2},
    {"zh-Hans-MO", "chz", 4, 2},
    {"ug-CN", "chz", 4, 2},
    {"ii-CN", "chz", 4, 2},
    {"zh-Hant", "chx", 4, 1},
    {"zh-Hant-MO", "chx", 4, 1},
    {"zh-TW", "chx", 4, 1},
    {"en", "enu", 9, 1},
    {"en-US", "enu", 9, 1},
    {"en-GB", "enu", 9, 1},
    {"es-MX", "esm", 10, 2},
    {"es-ES", "esx", 10, 3},
    {"ca-ES", "esx", 10, 3},
    {"gl-ES", "esx", 10, 3},
    {"es-AR", "esl", 10, 21},
    {"es", "esl", 10, 21},
    {"cs-CZ", "ces", 5, 1},
    {"da-DK", "dan", 6, 1},
    {"de-DE", "dex", 7, 1},
    {"de-AT", "dex", 7, 1},
    {"fi-FI", "fin", 11, 1},
    {"fr-CA", "frc", 12, 3},
    {"fr-FR", "frf", 12, 1},
    {"fr-CH", "frf", 12, 1},
    {"it-IT", "ita", 16, 1},
    {"ja-JP", "jpn", 17, 1},
    {"kk-KZ", "kkz", 63, 1},
    {"nl-NL", "nlx", 19, 1},
    {"nn-NO", "nor", 20, 1},
    {"no", "nor", 20, 1},
    {"pl-PL", "pol", 21, 1},
    {"pt-BR", "ptb", 22, 1},
    {"pt-PT", "ptp", 22, 2},
    {"ru-RU", "rux", 25, 1},
    {"ko-KR", "kor", 18, 1},
    {"sk-SK", "skx", 27, 1},
    {"sv-SE", "sve", 29, 1},
    {"th-TH", "tha", 30, 1},
    {"tr-TR", "trx", 31, 1},
    {"vi-VN", "vix", 42, 1},
    {"he-IL", "heb", 13, 1},
    {"el-GR", "gre", 8, 1},
    {"et-EE", "est", 37, 1},
    {"uk-UA", "ukr", 34, 1},
};

TEST(LanguageCodes, EveryRuleGivesItsCodes)
{
    // Specific tags have to win over a shared prefix: es-MX and es-ES have their own rows, while
    // es-AR and plain es share esl. The language part alone does not decide either, since ca-ES
    // gets the codes of es-ES and ug-CN those of zh-CN.
    for (const TagCase& expected : kMatchingTags) {
        SCOPED_TRACE(expected.tag);
        QString abbreviation;
        // No row expects -1, so an output that was never written would be noticed.
        int primaryLanguageId = -1;
        int sublanguageId = -1;
        ASSERT_TRUE(LookupLanguageCodes(QLatin1String(expected.tag), abbreviation,
                                        primaryLanguageId, sublanguageId));
        EXPECT_EQ(abbreviation, QLatin1String(expected.abbreviation));
        EXPECT_EQ(primaryLanguageId, expected.primaryLanguageId);
        EXPECT_EQ(sublanguageId, expected.sublanguageId);
        EXPECT_EQ(GetLanguageAbbreviationForTag(QLatin1String(expected.tag)),
                  QLatin1String(expected.abbreviation));
    }
}

TEST(LanguageCodes, UnlistedTagsMatchNothingAndFallBackToEnglish)
{
    // Chinese rows are exact tags; nb is not a listed prefix; tests are
    // case-sensitive.
    for (const char* tag : {"zh-SG", "zh", "zh-hans", "nb-NO", "EN-us", "De-DE", "xx", ""}) {
        SCOPED_TRACE(tag);
        // The outputs start with recognisable values, so the checks below show that a miss writes
        // to none of them. Callers can rely on their own defaults surviving.
        QString abbreviation = QStringLiteral("untouched");
        int primaryLanguageId = -1;
        int sublanguageId = -1;
        EXPECT_FALSE(LookupLanguageCodes(QLatin1String(tag), abbreviation, primaryLanguageId,
                                         sublanguageId));
        EXPECT_EQ(abbreviation, QStringLiteral("untouched"));
        EXPECT_EQ(primaryLanguageId, -1);
        EXPECT_EQ(sublanguageId, -1);
        // The empty tag falls back as well, so this result cannot tell an English tag from an
        // unknown one.
        EXPECT_EQ(GetLanguageAbbreviationForTag(QLatin1String(tag)), QStringLiteral("enu"));
    }
}

}  // namespace
