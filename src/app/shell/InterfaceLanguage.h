#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// How the host decides the language of the user interface.

// The system service's choice among the user's interface languages
// (WindowsService::getSystemLanguageCode).
QString SystemLanguageCode(const QStringList& uiLanguages);

// The file manager's preferences file (FileManager::getPreferencesFilePath).
QString PreferencesFilePath();

// The "LanguageCode" string of the preferences file, else the fallback. A
// file that cannot be read or is not a JSON object is logged
// ("KelvaneViewModel::StartDispatcher: Error reading language setting file: "
// and the reader's name of the error) and changes nothing; a missing file
// changes nothing either.
QString ReadPreferredLanguage(const QString& preferencesPath, const QString& fallback);
