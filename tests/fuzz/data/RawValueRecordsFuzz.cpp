// The numeric cache's file of 12-byte value records: any bytes load as
// records (a short tail is cut off), and reads, searches and edits of them
// keep the counts consistent.
#include <cstdint>

#include "data/storage/ZDataCache.h"
#include "fuzz/data/StorageWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    QDomDocument document;
    const QDomElement element = FuzzSupport::CacheFileElement(data, size, size / 12 + 1, document);
    ZDataCache cache;
    cache.LoadFromXml(element);
    FuzzSupport::Workout(cache);
    const std::unique_ptr<IDataStorage> clone = cache.Clone();
    if (clone)
        FuzzSupport::ReadWindows(*clone);
    return 0;
}
