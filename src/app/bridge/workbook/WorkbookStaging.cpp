#include "app/bridge/workbook/WorkbookStaging.h"

#include "app/bridge/files/FileAdapter.h"
#include "core/files/StagingFileResolver.h"
#include "platform/zip/ZipFolderArchiver.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <limits>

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

qint64 ArchivedExtent(const QString& name, const QString& path, const QHash<QString, quint64>& savedCacheFiles)
{
    static const QString dataFolder = QStringLiteral("EPUB/config/data/");
    const QString fileName = name.mid(dataFolder.size());
    const bool isDataCache = name.startsWith(dataFolder) && !fileName.contains(QLatin1Char('/')) &&
                             fileName.startsWith(QLatin1String("Z_")) && fileName.endsWith(QLatin1String(".tmp"));
    if (!isDataCache)
        return Platform::ZipFolderArchiver::WholeFile;
    const auto saved = savedCacheFiles.constFind(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (saved == savedCacheFiles.constEnd())
        return Platform::ZipFolderArchiver::LeftOut;
    return static_cast<qint64>(std::min<quint64>(saved.value(), std::numeric_limits<qint64>::max()));
}

Platform::ZipNameComponentCheck ArchiveNameCheck()
{
    return &StagingFileResolver::RefusalOfPlainName;
}

const char* RefusalOfStagedPath(const QString& path)
{
    const QString root = QDir::cleanPath(QFileInfo(Root(WorkbookFolderName())).absoluteFilePath()) + QLatin1Char('/');
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleaned.startsWith(root))
        return nullptr;
    return Platform::RefusalOfArchivedPath(cleaned.mid(root.size()), ArchiveNameCheck());
}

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
