/*
 * Keeps one process-wide text table that is replaced as a whole and read through static lookups.
 */
#include "core/text/StringTable.h"

StringTable& StringTable::Instance()
{
    static StringTable table;
    return table;
}

QString StringTable::GetString(int id)
{
    // An unknown key gives a default-built text and, unlike operator[], adds no entry.
    return Instance().m_entries.value(QString::number(id));
}

bool StringTable::IsLoaded()
{
    return Instance().m_loaded;
}

void StringTable::Load(const QHash<int, QString>& entries)
{
    StringTable& table = Instance();
    table.m_entries.clear();
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        table.m_entries.insert(QString::number(entry.key()), entry.value());
    table.m_loaded = !entries.isEmpty();
}
