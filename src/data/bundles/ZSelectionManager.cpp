/*
 * Construction claims one process-wide pointer and destruction gives it up; lookups answer null
 * for an id without a set, point queries answer no, and block marking leaves its values alone.
 */
#include "data/bundles/ZSelectionManager.h"

#include <atomic>

namespace {

// Read by the data readers of every thread.
std::atomic<ZSelectionManager*> instance{nullptr};

}  // namespace

ZSelectionManager* ZSelectionManager::Instance()
{
    return instance.load();
}

ZSelectionManager::ZSelectionManager()
{
    instance.store(this);
}

ZSelectionManager::~ZSelectionManager()
{
    ZSelectionManager* self = this;
    // Clears the pointer only if it still names this manager, so destroying an older one leaves a
    // newer one registered.
    instance.compare_exchange_strong(self, nullptr);
}

ZSelectionSet* ZSelectionManager::FindSelectionSet(const QUuid& id)
{
    return m_sets.value(id, nullptr);
}

bool ZSelectionManager::IsPointSelected(const ZDataToken&, const QUuid&, int, const ZDataValue&)
{
    return false;
}

void ZSelectionManager::MarkSelectedValues(const ZDataToken&, const QUuid&, int, QVector<ZDataValue>&, bool) {}
