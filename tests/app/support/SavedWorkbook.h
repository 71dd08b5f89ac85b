#pragma once

// The main document of a workbook the program saved, and workbooks made of a
// main document alone, as a workbook saved elsewhere would hold it.
#include "platform/zip/ZipArchiveReader.h"
#include "support/ZipTestArchive.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>

namespace AppTestSupport {

inline const QString kWorkbookMainEntry = QStringLiteral("EPUB/config/main.xml");

// The main document of a saved workbook; empty when it cannot be read.
inline QString MainDocumentOf(const std::string& workbook)
{
    Platform::ZipArchiveReader reader;
    QString error;
    QByteArray document;
    if (!reader.Open(QString::fromStdString(workbook), error) ||
        !reader.ReadEntry(reader.FindEntry(kWorkbookMainEntry), document, error))
        return {};
    return QString::fromUtf8(document);
}

// A workbook of the main document alone.
inline bool WriteWorkbook(const std::string& workbook, const QString& mainDocument)
{
    TestSupport::ZipTestEntry main;
    main.name = kWorkbookMainEntry;
    main.bytes = mainDocument.toUtf8();
    return TestSupport::WriteZipTestArchive(QString::fromStdString(workbook), {main});
}

}  // namespace AppTestSupport
