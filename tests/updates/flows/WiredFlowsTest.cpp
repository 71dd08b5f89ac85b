/*
 * Runs the update flows of the wired devices against simulated hardware and checks the bus
 * requests, the memory written, the progress and the final state. A test builds a WiredFlow or
 * ModuleStageFlow, puts image files in the folder, sets a fault or a starting state and calls Run
 * with the flow to use. Run gives false while the device is still to come back from a restart and
 * true when the update has ended, with success or failure. FinalFailed tells these apart: -1
 * without a final event, 0 for success, 1 for failure. Updates over several visits are played by
 * changing the record between runs or by starting from a later state.
 */
#include "updates/flows/FlowFixture.h"

#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"
#include "updates/protocols/IwrapModuleRig.h"
#include "updates/support/DfuFiles.h"
#include "updates/support/FirmwareLinkRig.h"

namespace {

using Flow = FirmwareUpdateFlow;
using Space = FirmwareSim::SimulatedFirmwareDevice::Space;

// A device of the wired link's families on the simulated bus and its
// firmware record, with components completed from the firmware table.
class WiredFlow {
public:
    // The table fills in file names and labels but also its own latest versions, so those are put
    // back from the test's list afterwards. The components must be set before the table is
    // applied, and the loop relies on both lists having the same order. OneComponent(11) thus gets
    // the file vorrellink.hex and keeps 1.1 as its latest version.
    explicit WiredFlow(int productId, QVector<FirmwareComponent> components) : rig(productId), flow(rig.pause)
    {
        flow.device.SetUsbDriver(rig.usb.get());
        // The table's files and labels; the test's versions.
        flow.device.SetComponents(components);
        flow.device.ApplyFirmwareTable();
        QVector<FirmwareComponent> completed = flow.device.Components();
        for (int k = 0; k < completed.size(); ++k)
            completed[k].latest = components[k].latest;
        flow.device.SetComponents(completed);
    }
    // The record's flag and the simulated device's state are separate, and both have to change:
    // the flow chooses its path by the record, while the device answers by its own state.
    void StartInBootLoader()
    {
        flow.device.SetBootMode(true);
        rig.device.EnterBootLoader();
    }
    // The last request with that code and index high byte.
    FirmwareSim::SimulatedFirmwareDevice::Request Last(std::uint8_t request, int command = -1) const
    {
        const auto sent = rig.device.RequestsOf(request, command);
        // Calling back() on an empty vector is undefined, so a request that was not sent comes
        // back as an empty Request and the caller's comparison fails instead.
        return sent.empty() ? FirmwareSim::SimulatedFirmwareDevice::Request{} : sent.back();
    }

