#include "app/shell/KelvaneViewModel.h"

#include "app/shell/InterfaceLanguage.h"

void KelvaneViewModel::StartDispatcher(const QStringList& systemUiLanguages)
{
    const QString language = ReadPreferredLanguage(PreferencesFilePath(), SystemLanguageCode(systemUiLanguages));
    StartBackEnd(language);
}
