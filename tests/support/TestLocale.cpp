/*
 * Builds the simulated locale answers for each kind and resets the process-wide text settings to
 * match. The order in the constructor matters: the locale settings are refreshed first, because
 * the decimal separator of the number symbols is read from them.
 */
#include "support/TestLocale.h"

#include "core/text/DateTimeFormats.h"
#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatter.h"

namespace TestSupport {

QString ArabicIndicDigits()
{
    // In order of value, so the index is the digit: index 3 holds U+0663.
    return QString::fromUtf16(u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669");
}

Platform::SimulatedLocaleSource::Answers TestLocale::AnswersOf(LocaleKind kind)
{
    Platform::SimulatedLocaleSource::Answers answers;
    switch (kind) {
    case LocaleKind::Neutral:
        // Keeps the answers as they are built by default.
        break;
    case LocaleKind::German:
        answers.languageTag = QStringLiteral("de-DE");
        answers.languageName = QStringLiteral("Deutsch (Deutschland)");
        answers.decimalSeparator = QStringLiteral(",");
        answers.thousandsSeparator = QStringLiteral(".");
        answers.listSeparator = QStringLiteral(";");
        break;
    case LocaleKind::Arabic:
        answers.languageTag = QStringLiteral("ar-EG");
        answers.languageName = QStringLiteral("Arabic (Egypt)");
        answers.decimalSeparator = QString(QChar(0x066B));
        answers.thousandsSeparator = QString(QChar(0x066C));
        answers.nativeDigits = ArabicIndicDigits();
        break;
    }
    return answers;
}

TestLocale::TestLocale(LocaleKind kind) : m_source(AnswersOf(kind))
{
    ZLocaleSettings& locale = ZLocaleSettings::Instance();
    locale.ResetFromSystem();

    NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    // A fresh object drops whatever an earlier test changed. The separator is set after this, or
    // the assignment would wipe it.
    symbols = NumberTextSymbols();
    symbols.AssignLibraryTexts();
    SetDecimalSeparator(locale.GetDecimalSeparator());

    DateTimeTexts::Shared() = DateTimeTexts();
    SetDateTimeTimeZone(0);
    // Comes last, once the separator, date texts and zone have their new values.
    ZNumberFormatter::UpdateDateTimeFormatsAndSeparators();
}

void TestLocale::SetDecimalSeparator(const QString& separator)
{
    NumberTextSymbols::Shared().decimalSeparator = separator;
}

}  // namespace TestSupport
