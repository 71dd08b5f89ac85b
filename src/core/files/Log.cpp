/*
 * Sends Qt's messages to a log file named after the application. StartLog opens the file and
 * installs WriteToLog as Qt's message handler, which builds a stamped line and writes it under the
 * mutex shared with StartLog, or to standard error while no file is open. LogHexDump goes through
 * qDebug and so takes the same path.
 */
#include "core/files/Log.h"

#include <cstdio>
#include <cstdlib>

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include "core/threads/TickCount.h"
#include "platform/folders/StandardFolders.h"

namespace {

// Stamps start again after 1000 seconds, so they give an order only within one cycle.
constexpr int kStampCycleMs = 1'000'000;
constexpr int kThreadNumberCycle = 10'000;
constexpr int kHexDumpWidth = 16;

struct LogState {
    QMutex mutex;
    QString applicationName = QStringLiteral("UndefinedApp");
    std::FILE* file = nullptr;  // null: standard error
};

// Qt may log from global destructors, after a plain static would be gone.
Q_GLOBAL_STATIC(LogState, g_log)

// The first characters of the text, without leaving half a surrogate pair.
QString CutTo(const QString& text, int limit)
{
    // The limit counts UTF-16 units and must be at least 1 for a longer text. With limit 4 and a
    // pair starting at the fourth unit, three units are kept.
    if (text.size() <= limit)
        return text;
    const int kept = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    return text.left(kept);
}

QString LineFormat(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("%1 Debug: %2\n");
    case QtInfoMsg:
        return QStringLiteral("%1 Info:  %2\n");
    case QtWarningMsg:
        return QStringLiteral("%1 Warning: %2\n");
    case QtCriticalMsg:
        return QStringLiteral("%1 Critical: %2\n");
    case QtFatalMsg:
        return QStringLiteral("%1 Fatal: %2\n");
    }
    return QString();
}

quint64 CurrentThreadNumber()
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

QString LogFilePathFor(const QString& applicationName)
{
    const QString folder =
        Platform::CommonAppDataFolder() + QStringLiteral("/QUARVO Scientific/") + applicationName + QLatin1Char('/');
    // Makes missing parents too and accepts an existing folder, so GetLogFilePath also creates it.
    // The result is ignored; a failure shows when the file cannot be opened.
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(folder + applicationName + QStringLiteral(".Log"));
}

void WriteToLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QString line = FormatLogLine(type, FormatLogStamp(GetTickCountMs(), CurrentThreadNumber()), message);
    const QByteArray bytes = line.toUtf8();
    // Once the global is destroyed the state is null: the locker then locks nothing and the line
    // goes to standard error.
    LogState* state = g_log.isDestroyed() ? nullptr : g_log();
    QMutexLocker lock(state != nullptr ? &state->mutex : nullptr);
    std::FILE* out = state != nullptr && state->file != nullptr ? state->file : stderr;
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
    // Flushed for every message, since abort() below need not write out buffered text.
    std::fflush(out);
    if (type == QtFatalMsg)
        std::abort();
}

}  // namespace

void StartLog(const QString& applicationName)
{
    // The file is opened outside the lock: anything Qt logs meanwhile goes
    // through the handler, which takes it.
    const QString path = LogFilePathFor(applicationName);
    // Mode "w" empties an earlier log. A failed open gives null, which keeps logging on standard
    // error.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    {
        QMutexLocker lock(&g_log->mutex);
        g_log->applicationName = applicationName;
        // Closed under the lock, so no handler call is still writing to the old file.
        if (g_log->file != nullptr)
            std::fclose(g_log->file);
        g_log->file = file;
    }
    qInstallMessageHandler(&WriteToLog);
}

QString GetLogFilePath()
{
    QString applicationName;
    {
        QMutexLocker lock(&g_log->mutex);
        applicationName = g_log->applicationName;
    }
    return LogFilePathFor(applicationName);
}

QString FormatLogStamp(std::int64_t tickCountMs, quint64 threadNumber)
{
    // % keeps the sign of a negative count, so the cycle is added and reduced again: -1 gives
    // 999999, shown as "999.999", and 1234567 gives "234.567".
    const std::int64_t t = (tickCountMs % kStampCycleMs + kStampCycleMs) % kStampCycleMs;
    return QString::asprintf("%03lld.%03lld %04llu", static_cast<long long>(t / 1000),
                             static_cast<long long>(t % 1000),
                             static_cast<unsigned long long>(threadNumber % kThreadNumberCycle));
}

QString FormatLogLine(QtMsgType type, const QString& stamp, const QString& message)
{
    const QString format = LineFormat(type);
    if (format.isEmpty())
        return QString();
    // Both texts go into a single arg() call, so a "%1" inside the message is not taken for a
    // placeholder.
    return CutTo(format.arg(stamp, CutTo(message, kLogMessageLimit)), kLogLineLimit);
}

void LogHexDump(const quint8* data, int length)
{
    if (data == nullptr || length < 1)
        return;
    for (int offset = 0; offset < length; offset += kHexDumpWidth) {
        QString cells;
        QString characters;
        // Walks the full width even past the end, so the character column stays aligned: 20 bytes
        // give a second row, "0010", with 4 cells and 12 blanks.
        for (int i = offset; i < offset + kHexDumpWidth; ++i) {
            if (i >= length) {
                cells += QLatin1String("   ");
                characters += QLatin1Char(' ');
                continue;
            }
            const quint8 byte = data[i];
            cells += QString::number(uint(byte), 16).rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ');
            // Printable ASCII is shown as it is, other bytes as a dot.
            characters += byte >= 0x20 && byte <= 0x7E ? QLatin1Char(static_cast<char>(byte)) : QLatin1Char('.');
        }
        // Each row is a message of its own, so lines from other threads may fall between rows.
        qDebug().noquote() << QString::number(offset, 16).rightJustified(4, QLatin1Char('0')) + QStringLiteral(": ")
                                  + cells + characters;
    }
}
