// The bytes as the module-state file of a stand-alone experiment beside a
// valid "main.xml", through the whole import (StandaloneImportFuzzEngine.h).
#include "fuzz/app/StandaloneImportFuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static StandaloneImportFuzz::Engine engine;
    engine.Import(StandaloneImportFuzz::ValidMainDocument(),
                  QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    return 0;
}
