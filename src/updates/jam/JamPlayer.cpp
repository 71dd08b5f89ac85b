#include "updates/jam/JamPlayer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "platform/clock/IMonotonicClock.h"
#include "updates/jam/JamInterpreter.h"
#include "updates/jam/UnbuiltJamInterpreter.h"
#include "updates/protocols/DeviceTextLog.h"

namespace {

std::atomic<bool> g_jamVerbose{false};

constexpr int kHighestKnownJamError = 22;

void LogJamUsage()
{
    static const char* const kUsageLines[] = {
        "Usage:  jam [-h] [-v] [-d<var=val>] [-m<mem>] <filename>\r\n",
        "        -h : help message\r\n",
        "        -v : verbose messages\r\n",
        "        -a : action name\r\n",
        "        -d : initialize variable to specified value\r\n",
        "        -m : fixed memory buffer size in bytes\r\n",
        "             (by default, memory is allocated dynamically)\r\n",
    };
    for (const char* line : kUsageLines)
        LogDeviceText(QString::fromLatin1(line));
}

QString JamExitCodeText(int exitCode)
{
    static const char* const kExitTexts[] = {
        "Success",
        "Illegal initialization values",
        "Unrecognized device",
        "Device revision is not supported",
        "Device programming failure",
        "Device is not blank",
        "Device verify failure",
        "SRAM configuration failure",
    };
    if (exitCode < 0 || exitCode >= int(std::size(kExitTexts)))
        return QStringLiteral("Unknown exit code");
    return QString::fromLatin1(kExitTexts[exitCode]);
}

// The text after an option's two characters, a leading double quote skipped.
const char* JamOptionValue(const char* argument)
{
    const char* value = argument + 2;
    return *value == '"' ? value + 1 : value;
}

struct JamArguments {
    QString action;
    QStringList initialisations;
    long workBufferBytes = 0;
    QString file;
    bool usage = false;
};

// A slash introduces an option too, unless the argument is a path with
// folders (absolute paths begin with one here).
bool IsJamOption(const char* argument)
{
    if (argument[0] == '-')
        return true;
    return argument[0] == '/' && std::strchr(argument + 1, '/') == nullptr;
}

JamArguments ParseJamArguments(int argc, const char* const argv[])
{
    JamArguments parsed;
    if (argc < 2)
        parsed.usage = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        bool illegal = false;
        if (IsJamOption(argument)) {
            switch (argument[1] == '\0' ? '\0' : std::toupper(static_cast<unsigned char>(argument[1]))) {
            case 'A':
                parsed.action = QString::fromUtf8(JamOptionValue(argument));
                break;
            case 'D':
                parsed.initialisations.append(QString::fromUtf8(JamOptionValue(argument)));
                break;
            case 'H':
                parsed.usage = true;
                break;
            case 'M':
                if (std::sscanf(argument + 2, "%ld", &parsed.workBufferBytes) != 1 || parsed.workBufferBytes == 0)
                    illegal = true;
                break;
            case 'V':
                g_jamVerbose = true;
                break;
            default:
                illegal = true;
            }
        } else if (parsed.file.isEmpty()) {
            parsed.file = QFile::decodeName(argument);
        } else {
            illegal = true;
        }
        if (illegal) {
            LogDeviceText(QString::asprintf("Illegal argument: \"%s\"\r\n", argument));
            parsed.usage = true;
        }
    }
    return parsed;
}

void LogJamAllocationFailure(long bytes)
{
    LogDeviceText(QString::asprintf("Error: can't allocate memory (%d Kbytes)\r\n", int(bytes / 1024)));
}

// Reads the whole file into `bytes`; false, logged, when it cannot.
bool LoadJamProgram(const QString& path, std::vector<quint8>& bytes)
{
    const QByteArray shownPath = QFile::encodeName(path);
    if (!QFileInfo::exists(path)) {
        LogDeviceText(QString::asprintf("Error: can't access file \"%s\"\r\n", shownPath.constData()));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LogDeviceText(QString::asprintf("Error: can't open file \"%s\"\r\n", shownPath.constData()));
        return false;
    }
    const qint64 size = file.size();
    if (size > INT_MAX) {
        LogJamAllocationFailure(long(size));
        return false;
    }
    try {
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        LogJamAllocationFailure(long(size));
        return false;
    }
    if (file.read(reinterpret_cast<char*>(bytes.data()), size) != size) {
        LogDeviceText(QString::asprintf("Error reading file \"%s\"\r\n", shownPath.constData()));
        return false;
    }
    return true;
}

