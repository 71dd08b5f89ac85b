// A long session on the real clock, run by hand (not a test):
//   build/bench/kelvane_session_soak [--minutes N]        (default 10)
// The program records the five built-in sensors at 1,000 samples a second
// for N minutes while a live graph reads the run every 50 ms, then saves
// the workbook and opens it again. It reports the samples lost (a column
// short of rate × time, or its blocks not beginning at index 0), the
// program's CPU share (its data-engine thread's when the threads carry
// names, else the whole process's), the longest graph read, the resident
// memory at a tenth, half and the end of the recording, and the save and
// open times beside libzip writing and reading the same archive's entries.
#include "app/bridge/JsonValue.h"
#include "app/support/PageScriptDecoder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Talks to a child process over its standard streams, one JSON request per line, and measures it
// from outside through /proc and a wall clock. SoakChannel sends a request and reads lines until
// the matching reply, putting aside the events that arrive meanwhile. main runs in a fixed order
// because each step needs ids from earlier replies: measurement ids, then the run number, then the
// graph's area, axis and data interface. The live loop ends on the stop event or a time limit;
// then the run is pulled and checked, saved, reopened and compared with libzip.
constexpr double kRate = 1000.0;
// Counts from the start of one read to the start of the next: the live loop sleeps for what the
// read left over, so a 12 ms read is followed by 38 ms of sleep.
constexpr int kGraphReadPeriodMs = 50;

