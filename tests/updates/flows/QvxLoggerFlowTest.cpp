/*
 * Runs the Qvx update flow against a simulated logger and checks the commands sent, the memory
 * written and the state left in the firmware record. A whole update takes several runs: from the
 * firmware the logger is restarted into its boot loader, there the outdated parts are copied and
 * the firmware is restarted, and on the return the datasheets are sent. The record carries boot
 * mode, component versions and unique ID from one run to the next, so a test enters at a later run
 * by setting them first. Run gives false while the logger is still to come back and true when the
 * update has ended, failed or not.
 */
#include "updates/flows/FlowFixture.h"

#include <QtCore/QtEndian>

#include <memory>

#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/firmware/SimulatedLoggerFileSystem.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "sim/devices/sensorbus/SimulatedStagedCopy.h"
#include "updates/support/FirmwareLinkRig.h"

namespace {

using Flow = FirmwareUpdateFlow;
const QString kQvxSheets = QStringLiteral("\\\\__flash\\datasheets\\");

// One command in the form the tests compare: the request's value, the low byte of its index and
// its data as a number. {0x100, 0, 0x30101} stands for value 0x100, index 0x1A00 and the data
// bytes 01 01 03 00.
struct LoggerCommand {
    int command;
    int sub;
    quint32 word;
    bool operator==(const LoggerCommand& other) const
    {
        return command == other.command && sub == other.sub && word == other.word;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LoggerCommand's
// namespace; otherwise a failed comparison prints raw bytes. The first visit's restart prints as
// 100/0:30101, in hexadecimal without prefixes.
std::ostream& operator<<(std::ostream& out, const LoggerCommand& sent)
{
    return out << std::hex << sent.command << "/" << sent.sub << ":" << sent.word;
}

// The handheld logger on the simulated bus: its extended boot loader's
// staged copies, its file system behind request 0x90, the answers of its
// device information and power-manager status; its firmware record with
// the four components (main, logic, power manager, datasheets) and the
// shipped images.
class QvxLoggerFlow : public testing::Test {
public:
    QvxLoggerFlow() : device(6), files(6), pause(clock), flow(pause)
    {
        device.AttachStagedCopy(&copy);
        device.RouteRequest(0x90, &files);
        usb = std::make_unique<WinUsbDriver>(bus.Open(bus.Plug(device)), 0x0945, 6, false);
        // The record is handed a bare pointer while the fixture keeps ownership, so usb has to
        // outlive flow.
        flow.device.SetUsbDriver(usb.get());
        SetComponents({1, 0}, {1, 0}, {1, 0}, {1, 0});
        // These two answers let an update through: X is the mode the flow accepts as the extended
        // boot loader, B the one it accepts for the power manager. The fault cases swap in another
        // letter.
        AnswerMode('X');
        AnswerPowerManager('B');
        flow.WriteHex(QStringLiteral("qvx_boot.srec"), 0x20000000, FlowRecord::Pattern(0x1800));
        flow.WriteHex(QStringLiteral("qvx_power.srec"), 0x8000, FlowRecord::Pattern(0x1000, 3));
        flow.folder.Write(QStringLiteral("qvx_fpga.rbf"), FlowRecord::Pattern(0x2000, 5));
        flow.WriteHex(QStringLiteral("qvx_main.srec"), 0x10000000, mainImage);
        flow.services.sensorsFolder = sensors.Path(QString());
        flow.services.languageAbbreviation = QStringLiteral("enu");
    }

    // The current versions of main, logic, power manager and datasheets,
    // each against 1.1 (the datasheets against 1.0).
    void SetComponents(FirmwareVersion main, FirmwareVersion logic, FirmwareVersion power, FirmwareVersion sheets)
    {
        QVector<FirmwareComponent> components = {MakeComponent(14, main, {1, 1}), MakeComponent(15, logic, {1, 1}),
                                                 MakeComponent(16, power, {1, 1}), MakeComponent(17, sheets, {1, 0})};
        flow.device.SetComponents(components);
    }
    // The explicit length keeps the zero byte; without it the literal would end after its first
    // byte. The answer is three bytes long, with the mode last.
    void AnswerMode(char mode) { device.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x00", 2) + mode); }
    void AnswerPowerManager(char mode)
    {
        device.SetInAnswer(0xFB, 0, 0x1C00, QByteArray("\x01\x00\x02\x00\x00\x00", 6));
        device.SetInAnswer(0xFB, 1, 0x1C00, QByteArray("\x00\x00", 2) + mode);
    }
    // Leaves main, logic and power manager one version behind, 1.0 against 1.1, and the datasheets
    // current at 1.0 against 1.0.
    void InBootLoader()
    {
        flow.device.SetBootMode(true);
        SetComponents({1, 0}, {1, 0}, {1, 0}, {1, 0});
    }

    // Filters the recorded bus traffic down to outgoing 0xFB requests whose index has the high
    // byte 0x1A, in the order sent. Index 0x1A01 gives sub 1. Data that is not four bytes long
    // counts as word 0, so a command without data compares equal to one that carries a zero.
    std::vector<LoggerCommand> LoggerCommands() const
    {
        std::vector<LoggerCommand> sent;
        for (const auto& request : device.Requests())
            if (!request.in && request.request == 0xFB && request.index >> 8 == 0x1A)
                sent.push_back({request.value, request.index & 0xFF,
                                request.data.size() == 4
                                    ? qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(request.data.constData()))
                                    : 0});
        return sent;
    }
    std::vector<int> CopyIndexes() const
    {
        std::vector<int> indexes;
        for (const auto& sent : copy.Copies())
            indexes.push_back(sent.index);
        return indexes;
    }

    // Members are built in this order and destroyed in reverse: clock comes before pause and pause
    // before flow, as each is passed to the next, and flow goes away before the usb driver it
    // points to.
    const QByteArray mainImage = FlowRecord::Pattern(0x3000, 11);
    Platform::SimulatedUsbBus bus;
    SensorBusSim::SimulatedSensorBusDevice device;
    SensorBusSim::SimulatedStagedCopy copy;
    FirmwareSim::SimulatedLoggerFileSystem files;
    std::unique_ptr<WinUsbDriver> usb;
    Platform::SimulatedClock clock;
    ClockPause pause;
    FirmwareFolder sensors;
    FlowRecord flow;
};

TEST_F(QvxLoggerFlow, TheFirstVisitRestartsTheLoggerIntoItsBootLoaderWithAUniqueId)
{
    // Main alone is outdated, which is enough to send the logger to its boot loader.
    SetComponents({1, 0}, {1, 1}, {1, 1}, {1, 0});

    EXPECT_FALSE(flow.Run(Flow::QvxLogger));

    EXPECT_EQ(LoggerCommands(), (std::vector<LoggerCommand>{{0x100, 0, 0x30101}}));
    EXPECT_EQ(flow.device.GetUniqueId(), 0x5000u);
    // The type is still 0 because no part has been started yet, and no final event is sent since
    // the update goes on in the boot loader.
    EXPECT_EQ(flow.device.GetCurrentType(), 0u);
    EXPECT_EQ(flow.Progress(), std::vector<int>{0});
    EXPECT_EQ(flow.FinalEvents(), 0);
}

TEST_F(QvxLoggerFlow, TheFirstVisitKeepsTheLoggerInItsFirmwareWhenAnImageIsMissing)
{
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"qvx_boot.srec", "Failed to find Qvx extended bootloader firmware."},
        {"qvx_power.srec", "Failed to read MSP430 PwrMgr firmware file."},
        {"qvx_fpga.rbf", "Failed to read FPGA Configuration file."},
        {"qvx_main.srec", "Failed to read the Qvx main firmware."},
    };
    // The cases share one fixture without clearing its log or requests. Counting one message per
    // case still works because the four texts differ, and the checks for no commands and no ID
    // writes cover the earlier cases too.
    for (const Case& test : cases) {
        QvxLoggerFlow::SetComponents({1, 0}, {1, 0}, {1, 0}, {1, 0});
        const QString path = flow.folder.Path(QString::fromLatin1(test.file));
        // The lambda's QFile is closed on return, before the file is removed; an open file could
        // not be removed on Windows.
        const QByteArray kept = [&path] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        QFile::remove(path);

        EXPECT_TRUE(flow.Run(Flow::QvxLogger)) << test.file;

        EXPECT_EQ(flow.log.Count(QString::fromLatin1(test.message)), 1) << test.file;
        EXPECT_TRUE(LoggerCommands().empty()) << test.file;
        EXPECT_EQ(flow.probe.writes, 0) << test.file;
        // Puts the image back so that the next case lacks its own file and no other.
        flow.folder.Write(QString::fromLatin1(test.file), kept);
    }
}

TEST_F(QvxLoggerFlow, InItsBootLoaderEveryOutdatedPartIsCopiedAndTheLoggerRestartsItsFirmware)
{
    InBootLoader();

    EXPECT_FALSE(flow.Run(Flow::QvxLogger));

    EXPECT_EQ(copy.StartedAt(), 0x20000000u);
    EXPECT_EQ(copy.Bytes(0x20000000, 0x1800), FlowRecord::Pattern(0x1800));
    // The order is part of the check: power manager, logic, then main.
    EXPECT_EQ(CopyIndexes(), (std::vector<int>{0x1B00, 0x1700, 0x1100}));
    EXPECT_EQ(copy.Bytes(0x10000000, mainImage.size()), mainImage);
    // The four commands before the restart belong to the power manager and the logic; they are
    // absent when those two parts are current. The closing 0x100 with word 1 is the restart.
    EXPECT_EQ(LoggerCommands(), (std::vector<LoggerCommand>{
                                    {0x108, 0, 0}, {0x101, 1, 0}, {0x107, 0, 0}, {0x101, 1, 0}, {0x100, 0, 1}}));
    // Finished, though the logger is still to come back for its datasheets.
    EXPECT_EQ(flow.FinalFailed(), 0);
    EXPECT_EQ(flow.device.GetUpdateState(), 4);
    // The datasheets went in as 1.0, which was current. The flow sets them to zero, so that they
    // count as outdated when the logger returns and the second visit has work to do.
    EXPECT_EQ(flow.device.Components()[3].current, (FirmwareVersion{0, 0, 0, 0}));
    EXPECT_EQ(flow.device.GetUniqueId(), 0x5000u);
    // Each part's first report is its range's start.
    const std::vector<int> progress = flow.Progress();
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    for (int start : {0, 5, 20, 90})
        EXPECT_NE(std::find(progress.begin(), progress.end(), start), progress.end()) << start;
}

TEST_F(QvxLoggerFlow, ACurrentPartIsLeftAlone)
{
    InBootLoader();
    SetComponents({1, 0}, {1, 1}, {1, 1}, {1, 0});
    // With an ID already in the record the flow writes no new one, hence the zero writes expected
    // below.
    flow.device.SetUniqueId(0x77);

    EXPECT_FALSE(flow.Run(Flow::QvxLogger));

    EXPECT_EQ(CopyIndexes(), std::vector<int>{0x1100});
    EXPECT_EQ(LoggerCommands(), (std::vector<LoggerCommand>{{0x100, 0, 1}}));
    EXPECT_EQ(flow.probe.writes, 0);
}

TEST_F(QvxLoggerFlow, EachFailingStepInTheBootLoaderFailsTheUpdateWithoutARestart)
{
    struct Case {
        const char* name;
        std::function<void(QvxLoggerFlow&)> fault;
        const char* message;
    };
    const Case cases[] = {
        {"boot loader not written", [](QvxLoggerFlow& t) { t.copy.FailMemoryWrite(1); },
         "Failed to write Qvx extended bootloader firmware to device."},
        {"extended boot loader not running", [](QvxLoggerFlow& t) { t.AnswerMode('B'); },
         "Failed to get extended boot loader firmware version."},
        {"no power-manager status",
         [](QvxLoggerFlow& t) { t.device.SetInAnswer(0xFB, 0, 0x1C00, QByteArray(6, '\0')); },
         "Failed to get the MSP430 version."},
        {"power manager running", [](QvxLoggerFlow& t) { t.AnswerPowerManager('A'); }, "Qvx is not in MSP430 boot mode."},
        {"power-manager copy", [](QvxLoggerFlow& t) { t.copy.FailCopyCommands(true); },
         "Failed to write the Qvx MSP430 firmware."},
        {"power-manager copy refused", [](QvxLoggerFlow& t) { t.copy.ScriptStatus({-1}); },
         "Failed to write the Qvx MSP430 firmware."},
    };
    for (const Case& test : cases) {
        // The cases share the fixture, so each starts by undoing the previous fault. Log and
        // requests are cleared as well: two cases expect the same message, and the second would
        // otherwise count 2.
        InBootLoader();
        AnswerMode('X');
        AnswerPowerManager('B');
        copy.FailMemoryWrite(0);
        copy.FailCopyCommands(false);
        copy.ScriptStatus({});
        device.ClearRequests();
        flow.log.Clear();
        test.fault(*this);

        EXPECT_TRUE(flow.Run(Flow::QvxLogger)) << test.name;

        EXPECT_EQ(flow.log.Count(QString::fromLatin1(test.message)), 1) << test.name;
        // Preparing commands may have been sent before the fault; what must not appear is the
        // restart 0x100, which would leave the boot loader with parts unwritten.
        for (const LoggerCommand& sent : LoggerCommands())
            EXPECT_NE(sent.command, 0x100) << test.name;
        EXPECT_EQ(flow.LastFinalFailed(), 1) << test.name;
    }
}

TEST_F(QvxLoggerFlow, AnAbortBetweenPartsFailsTheUpdateBeforeTheNextPart)
{
    InBootLoader();
    // The update is dropped while it reports progress. The copy of the power manager, 0x1B00, is
    // still made, but the logic's 0x1700 must not follow.
    flow.recorder.dropOnProgress = true;

    EXPECT_TRUE(flow.Run(Flow::QvxLogger));

    EXPECT_EQ(CopyIndexes(), std::vector<int>{0x1B00});
    EXPECT_EQ(flow.FinalFailed(), 1);
    for (const LoggerCommand& sent : LoggerCommands())
        EXPECT_NE(sent.command, 0x100);
}

TEST_F(QvxLoggerFlow, TheSecondVisitSendsTheDatasheetsAndRestartsTheLogger)
{
    // This is the state the boot loader run leaves behind: three parts current, the datasheets at
    // zero against 1.0, and the unique ID set.
    SetComponents({1, 1}, {1, 1}, {1, 1}, {0, 0});
    flow.device.SetUniqueId(0x5000);
    sensors.Write(QStringLiteral("a.sds"), FlowRecord::Pattern(3000));
    // The enu in this name matches the languageAbbreviation set by the fixture.
    sensors.Write(QStringLiteral("JxSensors_enu.swr"), "catalogue");
    sensors.Write(QStringLiteral("datasheet.lang"), "en");

    EXPECT_TRUE(flow.Run(Flow::QvxLogger));

    EXPECT_EQ(files.Files().at(kQvxSheets + QStringLiteral("a.sds")), FlowRecord::Pattern(3000));
    EXPECT_EQ(LoggerCommands(), (std::vector<LoggerCommand>{{0x100, 0, 0x10001}}));
    EXPECT_EQ(flow.device.GetCurrentType(), 17u);
    // The datasheets take the last stretch of the progress, so this visit starts at 90 instead of
    // 0.
    EXPECT_EQ(flow.Progress().front(), 90);
    EXPECT_EQ(flow.FinalFailed(), 0);
}

TEST_F(QvxLoggerFlow, AFailedDatasheetFailsTheSecondVisit)
{
    SetComponents({1, 1}, {1, 1}, {1, 1}, {0, 0});
    flow.device.SetUniqueId(0x5000);
    sensors.Write(QStringLiteral("a.sds"), "sheet");
    sensors.Write(QStringLiteral("JxSensors_enu.swr"), "catalogue");
    sensors.Write(QStringLiteral("datasheet.lang"), "en");
    files.FailWritesTo(kQvxSheets + QStringLiteral("a.sds"));

    EXPECT_TRUE(flow.Run(Flow::QvxLogger));

    EXPECT_EQ(flow.log.Count(QStringLiteral("Failed to write datasheets to the Qvx.")), 1);
    // Without the restart command the logger stays as it is when a sheet cannot be written.
    EXPECT_TRUE(LoggerCommands().empty());
    EXPECT_EQ(flow.FinalFailed(), 1);
}

}  // namespace