// False on a CRC mismatch: a damaged program is not run against the device.
bool CheckJamCrc(JamInterpreter& interpreter, const quint8* program, int size)
{
    const JamInterpreter::CrcResult crc = interpreter.CheckCrc(program, size);
    if (g_jamVerbose || crc.code == JamInterpreter::kCrcMismatch) {
        switch (crc.code) {
        case JamInterpreter::kCrcMatched:
            LogDeviceText(QString::asprintf("CRC matched: CRC value = %04X\r\n", crc.actual));
            break;
        case JamInterpreter::kCrcNotFound:
            LogDeviceText(QString::asprintf("Expected CRC not found, actual CRC value = %04X\r\n", crc.actual));
            break;
        case JamInterpreter::kCrcMismatch:
            LogDeviceText(QString::asprintf("CRC mismatch: expected %04X, actual %04X\r\n", crc.expected, crc.actual));
            break;
        default:
            LogDeviceText(QString::asprintf("CRC function returned error code %d\r\n", crc.code));
        }
    }
    if (g_jamVerbose) {
        QString key;
        QString value;
        for (int index = 0; interpreter.GetNoteField(program, size, index, &key, &value); ++index)
            LogDeviceText(QStringLiteral("NOTE \"%1\" = \"%2\"\r\n").arg(key.left(256), value.left(256)));
    }
    return crc.code != JamInterpreter::kCrcMismatch;
}

void ReportJamExecution(const JamInterpreter& interpreter, const JamInterpreter::Execution& execution)
{
    if (execution.errorCode > kHighestKnownJamError || execution.errorCode < 0)
        LogDeviceText(QString::asprintf("Unknown error code %d\r\n", execution.errorCode));
    else if (execution.errorCode != 0)
        LogDeviceText(QString::asprintf("Error on line %ld: %s.\nProgram terminated.\r\n", execution.errorLine,
                                     interpreter.ErrorText(execution.errorCode).toUtf8().constData()));
    else
        LogDeviceText(QString::asprintf("Exit code = %d ... %s\r\n", execution.exitCode,
                                     JamExitCodeText(execution.exitCode).toUtf8().constData()));
}

void ReportJamElapsed(std::int64_t nanoseconds)
{
    const std::int64_t seconds = nanoseconds / 1000000000;
    LogDeviceText(QString::asprintf("Elapsed time = %02u:%02u:%02u\r\n", unsigned(seconds / 3600),
                                 unsigned(seconds / 60 % 60), unsigned(seconds % 60)));
}

}  // namespace

CJAM::CJAM() : CJAM(UnbuiltJamInterpreter::Instance()) {}

CJAM::CJAM(JamInterpreter& interpreter) : m_interpreter(interpreter) {}

int CJAM::ReadByte()
{
    if (readPos < 0 || readPos >= programSize)
        return -1;
    return programBytes[std::size_t(readPos++)];
}

int CJAM::Seek(int offset)
{
    if (offset < 0 || offset >= programSize)
        return -1;
    readPos = offset;
    return 0;
}

int CJAM::SetFrequency(long hertz)
{
    if (g_jamVerbose)
        LogDeviceText(QString::asprintf("Frequency: %ld Hz\r\n", hertz));
    return 0;
}

void CJAM::ReleaseProgram()
{
    programBytes = {};
    programSize = 0;
    readPos = 0;
}

int RunJamPlayer(CJAM& player, int argc, const char* const argv[])
{
    g_jamVerbose = false;
    LogDeviceText(QStringLiteral("Jam (STAPL) Player Version 2.12\r\n"));

    const JamArguments arguments = ParseJamArguments(argc, argv);
    if (arguments.usage || arguments.file.isEmpty()) {
        LogJamUsage();
        return 1;
    }

    std::unique_ptr<quint8[]> workBuffer;
    if (arguments.workBufferBytes != 0) {
        if (arguments.workBufferBytes < 0 || arguments.workBufferBytes > INT_MAX)
            workBuffer = nullptr;
        else
            workBuffer.reset(new (std::nothrow) quint8[std::size_t(arguments.workBufferBytes)]);
        if (!workBuffer) {
            LogJamAllocationFailure(arguments.workBufferBytes);
            return 1;
        }
    }

    if (!LoadJamProgram(arguments.file, player.programBytes)) {
        player.ReleaseProgram();
        return 1;
    }
    player.programSize = int(player.programBytes.size());
    player.readPos = 0;

    JamInterpreter& interpreter = player.Interpreter();
    if (!CheckJamCrc(interpreter, player.programBytes.data(), player.programSize)) {
        player.ReleaseProgram();
        return 1;
    }

    const Platform::IMonotonicClock& clock = Platform::CurrentClock();
    const std::int64_t started = clock.Nanoseconds();
    const JamInterpreter::Execution execution =
        interpreter.Execute(player, workBuffer.get(), workBuffer ? int(arguments.workBufferBytes) : 0,
                            arguments.action, arguments.initialisations);
    const std::int64_t ended = clock.Nanoseconds();

    ReportJamExecution(interpreter, execution);
    if (g_jamVerbose)
        ReportJamElapsed(ended - started);

    player.ReleaseProgram();
    if (execution.errorCode != 0)
        return 100 + execution.errorCode;
    if (execution.exitCode != 0)
        return 200 + execution.exitCode;
    return 0;
}

bool IsJamPlayerVerbose()
{
    return g_jamVerbose;
}

void JamExportInteger(const char* key, long value)
{
    if (g_jamVerbose)
        LogDeviceText(QString::asprintf("Export: key = \"%s\", value = %ld\r\n", key, value));
}

void* JamMalloc(std::size_t size)
{
    return std::malloc(size);
}

void JamFree(void* block)
{
    std::free(block);
}
