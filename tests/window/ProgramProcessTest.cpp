// The kelvane program started as a user starts it: the window on the test
// page, later starts that hand their files to it, and the window on a page
// that plays the start of a session and a recording.
#include "support/EventLoop.h"
#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

namespace {

class ProgramProcessTest : public testing::Test {
protected:
    static constexpr const char* kSessionVerdict = "session page: ";

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("KELVANE_HOME"), m_home.path());
        m_first.setProcessEnvironment(m_environment);
        m_first.setProgram(QStringLiteral(KELVANE_HOST_PATH));
    }

    // Every program a test started has ended before the next test starts,
    // however long a loaded machine takes to end it.
    void TearDown() override
    {
        for (QProcess* process : {&m_first, &m_second}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(-1);
        }
    }

    QByteArray Log() const
    {
        QFile log(m_home.path() + QStringLiteral("/QUARVO Scientific/Kelvane/Kelvane.Log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    // The window is up and its page has posted what it posts while loading.
    // The files are given after the options, from the home folder.
    void StartFirstOnTheTestPage(const QStringList& files = {})
    {
        m_first.setWorkingDirectory(m_home.path());
        m_first.setArguments(QStringList{QStringLiteral("--www"), TestSupport::FixturePath(QStringLiteral("www"))} + files);
        m_first.start();
        ASSERT_TRUE(m_first.waitForStarted());
        ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return Log().contains("unknown object name, EarlySecond"); },
                                                    30000));
        TestSupport::ProcessEventsFor(300);
    }

    // A later start in its own working folder, without a display.
    QProcess& StartSecond(const QStringList& arguments)
    {
        QProcessEnvironment environment = m_environment;
        environment.remove(QStringLiteral("DISPLAY"));
        m_second.setProcessEnvironment(environment);
        m_second.setWorkingDirectory(m_home.path());
        m_second.start(QStringLiteral(KELVANE_HOST_PATH), arguments);
        return m_second;
    }

    // The window on the test page's scripts with the session page as its
    // start page.
    void StartFirstOnTheSessionPage()
    {
        const QString www = m_home.path() + QStringLiteral("/session-www");
        ASSERT_TRUE(QDir().mkpath(www));
        const QString fixtures = TestSupport::FixturePath(QStringLiteral("www/"));
        for (const auto& [from, to] : {std::pair{"page.js", "page.js"}, {"session.js", "session.js"},
                                       {"session.html", "index.html"}})
            ASSERT_TRUE(QFile::copy(fixtures + QLatin1String(from), www + QLatin1Char('/') + QLatin1String(to)));
        m_first.setArguments({QStringLiteral("--www"), www});
        m_first.start();
        ASSERT_TRUE(m_first.waitForStarted());
    }

    // The line the session page logs once it has played, from its verdict
    // on; empty until then.
    QByteArray SessionVerdict() const
    {
        const QByteArray log = Log();
        const int at = log.indexOf(kSessionVerdict);
        return at < 0 ? QByteArray() : log.mid(at, log.indexOf('\n', at) - at);
    }

    void ExpectCleanEnd(int timeoutMs = 30000)
    {
        ASSERT_TRUE(m_first.waitForFinished(timeoutMs));
        EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_first.exitCode(), 0);
        EXPECT_TRUE(Log().trimmed().endsWith("App::~App")) << Log().right(300).toStdString();
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(ProgramProcessTest, ALaterStartHandsItsFileToTheWindowWhichAnswersAndClosesOnCloseApp)
{
    StartFirstOnTheTestPage();
    const QByteArray started = Log();
    EXPECT_TRUE(started.contains("QVector(" KELVANE_HOST_PATH ", --www, ")) << started.left(400).toStdString();

    QProcess& second = StartSecond({QStringLiteral("run-close-when-answered")});
    ASSERT_TRUE(second.waitForFinished(6000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    // The later start wrote no log of its own over the first one's.
    EXPECT_TRUE(Log().startsWith(started));

    ExpectCleanEnd();
    const QByteArray log = Log();
    // The page asked for closing only once its question was answered.
    EXPECT_EQ(log.count("unknown object name, OpenedFile"), 1);
}

TEST_F(ProgramProcessTest, ALaunchWithoutFilesChangesNothingAndASignalIsACloseAttempt)
{
    StartFirstOnTheTestPage();
    QProcess& launch = StartSecond({});
    ASSERT_TRUE(launch.waitForFinished(6000));
    EXPECT_EQ(launch.exitCode(), 0);

    // The page still says no: the signal's close attempt leaves it open.
    ::kill(static_cast<pid_t>(m_first.processId()), SIGTERM);
    EXPECT_FALSE(m_first.waitForFinished(1000));

    QProcess& allow = StartSecond({m_home.path() + QStringLiteral("/allow-close")});
    ASSERT_TRUE(allow.waitForFinished(6000));
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return Log().contains("unknown object name, OpenedFile"); }));
    ::kill(static_cast<pid_t>(m_first.processId()), SIGTERM);
    ExpectCleanEnd();
    EXPECT_EQ(Log().count("unknown object name, OpenedFile"), 1);
}

// A double-click on a workbook starts the program with it: the page's
// question for the file is answered with its absolute path.
TEST_F(ProgramProcessTest, AFirstStartWithAFileAnswersItsAbsolutePathToThePage)
{
    StartFirstOnTheTestPage({QStringLiteral("lab/first.vrlab"), QStringLiteral("second.vrlab")});
    const QByteArray expected = "unknown object name, StartedWith " + m_home.path().toUtf8() + "/lab/first.vrlab";
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return Log().contains(expected); }, 10000))
        << Log().right(1500).toStdString();
    EXPECT_EQ(Log().count("StartedWith"), 1);
    EXPECT_TRUE(Log().contains("Common App Path"));
}

TEST_F(ProgramProcessTest, ThePagePlaysTheStartAndARecordingThroughTheWindowThenItsPromptLetsTheWindowClose)
{
    StartFirstOnTheSessionPage();
    // A recording of 3 s on the real clock, after the back end's start.
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([this] { return !SessionVerdict().isEmpty(); }, 120000))
        << Log().right(2000).toStdString();
    EXPECT_TRUE(SessionVerdict().startsWith("session page: passed, 10 built-in measurements of "))
        << SessionVerdict().toStdString() << "\nthe log's end:\n" << Log().right(1500).toStdString();
    ExpectCleanEnd();
}

TEST_F(ProgramProcessTest, WithoutAFrontEndOrADisplayItSaysWhatIsMissing)
{
    const QString empty = m_home.path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    m_first.setArguments({QStringLiteral("--www"), empty});
    m_first.start();
    ASSERT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(m_first.exitCode(), 2);
    // Qt may warn of the runtime folder before.
    EXPECT_TRUE(m_first.readAllStandardError().endsWith(
              "kelvane: no front end in " + empty.toUtf8() +
                  " (index.html missing); point --www at a front end's asset folder\n"));

    QProcessEnvironment headless = m_environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        headless.remove(QLatin1String(name));
    m_first.setProcessEnvironment(headless);
    m_first.setArguments({});
    m_first.start();
    ASSERT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(m_first.exitCode(), 2);
    EXPECT_TRUE(m_first.readAllStandardError().endsWith("kelvane: no display; use --stdio for the headless host\n"));
}

}  // namespace
