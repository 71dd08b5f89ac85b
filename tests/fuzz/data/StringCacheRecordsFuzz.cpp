// The text cache's file of variable-length records, as a workbook brings
// it: loading checks every record against the bytes there, and the loaded
// texts are read, edited and saved.
#include <cstdint>

#include "data/storage/ZStringCache.h"
#include "fuzz/data/StorageWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    QDomDocument document;
    const QDomElement element = FuzzSupport::CacheFileElement(data, size, size, document);
    ZStringCache cache;
    cache.LoadFromXml(element);
    FuzzSupport::Workout(cache);
    cache.AppendString(ZStringDataValue(QStringLiteral("appended")));
    FuzzSupport::ReadWindows(cache);
    return 0;
}
