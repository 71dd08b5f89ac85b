#pragma once

#include <QtCore/QString>
#include <QtXml/QDomElement>

namespace TestSupport {

// The element with its attributes in name order and its child elements, so
// that two saves compare whatever order the XML library keeps attributes in.
QString CanonicalText(const QDomElement& element);

}  // namespace TestSupport
