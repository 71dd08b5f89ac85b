#pragma once

#include "platform/locale/ILocaleSource.h"

namespace Platform {

// A locale whose answers a test fills in. Installs itself for its lifetime;
// starts as the neutral "C" locale.
class SimulatedLocaleSource final : public ILocaleSource {
public:
    struct Answers {
        QString languageTag = QStringLiteral("C");
        QString languageName = QStringLiteral("C");
        QString decimalSeparator = QStringLiteral(".");
        QString thousandsSeparator = QStringLiteral(",");
        QString listSeparator = QStringLiteral(",");
        QString nativeDigits = QStringLiteral("0123456789");
    };

    SimulatedLocaleSource();
    explicit SimulatedLocaleSource(const Answers& answers);
    ~SimulatedLocaleSource() override;
    SimulatedLocaleSource(const SimulatedLocaleSource&) = delete;
    SimulatedLocaleSource& operator=(const SimulatedLocaleSource&) = delete;

    // Changes what later queries answer.
    Answers& Set();

    QString LanguageTag() const override;
    QString LanguageName() const override;
    QString DecimalSeparator() const override;
    QString ThousandsSeparator() const override;
    QString ListSeparator() const override;
    QString NativeDigits() const override;

private:
    Answers m_answers;
};

}  // namespace Platform
