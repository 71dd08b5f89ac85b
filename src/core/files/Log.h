#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The log file: every Qt message of the process becomes one stamped line of
// <common application data>/QUARVO Scientific/<name>/<name>.Log. Lines are
// UTF-8, flushed one by one; a fatal message is written before the process
// aborts.

// Longest message kept whole; longer ones are cut to it.
constexpr int kLogMessageLimit = 8169;
// Longest line written; a longer one is cut, terminator included.
constexpr int kLogLineLimit = 8191;

// Names the log after the application, truncates the file and sends every
// later message there. Messages before it go to Qt's default output. When the
// file cannot be opened the lines go to standard error.
void StartLog(const QString& applicationName);

// The log file's path in native separators, for the current log name
// ("UndefinedApp" before StartLog); makes its folder when missing.
QString GetLogFilePath();

// "sss.mmm tttt": seconds and milliseconds within a 1000-second cycle of the
// tick count, and the thread number modulo 10000. Always 12 characters.
QString FormatLogStamp(std::int64_t tickCountMs, quint64 threadNumber);

// The log line of one message: "<stamp> Debug: <message>\n" and its Info
// (two blanks after the colon), Warning, Critical and Fatal forms; empty for
// another type. The message and the line are cut to their limits.
QString FormatLogLine(QtMsgType type, const QString& stamp, const QString& message);

// Logs the bytes at debug level, 16 a line: "%04x: " and the offset, a cell
// "%02x " per byte (three blanks past the end), then the printable ASCII
// characters ("." for others, a blank past the end). Nothing for a null
// pointer or a length below 1.
void LogHexDump(const quint8* data, int length);