std::string JsonLine(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

// The program on the other end of the pipe; every request waits for its
// reply, events are kept by name.
class SoakChannel {
public:
    explicit SoakChannel(QProcess& program) : m_program(program) {}

    // Returns nothing once the program has ended without answering. There is no time limit while
    // it runs, so a request that is never answered blocks here. On failure elapsedMs is left
    // untouched, which is how the -1 preset in main survives to the report.
    std::optional<JsonValue> Ask(const std::string& object, const std::string& method, JsonObject params,
                                 qint64* elapsedMs = nullptr)
    {
        const std::string id = std::to_string(++m_lastId);
        const JsonValue request = JsonObject{{"jsonrpc", "2.0"}, {"requestId", id},     {"object", object},
                                             {"method", method}, {"params", std::move(params)}};
        // Started before the request is written out, so the time covers both pipe directions and
        // the decoding of the reply as well as the program's own work.
        QElapsedTimer clock;
        clock.start();
        // The newline ends the request. No Qt event loop runs here, so the buffered bytes go out
        // during the waits in Read.
        m_program.write((JsonLine(request) + "\n").c_str());
        while (std::optional<AppTestSupport::DecodedReply> reply = NextReply()) {
            // A reply to another id is dropped, not kept for later, so requests must be made one
            // at a time.
            if (reply->responseId != id)
                continue;
            if (elapsedMs != nullptr)
                *elapsedMs = clock.elapsed();
            return reply->result;
        }
        return std::nullopt;
    }

    // Takes the parameters by value because it adds the view model's id to them before passing
    // them on.
    std::optional<JsonValue> View(const JsonValue& id, JsonObject params, qint64* elapsedMs = nullptr)
    {
        params["ViewModelID"] = id;
        return Ask("ViewModelHandler", "ViewModelRequest", std::move(params), elapsedMs);
    }

    // Whether the event came, within the wait (ms).
    bool WaitEvent(const std::string& name, int waitMs)
    {
        // An event that came earlier, even during an Ask, counts at once. Reading goes in slices
        // of up to 50 ms, so the wait can overrun by about one slice; with a wait of 0 nothing is
        // read and the kept names alone decide.
        QElapsedTimer clock;
        clock.start();
        while (m_seen.count(name) == 0 && clock.elapsed() < waitMs)
            Read(50);
        return m_seen.count(name) != 0;
    }

    void Forget(const std::string& name) { m_seen.erase(name); }
    bool Seen(const std::string& name) const { return m_seen.count(name) != 0; }

private:
    std::optional<AppTestSupport::DecodedReply> NextReply()
    {
        // Queued replies go out first, in order of arrival, and the program's state is looked at
        // when none is left. A read that times out after 60 s is no failure: the loop tries again
        // as long as the process lives.
        for (;;) {
            if (!m_replies.empty()) {
                AppTestSupport::DecodedReply reply = m_replies.front();
                m_replies.erase(m_replies.begin());
                return reply;
            }
            if (m_program.state() == QProcess::NotRunning)
                return std::nullopt;
            Read(60000);
        }
    }

    void Read(int waitMs)
    {
        // Waits only when no complete line is buffered; otherwise a line that is already here
        // would sit behind a needless wait.
        if (!m_program.canReadLine())
            m_program.waitForReadyRead(waitMs);
        // Empties the buffer of complete lines, so one call can queue several replies and events.
        // A partial line stays in the process's buffer until its newline comes.
        while (m_program.canReadLine()) {
            JsonValue line;
            // A message is a JSON string holding a script. Lines that do not parse, or parse to
            // something else, are skipped.
            if (ReadJson(m_program.readLine().trimmed().toStdString(), line) != JsonReadError::None ||
                !line.IsString())
                continue;
            // Tried as a reply first, then as an event; a script that is neither is dropped. Of an
            // event only the name is kept, and a repeat changes nothing.
            if (std::optional<AppTestSupport::DecodedReply> reply = AppTestSupport::DecodeReplyScript(line.AsString()))
                m_replies.push_back(*reply);
            else if (std::optional<AppTestSupport::DecodedEvent> event = AppTestSupport::DecodeEventScript(line.AsString()))
                m_seen.insert({event->name, true});
        }
    }

    // Not owned: the process must outlive the channel.
    QProcess& m_program;
    int m_lastId = 0;
    std::vector<AppTestSupport::DecodedReply> m_replies;
    // A name stays here until Forget removes it, so an event is not missed when it arrives while
    // another call is reading.
    std::map<std::string, bool> m_seen;
};

// Null for a missing key and for a value that is not an object, so lookups need no check
// beforehand. The pointer leads into the value passed in and is good only while that value lives
// unchanged.
const JsonValue* At(const JsonValue& value, const std::string& key)
{
    if (!value.IsObject())
        return nullptr;
    const auto found = value.AsObject().find(key);
    return found != value.AsObject().end() ? &found->second : nullptr;
}

// The EUID of the measurement of that name in a sensor summary.
std::string MeasurementNamed(const JsonValue& summary, const std::string& name)
{
    // An empty result means not found, which main tests before it goes on. With several
    // measurements of one name, the first in summary order wins.
    if (!summary.IsArray())
        return {};
    for (const JsonValue& sensor : summary.AsArray()) {
        const JsonValue* measurements = At(sensor, "measurements");
        for (const JsonValue& measurement : measurements != nullptr && measurements->IsArray() ? measurements->AsArray()
                                                                                                : JsonArray{}) {
            const JsonValue* measurementName = At(measurement, "measurementName");
            const JsonValue* id = At(measurement, "measurementEUID");
            if (measurementName != nullptr && measurementName->IsString() && measurementName->AsString() == name &&
                id != nullptr && id->IsString())
                return id->AsString();
        }
    }
    return {};
}

// Takes the number from the VmRSS line: "VmRSS:   51234 kB" loses its first 6 characters, is
// trimmed and split at the space, giving 51234. Returns -1 when the process is gone or the line is
// absent.
long ResidentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// CPU ticks of the process, or of its thread whose name holds the text.
struct CpuTicks {
    long long ticks = 0;
    // Set when a thread matched; main picks the label of the CPU line by it.
    bool thread = false;
};

CpuTicks ProcessCpuTicks(qint64 pid, const QByteArray& threadName)
{
    CpuTicks total;
    // Cuts at the last closing bracket, since the name itself may hold spaces or brackets that
    // would shift a plain split.
    const auto ticksOf = [](const QByteArray& stat) {
        // utime and stime are fields 14 and 15, after the name in brackets.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // The split begins at field 3, the state, so index 11 is field 14 and index 12 is field
        // 15. A shorter line counts as 0.
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0LL;
    };
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        QFile name(task + QStringLiteral("/comm"));
        QFile stat(task + QStringLiteral("/stat"));
        // A thread can end between the listing and the opening of its files; it is passed over.
        if (!name.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // A substring match, as comm ends with a newline. The first matching thread is taken and
        // the rest are not added.
        if (name.readAll().contains(threadName)) {
            total = {ticksOf(stat.readAll()), true};
            return total;
        }
    }
    // No thread matched: the process's own stat sums its threads, and the flag stays false.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly))
        total.ticks = ticksOf(stat.readAll());
    return total;
}

// Milliseconds libzip takes to read every entry of the archive, and to
// write them deflated into a new one.
std::pair<qint64, qint64> LibzipReadAndWriteMs(const QString& archive, const QString& copy)
{
    // A time of -1 marks a step that could not start: both when the archive does not open, the
    // second alone when the copy cannot be made.
    QElapsedTimer clock;
    clock.start();
    int error = 0;
    zip_t* source = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (source == nullptr)
        return {-1, -1};
    std::vector<std::pair<std::string, std::vector<char>>> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(source, 0); ++i) {
        zip_stat_t info;
        if (zip_stat_index(source, static_cast<zip_uint64_t>(i), 0, &info) != 0)
            continue;
        std::vector<char> bytes(static_cast<std::size_t>(info.size));
        zip_file_t* file = zip_fopen_index(source, static_cast<zip_uint64_t>(i), 0);
        if (file != nullptr) {
            zip_fread(file, bytes.data(), bytes.size());
            zip_fclose(file);
        }
        // The name belongs to the open archive, so it is copied into the entry before zip_close
        // frees it.
        entries.emplace_back(info.name, std::move(bytes));
    }
    zip_close(source);
    // Ends the read time and starts the write time in one call.
    const qint64 readMs = clock.restart();
    zip_t* target = zip_open(QFile::encodeName(copy).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (target == nullptr)
        return {readMs, -1};
    for (const auto& [name, bytes] : entries) {
        // With the last argument 0 libzip neither copies nor frees the bytes, and it reads them
        // when the archive is closed. The entries must therefore stay in place until after
        // zip_close.
        zip_source_t* data = zip_source_buffer(target, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(target, name.c_str(), data, ZIP_FL_OVERWRITE);
        if (index >= 0)
            zip_set_file_compression(target, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }
    // The deflating and writing happen in this call, so the clock is read after it.
    zip_close(target);
    return {readMs, clock.elapsed()};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    double minutes = 10.0;
    const QStringList arguments = application.arguments();
    // At least 0.1 minutes, which is 6 seconds; text that is not a number converts to 0 and is
    // raised to that too. A flag with no value after it leaves the default.
    if (const int at = arguments.indexOf(QStringLiteral("--minutes")); at >= 0 && at + 1 < arguments.size())
        minutes = std::max(0.1, arguments.at(at + 1).toDouble());
    const double seconds = minutes * 60.0;

    // Holds the program's home, the saved archive and libzip's copy, and is deleted at the end.
    // The variable must be set before the start, as the child takes its environment then.
    QTemporaryDir home;
    qputenv("KELVANE_HOME", QFile::encodeName(home.path()));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVANE_PROGRAM_PATH), {QStringLiteral("--stdio")});
    if (!program.waitForStarted()) {
        std::fputs("cannot start the program\n", stderr);
        return 2;
    }
    SoakChannel channel(program);
    channel.Ask("ApplicationService", "createStagingArea", {{"clearExistingStaging", false}});
    channel.Ask("DataEngineHandler", "StartDataEngine", {});
    channel.Ask("DataEngineHandler", "StartPolling", {});
    channel.WaitEvent("SensorsAreZeroable", 10000);
    const std::optional<JsonValue> summary = channel.Ask(
        "DataEngineHandler", "GetSensorSummary", {{"sourceListIncludesTime", true}, {"ExcludedMeasurementTypes", JsonArray{}}});
    const std::string time = summary ? MeasurementNamed(*summary, "Time") : std::string();
    const std::string temperature = summary ? MeasurementNamed(*summary, "Temperature") : std::string();

    const std::optional<JsonValue> experiment = channel.Ask("ViewModelHandler", "CreateViewModel", {{"Type", 7}});
    const JsonValue experimentId = experiment && At(*experiment, "ViewModelID") ? *At(*experiment, "ViewModelID") : JsonValue();
    channel.View(experimentId, {{"Function", 9}, {"SampleRate", kRate}, {"UnitType", 7936}});
    // The length travels as the stop threshold, 600 for the default 10 minutes. No stop request is
    // sent later: the loop below waits for the program to end the run.
    const JsonObject stop{{"Enabled", true}, {"Type", 0}, {"TriggerMode", 2}, {"MeasurementEUID", ""},
                          {"Threshold", JsonObject{{"Value", seconds}, {"UnitType", 256}}}};
    const JsonObject start{{"Enabled", false}, {"Type", 0}, {"TriggerMode", 2}, {"MeasurementEUID", ""},
                           {"Threshold", JsonObject{{"Value", 0}, {"UnitType", 0}}}, {"PreRecordTime", 0},
                           {"TriggerOnSensor", false}};
    const JsonObject options{{"CommonSampleRate", JsonObject{{"Value", kRate}, {"UnitType", 7936}}},
                             {"RecordingMode", 1},
                             {"UseCommonSampleRate", true},
                             {"TargetSensor", ""},
                             {"StartCondition", start},
                             {"StopCondition", stop},
                             {"SensorsSamplingOptions", JsonObject{}}};
    const std::optional<JsonValue> started = channel.View(
        experimentId, {{"Function", 3}, {"RunningCode", false}, {"RemoteRecording", false}, {"SamplingOptions", options}});
    // Points into the start reply, so that reply must live as long as the run number is used, down
    // to the last data pull.
    const JsonValue* run = started ? At(*started, "RunNumber") : nullptr;
    if (run == nullptr || time.empty() || temperature.empty()) {
        std::fputs("the recording did not start\n", stderr);
        return 1;
    }

    // Each step feeds the next: the plot area's id goes into the axis request, and the axis id
    // into the one that connects the run's temperature and yields the data interface to read.
    const std::optional<JsonValue> graph = channel.Ask("ViewModelHandler", "CreateViewModel", {{"Type", 10}});
    const JsonValue graphId = graph && At(*graph, "ViewModelID") ? *At(*graph, "ViewModelID") : JsonValue();
    const std::optional<JsonValue> area = channel.View(graphId, {{"Function", 39}, {"PlotAreaID", nullptr}});
    const JsonValue areaId = area && At(*area, "PlotAreaID") ? *At(*area, "PlotAreaID") : JsonValue();
    channel.View(graphId, {{"Function", 41}, {"PlotAreaID", areaId}, {"XPixelOffset", 0}, {"YPixelOffset", 0},
                           {"PixelWidth", 1000}, {"PixelHeight", 500}});
    channel.View(graphId, {{"Function", 1}, {"MeasurementEUID", time}, {"UnitType", 256}});
    const std::optional<JsonValue> axis =
        channel.View(graphId, {{"Function", 2}, {"MeasurementEUID", temperature}, {"UnitType", -1}, {"PlotAreaID", areaId}});
    const JsonValue axisId = axis && At(*axis, "AxisID") ? *At(*axis, "AxisID") : JsonValue();
    const std::optional<JsonValue> connected = channel.View(
        graphId, {{"Function", 4}, {"RunNumber", *run}, {"SpecialRunNumber", 0}, {"AxisID", axisId}, {"MeasurementID", temperature}});
    const JsonValue interfaceId =
        connected && At(*connected, "DataInterfaceID") ? *At(*connected, "DataInterfaceID") : JsonValue();

    const qint64 pid = program.processId();
    // Taken after the setup, so the start-up and the building of the graph are not in the CPU
    // share.
    const CpuTicks cpuBefore = ProcessCpuTicks(pid, "DataEngine");
    QElapsedTimer clock;
    clock.start();
    qint64 longestReadMs = 0;
    double nextIndex = 0;
    long graphReads = 0;
    std::vector<std::pair<double, long>> resident;
    const std::vector<double> residentMarks = {0.1, 0.5, 1.0};
    // Gives up 30 s after the planned end if the stop event never comes: 630 s for a 10-minute
    // run.
    while (!channel.Seen("RecordingStopped") && clock.elapsed() < (seconds + 30) * 1000) {
        qint64 readMs = 0;
        const std::optional<JsonValue> points = channel.View(
            graphId, {{"Function", 7}, {"AxisID", axisId}, {"DataInterfaceID", interfaceId}, {"BeginDataIndex", nextIndex},
                      {"LastPixelPoint", JsonObject{{"PointX", 0}, {"PointY", 0}}}, {"PixelPointCount", 1000}},
            &readMs);
        ++graphReads;
        longestReadMs = std::max(longestReadMs, readMs);
        // The next read begins where this one ended; a reply without a number leaves the index, so
        // the same place is read again.
        if (const JsonValue* next = points ? At(*points, "NextDataPointIndex") : nullptr; next && next->IsNumber())
            nextIndex = next->AsNumber();
        const double share = clock.elapsed() / (seconds * 1000);
        // The count of readings so far picks the next mark, so the marks must ascend. At 10
        // minutes they fall at about 60, 300 and 600 s.
        if (resident.size() < residentMarks.size() && share >= residentMarks[resident.size()])
            resident.emplace_back(clock.elapsed() / 60000.0, ResidentKilobytes(pid));
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, kGraphReadPeriodMs - readMs)));
        channel.WaitEvent("RecordingStopped", 0);
    }
    // Time and ticks are read before the run is pulled and saved, so that work does not enter the
    // share.
    const double wallSeconds = clock.elapsed() / 1000.0;
    const CpuTicks cpuAfter = ProcessCpuTicks(pid, "DataEngine");
    // The recording began a little before this clock, so the stop can arrive before the last mark
    // is reached; the end reading is then taken here.
    if (resident.size() < residentMarks.size())
        resident.emplace_back(clock.elapsed() / 60000.0, ResidentKilobytes(pid));

    // The run is pulled a block at a time, each from where the last ended:
    // a block that begins elsewhere is a gap.
    std::map<std::string, long> held;
    long gaps = 0;
    JsonObject starts;
    for (bool done = false; !done;) {
        const std::optional<JsonValue> data = channel.Ask(
            "DataEngineHandler", "GetPeriodicSensorData", {{"runNumber", *run}, {"startIndicesMap", starts}, {"encodeAllData", false}});
        const JsonValue* blocks = data ? At(*data, "data") : nullptr;
        const JsonValue* finished = data ? At(*data, "done") : nullptr;
        // Anything but a clear "not done" with blocks in it ends the loop, so a missing or
        // malformed reply cannot keep it turning. The blocks of the final reply are still counted
        // below.
        done = finished == nullptr || !finished->IsBool() || finished->AsBool() || blocks == nullptr ||
               !blocks->IsArray() || blocks->AsArray().empty();
        for (const JsonValue& block : blocks != nullptr && blocks->IsArray() ? blocks->AsArray() : JsonArray{}) {
            const JsonValue* id = At(block, "EUID");
            const JsonValue* count = At(block, "count");
            const JsonValue* first = At(block, "start");
            if (id == nullptr || !id->IsString() || count == nullptr || !count->IsNumber() || first == nullptr ||
                !first->IsNumber())
                continue;
            // A new column starts at 0, so its first block must begin at index 0. After a block of
            // 500 from 0 the next must begin at 500; one beginning at 600 counts as a gap, and the
            // column goes on from 600 plus its count.
            long& column = held[id->AsString()];
            if (static_cast<long>(first->AsNumber()) != column)
                ++gaps;
            column = static_cast<long>(first->AsNumber() + count->AsNumber());
            // Sent back with the next request, so each column resumes after its last block.
            starts[id->AsString()] = static_cast<double>(column);
        }
    }
    const long expected = static_cast<long>(seconds * kRate);
    // Measures how far each column's end falls short: with 600,000 expected, 599,999 loses nothing
    // and 599,990 loses 9. A hole in the middle does not show here but in the gaps.
    long lost = 0;
    for (const auto& [id, count] : held)
        // One sample either way is the stop's, not a loss.
        lost += std::max(0L, expected - 1 - count);
    const int columns = static_cast<int>(held.size());

    const QString archive = home.filePath(QStringLiteral("soak.vrlab"));
    qint64 saveMs = -1;
    qint64 openMs = -1;
    channel.Ask("ApplicationService", "save", {{"sourceFilePath", archive.toStdString()}}, &saveMs);
    // Reset between the two timed calls, so the open does not follow directly on the run just
    // saved.
    channel.Ask("ApplicationService", "resetSubsystems", {});
    channel.Ask("ApplicationService", "open", {{"sourceFilePath", archive.toStdString()}}, &openMs);
    // Must follow the save, whose archive it reads. It runs in this process, so its work is not
    // charged to the program.
    const auto [libzipReadMs, libzipWriteMs] = LibzipReadAndWriteMs(archive, home.filePath(QStringLiteral("copy.zip")));
    channel.Ask("ApplicationService", "closeApp", {});
    // Closing the pipe gives the program end of input; it then has up to 30 s to finish.
    program.closeWriteChannel();
    program.waitForFinished(30000);

    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    // Ticks to seconds, then over the wall time: 1,500 ticks at 100 a second are 15 s, which over
    // 600 s is 2.5 %. A whole process busy on several cores can pass 100 %.
    const double cpuShare = (cpuAfter.ticks - cpuBefore.ticks) / ticksPerSecond / wallSeconds;
    std::printf("session soak: %.1f min at %.0f samples/s, %d columns\n", wallSeconds / 60.0, kRate, columns);
    std::printf("  samples lost: %ld, gaps between blocks: %ld\n", lost, gaps);
    std::printf("  CPU share (%s): %.1f %%\n", cpuAfter.thread ? "data-engine thread" : "whole process",
                100.0 * cpuShare);
    std::printf("  graph reads: %ld, longest %lld ms\n", graphReads, static_cast<long long>(longestReadMs));
    for (const auto& [minute, kilobytes] : resident)
        std::printf("  resident memory at %.1f min: %.1f MB\n", minute, kilobytes / 1024.0);
    std::printf("  save %lld ms (libzip writing the same entries %lld ms), open %lld ms (libzip reading them %lld ms), "
                "archive %.1f MB\n",
                static_cast<long long>(saveMs), static_cast<long long>(libzipWriteMs), static_cast<long long>(openMs),
                static_cast<long long>(libzipReadMs), QFile(archive).size() / 1048576.0);
    // Only lost samples and gaps decide the exit code; the times, memory and CPU share are
    // reported without a limit.
    return lost == 0 && gaps == 0 ? 0 : 1;
}
