#pragma once

#include <QtCore/QString>
#include <QtXml/QDomElement>

// The rewrite of a Sensor element written by the binary datasheet codec into
// the tag form of datasheets.xml: display texts become tags, the unit text a
// unit tag, zero flags go and numbers are normalised.
namespace RawDatasheetImport {

// The key a display text is translated under: "pH" stays, Greek letters and
// "%" get names, other letters and digits stay, everything else is dropped.
QString MakeDatasheetTag(const QString& displayText);
// The text as a C-locale real number; 0 when it is not one (or not finite).
double ParseDatasheetNumber(const QString& text);
// The unit tag of a unit text by the alias table (case ignored, first row
// whose text or tag matches); "?? text ??" when no row does.
QString MapUnitAlias(const QString& unitText);

// Steps 3 to 5 of the import on the codec's Sensor element; sourcePath gives
// FileName.
void RewriteSensorElement(QDomElement sensor, const QString& sourcePath);

}  // namespace RawDatasheetImport
