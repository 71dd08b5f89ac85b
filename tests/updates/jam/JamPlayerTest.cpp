#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "support/LogCapture.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/jam/CJam.h"
#include "updates/jam/UnbuiltJamInterpreter.h"
#include "updates/manager/StatusRecorder.h"
#include "updates/support/FirmwareFakes.h"
#include "updates/support/WirelessSensorRig.h"

namespace {

// An interpreter that reads the whole program through the player, shifts
// the JTAG chain a chosen number of times and answers chosen codes.
class ScriptedJamInterpreter final : public JamInterpreter {
public:
    CrcResult CheckCrc(const quint8*, int) override { return crc; }
    bool GetNoteField(const quint8*, int, int index, QString* key, QString* value) override
    {
        if (index >= int(notes.size()))
            return false;
        *key = notes[std::size_t(index)].first;
        *value = notes[std::size_t(index)].second;
        return true;
    }
    Execution Execute(CJAM& player, quint8* workBuffer, int workBufferSize, const QString& actionName,
                      const QStringList& initialisations) override
    {
        ++executions;
        action = actionName;
        variables = initialisations;
        bufferBytes = workBuffer ? workBufferSize : 0;
        read.clear();
        for (int byte = player.ReadByte(); byte != -1; byte = player.ReadByte())
            read.append(char(byte));
        const quint8 tms[2] = {0x5A, 0x01};
        const quint8 tdi[2] = {0xA5, 0x00};
        for (int i = 0; i < shifts; ++i)
            player.JtagShift(9, tms, tdi, nullptr);
        return result;
    }
    QString ErrorText(int) const override { return QStringLiteral("scripted failure"); }

    CrcResult crc{kCrcMatched, 0x1234, 0x1234};
    std::vector<std::pair<QString, QString>> notes;
    int shifts = 0;
    Execution result;

    int executions = 0;
    QString action;
    QStringList variables;
    int bufferBytes = 0;
    QByteArray read;
};

// A player with no link, for the entry's own behaviour.
class LinklessPlayer final : public CJAM {
public:
    using CJAM::CJAM;
    int JtagIo(int, int) override { return 0; }
    int JtagShift(int, const quint8*, const quint8*, quint8*) override { return 0; }
};

class JamPlayerTest : public ::testing::Test {
protected:
    JamPlayerTest()
    {
        program = m_folder.filePath(QStringLiteral("logic.jam")).toUtf8();
        WriteProgram(QByteArrayLiteral("ACTION PROGRAM = DO_PROGRAM;\xFF"));
    }

    void WriteProgram(const QByteArray& bytes) const
    {
        QFile file(QString::fromUtf8(program));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    int Run(std::vector<QByteArray> arguments)
    {
        std::vector<const char*> argv;
        for (const QByteArray& argument : arguments)
            argv.push_back(argument.constData());
        return RunJamPlayer(player, int(argv.size()), argv.data());
    }

    QTemporaryDir m_folder;
    QByteArray program;
    ScriptedJamInterpreter interpreter;
    LinklessPlayer player{interpreter};
    TestSupport::LogCapture log;
};

const QString kJamUsageFirstLine = QStringLiteral("Usage:  jam [-h] [-v] [-d<var=val>] [-m<mem>] <filename>");

TEST_F(JamPlayerTest, OptionsReachTheInterpreter)
{
    const struct {
        const char* option;
        const char* action;
    } cases[] = {{"-aPROGRAM", "PROGRAM"}, {"/aVERIFY", "VERIFY"}, {"-AProgram", "Program"}, {"-a\"ERASE", "ERASE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_EQ(Run({"exe", c.option, "-dDO_VERIFY=1", "/d\"X=2", program}), 0);
        EXPECT_EQ(interpreter.action, QLatin1String(c.action));
        EXPECT_EQ(interpreter.variables, QStringList({"DO_VERIFY=1", "X=2"}));
        EXPECT_EQ(interpreter.read, QByteArray("ACTION PROGRAM = DO_PROGRAM;\xFF"));
    }
    EXPECT_EQ(log.Messages().first(), QStringLiteral("Jam (STAPL) Player Version 2.12"));
    EXPECT_EQ(interpreter.bufferBytes, 0);
    ASSERT_EQ(Run({"exe", "-m4096", "-aPROGRAM", program}), 0);
    EXPECT_EQ(interpreter.bufferBytes, 4096);
}

TEST_F(JamPlayerTest, BadArgumentsShowTheUsage)
{
    const std::vector<std::vector<QByteArray>> cases = {
        {"exe"}, {"exe", "-aPROGRAM"}, {"exe", "-h", program}, {"exe", "-m0", program},
        {"exe", "-mlots", program}, {"exe", "-q", program}, {"exe", "-", program}, {"exe", program, program},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back().constData());
        log.Clear();
        EXPECT_EQ(Run(arguments), 1);
        EXPECT_EQ(log.Count(kJamUsageFirstLine), 1);
        EXPECT_EQ(log.Count(QStringLiteral("             (by default, memory is allocated dynamically)")), 1);
    }
    EXPECT_EQ(interpreter.executions, 0);
    log.Clear();
    Run({"exe", "-m0", "-x", program});
    EXPECT_EQ(log.Count(QStringLiteral("Illegal argument: \"-m0\"")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("Illegal argument: \"-x\"")), 1);
}

