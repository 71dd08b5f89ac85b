#pragma once

#include "app/shell/QuarvoSuiteDispatcher.h"

#include <QtCore/QStringList>

// The application's view model: decides the interface language and starts
// the back end.
class KelvaneViewModel : public QuarvoSuiteDispatcher {
public:
    using QuarvoSuiteDispatcher::QuarvoSuiteDispatcher;

    // The first of the system's interface languages, then the preferences
    // file's "LanguageCode"; starts the back end with it (once) and returns
    // when the back end has started.
    void StartDispatcher(const QStringList& systemUiLanguages);

private:
    // Back-end thread.
    static void RegisterSpectrometryModule();
};
