// Names from the user's disk, in whatever encoding: the check must agree with
// Qt about what is UTF-8 (a name it passes comes back from a QString as the
// same bytes), the log text must hold no control character, and the whole
// name check must answer without harm.
#include "platform/zip/ZipEntryNames.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    const QByteArray name(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (Platform::IsUtf8Name(name) && QString::fromUtf8(name).toUtf8() != name)
        std::abort();
    for (const QChar character : Platform::LoggedName(name)) {
        if (character.unicode() < 0x20 || (character.unicode() >= 0x7F && character.unicode() <= 0x9F))
            std::abort();
    }
    Platform::RefusalOfArchivedBytes(name, nullptr);
    return 0;
}