    // The rig is declared first because flow is built from its pause and keeps a pointer to its
    // driver; it is also destroyed last.
    FirmwareLinkRig rig;
    FlowRecord flow;
};

QVector<FirmwareComponent> OneComponent(int type, FirmwareVersion current = {1, 0}, FirmwareVersion latest = {1, 1})
{
    return {MakeComponent(type, current, latest)};
}

// The last value is included when the steps land on it: Steps(50, 98, 2) gives 25 values from 50
// to 98. The step must be positive, or the loop does not end.
std::vector<int> Steps(int first, int last, int step)
{
    std::vector<int> values;
    for (int value = first; value <= last; value += step)
        values.push_back(value);
    return values;
}

// ---- The device's own boot loader ----

TEST(BootLoaderFlow, FromItsFirmwareTheDeviceRestartsInItsBootLoaderOnlyWithAnImageAndAUniqueId)
{
    struct Case {
        const char* name;
        bool image;
        bool idWritten;
        // True when the run is expected to leave the device in its boot loader with the update
        // still open.
        bool waits;
        const char* message;
    };
    const Case cases[] = {
        {"ready", true, true, true, nullptr},
        {"no image", false, true, false, "Failed to find firmware vorrellink.hex"},
        {"no unique ID", true, false, false, "Failed to write unique ID to Test kind"},
    };
    for (const Case& test : cases) {
        WiredFlow wired(10, OneComponent(11));
        if (test.image)
            wired.flow.WriteHex(QStringLiteral("vorrellink.hex"), 0x3000, FlowRecord::Pattern(0x800));
        wired.flow.probe.writesSucceed = test.idWritten;

        EXPECT_EQ(wired.flow.Run(Flow::ByBootLoader), !test.waits) << test.name;

        EXPECT_EQ(wired.rig.device.IsInBootLoader(), test.waits) << test.name;
        EXPECT_EQ(wired.flow.FinalFailed(), test.waits ? -1 : 1) << test.name;
        // State 3 stands for an update waiting for its device, 5 for a failed one; a finished one
        // reads 4, as the next test shows.
        EXPECT_EQ(wired.flow.device.GetUpdateState(), test.waits ? 3 : 5) << test.name;
        // The image is checked before the unique ID is written.
        EXPECT_EQ(wired.flow.probe.writes, test.image ? 1 : 0) << test.name;
        if (test.message) {
            EXPECT_EQ(wired.flow.log.Count(QString::fromLatin1(test.message)), 1) << test.name;
        }
    }
}

TEST(BootLoaderFlow, InTheBootLoaderTheImageIsWrittenFrom0x3000AndTheFirmwareStartsAgain)
{
    WiredFlow wired(11, OneComponent(11));
    wired.StartInBootLoader();
    const QByteArray image = FlowRecord::Pattern(0x1000);
    wired.flow.WriteHex(QStringLiteral("vorrellink.hex"), 0x3000, image);

    EXPECT_TRUE(wired.flow.Run(Flow::ByBootLoader));

    // The comparison starts 0x48 bytes into the image: flash address 0x3048 less the image's start
    // 0x3000. It covers 0x800 of the 0x1000 bytes.
    EXPECT_EQ(wired.rig.device.Bytes(Space::Flash, 0x3048, 0x800), image.mid(0x48, 0x800));
    EXPECT_FALSE(wired.rig.device.IsInBootLoader());
    EXPECT_EQ(wired.flow.FinalFailed(), 0);
    EXPECT_EQ(wired.flow.device.GetUpdateState(), 4);
    EXPECT_EQ(wired.flow.device.GetCurrentType(), 11u);
    const std::vector<int> progress = wired.flow.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

TEST(BootLoaderFlow, AFailedWriteLeavesTheDeviceInItsBootLoader)
{
    WiredFlow wired(256, OneComponent(11));
    wired.StartInBootLoader();
    wired.flow.WriteHex(QStringLiteral("vorrellink.hex"), 0x3000, FlowRecord::Pattern(0x1000));
    // The first four requests succeed, so the failure falls after the flow has begun talking to
    // the boot loader.
    wired.rig.device.FailRequestNumber(5);

    EXPECT_TRUE(wired.flow.Run(Flow::ByBootLoader));

    EXPECT_EQ(wired.flow.log.Count(QStringLiteral("Failed to write firmware vorrellink.hexto device")), 1);
    // The firmware must not be started after a partial write; staying in the boot loader leaves
    // the device open to another try.
    EXPECT_TRUE(wired.rig.device.IsInBootLoader());
    EXPECT_EQ(wired.flow.FinalFailed(), 1);
}

// ---- Cablet ----

class CabletFlow : public testing::Test {
protected:
    // A first-generation Cablet with both parts outdated: main (type 1) at 1.12 against 1.13 and
    // logic (type 3) at 1.0 against 1.1.
    CabletFlow() : wired(2, {MakeComponent(1, {1, 12}, {1, 13}), MakeComponent(3, {1, 0}, {1, 1})})
    {
        // The flow takes M as the sign that the manufacturing programmer runs; with F it gives up,
        // as a fault case below shows.
        wired.rig.device.SetDeviceInfo(0, 1, 12, QStringLiteral("M"));
        wired.flow.WriteHex(QStringLiteral("cablet_programmer.hex"), 0, FlowRecord::Pattern(0x400, 3));
        wired.flow.folder.Write(QStringLiteral("cablet_logic.jam"), "NOTE \"DEVICE\" \"EPM\";");
        wired.flow.WriteHex(QStringLiteral("cablet_main.hex"), 0, main);
    }

    const QByteArray main = FlowRecord::Pattern(0x600, 5);
    WiredFlow wired;
};

TEST_F(CabletFlow, FromVersion2TheBootLoaderFlowRuns)
{
    // The fixture's own device is at 1.12, so this test builds a second one at 2.0. No Jam action
    // may run, since this generation goes through the boot loader.
    WiredFlow second(2, OneComponent(8, {2, 0}, {2, 1}));
    second.flow.WriteHex(QStringLiteral("cablet2_main.hex"), 0x3000, FlowRecord::Pattern(0x400));

    EXPECT_FALSE(second.flow.Run(Flow::Cablet));

    EXPECT_TRUE(second.rig.device.IsInBootLoader());
    EXPECT_TRUE(second.flow.jam.actions.isEmpty());
}

// The logic's two passes of 820 shifts each report every second percent,
// halved into 0 to 50 and 50 to 100.
TEST_F(CabletFlow, AnOutdatedLogicIsProgrammedAndVerifiedBeforeTheFirmwareGoesIntoRam)
{
    EXPECT_TRUE(wired.flow.Run(Flow::Cablet));

    EXPECT_EQ(wired.flow.jam.actions, (QStringList{QStringLiteral("PROGRAM"), QStringLiteral("VERIFY")}));
    // In the first pass 2 percent becomes 1 and 100 becomes 50; in the second 2 becomes 51 and 100
    // becomes 100. Loading the firmware into RAM adds no report of its own.
    std::vector<int> expected{0};
    for (int percent = 1; percent <= 100; ++percent)
        expected.push_back(percent);
    EXPECT_EQ(wired.flow.Progress(), expected);
    // Programmer and firmware are both loaded from address 0. The firmware's 0x600 bytes replace
    // the programmer's 0x400, so finding them here shows that the firmware went in last.
    EXPECT_EQ(wired.rig.device.Bytes(Space::Memory, 0, main.size()), main);
    EXPECT_EQ(wired.flow.FinalFailed(), 0);
    EXPECT_EQ(wired.rig.device.RequestsOf(0xF5).size(), 2u * 820u);
}

TEST_F(CabletFlow, EachFailingStepEndsTheUpdateWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(WiredFlow&)> fault;
        const char* message;
        // Jam actions started before the update ended: 0 before the logic, 1 when PROGRAM fails, 2
        // when VERIFY has run as well.
        int passes;
    };
    const Case cases[] = {
        {"no programmer", [](WiredFlow& w) { QFile::remove(w.flow.folder.Path(QStringLiteral("cablet_programmer.hex"))); },
         "Failed to find mfgprog firmware.", 0},
        {"programmer not running",
         [](WiredFlow& w) { w.rig.device.SetDeviceInfo(0, 1, 12, QStringLiteral("F")); },
         "Failed to run Cablet boot firmware.", 0},
        {"program pass", [](WiredFlow& w) { w.flow.jam.programExit = 3; }, "Failed to program CPLD.", 1},
        {"verify pass", [](WiredFlow& w) { w.flow.jam.verifyExit = 1; }, "Failed to verify CPLD.", 2},
        {"no firmware", [](WiredFlow& w) { QFile::remove(w.flow.folder.Path(QStringLiteral("cablet_main.hex"))); },
         "Failed to find new Cablet firmware.", 2},
    };
    for (const Case& test : cases) {
        // A new device for each case, since a fault removes files or changes exit codes that the
        // next case needs intact.
        WiredFlow fresh(2, {MakeComponent(1, {1, 12}, {1, 13}), MakeComponent(3, {1, 0}, {1, 1})});
        fresh.rig.device.SetDeviceInfo(0, 1, 12, QStringLiteral("M"));
        fresh.flow.WriteHex(QStringLiteral("cablet_programmer.hex"), 0, FlowRecord::Pattern(0x400, 3));
        fresh.flow.folder.Write(QStringLiteral("cablet_logic.jam"), "NOTE;");
        fresh.flow.WriteHex(QStringLiteral("cablet_main.hex"), 0, main);
        test.fault(fresh);

        EXPECT_TRUE(fresh.flow.Run(Flow::Cablet)) << test.name;

        EXPECT_EQ(fresh.flow.log.Count(QString::fromLatin1(test.message)), 1) << test.name;
        EXPECT_EQ(fresh.flow.FinalFailed(), 1) << test.name;
        EXPECT_EQ(fresh.flow.jam.actions.size(), test.passes) << test.name;
    }
}

// Runs the flow with the program's stand-in for the Jam interpreter: the
// update ends failed with its message and the reason, and no request ever
// reached the device.
void ExpectRefusedBeforeTheDeviceIsTouched(WiredFlow& wired, Flow flow, const QString& failure)
{
    wired.flow.services.jamInterpreter = nullptr;
    // Drops whatever the setup sent, so that the empty list below speaks for the flow alone.
    wired.rig.device.ClearRequests();

    EXPECT_TRUE(wired.flow.Run(flow));

    EXPECT_TRUE(wired.rig.device.Requests().empty());
    EXPECT_EQ(wired.flow.FinalFailed(), 1);
    EXPECT_EQ(wired.flow.log.Count(failure), 1);
    EXPECT_TRUE(wired.flow.log.Contains(QStringLiteral("the Jam STAPL interpreter is not part of this build")));
}

// Without an interpreter the logic cannot be written: an update that needs
// it ends before the manufacturing programmer goes into the device's RAM.
TEST_F(CabletFlow, WithoutAnInterpreterALogicUpdateIsRefusedBeforeTheDeviceIsTouched)
{
    struct Case {
        const char* name;
        QVector<FirmwareComponent> components;
        bool forced;
    };
    const Case cases[] = {
        {"outdated logic", {MakeComponent(1, {1, 12}, {1, 13}), MakeComponent(3, {1, 0}, {1, 1})}, false},
        {"forced", {MakeComponent(1, {1, 12}, {1, 12})}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WiredFlow fresh(2, test.components);
        fresh.flow.WriteHex(QStringLiteral("cablet_programmer.hex"), 0, FlowRecord::Pattern(0x400, 3));
        fresh.flow.folder.Write(QStringLiteral("cablet_logic.jam"), "NOTE;");
        fresh.flow.WriteHex(QStringLiteral("cablet_main.hex"), 0, main);
        fresh.flow.device.SetForced(test.forced);
        ExpectRefusedBeforeTheDeviceIsTouched(fresh, Flow::Cablet, QStringLiteral("Failed to program CPLD."));
    }
}

// ---- The older handheld logger ----

TEST(TrevaxoFlow, TheLoggerIsSentToItsControllerOnlyWithTheBootProgrammerAtHand)
{
    // Product 3 is the logger running its firmware. The flow sends it off with the value e and
    // waits for it to come back; the tests with 0x2131 start from there.
    WiredFlow ready(3, OneComponent(4, {1, 19}, {1, 20}));
    ready.flow.WriteHex(QStringLiteral("trevaxo_boot.hex"), 0, FlowRecord::Pattern(0x300));
    ready.flow.WriteHex(QStringLiteral("trevaxo_main.hex"), 0, FlowRecord::Pattern(0x4000));
    EXPECT_FALSE(ready.flow.Run(Flow::Trevaxo));
    EXPECT_EQ(ready.Last(0xFB, 0x0A).value, 'e');
    EXPECT_EQ(ready.flow.FinalEvents(), 0);

    // The boot image is there but the main one is not. It is looked for before the restart, so no
    // 0x0A command goes out and the logger keeps running.
    WiredFlow missing(3, OneComponent(4, {1, 19}, {1, 20}));
    missing.flow.WriteHex(QStringLiteral("trevaxo_boot.hex"), 0, FlowRecord::Pattern(0x300));
    EXPECT_TRUE(missing.flow.Run(Flow::Trevaxo));
    EXPECT_TRUE(missing.rig.device.RequestsOf(0xFB, 0x0A).empty());
    EXPECT_EQ(missing.flow.log.Count(QStringLiteral("Failed to find Trevaxo firmware.")), 1);
}

TEST(TrevaxoFlow, TheLogicsConfigurationByteGivesItsVersion)
{
    struct Case {
        std::uint8_t byte;
        FirmwareVersion version;
    };
    const Case cases[] = {{0xA7, {1, 0}}, {0xA5, {1, 2}}, {0xA4, {1, 9}}, {0xAB, {1, 9}}};
    for (const Case& test : cases) {
        // A current firmware whose table version asks for no logic step.
        WiredFlow wired(0x2131, {MakeComponent(4, {1, 19}, {1, 19}), MakeComponent(6, {1, 9}, {1, 9})});
        wired.flow.WriteHex(QStringLiteral("trevaxo_boot.hex"), 0, FlowRecord::Pattern(0x300));
        wired.rig.device.Put(Space::Memory, 0x3FFF, QByteArray(1, char(test.byte)));

        EXPECT_TRUE(wired.flow.Run(Flow::Trevaxo)) << int(test.byte);

        EXPECT_EQ(wired.flow.device.Components()[1].current, test.version) << int(test.byte);
        EXPECT_EQ(wired.flow.FinalFailed(), 0) << int(test.byte);
        // The logger is told to start its firmware after the end.
        EXPECT_EQ(wired.Last(0xFB, 0x0A).value, 'T') << int(test.byte);
    }
}

TEST(TrevaxoFlow, TheLogicIsWrittenBeforeTheFirmwareWhoseProgressFollowsFrom80)
{
    WiredFlow wired(0x2131, {MakeComponent(4, {1, 19}, {1, 20}), MakeComponent(6, {1, 0}, {1, 3})});
    wired.flow.WriteHex(QStringLiteral("trevaxo_boot.hex"), 0, FlowRecord::Pattern(0x300));
    wired.flow.folder.Write(QStringLiteral("trevaxo_logic.jam"), "NOTE;");
    wired.flow.WriteHex(QStringLiteral("trevaxo_main.hex"), 0, FlowRecord::Pattern(0x4000));

    EXPECT_TRUE(wired.flow.Run(Flow::Trevaxo));

    // One PROGRAM and one VERIFY action.
    EXPECT_EQ(wired.flow.jam.actions.size(), 2);
    const std::vector<int> progress = wired.flow.Progress();
    // The verify pass ends at 80, where the firmware's 0 starts.
    const auto eighty = std::find(progress.begin(), progress.end(), 80);
    ASSERT_NE(eighty, progress.end());
    // Searching from the first 80 onwards shows that the firmware's progress is scaled into 80 to
    // 100 and does not fall back to 0.
    EXPECT_TRUE(std::all_of(eighty, progress.end(), [](int p) { return p >= 80; }));
    EXPECT_EQ(wired.flow.device.GetCurrentType(), 4u);
    EXPECT_EQ(wired.flow.FinalFailed(), 0);
    EXPECT_EQ(wired.Last(0xFB, 0x0A).value, 'T');
}

TEST(TrevaxoFlow, WithoutAnInterpreterAForcedUpdateIsRefusedBeforeTheLoggerLeavesItsFirmware)
{
    // Both stages of the logger are covered: 3 in its firmware and 0x2131 with the boot
    // programmer. The versions are all current, so the forced flag alone asks for the logic.
    for (const int productId : {3, 0x2131}) {
        SCOPED_TRACE(productId);
        WiredFlow wired(productId, {MakeComponent(4, {1, 20}, {1, 20}), MakeComponent(6, {1, 3}, {1, 3})});
        wired.flow.WriteHex(QStringLiteral("trevaxo_boot.hex"), 0, FlowRecord::Pattern(0x300));
        wired.flow.folder.Write(QStringLiteral("trevaxo_logic.jam"), "NOTE;");
        wired.flow.WriteHex(QStringLiteral("trevaxo_main.hex"), 0, FlowRecord::Pattern(0x4000));
        wired.flow.device.SetForced(true);
        ExpectRefusedBeforeTheDeviceIsTouched(wired, Flow::Trevaxo, QStringLiteral("Failed to program Trevaxo CPLD."));
    }
}

// The configuration byte shows an old logic only once the boot programmer
// runs: the firmware is untouched, so the logger is sent back to it.
TEST(TrevaxoFlow, WithoutAnInterpreterALogicFoundOldSendsTheLoggerBackToItsFirmware)
{
    // The record gives the logic as 1.3 against 1.3, so the missing interpreter does not stop the
    // update at the start. The byte put at 0x3FFF below then turns it into 1.0, which is outdated.
    WiredFlow wired(0x2131, {MakeComponent(4, {1, 19}, {1, 20}), MakeComponent(6, {1, 3}, {1, 3})});
    wired.flow.WriteHex(QStringLiteral("trevaxo_boot.hex"), 0, FlowRecord::Pattern(0x300));
    wired.flow.folder.Write(QStringLiteral("trevaxo_logic.jam"), "NOTE;");
    wired.flow.WriteHex(QStringLiteral("trevaxo_main.hex"), 0, FlowRecord::Pattern(0x4000));
    // Version 1.0.
    wired.rig.device.Put(Space::Memory, 0x3FFF, QByteArray(1, char(0xA7)));
    wired.flow.services.jamInterpreter = nullptr;

    EXPECT_TRUE(wired.flow.Run(Flow::Trevaxo));

    EXPECT_EQ(wired.flow.FinalFailed(), 1);
    EXPECT_EQ(wired.flow.log.Count(QStringLiteral("Failed to program Trevaxo CPLD.")), 1);
    EXPECT_EQ(wired.Last(0xFB, 0x0A).value, 'T');
    // No 0xF5 request means that no logic shift was made, and a type other than 4 means that the
    // firmware was not begun.
    EXPECT_TRUE(wired.rig.device.RequestsOf(0xF5).empty());
    EXPECT_NE(wired.flow.device.GetCurrentType(), 4u);
}

// ---- The power link ----

TEST(AmpbayFlow, AfterItsEepromWriteTheDeviceIsGivenTwelveAndAHalfSecondsOfProgress)
{
    WiredFlow wired(5, OneComponent(7));
    wired.flow.WriteHex(QStringLiteral("ampbay.srec"), 0x18000, FlowRecord::Pattern(0x2000));

    EXPECT_TRUE(wired.flow.Run(Flow::Ampbay));

    EXPECT_EQ(wired.rig.device.Bytes(Space::External, 0x18000, 0x2000), FlowRecord::Pattern(0x2000));
    const std::vector<int> progress = wired.flow.Progress();
    // Guards the step back of 26 from the end, which would leave a shorter vector, and asks for at
    // least one report ahead of the tail.
    ASSERT_GE(progress.size(), 27u);
    // The tail is a 50 from the end of the write, then 50, 52 and so on to 98: 1 + 25 = 26
    // reports.
    EXPECT_EQ(std::vector<int>(progress.end() - 26, progress.end()), [] {
        std::vector<int> tail{50};
        for (int p : Steps(50, 98, 2))
            tail.push_back(p);
        return tail;
    }());
    // One pause of 500 ms for each of the 25 steps makes 25 x 500 = 12500 ms.
    EXPECT_EQ(wired.rig.pause.pauses, std::vector<int>(25, 500));
    EXPECT_EQ(wired.flow.FinalFailed(), 0);
}

TEST(AmpbayFlow, AMissingOrUnwrittenImageFails)
{
    WiredFlow missing(5, OneComponent(7));
    EXPECT_TRUE(missing.flow.Run(Flow::Ampbay));
    EXPECT_EQ(missing.flow.log.Count(QStringLiteral("Failed to get Ampbay firmware.")), 1);
    EXPECT_EQ(missing.flow.FinalFailed(), 1);

    WiredFlow refused(5, OneComponent(7));
    refused.flow.WriteHex(QStringLiteral("ampbay.srec"), 0x18000, FlowRecord::Pattern(0x2000));
    refused.rig.device.FailRequestNumber(1);
    EXPECT_TRUE(refused.flow.Run(Flow::Ampbay));
    EXPECT_EQ(refused.flow.log.Count(QStringLiteral("Failed to write Ampbay firmware to config EEPROM.")), 1);
    // The waiting belongs to a successful write; after a refused one the flow ends at once.
    EXPECT_TRUE(refused.rig.pause.pauses.empty());
}

// ---- Universal interfaces ----

TEST(NxInterfaceFlow, FirstGenerationsCopyIntoTheirEepromAndFinishAfterAPause)
{
    QVector<FirmwareComponent> components = OneComponent(22);
    // The flow picks its way by this field: generation 1 writes the EEPROM and finishes in one
    // run, generation 2 restarts into a boot loader first.
    components[0].generation = 1;
    WiredFlow wired(12, components);
    wired.flow.WriteHex(QStringLiteral("nx630.hex"), 0, FlowRecord::Pattern(0x1000));

    EXPECT_TRUE(wired.flow.Run(Flow::NxInterface));

    EXPECT_NE(wired.rig.device.EepromCopy()[0], 0u);
    EXPECT_EQ(wired.rig.pause.pauses.back(), 1000);
    EXPECT_EQ(wired.flow.Progress().back(), 100);
    EXPECT_EQ(wired.flow.FinalFailed(), 0);
}

TEST(NxInterfaceFlow, TheSecondGenerationRestartsInItsBootLoaderOnlyWithItsImage)
{
    QVector<FirmwareComponent> components = OneComponent(22);
    components[0].generation = 2;
    WiredFlow ready(14, components);
    ready.flow.WriteHex(QStringLiteral("nx630.hex"), 0x1D000000, FlowRecord::Pattern(0x1000));
    EXPECT_FALSE(ready.flow.Run(Flow::NxInterface));
    // Asserted rather than expected, because the next line indexes the list.
    ASSERT_EQ(ready.rig.device.RequestsOf(0xA5).size(), 1u);
    EXPECT_EQ(ready.rig.device.RequestsOf(0xA5)[0].value, 1);
    // The single write is the unique ID by which the device is to be recognised on its return.
    EXPECT_EQ(ready.flow.probe.writes, 1);

    WiredFlow missing(14, components);
    EXPECT_TRUE(missing.flow.Run(Flow::NxInterface));
    EXPECT_TRUE(missing.rig.device.RequestsOf(0xA5).empty());
    EXPECT_EQ(missing.flow.log.Count(QStringLiteral("Failed to get Nx460/Nx630 firmware.")), 1);
}

// ---- Cypress boot loaders ----

QString WriteCyacd(const FlowRecord& flow, const QString& name)
{
    std::vector<std::uint8_t> row(288);
    for (int i = 0; i < 288; ++i)
        row[std::size_t(i)] = std::uint8_t(i * 3);
    return flow.folder.WriteLines(name, {"1E9602AA0000", ImageRecords::CyacdRow(0, 96, row),
                                         ImageRecords::CyacdRow(0, 97, row)});
}

TEST(CypressFlow, FromItsFirmwareTheDeviceRestartsInItsBootLoaderWithANewUniqueId)
{
    WiredFlow wired(13, OneComponent(26));
    WriteCyacd(wired.flow, QStringLiteral("spectrometer.cyacd"));

    EXPECT_FALSE(wired.flow.Run(Flow::CypressDevice));

    EXPECT_TRUE(wired.rig.device.IsInBootLoader());
    EXPECT_EQ(wired.flow.device.GetUniqueId(), 0x5000u);
}

TEST(CypressFlow, InTheBootLoaderTheRowsAreWrittenAndTheModuleStageWaitsForTheReturn)
{
    // The same two rows are written either way. Without the module stage the update ends here with
    // one final event; with it the record is marked pending, no final event is sent and the flow
    // waits for the device to return.
    for (const bool stage : {false, true}) {
        WiredFlow wired(16, OneComponent(26));
        wired.StartInBootLoader();
        WriteCyacd(wired.flow, QStringLiteral("spectrometer.cyacd"));
        wired.flow.manager.SetModuleFirmwareStage(stage);

        EXPECT_EQ(wired.flow.Run(Flow::CypressDevice), !stage) << stage;

        EXPECT_EQ(wired.rig.device.CyacdRows().size(), 2u) << stage;
        EXPECT_EQ(wired.flow.device.IsStagePending(), stage) << stage;
        EXPECT_EQ(wired.flow.FinalEvents(), stage ? 0 : 1) << stage;
    }
}

TEST(CypressFlow, TheModuleStageOfAReturningDeviceFinishesTheUpdate)
{
    WiredFlow wired(33, OneComponent(26));
    // Stands for a device that has already been through its boot loader. No Bluetooth file is in
    // the folder, so the stage ends the update as failed instead of waiting again.
    wired.flow.device.SetStagePending(true);
    wired.flow.manager.SetModuleFirmwareStage(true);

    EXPECT_TRUE(wired.flow.Run(Flow::CypressDevice));

    EXPECT_TRUE(wired.flow.log.Contains(QStringLiteral("Could not open Bluetooth firmware file '")));
    // The module stage reports its own type 24, although the record lists a component of type 26.
    EXPECT_EQ(wired.flow.device.GetCurrentType(), 24u);
    EXPECT_EQ(wired.flow.FinalFailed(), 1);
    EXPECT_FALSE(wired.rig.device.IsInBootLoader());
}

// A VorrelLink back from its boot loader with the Bluetooth module's stage
// pending, the simulated module behind its pass-through.
class ModuleStageFlow {
public:
    // Exactly one of the two stage flags is set, chosen by the argument; the pending flag is set
    // in both cases, as it is what makes the flow continue with the module.
    explicit ModuleStageFlow(bool firmwareStage) : pause(module.clock), flow(pause)
    {
        flow.device.SetUsbDriver(module.usb.get());
        flow.device.SetComponents(OneComponent(25));
        flow.device.SetStagePending(true);
        if (firmwareStage)
            flow.manager.SetModuleFirmwareStage(true);
        else
            flow.manager.SetModuleSettingsStage(true);
    }

    // Order matters here: pause runs on the module's clock and flow on pause, and flow also points
    // to the module's driver, so module is built first and destroyed last.
    IwrapModuleRig module;
    ClockPause pause;
    FlowRecord flow;
};

// The module's name comes from its address's last two bytes (0x0A, 0xBC).
TEST(CypressFlow, TheSettingsStageNamesTheModuleAndLogsWhatItReadsBack)
{
    ModuleStageFlow stage(false);
    FlowRecord& flow = stage.flow;

    EXPECT_TRUE(flow.Run(Flow::CypressDevice));

    // The two bytes form 0x0ABC = 10 * 256 + 188 = 2748, written with five digits as 02748.
    EXPECT_TRUE(stage.module.module.SettingLines().contains("SET BT NAME VorrelLink Air 02748\r\n"));
    EXPECT_EQ(flow.log.Count(QStringLiteral("BT Name: 'VorrelLink Air 02748'")), 1);
    EXPECT_EQ(flow.log.Count(QStringLiteral("BT MAC Addr: 00:07:80:12:0a:bc")), 1);
    EXPECT_EQ(flow.FinalFailed(), 0);
    // The flag has to be cleared at the end, or the next run would take up the module stage again.
    EXPECT_FALSE(flow.device.IsStagePending());
}

TEST(CypressFlow, TheFirmwareStageDownloadsTheModulesFileWithItsProgress)
{
    const QByteArray image = DfuImageOf(2046);
    {
        ModuleStageFlow stage(true);
        FlowRecord& flow = stage.flow;
        flow.folder.Write(QStringLiteral("vorrellink_air_bt.dfu"), DfuFileOf(image));

        EXPECT_TRUE(flow.Run(Flow::CypressDevice));

        // The file wraps the image in DFU framing, and what reaches the module must be the bare
        // image.
        EXPECT_EQ(stage.module.module.Downloaded(), image);
        EXPECT_EQ(flow.log.Count(QStringLiteral("Updating Bluetooth module firmware...")), 1);
        const std::vector<int> progress = flow.Progress();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        EXPECT_EQ(flow.FinalFailed(), 0);
    }
    // A module that stays silent fails the stage.
    ModuleStageFlow silent(true);
    // The file is present this time too, so the failure comes from the missing answers and not
    // from the folder.
    silent.module.module.SetSilent(true);
    silent.flow.folder.Write(QStringLiteral("vorrellink_air_bt.dfu"), DfuFileOf(image));
    EXPECT_TRUE(silent.flow.Run(Flow::CypressDevice));
    EXPECT_EQ(silent.flow.log.Count(QStringLiteral("Could not upgrade Bluetooth firmware")), 1);
    EXPECT_EQ(silent.flow.FinalFailed(), 1);
}

// ---- BLE-bridge devices ----

TEST(BleBridgeFlow, TheMainProcessorIsWrittenInTheBootLoaderThenTheChipOnTheReturn)
{
    WiredFlow wired(17, {MakeComponent(11, {1, 0}, {1, 1}), MakeComponent(40, {1, 0}, {1, 1})});
    const QByteArray image = FlowRecord::Pattern(0x800);
    wired.flow.WriteHex(QStringLiteral("vorrellink.hex"), 0x6000, image);
    // The settings stage is set beforehand to show that the first run switches the manager over to
    // the firmware stage.
    wired.flow.manager.SetModuleSettingsStage(true);

    EXPECT_FALSE(wired.flow.Run(Flow::BleBridgeDevice));
    EXPECT_TRUE(wired.rig.device.IsInBootLoader());
    EXPECT_TRUE(wired.flow.manager.IsModuleFirmwareStage());
    EXPECT_FALSE(wired.flow.manager.IsModuleSettingsStage());

    // The simulated device entered its boot loader by itself in the first run; the record has to
    // be told separately.
    wired.flow.device.SetBootMode(true);
    EXPECT_FALSE(wired.flow.Run(Flow::BleBridgeDevice));
    // Checks the first 0x400 of the 0x800 bytes written from 0x6000.
    EXPECT_EQ(wired.rig.device.Bytes(Space::Memory, 0x6000, 0x400), image.left(0x400));
    EXPECT_TRUE(wired.flow.device.IsStagePending());
    EXPECT_EQ(wired.flow.FinalEvents(), 0);

    // The chip's image is missing when the device is back.
    wired.flow.device.SetBootMode(false);
    EXPECT_TRUE(wired.flow.Run(Flow::BleBridgeDevice));
    EXPECT_EQ(wired.flow.log.Count(QStringLiteral("Failed to find BleBridge firmware wireless_bridge2.hex")), 1);
    EXPECT_EQ(wired.flow.device.GetCurrentType(), 40u);
    EXPECT_EQ(wired.flow.FinalFailed(), 1);
    // The count runs on over the three runs above.
    EXPECT_EQ(wired.flow.probe.writes, 3);
}

TEST(BleBridgeFlow, OnTheReturnTheChipIsWrittenThroughItsRomBootLoader)
{
    WiredFlow wired(32, {MakeComponent(11, {1, 0}, {1, 1}), MakeComponent(40, {1, 0}, {1, 1})});
    FirmwareSim::SimulatedCC26xxBootLoader chip;
    wired.rig.device.AttachBleChip(&chip);
    const QByteArray image = FlowRecord::Pattern(1000);
    wired.flow.WriteHex(QStringLiteral("wireless_bridge2.hex"), 0, image);
    // Skips the main processor's two runs and starts at the return, which is why no vorrellink.hex
    // is written.
    wired.flow.device.SetStagePending(true);

    EXPECT_TRUE(wired.flow.Run(Flow::BleBridgeDevice));

    EXPECT_EQ(chip.Flash(0, image.size()), image);
    // The flag chooses device mode 2 to reach the chip's boot loader.
    ASSERT_FALSE(wired.rig.device.RequestsOf(0xFB, 0x21).empty());
    EXPECT_EQ(wired.rig.device.RequestsOf(0xFB, 0x21)[0].value, 2);
    EXPECT_EQ(wired.flow.FinalFailed(), 0);
    EXPECT_FALSE(wired.flow.device.IsStagePending());
    // The chip is declared after wired and so is destroyed before it; detaching keeps the
    // simulated device from holding a pointer to a chip that is gone.
    wired.rig.device.AttachBleChip(nullptr);
}

TEST(BleBridgeFlow, AReturningDeviceWithoutAChipComponentFails)
{
    // Type 40, the chip, is left out. The message therefore names vorrellink.hex, the file of the
    // one component there is.
    WiredFlow wired(17, OneComponent(11));
    wired.flow.device.SetStagePending(true);

    EXPECT_TRUE(wired.flow.Run(Flow::BleBridgeDevice));

    EXPECT_EQ(wired.flow.log.Count(QStringLiteral("Failed to define BleBridge firmware vorrellink.hex")), 1);
    EXPECT_EQ(wired.flow.FinalFailed(), 1);
}

// The manager's device hands a due update to the flows installed on it.
TEST(FlowDispatch, ADueUpdateReachesItsFamilysFlowThroughTheDevice)
{
    WiredFlow wired(10, OneComponent(11));
    wired.flow.WriteHex(QStringLiteral("vorrellink.hex"), 0x3000, FlowRecord::Pattern(0x800));
    // The flows are built from the same services as the record, so they see the same folder and
    // log. The manager gets a plain pointer, and flows has to live until Update returns.
    QuarvoFirmwareFlows flows(wired.flow.services);
    wired.flow.manager.SetFlows(&flows);

    // Ends like the ready case of the boot loader flow, with one ID write and the device in its
    // boot loader, but here the device finds the flow itself instead of being given
    // Flow::ByBootLoader.
    EXPECT_FALSE(wired.flow.device.Update());

    EXPECT_TRUE(wired.rig.device.IsInBootLoader());
    EXPECT_EQ(wired.flow.probe.writes, 1);
}

}  // namespace
