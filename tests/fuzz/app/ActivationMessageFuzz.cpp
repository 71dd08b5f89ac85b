// The line a later start of the program sends to the running one: whatever
// the bytes, at most one activation comes out, it names only absolute paths,
// and written again it reads back the same.
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/appinstance/ActivationMessage.h"

#include <QtCore/QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2 * Platform::kMaximumActivationLineLength)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const std::optional<Platform::Activation> activation = Platform::ParseActivationLine(line);
    if (!activation)
        return 0;
    if (activation->kind == Platform::Activation::Kind::Launch) {
        if (!activation->files.isEmpty())
            std::abort();
    } else {
        if (activation->files.isEmpty())
            std::abort();
        for (const QString& file : activation->files) {
            if (!QDir::isAbsolutePath(file))
                std::abort();
        }
    }
    QByteArray written = Platform::FormatActivationLine(*activation);
    written.chop(1);
    if (Platform::ParseActivationLine(written) != activation)
        std::abort();
    return 0;
}
