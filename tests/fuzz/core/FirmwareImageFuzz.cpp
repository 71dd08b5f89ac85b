// Firmware files from the firmware folder: every reader must stay inside its
// window, whatever the lines, and give an image no longer than it promised.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

#include "fuzz/support/FuzzEnvironment.h"
#include "core/firmware/FirmwareImage.h"

namespace {

struct Window {
    quint32 base;
    quint32 size;
};

// A device flash at 0, a window high in the address space and a RAM window.
constexpr Window kWindows[] = {{0, 0x10000}, {0xFFFFFF00u, 0x100}, {0x200, 0x1000}};

QString WriteInput(const QTemporaryDir& folder, const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = folder.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static const QTemporaryDir folder;
    for (const char* name : {"fuzz.hex", "fuzz.srec", "fuzz.cyacd"}) {
        const QString path = WriteInput(folder, QString::fromLatin1(name), data, size);
        for (const Window& window : kWindows) {
            FirmwareImage image;
            const bool loaded = image.Load(path, window.base, window.size, 0xFF);
            if (image.bytes.size() > static_cast<qint64>(window.size) + 256)
                std::abort();
            if (loaded != (image.error == FirmwareImageNoError))
                std::abort();
        }
    }
    FirmwareImage raw;
    const bool rawLoaded = raw.LoadRaw(WriteInput(folder, QStringLiteral("fuzz.rbf"), data, size));
    if (rawLoaded && raw.bytes.size() > static_cast<qint64>(size))
        std::abort();
    return 0;
}
