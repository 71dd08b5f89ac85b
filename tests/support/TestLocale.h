#pragma once

#include "platform/locale/SimulatedLocaleSource.h"

namespace TestSupport {

enum class LocaleKind {
    Neutral,   // "C": decimal point, Latin digits
    German,    // de-DE: decimal comma
    Arabic,    // ar-EG: Arabic-Indic digits, U+066B decimal separator
};

// Puts the process-wide locale settings, number text symbols and date texts
// into a known state while it lives: the locale of the kind, the library's
// sign and exponent texts, its decimal separator, the default day, month and
// am/pm names, the format list rebuilt, and UTC as the configured zone. Tests
// never see the machine's locale or time zone.
class TestLocale {
public:
    explicit TestLocale(LocaleKind kind = LocaleKind::Neutral);
    TestLocale(const TestLocale&) = delete;
    TestLocale& operator=(const TestLocale&) = delete;

    static Platform::SimulatedLocaleSource::Answers AnswersOf(LocaleKind kind);

    // Changes the separator that parsing and formatting use from now on.
    static void SetDecimalSeparator(const QString& separator);

private:
    Platform::SimulatedLocaleSource m_source;
};

// The Arabic-Indic digits 0 to 9.
QString ArabicIndicDigits();

}  // namespace TestSupport
