/*
 * Hands out random UUIDs through one shared instance, built by the first Instance() call; saving
 * writes nothing and loading accepts any element.
 */
#include "core/support/ZExperimentUIDManager.h"

ZExperimentUIDManager& ZExperimentUIDManager::Instance()
{
    static ZExperimentUIDManager instance;
    return instance;
}

QUuid ZExperimentUIDManager::CreateUID() const
{
    return QUuid::createUuid();
}

void ZExperimentUIDManager::SaveToXml(QDomElement&) const {}

bool ZExperimentUIDManager::LoadFromXml(const QDomElement&)
{
    return true;
}
