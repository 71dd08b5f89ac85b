/*
 * Reads and writes typed values as attributes of DOM elements. The readers fetch their text
 * through ReadableAttribute, where a null element, an empty name and a missing attribute all end
 * as empty text, which they refuse. The writers turn the value into text and leave the element and
 * name checks to WriteAttributeText.
 */
#include "core/support/XmlAttributes.h"

#include <QtCore/QLocale>

namespace {

const QString kTrueText = QStringLiteral("TRUE");
const QString kFalseText = QStringLiteral("FALSE");

// The attribute's text, or an empty text when it cannot be read.
QString ReadableAttribute(const QDomElement& element, const QString& name)
{
    if (element.isNull() || name.isEmpty())
        return QString();
    return element.attribute(name);
}

bool WriteAttributeText(QDomElement& element, const QString& name, const QString& text)
{
    if (element.isNull() || name.isEmpty())
        return false;
    element.setAttribute(name, text);
    return true;
}

}  // namespace

bool ReadBoolAttribute(const QDomElement& element, const QString& name, bool& out)
{
    const QString text = ReadableAttribute(element, name);
    if (text.isEmpty())
        return false;
    // Any other non-empty text, "true" included, sets false and still counts as read.
    out = text == kTrueText || text == QLatin1String("1");
    return true;
}

bool ReadDoubleAttribute(const QDomElement& element, const QString& name, double& out)
{
    const QString text = ReadableAttribute(element, name);
    if (text.isEmpty())
        return false;
    bool converted = false;
    // Assigned before the outcome is known, so text that does not convert overwrites out although
    // the answer is false; ReadIntAttribute keeps the old value instead.
    out = text.toDouble(&converted);
    return converted;
}

bool ReadIntAttribute(const QDomElement& element, const QString& name, int& out)
{
    const QString text = ReadableAttribute(element, name);
    if (text.isEmpty())
        return false;
    bool converted = false;
    const int value = text.toInt(&converted, 10);
    if (!converted)
        return false;
    out = value;
    return true;
}

// The element is passed by value, but copies of a QDomElement refer to the same node, so the
// caller's document changes.
bool WriteBoolAttribute(QDomElement element, const QString& name, bool value)
{
    return WriteAttributeText(element, name, value ? kTrueText : kFalseText);
}

bool WriteDoubleAttribute(QDomElement element, const QString& name, double value)
{
    return WriteAttributeText(element, name, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool WriteIntAttribute(QDomElement element, const QString& name, int value)
{
    return WriteAttributeText(element, name, QString::number(value));
}

QDomElement AppendChildElement(QDomElement parent, const QString& tag)
{
    if (tag.isEmpty() || parent.isNull())
        return parent;
    QDomElement child = parent.ownerDocument().createElement(tag);
    // createElement only ties the child to the document; it has no place in the tree until
    // appended here.
    parent.appendChild(child);
    return child;
}
