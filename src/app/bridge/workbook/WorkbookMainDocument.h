#pragma once

#include <QtCore/QString>

class IWorkbookSections;

// The workbook's main document, "main.xml": the sections every library
// writes about itself under one root, and the reader that hands each back
// to its owner. Runs on the data-engine thread.
class WorkbookMainDocument {
public:
    static const QString& DefaultRootName();

    // Builds the document (stopping a running sampling first) and writes it
    // whole or not at all. False, logged, when the file cannot be written.
    static bool Write(IWorkbookSections& sections, const QString& path);

    // Hands the document's sections to their owners in reading order; a
    // missing section hands over an empty element. A missing file, or one
    // the XML loader refuses, resumes detection, is logged and read as
    // nothing. Answers whether the document was read.
    static bool Read(IWorkbookSections& sections, const QString& path, const QString& rootName);

    // Whether the file loads and its root has the name; error says why not.
    // Nothing is handed to anyone.
    static bool Check(const QString& path, const QString& rootName, QString& error);
};
