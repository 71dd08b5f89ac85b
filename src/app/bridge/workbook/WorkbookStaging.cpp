/*
 * Names the folders in which a workbook is staged and decides what may go into its archive. The
 * path functions build on each other from the app data folder down to main.xml. ArchivedExtent
 * says how much of each staged file is packed, and RefusalOfStagedTransfer tests names before a
 * copy, with the same name check that ArchiveNameCheck hands out, so that a file the archiver
 * would refuse is caught early. Nothing is cached except the constant names.
 */
#include "app/bridge/workbook/WorkbookStaging.h"

#include "app/bridge/files/FileAdapter.h"
#include "core/files/StagingFileResolver.h"
#include "platform/zip/ZipFolderArchiver.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace WorkbookStaging {

const QString& WorkbookFolderName()
{
    static const QString name = QStringLiteral("workbook");
    return name;
}

const QString& WorkspaceFolderName()
{
    static const QString name = QStringLiteral("workspace");
    return name;
}

QString Root(const QString& folderName)
{
    return QString::fromStdString(FileAdapter::getAppDataFolderPath()) + QLatin1Char('/') + folderName;
}

QString EpubFolder(const QString& folderName)
{
    return Root(folderName) + QStringLiteral("/EPUB");
}

QString ConfigFolder(const QString& folderName)
{
    return EpubFolder(folderName) + QStringLiteral("/config");
}

QString MainDocumentPath()
{
    return MainDocumentPathIn(EpubFolder(WorkbookFolderName()));
}

QString MainDocumentPathIn(const QString& epubFolder)
{
    return epubFolder + QStringLiteral("/config/main.xml");
}

// Gives the number of bytes to pack, or one of the archiver's two markers. With 4096 saved for it,
// "EPUB/config/data/Z_7.tmp" gives 4096, and without an entry it is left out;
// "EPUB/config/data/sub/Z_7.tmp" is no data cache and goes in whole.
qint64 ArchivedExtent(const QString& name, const QString& path, const QHash<QString, quint64>& savedCacheFiles)
{
    static const QString dataFolder = QStringLiteral("EPUB/config/data/");
    const QString fileName = name.mid(dataFolder.size());
    const bool isDataCache = name.startsWith(dataFolder) && !fileName.contains(QLatin1Char('/')) &&
                             fileName.startsWith(QLatin1String("Z_")) && fileName.endsWith(QLatin1String(".tmp"));
    if (!isDataCache)
        return Platform::ZipFolderArchiver::WholeFile;
    // The keys of savedCacheFiles must be cleaned absolute paths, or the lookup misses and the
    // cache file is left out.
    const auto saved = savedCacheFiles.constFind(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (saved == savedCacheFiles.constEnd())
        return Platform::ZipFolderArchiver::LeftOut;
    // Capped because a larger unsigned value would turn negative in the conversion.
    return static_cast<qint64>(std::min<quint64>(saved.value(), std::numeric_limits<qint64>::max()));
}

Platform::ZipNameComponentCheck ArchiveNameCheck()
{
    return &StagingFileResolver::RefusalOfPlainName;
}

namespace {

// The path relative to the workbook's staging root, or null when it lies
// elsewhere.
std::optional<QString> StagedRelativePath(const QString& path)
{
    // The closing "/" keeps a sibling such as "workbook2" from matching, and means that the root
    // itself does not count as inside. The comparison is on text alone; links are not resolved.
    const QString root = QDir::cleanPath(QFileInfo(Root(WorkbookFolderName())).absoluteFilePath()) + QLatin1Char('/');
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleaned.startsWith(root))
        return std::nullopt;
    return cleaned.mid(root.size());
}

}  // namespace

// Null means that nothing is refused, which includes a destination outside the staging root.
// refusedPath is filled in from the start, so only the returned reason tells whether there was a
// refusal.
const char* RefusalOfStagedTransfer(const std::string& source, const std::string& destination, QString& refusedPath)
{
    namespace fs = std::filesystem;
    refusedPath = Platform::LoggedName(QByteArray::fromStdString(destination));
    const std::optional<QString> relative = StagedRelativePath(QString::fromStdString(destination));
    if (!relative)
        return nullptr;
    if (const char* refusal = Platform::RefusalOfArchivedPath(*relative, ArchiveNameCheck()))
        return refusal;
    // With an error code passed in, the filesystem calls report failures here instead of throwing.
    std::error_code error;
    // As the copy reads it: a linked folder is copied as the folder.
    if (!fs::is_directory(fs::status(source, error)))
        return nullptr;
    const QByteArray stagedFolder = relative->toUtf8();
    for (fs::recursive_directory_iterator inner(source, error); !error && inner != fs::recursive_directory_iterator();
         inner.increment(error)) {
        // The entry's path below source is joined to the destination: with "EPUB/a" as the staged
        // folder, an entry "b/c.txt" is checked as "EPUB/a/b/c.txt".
        const std::string name = inner->path().lexically_relative(source).native();
        const char* refusal =
            Platform::RefusalOfArchivedBytes(stagedFolder + '/' + QByteArray::fromStdString(name), ArchiveNameCheck());
        if (refusal != nullptr) {
            refusedPath = Platform::LoggedName(QByteArray::fromStdString(destination + '/' + name));
            return refusal;
        }
    }
    // A failed step also ends the loop, so this test separates a folder that was walked to its end
    // from one that could not be read.
    if (error) {
        refusedPath = Platform::LoggedName(QByteArray::fromStdString(source));
        return "a folder inside cannot be read";
    }
    return nullptr;
}

// Covers the config folder itself and not its subfolders. The ending is compared by case, so
// "x.JSON" stays, and a file that cannot be removed is logged without stopping the rest.
void RemoveConfigJsonFiles()
{
    const QDir folder(ConfigFolder(WorkbookFolderName()));
    // Links are not plain files here: one that ends in ".json" stays.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(QLatin1String(".json"), Qt::CaseSensitive) && !QFile::remove(file.filePath()))
            qWarning("WorkbookStaging::RemoveConfigJsonFiles: %s cannot be removed", qUtf8Printable(file.filePath()));
    }
}

}  // namespace WorkbookStaging
