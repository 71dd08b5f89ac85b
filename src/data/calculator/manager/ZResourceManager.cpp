/*
 * Looks up function names and aliases by position for callers that walk the registry with an index
 * from 0 to the matching count.
 */
#include "data/calculator/manager/ZResourceManager.h"

#include <iterator>

ZResourceManager& ZResourceManager::Instance()
{
    static ZResourceManager registry;
    return registry;
}

void ZResourceManager::GetNamesAt(int i, QStringList& names, int& functionId) const
{
    names.clear();
    if (i < 0 || i >= m_names.size())
        return;
    auto entry = m_names.constBegin();
    std::advance(entry, i);
    functionId = entry.key();
    names = entry.value();
    // With three languages and the names {"A", "B"}, the result is {"A", "B", "B"}; an empty list
    // stays empty, since it has no last name to repeat.
    while (!names.isEmpty() && names.size() < m_languages.size())
        names.append(names.last());
}

bool ZResourceManager::GetAliasAt(int i, QString& functionName, quint16& languageId, QString& alias) const
{
    if (i < 0 || i >= m_aliases.size())
        return false;
    const Alias& entry = m_aliases.at(i);
    const QStringList names = m_names.value(entry.functionId);
    if (names.isEmpty())
        return false;
    functionName = names.first();
    languageId = entry.languageId;
    alias = entry.alias;
    return true;
}

void ZResourceManager::Clear()
{
    m_languages.clear();
    m_names.clear();
    m_aliases.clear();
}
