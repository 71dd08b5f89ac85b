#pragma once

#include <QtCore/QString>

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

// Deletes the plain files directly in the workbook's config folder whose
// names end in ".json" exactly; subfolders and other names stay.
void RemoveConfigJsonFiles();

}  // namespace WorkbookStaging
