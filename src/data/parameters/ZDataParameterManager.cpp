#include "data/parameters/ZDataParameterManager.h"

#include <atomic>

namespace {
// Made and destroyed on the data-engine thread; atomic because workers read
// the pointer while a data set answers their queries.
std::atomic<ZDataParameterManager*> g_current{nullptr};
}  // namespace

ZDataParameterManager* ZDataParameterManager::Current()
{
    return g_current.load();
}

ZDataParameterManager::ZDataParameterManager()
{
    g_current.store(this);
}

ZDataParameterManager::~ZDataParameterManager()
{
    ZDataParameterManager* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}
