#pragma once

#include <QtCore/QString>

namespace Platform {

// What the operating system reports about the user's default locale. Every
// answer is text, as the locale services hand it out; the core library turns
// it into its own records.
class ILocaleSource {
public:
    virtual ~ILocaleSource() = default;

    // Language and territory as a language tag, for example "en-US"; "C" for
    // the neutral locale.
    virtual QString LanguageTag() const = 0;
    // The language's name for display, for example "English (United States)".
    virtual QString LanguageName() const = 0;
    virtual QString DecimalSeparator() const = 0;
    virtual QString ThousandsSeparator() const = 0;
    // The separator between items of a list, for example between CSV cells.
    virtual QString ListSeparator() const = 0;
    // The locale's ten digit characters, zero first.
    virtual QString NativeDigits() const = 0;
};

// The locale source the process reads: the machine's locale unless a test
// installed another.
const ILocaleSource& CurrentLocaleSource();

// Installs a locale source (null restores the machine's). The source must
// outlive its installation.
void InstallLocaleSource(const ILocaleSource* source);

}  // namespace Platform
