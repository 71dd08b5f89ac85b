#include "data/values/ZRestoredSensorList.h"

ZRestoredSensorList& ZRestoredSensorList::Instance()
{
    static ZRestoredSensorList list;
    return list;
}

void ZRestoredSensorList::Add(const QString& name)
{
    if (!m_names.contains(name))
        m_names.append(name);
}

bool ZRestoredSensorList::Contains(const QString& name) const
{
    return m_names.contains(name);
}
