#pragma once

#include <QtCore/QString>

// What the data engine assigns when it starts, before it creates the library
// shim, from the interface language's string table:
// - the locale's start-up order (ZLocaleSettings::ApplyStartupSettings): the
//   user's locale, the language of the tag, the short date pattern, the date
//   and time separators and the 24-hour flag, and the decimal separator of a
//   loaded table;
// - the plus and minus texts of the number text symbols from a loaded table,
//   else "+" and "-"; always the exponent mark "E" and the times marks "x"
//   and "*";
// - the day, month and am/pm names of the date texts.
// Texts missing from the table arrive as empty texts. Runs on the data-engine
// thread.
void ApplyEngineStartTexts(const QString& interfaceLanguageTag);
