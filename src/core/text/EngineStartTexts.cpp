/*
 * Copies the interface language's texts from the string table into the process-wide holders that
 * number and date formatting read. The entry point at the end applies the locale settings first,
 * then the number symbols, then the date names. The table is read once per run, so a language
 * loaded afterwards changes neither symbols nor names until they are applied again.
 */
#include "core/text/EngineStartTexts.h"

#include <QtCore/QStringList>

#include "core/text/DateTimeFormats.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/StringTable.h"
#include "core/text/ZLocaleSettings.h"

namespace {

// Ids of the string table.
constexpr int kPlusTextId = 15077;
constexpr int kMinusTextId = 15080;
constexpr int kFirstLongDayNameId = 36000;    // Sunday first
constexpr int kFirstShortDayNameId = 36007;
constexpr int kFirstLongMonthNameId = 36021;  // January first
constexpr int kFirstShortMonthNameId = 36033;
constexpr int kAmTextId = 36057;
constexpr int kUpperAmTextId = 36058;
constexpr int kPmTextId = 20084;
constexpr int kUpperPmTextId = 20085;
constexpr int kDaysPerWeek = 7;
constexpr int kMonthsPerYear = 12;

// The ids are consecutive: 36000 with a count of 7 reads 36000 to 36006. A missing id still adds
// an empty text, so the list keeps the exact size that the name setters demand.
QStringList StringsFrom(int firstId, int count)
{
    QStringList texts;
    for (int id = firstId; id < firstId + count; ++id) {
        texts.append(StringTable::GetString(id));
    }
    return texts;
}

void ApplyNumberSymbols()
{
    NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    // The test covers the table as a whole, not the two ids: the plain signs stand in only when no
    // language is loaded.
    if (StringTable::IsLoaded()) {
        symbols.plusText = StringTable::GetString(kPlusTextId);
        symbols.minusText = StringTable::GetString(kMinusTextId);
    } else {
        symbols.plusText = QStringLiteral("+");
        symbols.minusText = QStringLiteral("-");
    }
    symbols.exponentMark = QStringLiteral("E");
    symbols.timesMark = QStringLiteral("x");
    symbols.starTimesMark = QStringLiteral("*");
}

void ApplyDateTimeNames()
{
    SetLongDayNames(StringsFrom(kFirstLongDayNameId, kDaysPerWeek));
    SetShortDayNames(StringsFrom(kFirstShortDayNameId, kDaysPerWeek));
    SetLongMonthNames(StringsFrom(kFirstLongMonthNameId, kMonthsPerYear));
    SetShortMonthNames(StringsFrom(kFirstShortMonthNameId, kMonthsPerYear));
    // The am and pm ids lie in separate ranges, so these four are read one by one.
    SetAmText(StringTable::GetString(kAmTextId));
    SetUpperAmText(StringTable::GetString(kUpperAmTextId));
    SetPmText(StringTable::GetString(kPmTextId));
    SetUpperPmText(StringTable::GetString(kUpperPmTextId));
}

}  // namespace

void ApplyEngineStartTexts(const QString& interfaceLanguageTag)
{
    ZLocaleSettings::Instance().ApplyStartupSettings(interfaceLanguageTag);
    ApplyNumberSymbols();
    ApplyDateTimeNames();
}
