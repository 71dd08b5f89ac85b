#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

// The one way a name, value or description reaches a GPX or KML document, as
// element text or attribute value; the documents' own frame texts are written
// as they are.
namespace ZExportXmlText {

// Appends the text with &, <, >, " and ' as entities, and tab, line feed and
// carriage return as character references, so that it reads back the same
// in an element and in an attribute. Characters XML cannot carry at all
// (other control characters, unpaired surrogates, U+FFFE and U+FFFF) become
// U+FFFD.
void AppendEscaped(QString& out, QStringView text);
QString Escaped(QStringView text);

// A coordinate or altitude with the given number of decimals (none for a
// negative count), '.' as its decimal point and ASCII digits whatever the
// number settings; empty for a value that is not finite, which no document
// can hold.
QString CoordinateText(double value, int decimals);

}  // namespace ZExportXmlText
