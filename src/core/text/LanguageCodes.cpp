/*
 * Finds the codes of a language tag by walking a constant rule table from top to bottom. Each rule
 * joins a test and a text to the codes it yields, and the walk stops at the first match. The
 * abbreviation helper builds on the same lookup and adds a default for tags that match nothing. No
 * state changes between calls, so the result depends on the tag alone.
 */
#include "core/text/LanguageCodes.h"

#include <iterator>

namespace {

// Prefix looks at the leading characters only, whatever follows them, so "en" takes both "en" and
// "en-GB". Equals needs the whole tag.
enum class TagTest { Prefix, Equals };

// The two numbers are the halves of a Windows language id, with the sublanguage above the 10 bits
// of the primary language: 9 and 1 make 1 * 1024 + 9 = 1033.
struct Codes {
    const char* abbreviation;
    int primaryLanguageId;
    int sublanguageId;
};

struct TagRule {
    TagTest test;
    const char* text;
    Codes codes;
};

constexpr Codes kArabic{"arx", 1, 3};
// Seven rules share these codes, "ug-CN" and "ii-CN" among them, so a change here moves them all.
constexpr Codes kChineseSimplified{"chz", 4, 2};
constexpr Codes kChineseTraditional{"chx", 4, 1};
constexpr Codes kEnglish{"enu", 9, 1};
constexpr Codes kSpanishMexico{"esm", 10, 2};
constexpr Codes kSpanishSpain{"esx", 10, 3};
constexpr Codes kSpanish{"esl", 10, 21};
constexpr Codes kFrenchCanada{"frc", 12, 3};
constexpr Codes kFrench{"frf", 12, 1};
constexpr Codes kNorwegian{"nor", 20, 1};
constexpr Codes kPortugueseBrazil{"ptb", 22, 1};
constexpr Codes kPortuguese{"ptp", 22, 2};

// Order matters: exact regional tags come before the prefix of their language.
constexpr TagRule kRules[] = {
    {TagTest::Prefix, "ar", kArabic},
    {TagTest::Equals, "zh-Hans", kChineseSimplified},
    {TagTest::Equals, "zh-Hans-CN", kChineseSimplified},
    {TagTest::Equals, "zh-CN", kChineseSimplified},
    {TagTest::Equals, "zh-Hans-SG", kChineseSimplified},
    {TagTest::Equals, "zh-Hans-MO", kChineseSimplified},
    {TagTest::Equals, "ug-CN", kChineseSimplified},
    {TagTest::Equals, "ii-CN", kChineseSimplified},
    {TagTest::Equals, "zh-Hant", kChineseTraditional},
    {TagTest::Equals, "zh-Hant-MO", kChineseTraditional},
    {TagTest::Equals, "zh-TW", kChineseTraditional},
    {TagTest::Prefix, "en", kEnglish},
    {TagTest::Equals, "es-MX", kSpanishMexico},
    {TagTest::Equals, "es-ES", kSpanishSpain},
    {TagTest::Equals, "ca-ES", kSpanishSpain},
    {TagTest::Equals, "gl-ES", kSpanishSpain},
    {TagTest::Prefix, "es", kSpanish},
    {TagTest::Prefix, "cs", {"ces", 5, 1}},
    {TagTest::Prefix, "da", {"dan", 6, 1}},
    {TagTest::Prefix, "de", {"dex", 7, 1}},
    {TagTest::Prefix, "fi", {"fin", 11, 1}},
    {TagTest::Equals, "fr-CA", kFrenchCanada},
    {TagTest::Prefix, "fr", kFrench},
    {TagTest::Prefix, "it", {"ita", 16, 1}},
    {TagTest::Prefix, "ja", {"jpn", 17, 1}},
    {TagTest::Prefix, "kk", {"kkz", 63, 1}},
    {TagTest::Prefix, "nl", {"nlx", 19, 1}},
    {TagTest::Prefix, "nn", kNorwegian},
    {TagTest::Prefix, "no", kNorwegian},
    {TagTest::Prefix, "pl", {"pol", 21, 1}},
    {TagTest::Equals, "pt-BR", kPortugueseBrazil},
    {TagTest::Prefix, "pt", kPortuguese},
    {TagTest::Prefix, "ru", {"rux", 25, 1}},
    {TagTest::Prefix, "ko", {"kor", 18, 1}},
    {TagTest::Prefix, "sk", {"skx", 27, 1}},
    {TagTest::Prefix, "sv", {"sve", 29, 1}},
    {TagTest::Prefix, "th", {"tha", 30, 1}},
    {TagTest::Prefix, "tr", {"trx", 31, 1}},
    {TagTest::Prefix, "vi", {"vix", 42, 1}},
    {TagTest::Prefix, "he", {"heb", 13, 1}},
    {TagTest::Prefix, "el", {"gre", 8, 1}},
    {TagTest::Prefix, "et", {"est", 37, 1}},
    {TagTest::Prefix, "uk", {"ukr", 34, 1}},
};

bool Matches(const TagRule& rule, const QString& tag)
{
    // Wraps the rule's characters without copying them.
    const QLatin1String text(rule.text);
    return rule.test == TagTest::Prefix ? tag.startsWith(text, Qt::CaseSensitive)
                                        : tag.compare(text, Qt::CaseSensitive) == 0;
}

}  // namespace

bool LookupLanguageCodes(const QString& tag, QString& abbreviation, int& primaryLanguageId,
                         int& sublanguageId)
{
    // "es-MX" stops at its exact rule and gets sublanguage 2, while "es-AR" fails the exact rules
    // and falls to the prefix "es" with 21. With the prefix first, both would get 21.
    for (const TagRule& rule : kRules) {
        if (Matches(rule, tag)) {
            abbreviation = QLatin1String(rule.codes.abbreviation);
            primaryLanguageId = rule.codes.primaryLanguageId;
            sublanguageId = rule.codes.sublanguageId;
            return true;
        }
    }
    // An empty tag ends here, and so does a plain "zh", because the Chinese rules compare whole
    // tags.
    return false;
}

QString GetLanguageAbbreviationForTag(const QString& tag)
{
    // Preset before the lookup, which writes its outputs only on a match, so this default survives
    // a miss and the returned flag can be ignored. The two ids exist only to make the call.
    QString abbreviation = QStringLiteral("enu");
    int primaryLanguageId = 0;
    int sublanguageId = 0;
    LookupLanguageCodes(tag, abbreviation, primaryLanguageId, sublanguageId);
    return abbreviation;
}
