#pragma once

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace CalculatorTest {

// The element with its attributes in name order and its child elements, so
// that two saves compare whatever order the XML library keeps attributes in.
QString CanonicalText(const QDomElement& element);

// A document whose root is an element of the tag, for building and saving.
QDomElement NewRoot(QDomDocument& document, const QString& tag);

// The XML text parsed; its root element (null when it does not parse).
QDomElement ParseRoot(const QString& xml, QDomDocument& document);

}  // namespace CalculatorTest
