#include "data/parameters/ZBaseReferenceCache.h"

namespace {

constexpr double kReferenceEpsilon = 1e-9;

}  // namespace

ZBaseReferenceCache::ZBaseReferenceCache() : ZDataCache(0)
{
    SetEpsilon(kReferenceEpsilon);
}

int ZBaseReferenceCache::GetStorageType() const
{
    return ParameterReferenceCacheType;
}

std::unique_ptr<IDataStorage> ZBaseReferenceCache::Clone() const
{
    return nullptr;
}