TEST_F(JamPlayerTest, AMissingFileIsReportedAndNotRun)
{
    EXPECT_EQ(Run({"exe", "-aPROGRAM", "/nowhere/logic.jam"}), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Error: can't access file \"/nowhere/logic.jam\"")));
    EXPECT_EQ(interpreter.executions, 0);
}

TEST_F(JamPlayerTest, ResultsCarryTheErrorOrExitCode)
{
    const struct {
        JamInterpreter::Execution execution;
        int result;
        const char* line;
    } cases[] = {
        {{0, 0, 0}, 0, "Exit code = 0 ... Success"},
        {{3, 12, 0}, 103, "Error on line 12: scripted failure.\nProgram terminated."},
        {{23, 5, 0}, 123, "Unknown error code 23"},
        {{0, 0, 6}, 206, "Exit code = 6 ... Device verify failure"},
        {{0, 0, 9}, 209, "Exit code = 9 ... Unknown exit code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        interpreter.result = c.execution;
        EXPECT_EQ(Run({"exe", "-aPROGRAM", program}), c.result);
        EXPECT_EQ(log.Count(QLatin1String(c.line)), 1);
    }
}

TEST_F(JamPlayerTest, ACrcMismatchStopsTheRunBeforeProgramming)
{
    interpreter.crc = {JamInterpreter::kCrcMismatch, 0x1111, 0x2222};
    EXPECT_EQ(Run({"exe", "-aPROGRAM", program}), 1);
    EXPECT_EQ(log.Count(QStringLiteral("CRC mismatch: expected 1111, actual 2222")), 1);
    EXPECT_EQ(interpreter.executions, 0);

    // A program that states no CRC is run; quietly unless verbose.
    interpreter.crc = {JamInterpreter::kCrcNotFound, 0, 0x2222};
    log.Clear();
    EXPECT_EQ(Run({"exe", "-aPROGRAM", program}), 0);
    EXPECT_FALSE(log.Contains(QStringLiteral("CRC")));
    EXPECT_EQ(interpreter.executions, 1);
}

TEST_F(JamPlayerTest, VerboseReportsCrcNotesAndTime)
{
    interpreter.notes = {{"DEVICE", "EPM240"}, {"VERSION", "1"}};
    EXPECT_EQ(Run({"exe", "-v", "-aPROGRAM", program}), 0);
    EXPECT_TRUE(IsJamPlayerVerbose());
    EXPECT_EQ(log.Count(QStringLiteral("CRC matched: CRC value = 1234")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("NOTE \"DEVICE\" = \"EPM240\"")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("NOTE \"VERSION\" = \"1\"")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("Elapsed time = 00:00:00")), 1);
    player.SetFrequency(1000000);
    JamExportInteger("USERCODE", 42);
    EXPECT_EQ(log.Count(QStringLiteral("Frequency: 1000000 Hz")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("Export: key = \"USERCODE\", value = 42")), 1);

    // The next run without -v clears the switch.
    log.Clear();
    interpreter.crc.code = 2;
    EXPECT_EQ(Run({"exe", "-aPROGRAM", program}), 0);
    EXPECT_FALSE(IsJamPlayerVerbose());
    player.SetFrequency(1000000);
    EXPECT_FALSE(log.Contains(QStringLiteral("Frequency")));
    EXPECT_FALSE(log.Contains(QStringLiteral("CRC function returned error code 2")));
}

// The program as the interpreter sees it while it runs.
class JamProgramReader final : public JamInterpreter {
public:
    CrcResult CheckCrc(const quint8*, int) override { return {}; }
    bool GetNoteField(const quint8*, int, int, QString*, QString*) override { return false; }
    Execution Execute(CJAM& player, quint8*, int, const QString&, const QStringList&) override
    {
        reads.push_back(player.ReadByte());
        reads.push_back(player.ReadByte());
        reads.push_back(player.ReadByte());
        seeks = {player.Seek(-1), player.Seek(2), player.Seek(1)};
        reads.push_back(player.ReadByte());
        reads.push_back(player.ReadByte());
        reads.push_back(player.ReadByte());
        return {};
    }
    QString ErrorText(int) const override { return {}; }
    std::vector<int> reads;
    std::vector<int> seeks;
};

TEST_F(JamPlayerTest, ReadByteAndSeekStayInsideTheProgram)
{
    WriteProgram(QByteArray("\x00\xFF", 2));
    JamProgramReader reader;
    LinklessPlayer readingPlayer(reader);
    const char* const argv[] = {"exe", "-aPROGRAM", program.constData()};
    ASSERT_EQ(RunJamPlayer(readingPlayer, 3, argv), 0);
    EXPECT_EQ(reader.reads, (std::vector<int>{0, 255, -1, 255, -1, -1}));
    EXPECT_EQ(reader.seeks, (std::vector<int>{-1, -1, 0}));
    EXPECT_EQ(readingPlayer.ReadByte(), -1);
}

TEST_F(JamPlayerTest, TheStandInFailsEveryExecutionSayingWhy)
{
    LinklessPlayer standIn;
    const char* const argv[] = {"exe", "-aPROGRAM", program.constData()};
    EXPECT_EQ(RunJamPlayer(standIn, 3, argv), 100 + UnbuiltJamInterpreter::kNotBuiltErrorCode);
    EXPECT_TRUE(log.Contains(QStringLiteral("the Jam STAPL interpreter is not part of this build")));
}

// The wired link's JTAG requests, answered as the device would.
class JtagRequestUsb final : public UsbDriver {
public:
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t, const void*, int) override
    {
        if (request == 0xF5)
            shiftedBits += value;
        return !fail;
    }
    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t, void* buffer, int length,
                         int* actual) override
    {
        if (request == 0xF4)
            controls.push_back(value);
        std::memset(buffer, request == 0xF4 ? 1 : 0, std::size_t(length));
        if (actual)
            *actual = length;
        return !fail;
    }
    int shiftedBits = 0;
    std::vector<std::uint16_t> controls;
    bool fail = false;
};

