// Data URLs from the page become files: whatever the text, only the file it
// is saved to may be written, and a reported success leaves that file there.
#include "app/bridge/files/FileAdapter.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <string>

namespace {

// Every path below the folder, relative to it.
QSet<QString> RelativePathsBelow(const QString& folder)
{
    QSet<QString> paths;
    // Hidden and System bring in dot files and, on Unix, broken links, so a stray one cannot slip
    // past the check; folders are listed as well as files.
    QDirIterator entry(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (entry.hasNext())
        paths.insert(QDir(folder).relativeFilePath(entry.next()));
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    // Made anew for each input and deleted on return, so no file of an earlier input can satisfy
    // or fail the checks.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    // Built with its size, so zero bytes inside the input are kept.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string root = folder.path().toStdString();

    // Neither "shots" nor "appended" exists at this point; the calls start without a parent
    // folder.
    const bool png = FileAdapter::saveScreenshotToDisk(0, text, root + "/shots/png.png");
    const bool jpeg = FileAdapter::saveScreenshotToDisk(1, text, root + "/shots/jpeg.jpg");
    const bool appended = FileAdapter::appendBase64(root + "/appended/data.bin", text);

    const QSet<QString> allowed{QStringLiteral("shots"), QStringLiteral("shots/png.png"),
                                QStringLiteral("shots/jpeg.jpg"), QStringLiteral("appended"),
                                QStringLiteral("appended/data.bin")};
    const QSet<QString> written = RelativePathsBelow(folder.path());
    // A subset test: nothing written passes, while an extra "shots/png.png.tmp" aborts.
    if (!allowed.contains(written))
        std::abort();
    const auto isFile = [&folder](const char* name) { return QFileInfo(folder.filePath(QLatin1String(name))).isFile(); };
    // Checked one way only: a false result may still leave its file behind, but true with a
    // missing file or a folder in its place aborts.
    if ((png && !isFile("shots/png.png")) || (jpeg && !isFile("shots/jpeg.jpg")) ||
        (appended && !isFile("appended/data.bin")))
        std::abort();
    return 0;
}
