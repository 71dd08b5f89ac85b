// versions.txt of the firmware folder: the table loads from it, the image
// reader looks a file up in it and every token parses, whatever the text;
// no version part may spill into the other half.
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

#include "fuzz/support/FuzzEnvironment.h"
#include "core/firmware/FirmwareImage.h"
#include "updates/table/FirmwareTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static const QTemporaryDir folder;
    const QString versionsPath = folder.path() + QStringLiteral("/versions.txt");
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    {
        QFile file(versionsPath);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(text);
    }
    FirmwareTable table;
    table.LoadVersions(versionsPath);
    ReadVersionsFile(folder.path() + QStringLiteral("/cablet_main.hex"));
    for (const QString& token : QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")))) {
        const quint32 version = ParseFirmwareVersion(token);
        const QStringList parts = token.mid(token.indexOf(QLatin1Char(':')) + 1).split(QLatin1Char('.'));
        if (parts.size() < 2 && (version & 0xFFFF) != 0)
            std::abort();
    }
    return 0;
}
