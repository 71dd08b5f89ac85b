#pragma once

#include <QtCore/QLocale>

#include "platform/locale/ILocaleSource.h"

namespace Platform {

// Answers from a QLocale: the machine's locale by default, or one given.
class QtLocaleSource final : public ILocaleSource {
public:
    QtLocaleSource();
    explicit QtLocaleSource(const QLocale& locale);

    QString LanguageTag() const override;
    QString LanguageName() const override;
    QString DecimalSeparator() const override;
    QString ThousandsSeparator() const override;
    // Qt knows no list separator; users expect ';' wherever ',' is the
    // decimal separator, since a list of decimals would be ambiguous, else ','.
    QString ListSeparator() const override;
    QString NativeDigits() const override;

private:
    QLocale m_locale;
};

}  // namespace Platform
