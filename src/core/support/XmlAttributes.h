#pragma once

#include <QtCore/QString>
#include <QtXml/QDomElement>

// Typed XML attributes. Booleans are written "TRUE" and "FALSE" and read as
// true for "TRUE" or "1". Every reader answers false, leaving its output
// untouched, when the element is null, the name empty or the attribute
// missing or empty; every writer answers false when the element is null or
// the name empty.

// out = (value is "TRUE" or "1"), case-sensitive; any other text reads false.
bool ReadBoolAttribute(const QDomElement& element, const QString& name, bool& out);

// out = the value as a double, 0 when it does not convert; answers whether it
// converted.
bool ReadDoubleAttribute(const QDomElement& element, const QString& name, double& out);

// out = the value as a decimal integer; out stays untouched when the text is
// not one.
bool ReadIntAttribute(const QDomElement& element, const QString& name, int& out);

bool WriteBoolAttribute(QDomElement element, const QString& name, bool value);

// Writes the shortest text that reads back to the same double.
bool WriteDoubleAttribute(QDomElement element, const QString& name, double value);

bool WriteIntAttribute(QDomElement element, const QString& name, int value);

// A new element with the tag, created in the parent's document and appended
// as its last child; the parent itself when the tag is empty, and a null
// element when the parent is null.
QDomElement AppendChildElement(QDomElement parent, const QString& tag);
