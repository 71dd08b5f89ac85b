/*
 * Loads XML into a DOM document in two passes over the same text. IsLoadable first streams through
 * it, counting nesting and looking for syntax errors; only then does LoadText let the DOM parser
 * build the tree. Both public overloads share this path, and a refusal in either pass is logged
 * and leaves the document empty.
 */
#include "core/support/XmlDocumentLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomDocument>

namespace {

void LogRefusal(const QString& sourceName, const QString& reason, qint64 line, qint64 column)
{
    qWarning().noquote() << QStringLiteral("XmlDocumentLoader::Load: %1: %2 at line %3, column %4; not loaded")
                                .arg(sourceName, reason)
                                .arg(line)
                                .arg(column);
}

// Reads the whole text once without building it; false, logged, when it is
// nested too deep or is not XML.
bool IsLoadable(QXmlStreamReader& reader, const QString& sourceName)
{
    // With namespace processing on, the reader would refuse undeclared prefixes that the DOM parse
    // below accepts.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The count rises only on start elements, and the root counts as 1: depth 4096 passes,
        // 4097 is refused.
        if (token == QXmlStreamReader::StartElement && ++depth > XmlDocumentLoader::MaxDepth) {
            LogRefusal(sourceName,
                       QStringLiteral("elements nested %1 deep, more than %2").arg(depth).arg(XmlDocumentLoader::MaxDepth),
                       reader.lineNumber(), reader.columnNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // atEnd() is also true after an error, so leaving the loop does not yet mean that the text was
    // well-formed.
    if (reader.hasError()) {
        LogRefusal(sourceName, reader.errorString(), reader.lineNumber(), reader.columnNumber());
        return false;
    }
    return true;
}

template <class Text>
bool LoadText(QDomDocument& document, const Text& text, const QString& sourceName)
{
    QXmlStreamReader reader(text);
    // Cleared before the check, so a refused text does not leave the previous content behind.
    document.clear();
    if (!IsLoadable(reader, sourceName))
        return false;
    QString error;
    int line = 0;
    int column = 0;
    if (document.setContent(text, &error, &line, &column))
        return true;
    LogRefusal(sourceName, error, line, column);
    document.clear();
    return false;
}

}  // namespace

bool XmlDocumentLoader::Load(QDomDocument& document, const QByteArray& bytes, const QString& sourceName)
{
    return LoadText(document, bytes, sourceName);
}

bool XmlDocumentLoader::Load(QDomDocument& document, const QString& text, const QString& sourceName)
{
    return LoadText(document, text, sourceName);
}
