#include "updates/support/FirmwareFolder.h"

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
    QByteArray content;
    for (const QByteArray& line : lines)
        content += line + '\n';
    return Write(name, content);
}
