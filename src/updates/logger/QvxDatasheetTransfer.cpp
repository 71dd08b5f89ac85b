#include "updates/logger/QvxDatasheetTransfer.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <array>

#include "hardware/wired/sensorbus/QuadrinDriver.h"

namespace {

constexpr int kEntryNameOffset = 28;

void LogDatasheetTransfer(const QString& text)
{
    qDebug().noquote() << text;
}

// The sensors' own numbered datasheets stay on the computer.
bool IsNumberedSensorFile(const QString& name)
{
    const auto numberedAfter = [&name](const QString& prefix) {
        const int digitAt = int(prefix.size());
        return name.size() > digitAt && name.startsWith(prefix, Qt::CaseInsensitive) && name.at(digitAt).isDigit();
    };
    return numberedAfter(QStringLiteral("sensor")) || numberedAfter(QStringLiteral("JxSensor"));
}

// The UTF-16 name from byte 28 of a directory entry, up to its terminator
// or the block's end.
QString EntryName(const std::array<std::uint8_t, QuadrinDriver::kFileRecordBytes>& block)
{
    QString name;
    for (int at = kEntryNameOffset; at + 1 < int(block.size()); at += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(block.data() + at);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

}  // namespace

QString QvxDatasheetTransfer::TargetFolder()
{
    return QStringLiteral("\\\\__flash\\datasheets");
}

QvxDatasheetTransfer::QvxDatasheetTransfer(QuadrinDriver& link, QString sensorsFolder, QString languageAbbreviation,
                                           std::function<void(int)> progress)
    : m_link(link),
      m_sensorsFolder(std::move(sensorsFolder)),
      m_language(std::move(languageAbbreviation)),
      m_progress(std::move(progress))
{
}

QStringList QvxDatasheetTransfer::SelectFiles(const QString& sensorsFolder, const QString& languageAbbreviation)
{
    QStringList names = QDir(sensorsFolder).entryList({QStringLiteral("*.sds")}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (languageAbbreviation.size() == 3 &&
        languageAbbreviation.compare(QLatin1String("enu"), Qt::CaseInsensitive) != 0)
        names.append(QStringLiteral("JxSensors_%1.swr").arg(languageAbbreviation));
    names.append(QStringLiteral("JxSensors_enu.swr"));
    names.append(QStringLiteral("datasheet.lang"));
    names.erase(std::remove_if(names.begin(), names.end(), IsNumberedSensorFile), names.end());
    return names;
}

std::vector<QvxDatasheetTransfer::NamedContent> QvxDatasheetTransfer::ReadSelection()
{
    std::vector<NamedContent> files;
    for (const QString& name : SelectFiles(m_sensorsFolder, m_language)) {
        const QString path = QDir(m_sensorsFolder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LogDatasheetTransfer(QStringLiteral("Could not open file %1").arg(path));
            // A catalogue the program does not ship is no failure.
            if (file.exists())
                m_failed = true;
            continue;
        }
        const QByteArray content = file.readAll();
        if (content.isEmpty()) {
            LogDatasheetTransfer(QStringLiteral("Could not read file %1").arg(path));
            m_failed = true;
            continue;
        }
        files.emplace_back(name, content);
    }
    return files;
}

QStringList QvxDatasheetTransfer::ListTargetFolder()
{
    QStringList names;
    const int folder = m_link.OpenFile(TargetFolder(), 0, 0, 0);
    if (folder == 0)
        return names;
    std::array<std::uint8_t, QuadrinDriver::kFileRecordBytes> block{};
    for (int i = 0; i < kMaxEntriesCleared; ++i) {
        const int entry = m_link.GetNextEntry(folder);
        if (entry == 0)
            break;
        block.fill(0);
        if (!m_link.ReadFileInfo(entry, block.data(), false, false))
            break;
        names.append(EntryName(block));
    }
    m_link.CloseFile(folder);
    return names;
}

void QvxDatasheetTransfer::RemoveFilesNotSent(const std::vector<NamedContent>& sent)
{
    for (const QString& name : ListTargetFolder()) {
        const bool wasSent = std::any_of(sent.begin(), sent.end(), [&name](const NamedContent& file) {
            return file.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (wasSent)
            continue;
        const QString path = TargetFolder() + QLatin1Char('\\') + name;
        if (!m_link.DeleteFile(path)) {
            LogDatasheetTransfer(QStringLiteral("Unable to delete existing sensor file on Qvx: %1").arg(path));
            m_failed = true;
        }
    }
}

void QvxDatasheetTransfer::ReportSent(int pieceBytes)
{
    m_sent += pieceBytes;
    const int percent = int(m_sent * 100 / m_total);
    if (m_nextReport < percent) {
        if (m_progress)
            m_progress(percent);
        m_nextReport = percent + 5;
    }
}

void QvxDatasheetTransfer::Send(const std::vector<NamedContent>& files)
{
    for (const auto& [name, content] : files) {
        const QString path = TargetFolder() + QLatin1Char('\\') + name;
        const int handle = m_link.OpenFile(path, 100, 100, 1);
        if (handle == 0) {
            LogDatasheetTransfer(QStringLiteral("Could not open file %1 on the Qvx").arg(path));
            m_failed = true;
            continue;
        }
        for (int offset = 0; offset < content.size(); offset += kPieceBytes) {
            const int piece = std::min(kPieceBytes, int(content.size()) - offset);
            ReportSent(piece);
            if (!m_link.WriteFile(handle, content.constData() + offset, piece)) {
                LogDatasheetTransfer(QStringLiteral("Could not write file %1 data to Qvx").arg(path));
                m_failed = true;
                break;
            }
        }
        m_link.CloseFile(handle);
    }
}

bool QvxDatasheetTransfer::Run()
{
    m_failed = false;
    m_sent = 0;
    m_nextReport = 0;
    const std::vector<NamedContent> files = ReadSelection();
    m_total = 0;
    for (const auto& file : files)
        m_total += file.second.size();
    // The new datasheets are written over the old ones first; the old ones
    // left go only once every new one is there, so a failure halfway keeps
    // the logger's datasheets.
    Send(files);
    if (!m_failed)
        RemoveFilesNotSent(files);
    return !m_failed;
}
