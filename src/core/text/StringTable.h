#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// The process-wide table of localised texts, keyed by the decimal text of an
// integer id. It is created empty on first use and nothing in the back end
// fills it, so every lookup answers an empty text and callers fall back to
// their built-in texts.
class StringTable {
public:
    // The text stored under the id, or an empty text.
    static QString GetString(int id);

    // Whether a language's texts were loaded into the table.
    static bool IsLoaded();

    // Replaces the table with a language's texts; an empty set leaves no
    // language loaded. Not guarded: call it before other threads read the
    // table.
    static void Load(const QHash<int, QString>& entries);

private:
    StringTable() = default;
    static StringTable& Instance();

    QHash<QString, QString> m_entries;
    bool m_loaded = false;
};
