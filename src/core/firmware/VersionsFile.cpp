#include "core/firmware/FirmwareImage.h"

#include "core/firmware/FirmwareVersionParts.h"

#include <QtCore/QFile>

#include <algorithm>

namespace {

bool EndsName(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

quint32 ReadVersionsFile(const QString& path)
{
    const int separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = separator < 0 ? QStringLiteral("./") : path.left(separator + 1);
    const QByteArray name = path.mid(separator + 1).toUtf8();
    QFile file(folder + QStringLiteral("versions.txt"));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    while (!file.atEnd()) {
        // The line keeps its line end, which counts as the character after
        // the name.
        const QByteArray line = file.readLine();
        if (line.size() <= name.size() || !EndsName(line[name.size()])
            || qstrnicmp(line.constData(), name.constData(), static_cast<uint>(name.size())) != 0)
            continue;
        const QString rest = QString::fromUtf8(line.mid(name.size())).trimmed();
        const int dot = rest.indexOf(QLatin1Char('.'));
        const QStringView text(rest);
        if (dot < 0)
            return PackFirmwareVersion(ParseVersionPart(text, "ReadVersionsFile"), 0);
        return PackFirmwareVersion(ParseVersionPart(text.left(dot), "ReadVersionsFile"),
                                   ParseVersionPart(text.mid(dot + 1), "ReadVersionsFile"));
    }
    return 0;
}
