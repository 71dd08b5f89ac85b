#pragma once

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "support/CanonicalXml.h"

namespace CalculatorTest {

using TestSupport::CanonicalText;

// A document whose root is an element of the tag, for building and saving.
QDomElement NewRoot(QDomDocument& document, const QString& tag);

// The XML text parsed; its root element (null when it does not parse).
QDomElement ParseRoot(const QString& xml, QDomDocument& document);

}  // namespace CalculatorTest
