// kelvane-page: a page in a terminal. It starts the kelvane program, plays a
// demo script to it one request at a time (each after the previous reply),
// prints what goes and comes back, and checks every reply against the
// script: the reply answers the request sent, its result holds what the
// script expects, an awaited event comes with the body it expects, no reply
// comes for a line that is no request, the program's standard output holds
// nothing but reply and event scripts, and the program ends with 0 after the
// script. It exits 0 only when every check passed.
//
//   kelvane-page [--temporary-home] [--kill-at-end] [--careless] [--program PATH] SCRIPT
#include "app/bridge/files/FileAdapter.h"
#include "app/support/PageScriptDecoder.h"
#include "platform/folders/StandardFolders.h"
#include "sim/devices/spectrometer/CuvetteFile.h"
#include "sim/page/DemoScript.h"
#include "sim/page/SessionChecks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <algorithm>
#include <deque>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using KelvanePage::DemoStep;

constexpr int kScriptTimeLimitMs = 25000;
// A careless page sends every request about four times.
constexpr int kCarelessScriptTimeLimitMs = 100000;
// An event the script waits for may take this long; the steps after it
// still get their turn when it never comes.
constexpr int kEventWaitLimitMs = 10000;
// A retried request goes again after this pause.
constexpr int kRetryPauseMs = 100;

// A program built with a sanitizer runs several times slower: its test
// entries stretch every limit by KELVANE_PAGE_TIME_SCALE.
qint64 Scaled(qint64 limitMs)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("KELVANE_PAGE_TIME_SCALE", &ok);
    return ok && scale > 1 ? limitMs * scale : limitMs;
}

