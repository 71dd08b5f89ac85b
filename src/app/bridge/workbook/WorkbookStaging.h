#pragma once

#include "platform/zip/ZipEntryNames.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <string>

// The folders a workbook lives in while it is open: the staging root
// DATA/workbook with EPUB/, EPUB/images/ and EPUB/config/ (the experiment
// staging folder, which holds main.xml), and the workspace root
// DATA/workspace with the same tree.
namespace WorkbookStaging {

const QString& WorkbookFolderName();
const QString& WorkspaceFolderName();

// DATA + "/" + folderName.
QString Root(const QString& folderName);
QString EpubFolder(const QString& folderName);
QString ConfigFolder(const QString& folderName);
// The workbook's main document.
QString MainDocumentPath();
// The main document of an unpacked EPUB folder elsewhere.
QString MainDocumentPathIn(const QString& epubFolder);

// How much of a staged file a workbook archive takes (a ZipFolderArchiver
// extent), given the cache files the saved document names with their stored
// bytes (ZSavedStorageFiles): a data cache file ("Z_….tmp" in the config
// folder's "data") its stored bytes, or nothing when the document names it
// not; every other file whole.
qint64 ArchivedExtent(const QString& name, const QString& path, const QHash<QString, quint64>& savedCacheFiles);

// The rule each part of a name in a workbook archive meets, on save and on
// open alike: a plain name from outside (StagingFileResolver).
Platform::ZipNameComponentCheck ArchiveNameCheck();

// Why a file or folder made, copied or moved to this destination below the
// workbook's staging root could not be saved in a workbook and come back
// from it as itself, or null when it could or the destination lies
// elsewhere. Every name inside a folder source is checked before anything is
// copied (they are bytes from the user's disk, which need not be UTF-8); an
// empty source checks the destination alone. The path refused, as a log
// text (Platform::LoggedName), goes to refusedPath.
const char* RefusalOfStagedTransfer(const std::string& source, const std::string& destination,
                                    QString& refusedPath);

// Deletes the plain files directly in the workbook's config folder whose
// names end in ".json" exactly; subfolders and other names stay.
void RemoveConfigJsonFiles();

}  // namespace WorkbookStaging
