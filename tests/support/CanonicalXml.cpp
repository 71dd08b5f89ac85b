/*
 * Turns an element tree into one string for comparison, by recursion over child elements that
 * skips text and comments between them.
 */
#include "support/CanonicalXml.h"

#include <QtCore/QStringList>
#include <QtXml/QDomNamedNodeMap>

namespace TestSupport {

QString CanonicalText(const QDomElement& element)
{
    if (element.isNull())
        return QStringLiteral("(null)");
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.name() + QStringLiteral("=\"") + attribute.value() + QLatin1Char('"');
    }
    // DOM attribute maps promise no order, so b="2" a="1" and a="1" b="2" must both become the
    // latter here; child elements keep document order.
    attributes.sort();
    QString text = QLatin1Char('<') + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' ')) +
                   QLatin1Char('>');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += CanonicalText(child);
    return text + QStringLiteral("</>");
}

}  // namespace TestSupport
