/*
 * Brings the process-wide locale settings and shared number symbols to a known state; the decimal
 * separator is set last, because assigning fresh symbols would overwrite it.
 */
#include "NeutralNumberTexts.h"

#include "core/NumberTextSymbols.h"
#include "core/ZLocaleSettings.h"

namespace TestSupport {

NeutralNumberTexts::NeutralNumberTexts()
{
    // The member m_locale is constructed before this body runs, so the settings are read with it
    // in place.
    ZLocaleSettings::Instance().ResetFromSystem();
    NumberTextSymbols& symbols = NumberTextSymbols::Shared();
    symbols = NumberTextSymbols();
    symbols.AssignLibraryTexts();
    SetDecimalSeparator(ZLocaleSettings::Instance().GetDecimalSeparator());
}

void NeutralNumberTexts::SetDecimalSeparator(const QString& separator)
{
    NumberTextSymbols::Shared().decimalSeparator = separator;
}

}  // namespace TestSupport
