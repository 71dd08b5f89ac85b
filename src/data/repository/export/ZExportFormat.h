#pragma once

#include <QtCore/QString>

// What an export file's name selects, and the rules that follow from it.
namespace ZExportFormat {

// The kinds of export file; the numbers are the ones the export passes on.
enum Kind : int {
    TabText = 0,
    Csv = 1,
    Gpx = 2,
    Kml = 3,
};

// The suffix of the file name (the text after its last dot), case ignored:
// "csv", "gpx" and "kml" give their kinds, anything else, no suffix included,
// tab-separated text. Dots in folder names do not count.
Kind KindOfFileName(const QString& fileName);

// "\t" for tab text; "," for CSV and GPX, ";" when the number settings'
// decimal separator is ","; an empty text for any other kind.
QString FieldSeparator(int kind, const QString& decimalSeparator);

// The tables begin with the UTF-8 byte-order mark; GPX and KML documents do
// not carry one.
bool WritesByteOrderMark(int kind);

}  // namespace ZExportFormat
