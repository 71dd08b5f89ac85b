/*
 * Creates a root element or parses one from text in a QDomDocument passed in by the caller, and
 * returns that root.
 */
#include "data/calculator/printers/TreeXmlSupport.h"

namespace CalculatorTest {

QDomElement NewRoot(QDomDocument& document, const QString& tag)
{
    QDomElement root = document.createElement(tag);
    document.appendChild(root);
    return root;
}

QDomElement ParseRoot(const QString& xml, QDomDocument& document)
{
    return document.setContent(xml) ? document.documentElement() : QDomElement();
}

}  // namespace CalculatorTest
