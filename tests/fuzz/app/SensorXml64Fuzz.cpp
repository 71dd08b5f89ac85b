// A sensor described by the page: the bytes go as the "sensorXml64" text
// itself and, Base64-encoded, as the XML inside it, through
// "syncHWSensorAdded" to the running hardware manager, which adds the sensor
// the XML names. Always answered, never a crash.
#include "fuzz/app/SensorHandlerFuzzEngine.h"

#include "core/support/Base64.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static SensorHandlerFuzz::Engine engine;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    engine.Answer("syncHWSensorAdded", JsonObject{{"sensorXml64", raw}});
    std::vector<char> encoded(4 * ((size + 2) / 3) + 1);
    Base64Encode(data, static_cast<int>(size), encoded.data());
    engine.Answer("syncHWSensorAdded", JsonObject{{"sensorXml64", std::string(encoded.data())}});
    return 0;
}
