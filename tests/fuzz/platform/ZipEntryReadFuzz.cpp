// Archives from outside (workbooks, downloads): the first line names an
// entry, the rest is the archive. Reading must answer false or at most the
// cap of bytes, for the named entry and for every other, and never crash.
#include "platform/zip/ZipArchiveReader.h"
#include "platform/zip/ZipLimits.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

namespace {

void CheckEntryRead(const Platform::ZipArchiveReader& archive, qint64 index)
{
    QByteArray bytes;
    QString error;
    const bool read = archive.ReadEntry(index, bytes, error);
    if (bytes.size() > Platform::MaxZipEntryBytes || (!read && (!bytes.isEmpty() || error.isEmpty())))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int lineEnd = input.indexOf('\n');
    const QByteArray name = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray archiveBytes = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.zip"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(archiveBytes) != archiveBytes.size())
        return 0;
    file.close();

    Platform::ZipArchiveReader archive;
    QString error;
    if (!archive.Open(path, error)) {
        if (error.isEmpty() || archive.IsOpen())
            std::abort();
        return 0;
    }
    const qint64 named = archive.FindEntry(QString::fromUtf8(name));
    if (named >= 0)
        CheckEntryRead(archive, named);
    // The other entries, a few of them, and indexes past the last.
    for (qint64 index = 0; index < 8; ++index)
        CheckEntryRead(archive, index);
    CheckEntryRead(archive, -1);
    return 0;
}
