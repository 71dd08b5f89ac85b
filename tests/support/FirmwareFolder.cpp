#include "support/FirmwareFolder.h"

#include <QtCore/QFile>

QString FirmwareFolder::Write(const QString& name, const QByteArray& content) const
{
    QFile file(Path(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return Path(name);
}

QString FirmwareFolder::WriteLines(const QString& name, const QList<QByteArray>& lines) const
{
    // Reserved once: a sanitizer's realloc copies every time, and image files
    // run to tens of thousands of lines.
    int total = 0;
    for (const QByteArray& line : lines)
        total += line.size() + 1;
    QByteArray content;
    content.reserve(total);
    for (const QByteArray& line : lines) {
        content += line;
        content += '\n';
    }
    return Write(name, content);
}
