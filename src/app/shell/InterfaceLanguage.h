#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// How the host decides the language of the user interface.

// The first of the user's interface languages; "en-US" when there is none,
// or when it is the "C" locale.
QString SystemLanguageCode(const QStringList& uiLanguages);

// The preferences file of the host: "preferences.json" in the data folder.
QString PreferencesFilePath();

// The "LanguageCode" string of the preferences file, else the fallback. A
// file that cannot be read or is not a JSON object is logged
// ("KelvaneViewModel::StartDispatcher: Error reading language setting file: "
// and the reader's name of the error) and changes nothing; a missing file
// changes nothing either.
QString ReadPreferredLanguage(const QString& preferencesPath, const QString& fallback);
