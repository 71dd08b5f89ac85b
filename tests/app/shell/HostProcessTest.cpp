// The kelvane host run as the page's peer would run it: requests on its
// standard input, scripts on its standard output.
#include "app/bridge/JsonValue.h"
#include "app/support/PageScriptDecoder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// SetUp only prepares the process and each test starts it, so a test can first change the program,
// arguments, environment or working folder. Standard output piles up in m_output, and the helpers
// decode all of it again on each call, so their counts cover everything since the output was last
// cleared.
class HostProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A data folder of its own keeps each test away from the user's data and from any host
        // already running on it.
        environment.insert(QStringLiteral("KELVANE_HOME"), m_home.path());
        m_host.setProcessEnvironment(environment);
        m_host.setProgram(QStringLiteral(KELVANE_HOST_PATH));
        m_host.setArguments({QStringLiteral("--stdio")});
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave the host running. It is killed and waited
        // for here, before the members are destroyed and its data folder is removed.
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
    }

    QString DataFolder() const { return m_home.path() + QStringLiteral("/QUARVO Scientific/Kelvane"); }

    // The newline ends the request. QProcess buffers the text and passes it on during the later
    // waits, so a test has to wait after writing.
    void Write(const std::string& line) { m_host.write((line + "\n").c_str()); }

    // Every line of standard output must be one JSON string: the script.
    std::vector<std::string> Scripts()
    {
        std::vector<std::string> scripts;
        for (const QByteArray& line : m_output.split('\n')) {
            // The split leaves an empty piece after the last newline.
            if (line.isEmpty())
                continue;
            JsonValue value;
            EXPECT_EQ(ReadJson(line.toStdString(), value), JsonReadError::None) << line.toStdString();
            EXPECT_TRUE(value.IsString()) << line.toStdString();
            if (value.IsString())
                scripts.push_back(value.AsString());
        }
        return scripts;
    }

    // The program's page events come between the replies.
    std::vector<std::string> ReplyScripts()
    {
        // Sorts the scripts by trying to decode them as replies. Whatever is not a reply must
        // decode as an event, so an unknown kind of script fails the test even where only replies
        // are wanted.
        std::vector<std::string> replies;
        for (const std::string& script : Scripts()) {
            if (AppTestSupport::DecodeReplyScript(script))
                replies.push_back(script);
            else
                EXPECT_TRUE(AppTestSupport::DecodeEventScript(script).has_value()) << script;
        }
        return replies;
    }

    // Waits up to 100 rounds of 100 ms, about ten seconds, and ends early once enough replies are
    // in. The count is the total in m_output, not the number of new ones. It is taken again at the
    // end because the last round may have brought the missing reply.
    bool WaitForReplies(std::size_t count)
    {
        for (int round = 0; round < 100 && ReplyScripts().size() < count; ++round) {
            m_host.waitForReadyRead(100);
            m_output += m_host.readAllStandardOutput();
        }
        return ReplyScripts().size() >= count;
    }

    void Finish()
    {
        ASSERT_TRUE(m_host.waitForFinished(20000));
        // Output that arrived while waiting for the exit is still in the QProcess buffer and has
        // to be fetched before the scripts are judged.
        m_output += m_host.readAllStandardOutput();
    }

    std::vector<std::string> ReplyIds()
    {
        std::vector<std::string> ids;
        // The decoded reply can be used without a check because ReplyScripts keeps only scripts
        // that decode as replies.
        for (const std::string& script : ReplyScripts())
            ids.push_back(AppTestSupport::DecodeReplyScript(script)->responseId);
        return ids;
    }

    // Declared before the process so that it is destroyed after it: the folder outlives the host
    // that writes to it.
    QTemporaryDir m_home;
    QProcess m_host;
    QByteArray m_output;
};

// The requestId comes back as the responseId of the reply, which is how the tests match the two.
const std::string kCommandLineRequest =
    R"({"jsonrpc":"2.0","requestId":"1","object":"ApplicationService","method":"commandLineArguments","params":{}})";

