/*
 * Derives the export kind from a file name, and the field separator and byte-order mark from the
 * kind.
 */
#include "data/repository/export/ZExportFormat.h"

#include <QtCore/QFileInfo>

namespace ZExportFormat {

Kind KindOfFileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Csv;
    if (suffix == QLatin1String("gpx"))
        return Gpx;
    if (suffix == QLatin1String("kml"))
        return Kml;
    return TabText;
}

QString FieldSeparator(int kind, const QString& decimalSeparator)
{
    switch (kind) {
    case TabText:
        return QStringLiteral("\t");
    case Csv:
    case Gpx:
        // With a decimal comma, 1,5 and 2,5 joined by "," would split into four fields; ";" keeps
        // them two.
        return decimalSeparator == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    default:
        return QString();
    }
}

bool WritesByteOrderMark(int kind)
{
    return kind == TabText || kind == Csv;
}

}  // namespace ZExportFormat
