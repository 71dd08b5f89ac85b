#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QDomDocument;

// The one way XML from outside (a file, a workbook, a device's answer, the
// page) becomes a document. Qt's DOM parser recurses once per element level
// and overflows the stack on deep nesting before the caller could look at
// the result, so the text is first read by a streaming reader, which keeps
// no stack of its own, and a text nested deeper than MaxDepth is refused
// without building anything. Accepted texts are parsed exactly as
// QDomDocument::setContent parses them, without namespace processing.
class XmlDocumentLoader {
public:
    // Far above any document the program writes, far below what the DOM
    // parser's recursion survives.
    static constexpr int MaxDepth = 4096;

    // Fills the document from the bytes (UTF-8 unless they declare another
    // encoding). False, with the document emptied, when the text is nested
    // deeper than MaxDepth or is not well-formed; either is logged with
    // sourceName (the file's name, or what the text came from) and, for
    // nesting, the depth.
    static bool Load(QDomDocument& document, const QByteArray& bytes, const QString& sourceName);
    static bool Load(QDomDocument& document, const QString& text, const QString& sourceName);
};
