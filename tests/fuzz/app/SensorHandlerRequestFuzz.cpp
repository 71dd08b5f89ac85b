// The params of a sensor-handler request from outside: the bytes, read as
// JSON (or null when they are no JSON), go as "params" to every method of
// the handler's table on the running hardware manager with the on-board
// interface and fake sensors of the ids the handler treats apart. Every
// request must get exactly one answer.
#include "fuzz/app/SensorHandlerFuzzEngine.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static SensorHandlerFuzz::Engine engine;
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None)
        params = JsonValue();
    for (const SensorHandler::MethodEntry& entry : SensorHandler::MethodEntries())
        engine.Answer(std::string(entry.name), params);
    return 0;
}