TEST_F(HostProcessTest, AnswersEachRequestLineAndEndsWithItsInput)
{
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Write(kCommandLineRequest);
    // An unknown object gets no reply, only a line in the log. Neither this request nor the
    // unreadable line after it may stop the host from answering the last one.
    Write(R"({"requestId":"x","object":"Nobody","method":"m"})");
    Write("not a request");
    Write(R"({"requestId":"2","object":"FileHandler","method":"readFile"})");
    // The end of input is what tells the host to finish. The requests already written must still
    // be answered before it exits.
    m_host.closeWriteChannel();
    Finish();
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 0);
    std::vector<std::string> ids = ReplyIds();
    // Sorted so that the test does not depend on the order in which the replies arrive.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
    QFile log(DataFolder() + QStringLiteral("/Kelvane.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("ThreadDispatcher::DispatchRequest, unknown object name, Nobody"));
    // The build puts the program's own datasheets beside it, so it starts
    // its engine.
    EXPECT_TRUE(logged.contains("QuarvoLibShim::DataSheetsFilePresent: path = "));
    EXPECT_FALSE(logged.contains("DataEngineController:: datasheets.xml not found"));
}

TEST_F(HostProcessTest, CloseAppIsAnsweredAndEndsTheProgram)
{
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Write(R"({"requestId":"c","object":"ApplicationService","method":"closeApp"})");
    // The input is left open, so the exit must come from closeApp and not from the end of input.
    Finish();
    EXPECT_EQ(m_host.exitCode(), 0);
    ASSERT_EQ(ReplyScripts().size(), 1u);
    const auto reply = AppTestSupport::DecodeReplyScript(ReplyScripts()[0]);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseId, "c");
    EXPECT_EQ(reply->result, JsonValue(true));
}

TEST_F(HostProcessTest, TerminationSignalsShutItDownCleanly)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        // The same process object is started twice, and the first round's reply would otherwise be
        // counted in the second.
        m_output.clear();
        m_host.start();
        ASSERT_TRUE(m_host.waitForStarted());
        Write(kCommandLineRequest);
        // The reply shows that the host is up and serving. A signal that came before its handling
        // was in place would end the process by default, and the exit would not count as normal.
        ASSERT_TRUE(WaitForReplies(1));
        ::kill(static_cast<pid_t>(m_host.processId()), signalNumber);
        Finish();
        EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(m_host.exitCode(), 0) << signalNumber;
        EXPECT_EQ(ReplyIds(), std::vector<std::string>{"1"});
    }
}

TEST_F(HostProcessTest, AClosedOutputEndsTheProgram)
{
    // The page's side goes away at once: its reader exits without reading.
    m_host.setProgram(QStringLiteral("/bin/bash"));
    // The first argument after the command text becomes $0, here the path of the host. With
    // pipefail, bash reports the host's failure although the last command of the pipe succeeds;
    // without it the exit code would be 0 whatever the host did. A host killed by the broken pipe
    // would show up as 141, that is 128 plus signal 13.
    m_host.setArguments({QStringLiteral("-c"), QStringLiteral("set -o pipefail; \"$0\" --stdio | true"),
                         QStringLiteral(KELVANE_HOST_PATH)});
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Write(kCommandLineRequest);
    Finish();
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 0);
}

TEST_F(HostProcessTest, AnUnknownOptionIsRefusedAsTheWindowRefusesIt)
{
    // The valid option and the file name around the unknown one must not save the start.
    m_host.setArguments({QStringLiteral("--stdio"), QStringLiteral("--no-such-option"), QStringLiteral("a.vrlab")});
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Finish();
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 2);
    EXPECT_TRUE(m_host.readAllStandardError().contains("kelvane: unknown option --no-such-option"));
    // The refusal comes before any script is sent and before a log is created in the data folder.
    EXPECT_TRUE(m_output.isEmpty());
    EXPECT_FALSE(QFile::exists(DataFolder() + QStringLiteral("/Kelvane.Log")));
}

// The page asks the program for the file it was started with, absolute as a
// later start would hand it over.
TEST_F(HostProcessTest, TheFileItWasStartedWithIsWhatThePageIsGiven)
{
    m_host.setWorkingDirectory(m_home.path());
    // The name is relative and no such file is created, so the expected answer is the working
    // folder joined with the name, space included.
    m_host.setArguments({QStringLiteral("--stdio"), QStringLiteral("Run 1.vrlab")});
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Write(R"({"requestId":"f","object":"WindowsService","method":"getFileActivation","params":{}})");
    m_host.closeWriteChannel();
    Finish();
    EXPECT_EQ(m_host.exitCode(), 0);
    ASSERT_EQ(ReplyScripts().size(), 1u);
    const auto reply = AppTestSupport::DecodeReplyScript(ReplyScripts()[0]);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, JsonValue(m_home.path().toStdString() + "/Run 1.vrlab"));
}

