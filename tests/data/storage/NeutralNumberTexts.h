#pragma once

#include <QtCore/QString>

#include "platform/locale/SimulatedLocaleSource.h"

namespace TestSupport {

// Puts the locale settings and the shared number text symbols into the state
// the data engine gives them at start-up, over a neutral locale ("."
// separator, Latin digits), so number texts never depend on the machine.
class NeutralNumberTexts {
public:
    NeutralNumberTexts();
    NeutralNumberTexts(const NeutralNumberTexts&) = delete;
    NeutralNumberTexts& operator=(const NeutralNumberTexts&) = delete;

    // Changes the separator that parsing and formatting use from now on.
    static void SetDecimalSeparator(const QString& separator);

private:
    Platform::SimulatedLocaleSource m_locale;
};

}  // namespace TestSupport
