// Workbook archives from outside: the bytes as a .vrlab extracted into a
// fresh folder of a temporary home. The archive is refused, and the home is
// as it was, or extracted, and everything new lies inside the target.
#include "core/files/StagingFileResolver.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/zip/ZipArchiveExtractor.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

namespace {

// Every path below the folder, links listed and never followed.
QSet<QString> AbsolutePathsBelow(const QString& folder)
{
    QSet<QString> paths;
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.insert(walk.next());
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const QTemporaryDir home;
    const QString archivePath = home.filePath(QStringLiteral("input.vrlab"));
    QFile archive(archivePath);
    if (!archive.open(QIODevice::WriteOnly) ||
        archive.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return 0;
    archive.close();
    const QString target = home.filePath(QStringLiteral("workbook"));
    const QSet<QString> before = AbsolutePathsBelow(home.path());

    // Caps lowered so that a small input can reach them.
    Platform::ZipExtractionLimits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 4 * 1024 * 1024;
    const Platform::ZipArchiveExtractor extractor(&StagingFileResolver::RefusalOfPlainName, limits);
    QString error;
    const bool extracted = extractor.ExtractInto(archivePath, target, error);
    const QSet<QString> after = AbsolutePathsBelow(home.path());
    if (!extracted) {
        if (error.isEmpty() || after != before)
            std::abort();
        return 0;
    }
    for (const QString& path : after - before) {
        if (!path.startsWith(target + QLatin1Char('/')) && path != target)
            std::abort();
        if (QFileInfo(path).isSymLink())
            std::abort();
    }
    return 0;
}
