#include "updates/table/FirmwareTable.h"

#include "hardware/manager/ZHWResourceInfo.h"
#include "core/firmware/FirmwareVersionParts.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

namespace {

// Lines were read in pieces of this many characters; a longer line counts
// as several.
constexpr int kVersionsLinePiece = 255;

const QLatin1String kOptionPrefixes[] = {QLatin1String("-opt-nochrome"), QLatin1String("-opt-windows"),
                                         QLatin1String("-opt-all")};

// The blank-separated parts of each line, without comments.
std::vector<QStringList> ReadVersionsLines(QFile& file)
{
    std::vector<QStringList> lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        for (int piece = 0; piece < line.size(); piece += kVersionsLinePiece) {
            QString text = QString::fromUtf8(line.mid(piece, kVersionsLinePiece));
            text.replace(QLatin1Char('\t'), QLatin1Char(' '))
                .replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            const int comment = text.indexOf(QLatin1Char('#'));
            if (comment >= 0)
                text.truncate(comment);
            lines.push_back(text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
    }
    return lines;
}

void ApplyOptionalRange(const QString& part, FirmwareTableRow& row)
{
    const int colon = part.indexOf(QLatin1Char(':'));
    const int dash = colon < 0 ? -1 : part.indexOf(QLatin1Char('-'), colon);
    if (dash < 0) {
        row.optionalLow = ParseFirmwareVersion(part);
        row.optionalHigh = 0;
    } else {
        row.optionalLow = ParseFirmwareVersion(part.left(dash));
        row.optionalHigh = ParseFirmwareVersion(part.mid(dash + 1));
    }
}

void ApplyVersionsLine(const QStringList& parts, FirmwareTableRow& row)
{
    row.latest = ParseFirmwareVersion(parts[1]);
    for (int i = 2; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (std::any_of(std::begin(kOptionPrefixes), std::end(kOptionPrefixes),
                        [&part](QLatin1String prefix) { return part.startsWith(prefix); }))
            ApplyOptionalRange(part, row);
    }
}

}  // namespace

FirmwareTable::FirmwareTable()
{
    std::copy(std::begin(kBuiltInFirmwareRows), std::end(kBuiltInFirmwareRows), m_rows.begin());
}

FirmwareTable& FirmwareTable::Instance()
{
    static FirmwareTable table;
    return table;
}

const FirmwareTableRow* FirmwareTable::Find(quint32 typeId) const
{
    for (const FirmwareTableRow& row : m_rows) {
        if (row.file == nullptr)
            break;
        if (row.typeId == typeId)
            return &row;
    }
    return nullptr;
}

bool FirmwareTable::LoadVersions(const QString& versionsPath)
{
    if (m_loaded)
        return true;
    QFile file(versionsPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    m_loaded = true;
    const std::vector<QStringList> lines = ReadVersionsLines(file);
    for (FirmwareTableRow& row : m_rows) {
        if (row.file == nullptr || *row.file == '\0')
            continue;
        const QLatin1String name(row.file);
        const auto line = std::find_if(lines.begin(), lines.end(), [name](const QStringList& parts) {
            return parts.size() >= 2 && parts[0].compare(name, Qt::CaseInsensitive) == 0;
        });
        if (line != lines.end())
            ApplyVersionsLine(*line, row);
    }
    return true;
}

bool LoadFirmwareVersions()
{
    return FirmwareTable::Instance().LoadVersions(ZHWResourceInfo::Instance().GetFirmwareFolder()
                                                  + QStringLiteral("versions.txt"));
}

quint32 ParseFirmwareVersion(const QString& text)
{
    QStringView rest(text);
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon > 0)
        rest = rest.mid(colon + 1);
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot > 0)
        return PackFirmwareVersion(ParseVersionPart(rest.left(dot), "ParseFirmwareVersion"),
                                   ParseVersionPart(rest.mid(dot + 1), "ParseFirmwareVersion"));
    return PackFirmwareVersion(ParseVersionPart(rest, "ParseFirmwareVersion"), 0);
}
