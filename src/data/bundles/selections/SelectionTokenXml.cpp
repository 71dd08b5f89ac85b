/*
 * Stores a data token in one XML attribute as text and reads it back, giving the null token when
 * the text does not decode.
 */
#include "data/bundles/selections/SelectionTokenXml.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace {

const QString kTokenAttribute = QStringLiteral("SelectionDataToken");

}  // namespace

void WriteSelectionToken(QDomElement& element, const ZDataToken& token)
{
    element.setAttribute(kTokenAttribute, QString::fromLatin1(token.ToByteArray().toBase64()));
}

ZDataToken ReadSelectionToken(const QDomElement& element)
{
    const QByteArray text = element.attribute(kTokenAttribute).toLatin1();
    // Strict decoding rejects the whole text at the first bad character; the lenient default would
    // skip it and build a wrong token.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return ZDataToken();
    // A decoded text too short for a token gives the null token.
    return ZDataToken(*decoded);
}
