// The settings file from outside: the bytes as .XBinfo.json, then a read and
// a write of one setting. Afterwards the file is the bytes untouched (the
// write refused) or one whole JSON object that holds the new setting and,
// when the bytes were an object, every setting they held.
#include "app/bridge/files/FileBytes.h"
#include "app/bridge/files/SettingsFile.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    QTemporaryDir folder;
    const SettingsFile settings(folder.path().toStdString() + "/.XBinfo.json");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!WriteFileBytes(settings.Path(), bytes, FileWriteMode::Replace))
        std::abort();

    JsonObject before;
    const bool wasObject = settings.Read(before);
    JsonValue value;
    if (settings.Get("zoom", value) != (wasObject && before.contains("zoom")))
        std::abort();

    const bool written = settings.Set("zoom", 1.5);
    JsonObject after;
    if (!written) {
        if (ReadFileBytes(settings.Path()) != bytes)
            std::abort();
        return 0;
    }
    if (!settings.Read(after) || after.at("zoom") != JsonValue(1.5))
        std::abort();
    before["zoom"] = 1.5;
    if (wasObject && after != before)
        std::abort();
    if (!wasObject && after.size() != 1)
        std::abort();
    return 0;
}