std::string JsonText(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

void Print(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The program's side of the pipe, read one script at a time.
class ProgramChannel {
public:
    ProgramChannel(QProcess& program, qint64 timeLimitMs) : m_program(program), m_timeLimitMs(timeLimitMs)
    {
        m_clock.start();
    }

    struct Script {
        std::optional<AppTestSupport::DecodedReply> reply;
        std::optional<AppTestSupport::DecodedEvent> event;
    };

    // The next script; null when the time is up (the script's, or the
    // wait's limit) or the program ended. A line that is no script is a
    // failure of its own.
    std::optional<Script> Next(qint64 waitLimitMs = kScriptTimeLimitMs)
    {
        const qint64 waitEnd = m_clock.elapsed() + Scaled(waitLimitMs);
        while (!m_program.canReadLine()) {
            const qint64 left = std::min<qint64>(m_timeLimitMs, waitEnd) - m_clock.elapsed();
            if (left <= 0 || m_program.state() == QProcess::NotRunning)
                return std::nullopt;
            m_program.waitForReadyRead(static_cast<int>(left));
        }
        const QByteArray line = m_program.readLine().trimmed();
        JsonValue value;
        Script script;
        if (ReadJson(line.toStdString(), value) == JsonReadError::None && value.IsString()) {
            script.reply = AppTestSupport::DecodeReplyScript(value.AsString());
            if (!script.reply)
                script.event = AppTestSupport::DecodeEventScript(value.AsString());
            if (!script.reply && !script.event)
                script.event = AppTestSupport::DecodeCustomEventScript(value.AsString());
        }
        if (!script.reply && !script.event)
            Fail("standard output held a line that is no page script: " + line.toStdString());
        else if (script.event)
            Print("← event " + script.event->name + " " + JsonText(script.event->body));
        return script;
    }

    void Send(const std::string& line)
    {
        Print("→ " + line);
        m_program.write((line + "\n").c_str());
        m_program.waitForBytesWritten();
    }

    void Fail(const std::string& why)
    {
        Print("✗ " + why);
        ++m_failures;
    }
    int Failures() const { return m_failures; }
    qint64 TimeLeft() const { return m_timeLimitMs - m_clock.elapsed(); }

private:
    QProcess& m_program;
    const qint64 m_timeLimitMs;
    QElapsedTimer m_clock;
    int m_failures = 0;
};

class DemoPlayer {
public:
    explicit DemoPlayer(ProgramChannel& channel) : m_channel(channel) {}

    void Play(const DemoStep& step)
    {
        switch (step.kind) {
        case DemoStep::Kind::Raw:
            m_channel.Send(step.text);
            break;
        case DemoStep::Kind::WaitEvent:
            WaitForEvent(step);
            break;
        case DemoStep::Kind::Request: {
            const std::string line = JsonText(KelvanePage::Substitute(step.request, m_captures));
            if (step.retryWithinMs > 0 && !step.lenient)
                RetryUntilItHolds(step, line);
            m_channel.Send(line);
            AwaitReply(step);
            break;
        }
        case DemoStep::Kind::LogEnd:
            m_logEnds.push_back(&step);
            break;
        case DemoStep::Kind::Cuvette:
            PutCuvetteIn(step.cuvetteAbsorbance);
            break;
        }
    }

    // The checks of the log's end, once the program has ended and written
    // its last line.
    void CheckLogEnd(const QString& logPath)
    {
        for (const DemoStep* step : m_logEnds) {
            const std::string failure = LogEndFailure(logPath, step->logEnd);
            if (!failure.empty())
                m_channel.Fail(failure);
            else
                NoteSummary(*step);
        }
    }

    // "session: ..." of what the session's checks found; empty when they
    // found nothing to tell.
    std::string Summary() const
    {
        std::string line;
        for (const std::string& phrase : m_summary)
            line += (line.empty() ? "session: " : ", ") + phrase;
        return line;
    }

    // Whatever the program sends until it ends: no reply is owed any more.
    void Drain()
    {
        while (const auto script = m_channel.Next()) {
            if (script->reply)
                m_channel.Fail("a reply nobody asked for: " + script->reply->text);
        }
    }

private:
    void PutCuvetteIn(double absorbance)
    {
        Print("→ cuvette " + JsonText(JsonValue(absorbance)));
        QString error;
        if (!SimulatedDevices::CuvetteFile::Write(absorbance, error))
            m_channel.Fail("cannot put the cuvette in: " + error.toStdString());
    }

    // The result of the reply to the step's request; none (a failure) when
    // another reply or none came.
    std::optional<JsonValue> AwaitResult(const DemoStep& step)
    {
        while (const auto script = m_channel.Next()) {
            if (script->event)
                m_events.push_back(*script->event);
            if (!script->reply)
                continue;
            const AppTestSupport::DecodedReply& reply = *script->reply;
            Print("← reply " + reply.responseId + ": " + JsonText(reply.result));
            if (reply.responseId == step.requestId)
                return reply.result;
            m_channel.Fail("a reply to " + reply.responseId + " while " + step.requestId + " waits");
            return std::nullopt;
        }
        m_channel.Fail("no reply to " + step.requestId);
        return std::nullopt;
    }

    void AwaitReply(const DemoStep& step)
    {
        const std::optional<JsonValue> result = AwaitResult(step);
        if (!result)
            return;
        if (step.lenient)
            CaptureWhatIsThere(step, *result);
        else if (step.expected && !Matches(*step.expected, *result))
            m_channel.Fail("the result of " + step.requestId + " does not hold " + JsonText(*step.expected));
        else
            CaptureAndCheck(step, *result);
    }

    // Work the program finishes later (a calculated column on its own
    // thread, a spectrometer's reading) has no event that tells: the request
    // is sent again after a short pause until its expectation and its check
    // hold or the step's time is up; the step's own send then has the last
    // word.
    void RetryUntilItHolds(const DemoStep& step, const std::string& line)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < Scaled(step.retryWithinMs)) {
            m_channel.Send(line);
            const std::optional<JsonValue> result = AwaitResult(step);
            if (!result || Holds(step, *result))
                return;
            KeepEventsFor(kRetryPauseMs);
        }
    }

    // The events of the pause before the next try; a program that keeps
    // sending events does not hold the try off.
    void KeepEventsFor(qint64 pauseMs)
    {
        QElapsedTimer pause;
        pause.start();
        for (qint64 left = pauseMs; left > 0; left = pauseMs - pause.elapsed()) {
            const auto script = m_channel.Next(left);
            if (!script)
                return;
            if (script->event)
                m_events.push_back(*script->event);
        }
    }

    bool Holds(const DemoStep& step, const JsonValue& result) const
    {
        return (!step.expected || Matches(*step.expected, result)) &&
               (!step.sessionCheck || RunCheck(step, result).failure.empty());
    }

    // A careless page goes on with what it got.
    void CaptureWhatIsThere(const DemoStep& step, const JsonValue& result)
    {
        for (const auto& [name, capture] : step.captures) {
            if (std::optional<JsonValue> found = KelvanePage::CaptureFrom(result, capture))
                m_captures[name] = std::move(*found);
        }
    }

    void Capture(const DemoStep& step, const JsonValue& result)
    {
        for (const auto& [name, capture] : step.captures) {
            std::optional<JsonValue> found = KelvanePage::CaptureFrom(result, capture);
            if (!found) {
                m_channel.Fail("the result of " + step.requestId + " has no " + JsonText(capture) + " to capture");
                continue;
            }
            m_captures[name] = std::move(*found);
        }
        if (!step.nextStartsCapture.empty()) {
            if (const std::optional<JsonValue> starts = KelvanePage::NextStartIndices(result))
                m_captures[step.nextStartsCapture] = *starts;
            else
                m_channel.Fail("the result of " + step.requestId + " holds no sensor data blocks");
        }
        if (step.blockCheck) {
            const std::string failure =
                KelvanePage::CheckSineBlock(KelvanePage::Substitute(*step.blockCheck, m_captures), result);
            if (!failure.empty())
                m_channel.Fail(step.requestId + ": " + failure);
        }
    }

    void CaptureAndCheck(const DemoStep& step, const JsonValue& result)
    {
        const int failuresBefore = m_channel.Failures();
        Capture(step, result);
        if (!step.keepRunName.empty()) {
            KelvanePage::ReadRun run;
            std::string error;
            if (KelvanePage::DecodeSensorBlocks(result, run, error))
                m_runs[step.keepRunName] = std::move(run);
            else
                m_channel.Fail(step.requestId + ": " + error);
        }
        if (step.sessionCheck)
            NoteCheck(step, step.requestId, RunCheck(step, result));
        if (m_channel.Failures() == failuresBefore)
            NoteSummary(step);
    }

    KelvanePage::CheckOutcome RunCheck(const DemoStep& step, const JsonValue& subject) const
    {
        return KelvanePage::RunSessionCheck(KelvanePage::Substitute(*step.sessionCheck, m_captures), subject, m_runs);
    }

    void NoteCheck(const DemoStep& step, const std::string& what, const KelvanePage::CheckOutcome& outcome)
    {
        if (!outcome.failure.empty()) {
            m_channel.Fail(what + ": " + outcome.failure);
            return;
        }
        Print("✓ " + what + ": " + JsonText(step.sessionCheck->AsObject().begin()->first) +
              (outcome.summary.empty() ? "" : ", " + outcome.summary));
        if (!outcome.summary.empty())
            m_summary.push_back(outcome.summary);
    }

    void NoteSummary(const DemoStep& step)
    {
        if (!step.summaryPhrase.empty())
            m_summary.push_back(step.summaryPhrase);
    }

    // The failure of a log that does not end with the texts, in order,
    // among its last lines.
    static std::string LogEndFailure(const QString& logPath, const std::vector<std::string>& texts)
    {
        QFile log(logPath);
        if (logPath.isEmpty() || !log.open(QIODevice::ReadOnly | QIODevice::Text))
            return "no log file to read its end";
        std::deque<std::string> last;
        QTextStream lines(&log);
        while (!lines.atEnd()) {
            last.push_back(lines.readLine().toStdString());
            if (last.size() > texts.size())
                last.pop_front();
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i >= last.size() || last[i].find(texts[i]) == std::string::npos)
                return "the log does not end with \"" + texts[i] + "\" (" +
                       (i < last.size() ? "\"" + last[i] + "\"" : std::string("nothing")) + " there)";
        }
        return {};
    }

    // An event of the step's name whose body holds the expected members,
    // among those seen already or arriving within the wait's limit.
    void WaitForEvent(const DemoStep& step)
    {
        if (HasEvent(step))
            return Passed(step);
        while (const auto script = m_channel.Next(kEventWaitLimitMs)) {
            if (script->reply)
                m_channel.Fail("a reply nobody asked for: " + script->reply->text);
            if (script->event) {
                m_events.push_back(*script->event);
                if (Holds(step, m_events.back()))
                    return Passed(step);
            }
        }
        if (step.lenient)
            return;
        if (step.sessionCheck && m_lastCheckFailure)
            return m_channel.Fail("event " + step.text + ": " + *m_lastCheckFailure);
        m_channel.Fail("no event " + step.text + (step.expected ? " holding " + JsonText(*step.expected) : ""));
    }

    void Passed(const DemoStep& step)
    {
        if (step.lenient)
            return;
        if (step.sessionCheck)
            NoteCheck(step, "event " + step.text, m_passedCheck);
        NoteSummary(step);
    }

    bool HasEvent(const DemoStep& step)
    {
        for (const AppTestSupport::DecodedEvent& seen : m_events) {
            if (Holds(step, seen))
                return true;
        }
        return false;
    }

    // An event that passes the step's check keeps what the check found;
    // the last one that failed it, why.
    bool Holds(const DemoStep& step, const AppTestSupport::DecodedEvent& event)
    {
        if (event.name != step.text || (step.expected && !Matches(*step.expected, JsonValue(event.body))))
            return false;
        if (!step.sessionCheck || step.lenient)
            return true;
        KelvanePage::CheckOutcome outcome = RunCheck(step, JsonValue(event.body));
        if (!outcome.failure.empty()) {
            m_lastCheckFailure = outcome.failure;
            return false;
        }
        m_passedCheck = std::move(outcome);
        return true;
    }

    bool Matches(const JsonValue& expected, const JsonValue& actual) const
    {
        return KelvanePage::ResultMatches(KelvanePage::Substitute(expected, m_captures), actual);
    }

    ProgramChannel& m_channel;
    std::vector<AppTestSupport::DecodedEvent> m_events;
    KelvanePage::Captures m_captures;
    KelvanePage::ReadRuns m_runs;
    std::vector<std::string> m_summary;
    std::vector<const DemoStep*> m_logEnds;
    std::optional<std::string> m_lastCheckFailure;
    KelvanePage::CheckOutcome m_passedCheck;
};

