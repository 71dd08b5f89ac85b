#include "data/bundles/ZSelectionManager.h"

// The manager keeps no scopes yet, so there is no "SelectionScopeID" to write.
void ZSelectionManager::SaveToXml(QDomElement&) const {}

bool ZSelectionManager::LoadFromXml(const QDomElement&)
{
    return true;
}
