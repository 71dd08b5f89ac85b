/*
 * Picks the interface language, starts the back end with it, then registers the spectrometry
 * factory on the back-end thread.
 */
#include "app/shell/KelvaneViewModel.h"

#include "app/shell/InterfaceLanguage.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"

void KelvaneViewModel::StartDispatcher(const QStringList& systemUiLanguages)
{
    const QString language = ReadPreferredLanguage(PreferencesFilePath(), SystemLanguageCode(systemUiLanguages));
    StartBackEnd(language);
    // Waits for the work to run, which also means the start item queued by StartBackEnd has run
    // before it.
    PostWorkOnThread(&KelvaneViewModel::RegisterSpectrometryModule);
}

void KelvaneViewModel::RegisterSpectrometryModule()
{
    RegisterSpectrometryViewModelFactory();
}
