/*
 * Sorts the lines of a strings file into the maps by remembering which section header came last.
 * Reading adds to what the maps hold, so Clear must come first when old entries should go.
 */
#include "hardware/manager/DatasheetStrings.h"

#include <QtCore/QBuffer>
#include <QtCore/QTextStream>

namespace {

// Longest piece of a line read at once; the rest of a longer line is read as
// further lines.
constexpr qint64 DatasheetStringsLineLimit = 256;

}  // namespace

void DatasheetStrings::Read(QIODevice& device)
{
    const QMap<QString, QMap<QString, QString>*> sections = {
        {QStringLiteral("[UnitStrings]"), &units},
        {QStringLiteral("[FullUnitStrings]"), nullptr},
        {QStringLiteral("[SensorStrings]"), &sensors},
        {QStringLiteral("[MeasurementStrings]"), &measurements},
        {QStringLiteral("[GenericMeasurementStrings]"), &genericMeasurements},
        {QStringLiteral("[SymbolStrings]"), &symbols},
        {QStringLiteral("[InterfaceStrings]"), &interfaces},
        {QStringLiteral("[DescriptionStrings]"), &descriptions},
    };
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    stream.setAutoDetectUnicode(true);
    // Null until the first header, so entries ahead of it are ignored.
    QMap<QString, QString>* current = nullptr;
    QString line;
    while (stream.readLineInto(&line, DatasheetStringsLineLimit)) {
        // The whole line must equal the header; a trailing space makes it an ordinary line.
        const auto header = sections.constFind(line);
        if (header != sections.constEnd()) {
            current = *header;
            continue;
        }
        const int split = line.indexOf(QLatin1Char('='));
        // "a=b=c" gives key "a" and value "b=c"; "=b" splits at 0 and is ignored.
        if (current && split > 0)
            current->insert(line.left(split), line.mid(split + 1));
    }
}

void DatasheetStrings::Read(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a non-const array, which must outlive it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Read(buffer);
}

void DatasheetStrings::Clear()
{
    *this = DatasheetStrings();
}
