#include <gtest/gtest.h>

#include "core/text/DateTimeFormats.h"
#include "core/text/EngineStartTexts.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/StringTable.h"
#include "core/text/ZLocaleSettings.h"
#include "support/TestLocale.h"

using TestSupport::LocaleKind;
using TestSupport::TestLocale;

namespace {

// The back end never loads the string table, so the start-up assigns the plain
// signs and every text of the table arrives empty.
TEST(EngineStartTexts, WithoutALoadedStringTable)
{
    ASSERT_FALSE(StringTable::IsLoaded());
    TestLocale locale(LocaleKind::German);
    NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    symbols = NumberTextSymbols();
    symbols.decimalSeparator = QStringLiteral(",");
    ZLocaleSettings::Instance().SetDateSeparator(QStringLiteral("."));

    ApplyEngineStartTexts(QStringLiteral("de-DE"));

    EXPECT_EQ(symbols.plusText, QStringLiteral("+"));
    EXPECT_EQ(symbols.minusText, QStringLiteral("-"));
    EXPECT_EQ(symbols.exponentMark, QStringLiteral("E"));
    EXPECT_EQ(symbols.timesMark, QStringLiteral("x"));
    EXPECT_EQ(symbols.starTimesMark, QStringLiteral("*"));
    // The rest is the library shim's to assign.
    EXPECT_TRUE(symbols.caret.isEmpty());

    const DateTimeTexts& texts = DateTimeTexts::Shared();
    EXPECT_EQ(texts.longDayNames, QStringList(QVector<QString>(7).toList()));
    EXPECT_EQ(texts.shortMonthNames, QStringList(QVector<QString>(12).toList()));
    EXPECT_TRUE(texts.amText.isEmpty());
    EXPECT_TRUE(texts.upperPmText.isEmpty());

    const ZLocaleSettings& settings = ZLocaleSettings::Instance();
    EXPECT_EQ(settings.GetLanguageAbbreviation(), QStringLiteral("dex"));
    EXPECT_TRUE(settings.GetDateSeparator().isEmpty());
    EXPECT_TRUE(settings.GetShortDatePattern().isEmpty());
    EXPECT_FALSE(settings.Uses24HourClock());
    // Without a loaded table the locale keeps the user's decimal separator.
    EXPECT_EQ(settings.GetDecimalSeparator(), QStringLiteral(","));
}

}  // namespace
