/*
 * Checks the log from the text of one line up to the file on disk. The line and stamp formatters
 * are called with fixed input, so their exact output can be compared. The LogFile tests call
 * StartLog, send messages through Qt's own logging calls and read the file back, with a simulated
 * clock where the time matters. Messages that end the process are sent in a child process, and the
 * hex dump is read through a LogCapture.
 */
#include <csignal>

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include "core/files/Log.h"
#include "platform/clock/SimulatedClock.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

namespace {

const QString kStamp = QStringLiteral("123.456 0789");

// The %1 in the message must come through unchanged, so the message text must not be open to
// placeholder substitution. A type outside the known ones gives an empty line.
TEST(FormatLogLine, OneFormPerMessageType)
{
    struct Case {
        QtMsgType type;
        const char* line;
    };
    const Case cases[] = {
        {QtDebugMsg, "123.456 0789 Debug: hello %1\n"},
        {QtInfoMsg, "123.456 0789 Info:  hello %1\n"},
        {QtWarningMsg, "123.456 0789 Warning: hello %1\n"},
        {QtCriticalMsg, "123.456 0789 Critical: hello %1\n"},
        {QtFatalMsg, "123.456 0789 Fatal: hello %1\n"},
        {static_cast<QtMsgType>(7), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogLine(c.type, kStamp, QStringLiteral("hello %1")), QString::fromLatin1(c.line)) << c.type;
}

// Two limits apply: 8169 units for the message and 8191 for the line. The stamp takes 12 units and
// " Debug: " 8, so 8169 and the newline make 8190, which fits. " Warning: " takes 10, so the text
// ends right at 8191 and the newline is lost; " Critical: " takes 11, which leaves room for 8168.
TEST(FormatLogLine, CutsLongMessagesAndLines)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    struct Case {
        QtMsgType type;
        QString message;
        QString expectedMessage;
        bool terminated;
    };
    const Case cases[] = {
        {QtDebugMsg, QString(8169, 'x'), QString(8169, 'x'), true},
        {QtDebugMsg, QString(8170, 'x'), QString(8169, 'x'), true},
        {QtInfoMsg, QString(20000, 'x'), QString(8169, 'x'), true},
        {QtFatalMsg, QString(8170, 'x'), QString(8169, 'x'), true},
        // The longer prefixes push the line past its limit, terminator and all.
        {QtWarningMsg, QString(8170, 'x'), QString(8169, 'x'), false},
        {QtCriticalMsg, QString(20000, 'x'), QString(8168, 'x'), false},
        // A cut never leaves half a surrogate pair.
        {QtDebugMsg, QString(8168, 'x') + pair, QString(8168, 'x'), true},
        {QtCriticalMsg, QString(8167, 'x') + pair, QString(8167, 'x'), false},
    };
    for (const Case& c : cases) {
        const QString line = FormatLogLine(c.type, kStamp, c.message);
        EXPECT_LE(line.size(), kLogLineLimit);
        EXPECT_EQ(line.endsWith(QLatin1Char('\n')), c.terminated) << c.type << " " << c.message.size();
        // The Info prefix has a second space after the colon to step over.
        const int start = line.indexOf(QLatin1String(": ")) + 2 + (c.type == QtInfoMsg ? 1 : 0);
        EXPECT_EQ(line.mid(start).remove(QLatin1Char('\n')), c.expectedMessage) << c.type << " " << c.message.size();
    }
    EXPECT_EQ(FormatLogLine(QtCriticalMsg, kStamp, QString(8169, 'x')).size(), 8191);
}

// The time is the tick count modulo 1,000,000 as seconds and milliseconds; the thread is its last
// four decimal digits. 2^32 + 5 is 4294967301 and gives 967.301, where a 32-bit count would give
// 000.005. A tick of -1 wraps to 999999 instead of showing a minus sign.
TEST(FormatLogStamp, TwelveCharactersFromSixtyFourBitTicks)
{
    struct Case {
        std::int64_t tickMs;
        quint64 thread;
        const char* stamp;
    };
    const Case cases[] = {
        {0, 0, "000.000 0000"},
        {1234567, 12345, "234.567 2345"},
        {999999, 9999, "999.999 9999"},
        {1000000, 10000, "000.000 0000"},
        {(std::int64_t{1} << 32) + 5, 0x7F12345678ABull, "967.301 1099"},
        {-1, 7, "999.999 0007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogStamp(c.tickMs, c.thread), QString::fromLatin1(c.stamp)) << c.tickMs;
}

// Starts the log in a fresh home and gives the default handler back after.
class LogFile : public testing::Test {
protected:
    // Runs before m_home is destroyed, so later messages no longer go to a log in the temporary
    // folder.
    ~LogFile() override { qInstallMessageHandler(nullptr); }

    QString ExpectedPath() const
    {
        return QDir::toNativeSeparators(m_home.Path() + QStringLiteral("/QUARVO Scientific/Kelvane/Kelvane.Log"));
    }

    // The default argument is evaluated at each call, so it follows the latest StartLog.
    // "<missing>" tells a file that cannot be opened from an empty one.
    static QByteArray ReadLog(const QString& path = GetLogFilePath())
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QString ThreadNumber()
    {
        const auto thread = reinterpret_cast<quintptr>(QThread::currentThreadId());
        return QString::number(thread % 10000).rightJustified(4, QLatin1Char('0'));
    }

    TestSupport::TempHome m_home;
};

TEST_F(LogFile, WritesStampedUtf8LinesIntoTheApplicationFolder)
{
    // 86,400,123,456 ms modulo 1,000,000 is 123456, hence the stamp 123.456; advancing by 1 ms
    // gives 123.457 for the last two lines.
    Platform::SimulatedClock clock(std::int64_t{86'400'123'456} * 1'000'000);  // a day and a bit
    StartLog(QStringLiteral("Kelvane"));
    EXPECT_EQ(GetLogFilePath(), ExpectedPath());
    qDebug("first");
    clock.AdvanceMilliseconds(1);
    qInfo() << QString::fromUtf8("\xC2\xB5mol \xE6\xB8\xA9");
    qWarning("third");
    const QString stamp = QStringLiteral("123.456 ") + ThreadNumber();
    const QString stampLater = QStringLiteral("123.457 ") + ThreadNumber();
    // The quotes around the info text come from streaming a QString into QDebug; the printf-style
    // calls add none.
    const QString expected = stamp + QStringLiteral(" Debug: first\n") + stampLater + QStringLiteral(" Info:  \"")
                             + QString::fromUtf8("\xC2\xB5mol \xE6\xB8\xA9") + QStringLiteral("\"\n") + stampLater
                             + QStringLiteral(" Warning: third\n");
    EXPECT_EQ(ReadLog(), expected.toUtf8());
}

TEST_F(LogFile, EveryStartTruncatesTheFile)
{
    StartLog(QStringLiteral("Kelvane"));
    qDebug("from the first run");
    ASSERT_TRUE(ReadLog().contains("from the first run"));
    StartLog(QStringLiteral("Kelvane"));
    // Read before anything is logged, so the start itself must truncate the file and write no line
    // of its own.
    EXPECT_EQ(ReadLog(), QByteArray());
    qDebug("from the second run");
    EXPECT_FALSE(ReadLog().contains("from the first run"));
    EXPECT_TRUE(ReadLog().contains("from the second run"));
}

TEST_F(LogFile, PathOutsideLatin1IsKept)
{
    const QString home = m_home.Path() + QString::fromUtf8("/\xCE\xA9\xE7\x94\xA8\xE6\x88\xB7");
    // Has to be set before StartLog. The folder does not exist yet, so it must be created along
    // with those below it.
    qputenv("KELVANE_HOME", QFile::encodeName(home));
    StartLog(QStringLiteral("Kelvane"));
    qDebug("kept");
    EXPECT_EQ(GetLogFilePath(),
              QDir::toNativeSeparators(home + QStringLiteral("/QUARVO Scientific/Kelvane/Kelvane.Log")));
    EXPECT_TRUE(ReadLog().endsWith(" Debug: kept\n"));
}

TEST_F(LogFile, FolderAndFileAreNamedAfterTheApplication)
{
    StartLog(QStringLiteral("Probe"));
    const QString folder = m_home.Path() + QStringLiteral("/QUARVO Scientific/Probe");
    EXPECT_EQ(GetLogFilePath(), QDir::toNativeSeparators(folder + QStringLiteral("/Probe.Log")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Probe.Log")));
}

using LogFileDeathTest = LogFile;

TEST_F(LogFileDeathTest, FatalLineIsWrittenBeforeTheAbort)
{
    // The block runs in a child process that qFatal ends with SIGABRT. The parent then reads the
    // file left on disk, so the line must have been written out by that time.
    EXPECT_EXIT(
        {
            StartLog(QStringLiteral("Kelvane"));
            qFatal("sensor bus lost: %d", 3);
        },
        testing::KilledBySignal(SIGABRT), "");
    // The child started the log; this process still has the default name.
    const QByteArray log = ReadLog(ExpectedPath());
    EXPECT_TRUE(log.endsWith(" Fatal: sensor bus lost: 3\n")) << log.constData();
}

TEST_F(LogFileDeathTest, WithoutAFileLinesGoToStandardError)
{
    // A home below a plain file cannot hold the log folder.
    QFile blocker(m_home.Path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("KELVANE_HOME", QFile::encodeName(blocker.fileName()));
    EXPECT_EXIT(
        {
            StartLog(QStringLiteral("Kelvane"));
            qCritical("no log file");
            qFatal("still reported");
        },
        testing::KilledBySignal(SIGABRT),
        "[0-9]{3}\\.[0-9]{3} [0-9]{4} Critical: no log file\n.* Fatal: still reported\n");
}

TEST(LogHexDump, SixteenBytesALineWithPrintableCharacters)
{
    const quint8 bytes[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q'};
    TestSupport::LogCapture log;
    LogHexDump(bytes, 17);
    // An absent byte takes three columns, so the 15 missing ones make 45 spaces, and the character
    // column is padded to 16 as well.
    const QStringList expected = {
        QStringLiteral("0000: 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 ABCDEFGHIJKLMNOP"),
        QStringLiteral("0010: 51 ") + QString(45, ' ') + QLatin1Char('Q') + QString(15, ' '),
    };
    EXPECT_EQ(log.Messages(QtDebugMsg), expected);
}

TEST(LogHexDump, UnprintableBytesShowAsDots)
{
    // 0x20 and 0x7E are the ends of the printable range; their neighbours 0x1F and 0x7F already
    // show as dots.
    const quint8 bytes[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF};
    TestSupport::LogCapture log;
    LogHexDump(bytes, 7);
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("0000: 00 1f 20 7e 7f 80 ff ") + QString(27, ' ')
                                          + QStringLiteral(".. ~...") + QString(9, ' ')});
}

// The null pointer comes with a positive length, so checking the length alone would not be enough.
TEST(LogHexDump, NothingForNoBytes)
{
    const quint8 bytes[] = {1};
    TestSupport::LogCapture log;
    LogHexDump(nullptr, 4);
    LogHexDump(bytes, 0);
    LogHexDump(bytes, -1);
    EXPECT_TRUE(log.Messages().isEmpty());
}

}  // namespace
