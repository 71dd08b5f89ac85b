#include "core/text/StringTable.h"

const StringTable& StringTable::Instance()
{
    static const StringTable table;
    return table;
}

QString StringTable::GetString(int id)
{
    return Instance().m_entries.value(QString::number(id));
}

bool StringTable::IsLoaded()
{
    return Instance().m_loaded;
}