// One program per data folder: a later start, headless or not, runs no back
// end of its own on the same staging folder and hands its file over, from
// the same session or from another one with a runtime folder of its own (a
// desktop and an ssh login of one user).
TEST_F(HostProcessTest, ALaterStartHandsItsFileToTheRunningHostAndEnds)
{
    QTemporaryDir firstRuntime;
    QTemporaryDir otherRuntime;
    QProcessEnvironment environment = m_host.processEnvironment();
    // With KELVANE_HOME gone the host has to find its data folder by the usual variables. HOME and
    // XDG_DATA_HOME both point to the test's folder, so the hosts share one data folder while
    // their runtime folders may differ.
    environment.remove(QStringLiteral("KELVANE_HOME"));
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), firstRuntime.path());
    m_host.setProcessEnvironment(environment);
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Write(kCommandLineRequest);
    // The first host must be serving before another starts, or the later one could become the
    // running instance itself.
    ASSERT_TRUE(WaitForReplies(1));

    for (const QTemporaryDir* runtime : {&firstRuntime, &otherRuntime}) {
        // The name is taken from the runtime folder and so differs in each round. The output of
        // the first round is still in m_output and must not satisfy the second.
        const QString file = QStringLiteral("/data/") + QFileInfo(runtime->path()).fileName() + QStringLiteral(".vrlab");
        QProcess later;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
        later.setProcessEnvironment(environment);
        later.start(QStringLiteral(KELVANE_HOST_PATH), {QStringLiteral("--stdio"), file});
        ASSERT_TRUE(later.waitForStarted());
        ASSERT_TRUE(later.waitForFinished(20000));
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
        EXPECT_TRUE(later.readAllStandardError().contains("handed"));
        // The later start sends no scripts of its own; its message goes to standard error.
        EXPECT_TRUE(later.readAllStandardOutput().isEmpty());

        // Looks through all scripts and not just the replies, because the opened file is announced
        // by an event. Each call decodes the output again, so it sees what the loop below has
        // added.
        const auto fileOpened = [this, &file] {
            const std::vector<std::string> scripts = Scripts();
            return std::any_of(scripts.begin(), scripts.end(), [&file](const std::string& script) {
                return script.find("OnFileOpen") != std::string::npos &&
                       script.find(file.toStdString()) != std::string::npos;
            });
        };
        for (int round = 0; round < 100 && !fileOpened(); ++round) {
            m_host.waitForReadyRead(100);
            m_output += m_host.readAllStandardOutput();
        }
        EXPECT_TRUE(fileOpened()) << file.toStdString();
    }
    // After both handovers the first host must still end normally when its input closes.
    m_host.closeWriteChannel();
    Finish();
    EXPECT_EQ(m_host.exitCode(), 0);
}

// Without a data folder to write the program cannot keep to one instance:
// it says so and ends, writing nothing anywhere else.
TEST_F(HostProcessTest, ADataFolderThatCannotBeWrittenIsSaidSo)
{
    // An ordinary file stands where the folder should be. No folder can be created beneath it even
    // by root, whom mere permission bits would not stop.
    QFile blocker(m_home.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcessEnvironment environment = m_host.processEnvironment();
    environment.insert(QStringLiteral("KELVANE_HOME"), blocker.fileName());
    m_host.setProcessEnvironment(environment);
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    // The input stays open, so the host has to give up by itself, with exit code 1.
    Finish();
    EXPECT_EQ(m_host.exitCode(), 1);
    const QByteArray error = m_host.readAllStandardError();
    EXPECT_TRUE(error.contains("kelvane: the data folder " + QFile::encodeName(blocker.fileName()) +
                               "/QUARVO Scientific/Kelvane cannot be written"))
        << error.toStdString();
    EXPECT_TRUE(m_output.isEmpty());
    // Hidden entries are listed too, so a stray dot file would also fail the test. Only the
    // blocking file may be there.
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("file")});
}

TEST_F(HostProcessTest, AnUnreadablePreferencesFileIsLoggedAndTheProgramRuns)
{
    // The host has not run yet, so its data folder must be made before the file can be put there.
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    QFile preferences(DataFolder() + QStringLiteral("/preferences.json"));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    // The text stops before the value, which makes it a syntax error and not merely a missing
    // setting.
    preferences.write("{\"LanguageCode\":");
    preferences.close();
    m_host.start();
    ASSERT_TRUE(m_host.waitForStarted());
    Write(kCommandLineRequest);
    m_host.closeWriteChannel();
    Finish();
    EXPECT_EQ(m_host.exitCode(), 0);
    // The reply shows that the host went on to serve requests after the failed read, and the log
    // must still name the error.
    EXPECT_EQ(ReplyIds(), std::vector<std::string>{"1"});
    QFile log(DataFolder() + QStringLiteral("/Kelvane.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(
        "KelvaneViewModel::StartDispatcher: Error reading language setting file: syntax_error"));
}

}  // namespace
