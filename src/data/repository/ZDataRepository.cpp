#include "data/repository/ZDataRepository.h"

#include "data/parameters/ZDataParameterManager.h"

#include <atomic>

namespace {
std::atomic<ZDataRepository*> g_instance{nullptr};
}  // namespace

ZDataRepository* ZDataRepository::Instance()
{
    return g_instance.load();
}

ZDataParameterManager* ZDataRepository::GetDataParameterManager()
{
    return ZDataParameterManager::Current();
}

ZDataRepository::ZDataRepository()
{
    g_instance.store(this);
}

ZDataRepository::~ZDataRepository()
{
    ZDataRepository* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}