// The program writes its trace lines to its log file, not to the page;
// empty when there is none under the home.
QString LogFileUnder(const QString& home)
{
    QDirIterator files(home, {QStringLiteral("Kelvane.Log")}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

bool HasLogFile(const QString& home)
{
    const QString log = LogFileUnder(home);
    return !log.isEmpty() && QFileInfo(log).size() > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool temporaryHome = arguments.removeAll(QStringLiteral("--temporary-home")) > 0;
    // Ends the program as a crash or a power cut would, for the test that
    // starts it again on the same home.
    const bool killAtEnd = arguments.removeAll(QStringLiteral("--kill-at-end")) > 0;
    // Plays the script as a careless page would (see WithCarelessRepeats).
    const bool careless = arguments.removeAll(QStringLiteral("--careless")) > 0;
    QString programPath = QCoreApplication::applicationDirPath() + QStringLiteral("/kelvane");
    if (const int at = arguments.indexOf(QStringLiteral("--program")); at >= 0 && at + 1 < arguments.size()) {
        programPath = arguments.at(at + 1);
        arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    }
    if (arguments.size() != 1) {
        std::fputs("usage: kelvane-page [--temporary-home] [--kill-at-end] [--careless] [--program PATH] SCRIPT\n",
                   stderr);
        return 2;
    }
    QTemporaryDir home;
    // The program finds its folders through this variable; the page reads
    // them the same way.
    if (temporaryHome)
        qputenv("KELVANE_HOME", QFile::encodeName(home.path()));
    std::vector<DemoStep> steps;
    std::string error;
    if (!KelvanePage::ReadDemoScript(arguments.front().toStdString(), FileAdapter::getAppDataFolderPath(), steps,
                                     error)) {
        std::fputs((error + "\n").c_str(), stderr);
        return 2;
    }

    QProcess program;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(programPath, {QStringLiteral("--stdio")});
    if (!program.waitForStarted()) {
        std::fputs(("cannot start " + programPath.toStdString() + "\n").c_str(), stderr);
        return 2;
    }

    if (careless)
        steps = KelvanePage::WithCarelessRepeats(steps);
    ProgramChannel channel(program, Scaled(careless ? kCarelessScriptTimeLimitMs : kScriptTimeLimitMs));
    DemoPlayer player(channel);
    for (const DemoStep& step : steps)
        player.Play(step);
    if (killAtEnd) {
        program.kill();
        program.waitForFinished();
        Print(channel.Failures() == 0 ? "✓ every check passed, the program killed"
                                      : "✗ " + std::to_string(channel.Failures()) + " check(s) failed");
        return channel.Failures() == 0 ? 0 : 1;
    }
    program.closeWriteChannel();
    player.Drain();
    // waitForFinished answers false for a program that has ended already.
    if (program.state() != QProcess::NotRunning &&
        !program.waitForFinished(static_cast<int>(std::max<qint64>(channel.TimeLeft(), 0)))) {
        channel.Fail("the program did not end in time");
        program.kill();
        program.waitForFinished();
    } else if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        channel.Fail("the program ended with " + std::to_string(program.exitCode()));
    }
    if (temporaryHome && !HasLogFile(home.path()))
        channel.Fail("no log file under the program's home");
    // The log lies under the program's home, which is the user's common
    // data folder unless KELVANE_HOME names another.
    player.CheckLogEnd(LogFileUnder(Platform::CommonAppDataFolder() + QStringLiteral("/QUARVO Scientific")));
    if (const std::string summary = player.Summary(); !summary.empty())
        Print(summary);
    Print(channel.Failures() == 0 ? "✓ every check passed"
                                  : "✗ " + std::to_string(channel.Failures()) + " check(s) failed");
    return channel.Failures() == 0 ? 0 : 1;
}
