// The shipped quick-start list from outside: the bytes become quickStart.json
// in the bundle folder, and "getDeviceQuickStartList" reads it against the
// running hardware. The answer is an array of labs, or null when a group or
// item is not an object; never a crash.
#include "fuzz/app/SensorHandlerFuzzEngine.h"

#include <QtCore/QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static SensorHandlerFuzz::Engine engine;
    QFile list(engine.Bundle() + QStringLiteral("/quickStart.json"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    list.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    list.close();
    engine.Answer("getDeviceQuickStartList", JsonObject());
    return 0;
}
