#pragma once

#include <QtCore/QString>

// Maps a user-interface language tag (for example "en-US") to the abbreviation
// that names its translated resources and to its Windows language ids. Tags
// are compared case-sensitively; the first rule that matches wins. Returns
// false, leaving the outputs untouched, when no rule matches.
bool LookupLanguageCodes(const QString& tag, QString& abbreviation, int& primaryLanguageId,
                         int& sublanguageId);

// The abbreviation for a tag, "enu" when no rule matches.
QString GetLanguageAbbreviationForTag(const QString& tag);
