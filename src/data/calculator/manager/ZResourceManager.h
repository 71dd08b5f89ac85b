#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

// Translated names of the built-in functions: per language (a LANGID) the
// name of each function id, and extra aliases. One registry for the whole
// process; nothing in the program fills it, so it stays empty and switching
// localized names on or off changes nothing. Data-engine thread only.
class ZResourceManager {
public:
    struct Alias {
        int functionId = 0;
        quint16 languageId = 0;
        QString alias;
    };

    static ZResourceManager& Instance();

    ZResourceManager() = default;
    ZResourceManager(const ZResourceManager&) = delete;
    ZResourceManager& operator=(const ZResourceManager&) = delete;
    virtual ~ZResourceManager() = default;

    // Position k of the list is language k of every name list.
    QList<quint16> GetLanguages() const { return m_languages; }
    int GetFunctionCount() const { return m_names.size(); }
    // The i-th function id in the hash's key order and its names, padded to
    // the language count with its last name; out of range: names empty,
    // functionId unchanged.
    void GetNamesAt(int i, QStringList& names, int& functionId) const;
    int GetAliasCount() const { return m_aliases.size(); }
    // functionName is the function's name in language 0; false when i is out
    // of range or the function has no names.
    bool GetAliasAt(int i, QString& functionName, quint16& languageId, QString& alias) const;

    // ---- Filling (the program itself never does) ----
    void SetLanguages(const QList<quint16>& languages) { m_languages = languages; }
    void SetNames(int functionId, const QStringList& names) { m_names.insert(functionId, names); }
    void AddAlias(const Alias& alias) { m_aliases.append(alias); }
    void Clear();

private:
    QList<quint16> m_languages;
    QHash<int, QStringList> m_names;
    QList<Alias> m_aliases;
};