class CJamTest : public JamPlayerTest {
protected:
    CJamTest()
    {
        jam.wiredDriver = &link;
        jam.device = &device;
        device.SetUsbDriver(&fakeUsb);
    }

    std::vector<int> Progress() const
    {
        std::vector<int> values;
        for (const auto& status : recorder.Statuses())
            values.push_back(status.progress);
        return values;
    }

    JtagRequestUsb usb;
    QuadrinDriver link{&usb};
    FakeFirmwareProbe probe;
    FakeFirmwareFlows flows;
    QuarvoFirmwareManager manager{&probe, &flows};
    StatusRecorder recorder{manager};
    FakeFirmwareUsb fakeUsb{13};
    QuarvoFirmwareDevice device{&manager, 1};
    CJam jam{interpreter};
};

TEST_F(CJamTest, APassShiftsOverTheWiredLinkAndReportsProgress)
{
    interpreter.shifts = CJam::kShiftsPerPass;
    EXPECT_TRUE(jam.RunPass(QStringLiteral("PROGRAM"), QString::fromUtf8(program)));
    EXPECT_EQ(interpreter.action, QStringLiteral("PROGRAM"));
    EXPECT_EQ(usb.shiftedBits, 9 * CJam::kShiftsPerPass);
    const std::vector<int> progress = Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 2);
    EXPECT_EQ(progress.back(), 100);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1] + 1);

    EXPECT_EQ(jam.JtagIo(1, 0), 1);
    EXPECT_EQ(usb.controls, (std::vector<std::uint16_t>{0x001}));
}

TEST_F(CJamTest, AFailedTransferFailsThePassAndStopsTheLink)
{
    usb.fail = true;
    interpreter.shifts = 3;
    EXPECT_FALSE(jam.RunPass(QStringLiteral("VERIFY"), QString::fromUtf8(program)));
    EXPECT_FALSE(jam.ok);
    usb.fail = false;
    EXPECT_EQ(jam.JtagIo(1, 1), 0);
    EXPECT_TRUE(usb.controls.empty());

    CJam unlinked(interpreter);
    interpreter.shifts = 1;
    EXPECT_FALSE(unlinked.RunPass(QStringLiteral("VERIFY"), QString::fromUtf8(program)));
}

TEST_F(CJamTest, AnErrorOrExitCodeFailsThePass)
{
    interpreter.result = {0, 0, 4};
    EXPECT_FALSE(jam.RunPass(QStringLiteral("PROGRAM"), QString::fromUtf8(program)));
    EXPECT_TRUE(jam.ok);
}

// Without a wired link the pins go over the wireless sensor's commands.
TEST_F(JamPlayerTest, APassShiftsOverTheBleDriverWithoutAWiredLink)
{
    WirelessSensorRig rig(1030, QStringLiteral("Sensor 1"));
    rig.AttachConnected();
    CJam jam(interpreter);
    jam.bleDriver = &rig.driver;
    interpreter.shifts = 3;
    rig.sensor.SetReply(SensorCommand::SendJtagBit, {0, {0x01}});

    EXPECT_TRUE(jam.RunPass(QStringLiteral("PROGRAM"), QString::fromUtf8(program)));
    EXPECT_EQ(jam.JtagIo(1, 1), 1);
    rig.sensor.WaitUntilIdle();

    std::vector<std::vector<quint8>> shifts;
    std::vector<quint8> clocks;
    for (const auto& command : rig.sensor.Commands()) {
        if (command.code == 88)
            shifts.push_back(command.payload);
        if (command.code == 87)
            clocks.push_back(command.payload.at(0));
    }
    ASSERT_EQ(shifts.size(), 3u);
    EXPECT_EQ(shifts[0].at(0), 9);
    EXPECT_EQ(clocks, std::vector<quint8>{3});
    EXPECT_TRUE(jam.ok);
}

}  // namespace
