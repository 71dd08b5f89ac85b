// The firmware request handler's six methods against a firmware manager
// holding devices the tests register, and the requests it cannot read.
#include "app/bridge/firmware/FirmwareHandlerRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using AppTestSupport::FirmwareDeviceSpec;
using AppTestSupport::FirmwareHandlerRig;
using AppTestSupport::LabeledComponent;

std::string FirmwareReplyText(const std::optional<JsonValue>& value)
{
    std::string text;
    if (!value)
        return "<no single reply>";
    WriteJson(*value, text);
    return text;
}

FirmwareComponent InBootMode(FirmwareComponent component)
{
    component.bootMode = true;
    return component;
}

FirmwareComponent ReadOverBleOnly(FirmwareComponent component)
{
    component.bleOnly = true;
    return component;
}

FirmwareComponent WithOptionalRange(FirmwareComponent component, FirmwareVersion low, FirmwareVersion high)
{
    component.optionalLow = low;
    component.optionalHigh = high;
    return component;
}

// What the page learns of a component, in the reply's key order.
std::string FirmwareInfoText(const char* name, const char* current, const char* latest, int wireless, bool optional,
                             bool upgrade)
{
    return std::string("{\"currentVersion\":\"") + current + "\",\"hasUpgrade\":" + (upgrade ? "true" : "false")
           + ",\"isOptional\":" + (optional ? "true" : "false") + ",\"latestVersion\":\"" + latest + "\",\"name\":\""
           + name + "\",\"wirelessConnection\":" + std::to_string(wireless) + "}";
}

std::string OfferedDeviceText(int id, int connectionType, const std::string& infos)
{
    return "[{\"connectionType\":" + std::to_string(connectionType) + ",\"firmwareInfoList\":[" + infos
           + "],\"id\":" + std::to_string(id) + "}]";
}

const FirmwareComponent kFirmwareOutdatedMain = LabeledComponent("Main", 1, 1, 2, 1, 4);
const FirmwareComponent kFirmwareCurrentRadio = LabeledComponent("Radio", 2, 3, 0, 3, 0);

struct FirmwareGetInterfacesCase {
    const char* what;
    std::vector<FirmwareDeviceSpec> devices;
    JsonValue params;
    std::string expected;
};

// A failing case names itself rather than dumping its bytes.
void PrintTo(const FirmwareGetInterfacesCase& c, std::ostream* out)
{
    *out << c.what;
}

class FirmwareGetInterfaces : public ::testing::TestWithParam<FirmwareGetInterfacesCase> {};

TEST_P(FirmwareGetInterfaces, ReportsTheFirstQualifyingDevice)
{
    FirmwareHandlerRig rig;
    for (const FirmwareDeviceSpec& spec : GetParam().devices)
        ASSERT_NE(rig.Register(spec), nullptr);
    EXPECT_EQ(FirmwareReplyText(rig.Call("getInterfaces", GetParam().params)), GetParam().expected);
}

const std::string kFirmwareMainInfo = FirmwareInfoText("Main", "1.2", "1.4", 0, false, true);

INSTANTIATE_TEST_SUITE_P(
    Table, FirmwareGetInterfaces,
    ::testing::Values(
        FirmwareGetInterfacesCase{"no devices", {}, JsonObject(), "[]"},
        FirmwareGetInterfacesCase{"up to date", {{"KV-TEMP 100200", {kFirmwareCurrentRadio}}}, JsonObject(), "[]"},
        FirmwareGetInterfacesCase{
            "two outdated devices: the first",
            {{"KV-TEMP 100200", {kFirmwareOutdatedMain}}, {"KV-TEMP 300400", {LabeledComponent("B", 1, 0, 1, 0, 2)}}},
            JsonObject(),
            OfferedDeviceText(0, 2, kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{
            "only outdated components, last first",
            {{"n", {kFirmwareOutdatedMain, kFirmwareCurrentRadio, LabeledComponent("Logic", 3, 2, 0, 2, 1)}}},
            JsonObject(),
            OfferedDeviceText(0, 2, FirmwareInfoText("Logic", "2.0", "2.1", 0, false, true) + "," + kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{
            "forced: every component, last first",
            {{"n", {kFirmwareOutdatedMain, kFirmwareCurrentRadio}, 2, FirmwareDeviceRegistered, true}},
            JsonObject(),
            OfferedDeviceText(0, 2,
                              FirmwareInfoText("Radio", "3.0", "3.0", 0, false, false) + "," + kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{"finished and declined devices are skipped, the index counts them",
                                  {{"a", {kFirmwareOutdatedMain}, 2, FirmwareDeviceFinished},
                                   {"b", {kFirmwareOutdatedMain}, 2, FirmwareDeviceDeclined},
                                   {"c", {kFirmwareOutdatedMain}, 2, FirmwareDeviceFailed}},
                                  JsonObject(),
                                  OfferedDeviceText(2, 2, kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{
            "wireless device, BLE-only component as the number 1",
            {{"n", {ReadOverBleOnly(kFirmwareOutdatedMain)}, 2, FirmwareDeviceRegistered, false, true}},
            JsonObject(),
            OfferedDeviceText(0, 1, FirmwareInfoText("Main", "1.2", "1.4", 1, false, true))},
        FirmwareGetInterfacesCase{
            "boot loaders of types 33, 36 and 41 count as 0.0",
            {{"n",
              {InBootMode(LabeledComponent("T33", 33, 2, 5, 1, 0)), InBootMode(LabeledComponent("T36", 36, 2, 5, 1, 0)),
               InBootMode(LabeledComponent("T41", 41, 2, 5, 1, 0)), InBootMode(LabeledComponent("T34", 34, 2, 5, 1, 0)),
               LabeledComponent("T33run", 33, 2, 5, 1, 0)}}},
            JsonObject(),
            OfferedDeviceText(0, 2,
                              FirmwareInfoText("T41", "0.0", "1.0", 0, false, true) + ","
                                  + FirmwareInfoText("T36", "0.0", "1.0", 0, false, true) + ","
                                  + FirmwareInfoText("T33", "0.0", "1.0", 0, false, true))},
        FirmwareGetInterfacesCase{
            "major and minor only: minor 10 beats 9, the third part does not count",
            {{"n", {LabeledComponent("Minor", 1, 1, 9, 1, 10), MakeComponent(2, {1, 0, 0, 1}, {1, 0, 0, 5})}}},
            JsonObject(),
            OfferedDeviceText(0, 2, FirmwareInfoText("Minor", "1.9", "1.10", 0, false, true))},
        FirmwareGetInterfacesCase{
            "optional ranges: none, open-ended, inside, above",
            {{"n",
              {WithOptionalRange(LabeledComponent("None", 1, 1, 2, 1, 4), {0, 0, 0, 0}, {1, 3, 0, 0}),
               WithOptionalRange(LabeledComponent("Open", 2, 1, 2, 1, 4), {1, 0, 0, 0}, {0, 0, 0, 0}),
               WithOptionalRange(LabeledComponent("Inside", 3, 1, 2, 1, 4), {1, 2, 0, 0}, {1, 2, 0, 0}),
               WithOptionalRange(LabeledComponent("Above", 4, 1, 3, 1, 4), {1, 0, 0, 0}, {1, 2, 0, 0}),
               WithOptionalRange(LabeledComponent("Below", 5, 0, 9, 1, 4), {1, 0, 0, 0}, {0, 0, 0, 0})}}},
            JsonObject(),
            OfferedDeviceText(0, 2,
                              FirmwareInfoText("Below", "0.9", "1.4", 0, false, true) + ","
                                  + FirmwareInfoText("Above", "1.3", "1.4", 0, false, true) + ","
                                  + FirmwareInfoText("Inside", "1.2", "1.4", 0, true, true) + ","
                                  + FirmwareInfoText("Open", "1.2", "1.4", 0, true, true) + ","
                                  + FirmwareInfoText("None", "1.2", "1.4", 0, false, true))},
        FirmwareGetInterfacesCase{
            "deviceId picks the device whose name gives that number",
            {{"KV-TEMP 100200", {kFirmwareOutdatedMain}}, {"KV-TEMP 300400", {kFirmwareOutdatedMain}}},
            JsonObject{{"deviceId", 52598128}},
            OfferedDeviceText(1, 2, kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{
            "deviceId of no device", {{"KV-TEMP 100200", {kFirmwareOutdatedMain}}}, JsonObject{{"deviceId", 5}}, "[]"},
        FirmwareGetInterfacesCase{"deviceId -1 takes any",
                                  {{"KV-TEMP 300400", {kFirmwareOutdatedMain}}},
                                  JsonObject{{"deviceId", -1}},
                                  OfferedDeviceText(0, 2, kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{
            "deviceId as a text counts as absent",
            {{"KV-TEMP 100200", {kFirmwareOutdatedMain}}, {"KV-TEMP 300400", {kFirmwareOutdatedMain}}},
            JsonObject{{"deviceId", "52598128"}},
            OfferedDeviceText(0, 2, kFirmwareMainInfo)},
        FirmwareGetInterfacesCase{"params that are no object count as absent",
                                  {{"n", {kFirmwareOutdatedMain}}},
                                  JsonArray{JsonValue(5)},
                                  OfferedDeviceText(0, 2, kFirmwareMainInfo)}),
    [](const ::testing::TestParamInfo<FirmwareGetInterfacesCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(FirmwareGetInterfacesCurrentDevice, IsTheReportedOneAndStaysWhenNothingQualifies)
{
    FirmwareHandlerRig rig;
    QuarvoFirmwareDevice* first = rig.Register({"KV-TEMP 100200", {kFirmwareOutdatedMain}});
    QuarvoFirmwareDevice* second = rig.Register({"KV-TEMP 300400", {kFirmwareOutdatedMain}});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
    EXPECT_EQ(FirmwareReplyText(rig.Call("getInterfaces", JsonObject{{"deviceId", 1}})), "[]");
    EXPECT_EQ(FirmwareReplyText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(first->GetUpdateState(), FirmwareDeviceDeclined) << "the first stayed current";
    EXPECT_EQ(second->GetUpdateState(), FirmwareDeviceRegistered);

    EXPECT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(1, 2, kFirmwareMainInfo))
        << "the declined one is skipped";
    EXPECT_EQ(FirmwareReplyText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(second->GetUpdateState(), FirmwareDeviceDeclined);
}

TEST(FirmwareGetZpxInterface, AnswersTheFirstComponentOfTheFirstDeviceOfTypesFifteenToSeventeen)
{
    struct Case {
        const char* what;
        std::vector<FirmwareDeviceSpec> devices;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"none of the types", {{"n", {kFirmwareOutdatedMain}, 14}, {"n", {kFirmwareOutdatedMain}, 18}}, "[]"},
        {"the first of them, its first component",
         {{"n", {kFirmwareCurrentRadio}, 2},
          {"n", {kFirmwareOutdatedMain, kFirmwareCurrentRadio}, 16},
          {"n", {kFirmwareCurrentRadio}, 15}},
         R"([{"currentVersion":"1.2","name":"Main"}])"},
        {"without components", {{"n", {}, 17}}, R"([{"currentVersion":"0.0","name":""}])"},
        {"a boot loader of type 36",
         {{"n", {InBootMode(LabeledComponent("Boot", 36, 4, 1, 5, 0))}, 15}},
         R"([{"currentVersion":"0.0","name":"Boot"}])"},
        {"whatever the state",
         {{"n", {kFirmwareCurrentRadio}, 15, FirmwareDeviceDeclined}},
         R"([{"currentVersion":"3.0","name":"Radio"}])"},
    };
    for (const Case& c : cases) {
        FirmwareHandlerRig rig;
        for (const FirmwareDeviceSpec& spec : c.devices)
            ASSERT_NE(rig.Register(spec), nullptr) << c.what;
        EXPECT_EQ(FirmwareReplyText(rig.Call("getZpxInterface")), c.expected) << c.what;
    }
}

// The progress answer with its constant keys.
std::string FirmwareProgressText(const char* status, int progress, const char* info, bool error = false)
{
    return "{\"currentProgress\":" + std::to_string(progress)
           + (error ? ",\"error\":1" : "") + ",\"firmwareInfo\":\"" + info
           + "\",\"id\":1,\"maxProgress\":100,\"message\":\"\",\"method\":\"FirmwareUpdaterManager::updateFirmware\","
             "\"status\":\""
           + status + "\"}";
}

class FirmwareUpdateProgress : public ::testing::Test {
protected:
    void RaiseStatus(int progress, const char* label)
    {
        QuarvoFirmwareUpgradeStatusEventArgs status;
        status.progress = progress;
        status.componentLabel = QString::fromUtf8(label);
        rig.manager.StatusEvent.Raise(status);
    }

    FirmwareHandlerRig rig;
    QuarvoFirmwareDevice* device = rig.Register({"KV-TEMP 100200", {kFirmwareOutdatedMain}});
};

TEST_F(FirmwareUpdateProgress, BeforeAnyDeviceIsFinishedAtOneHundred)
{
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 100, ""));
    EXPECT_EQ(FirmwareReplyText(rig.Call("updateFirmware", JsonObject{{"updateRequestedByUser", true}})),
              FirmwareProgressText("FINISHED", 100, ""));
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceRegistered) << "no current device to start";
    EXPECT_FALSE(device->IsForced());
}

TEST_F(FirmwareUpdateProgress, RunsWithTheHighestProgressUntilDoneThenReleasesTheDevice)
{
    ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
    RaiseStatus(80, "Earlier");
    EXPECT_EQ(FirmwareReplyText(rig.Call("updateFirmware", JsonObject{{"updateRequestedByUser", true}})),
              FirmwareProgressText("RUNNING", 0, "Earlier"))
        << "the start resets the progress";
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceUpdateDue);
    EXPECT_TRUE(device->IsForced());

    RaiseStatus(30, "Main");
    RaiseStatus(20, "Main");
    RaiseStatus(-1, "Main");
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("RUNNING", 30, "Main"));
    device->SetUpdateState(FirmwareDeviceFinished);
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 30, "Main"));
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 100, "Main"));
}

TEST_F(FirmwareUpdateProgress, AFailureIsReportedOnce)
{
    ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
    EXPECT_EQ(FirmwareReplyText(rig.Call("updateFirmware")), FirmwareProgressText("RUNNING", 0, ""));
    EXPECT_FALSE(device->IsForced()) << "not asked by the user";
    RaiseStatus(45, "Main");
    device->SetUpdateState(FirmwareDeviceFailed);
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")),
              FirmwareProgressText("FINISHED", 45, "Main", true));
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 100, "Main"));
}

TEST_F(FirmwareUpdateProgress, AVanishedDeviceIsFinishedWithoutError)
{
    ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
    EXPECT_EQ(FirmwareReplyText(rig.Call("updateFirmware", JsonObject{{"updateRequestedByUser", "yes"}})),
              FirmwareProgressText("RUNNING", 0, ""));
    EXPECT_FALSE(device->IsForced()) << "a text is no flag";
    RaiseStatus(10, "Main");
    // Due devices wait for their return; an unplugged idle one goes.
    device->SetUpdateState(FirmwareDeviceRegistered);
    rig.Unplug(*device);
    ASSERT_TRUE(rig.manager.GetDevices().isEmpty());
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 100, "Main"));
    EXPECT_EQ(FirmwareReplyText(rig.Call("updateFirmware")), FirmwareProgressText("FINISHED", 100, "Main"));
}

// The failure belongs to the device that failed: another device of the same
// product (every cable's display name is empty) finishing between the
// failure and the page's poll neither hides it nor lends its own.
TEST(FirmwareUpdateProgressOfTwoDevices, AVanishedDevicesFailureIsItsOwnWhateverAnotherDeviceReports)
{
    struct Case {
        const char* name;
        bool failed;
        bool otherFailed;
    };
    const Case cases[] = {{"it failed, the other not", true, false}, {"the other failed, it not", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareHandlerRig road;
        QuarvoFirmwareDevice* updated = road.Register({"KV-TEMP 100200", {kFirmwareOutdatedMain}});
        QuarvoFirmwareDevice* other = road.Register({"KV-TEMP 300400", {kFirmwareOutdatedMain}});
        ASSERT_NE(updated, nullptr);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(updated->GetTypeId(), other->GetTypeId());
        ASSERT_EQ(FirmwareReplyText(road.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
        road.Call("updateFirmware");
        // Each ends as a flow ends it, with its own final status.
        updated->FinishUpdate(c.failed);
        other->FinishUpdate(c.otherFailed);
        updated->SetUpdateState(FirmwareDeviceRegistered);
        road.Unplug(*updated);

        EXPECT_EQ(FirmwareReplyText(road.Call("getUpdateFirmwareProgress")),
                  FirmwareProgressText("FINISHED", 100, "", c.failed));
    }
}

// A logger sent to its bare controller comes back under the controller's
// product id; when the update fails there and the device leaves (sent back
// to its own firmware), the failure is still the page's to hear.
TEST(FirmwareUpdateProgressOfAReturningDevice, AFailureUnderAnotherProductIdIsReportedAfterTheDeviceLeft)
{
    FirmwareHandlerRig rig;
    QuarvoFirmwareDevice* logger = rig.Register({"", {LabeledComponent("Logger", 4, 1, 19, 1, 20)}, 3});
    ASSERT_NE(logger, nullptr);
    int runs = 0;
    rig.flows.script = [&runs](QuarvoFirmwareDevice& device) {
        if (++runs == 1)
            return false;  // switched: waits for the return
        device.FinishUpdate(true);
        return true;
    };
    ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces")),
              OfferedDeviceText(0, 2, FirmwareInfoText("Logger", "1.19", "1.20", 0, false, true)));
    rig.Call("updateFirmware");
    rig.Step();
    ASSERT_EQ(logger->GetUpdateState(), FirmwareDeviceAwaitingReturn);
    rig.Unplug(*logger);
    ASSERT_NE(rig.Plug(0x2131, 0x0547), nullptr);
    ASSERT_EQ(rig.manager.GetDevices(), QVector<QuarvoFirmwareDevice*>{logger}) << "taken back, not registered anew";
    ASSERT_EQ(logger->GetTypeId(), 0x2131u);

    rig.Step();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(logger->GetUpdateState(), FirmwareDeviceFailed);
    rig.Unplug(*logger);
    ASSERT_TRUE(rig.manager.GetDevices().isEmpty());

    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 100, "", true));
    EXPECT_EQ(FirmwareReplyText(rig.Call("getUpdateFirmwareProgress")), FirmwareProgressText("FINISHED", 100, ""))
        << "told once";
}

TEST_F(FirmwareUpdateProgress, AnotherDeviceUnderTheSameAddressIsNotTheCurrentOne)
{
    ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
    device->SetUpdateState(FirmwareDeviceRegistered);
    rig.Unplug(*device);
    QuarvoFirmwareDevice* newcomer = rig.Register({"KV-TEMP 300400", {kFirmwareOutdatedMain}});
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(FirmwareReplyText(rig.Call("updateFirmware")), FirmwareProgressText("FINISHED", 100, ""));
    EXPECT_EQ(newcomer->GetUpdateState(), FirmwareDeviceRegistered) << "held by id, not by address";
}

TEST(FirmwareIgnoreUpdates, DeclinesAndReleasesTheCurrentDeviceOnly)
{
    FirmwareHandlerRig rig;
    QuarvoFirmwareDevice* device = rig.Register({"n", {kFirmwareOutdatedMain}});
    EXPECT_EQ(FirmwareReplyText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceRegistered) << "no current device yet";

    ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces")), OfferedDeviceText(0, 2, kFirmwareMainInfo));
    EXPECT_EQ(FirmwareReplyText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceDeclined);
    device->SetUpdateState(FirmwareDeviceAwaitingConsent);
    EXPECT_EQ(FirmwareReplyText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceAwaitingConsent) << "released";
}

TEST(FirmwareUpdateCurrentStateForDevice, BringsTheFirstDeclinedDeviceOfThatNumberBack)
{
    struct Case {
        const char* what;
        JsonValue params;
        std::vector<int> before;
        std::vector<int> after;
        bool currentKept;
    };
    // Devices: two named KV-TEMP 100200, one KV-TEMP 300400, one short name
    // (number 0).
    const std::vector<Case> cases{
        {"the first declined of that number", JsonObject{{"interfaceId", 52135784}}, {6, 6, 6, 6}, {1, 6, 6, 6}, true},
        {"a matching device not declined releases the current one",
         JsonObject{{"interfaceId", 52135784}},
         {0, 6, 6, 6},
         {0, 1, 6, 6},
         false},
        {"no device of the number", JsonObject{{"interfaceId", 7}}, {6, 6, 6, 6}, {6, 6, 6, 6}, true},
        {"absent: 0, the short name's number", JsonObject(), {6, 6, 6, 6}, {6, 6, 6, 1}, true},
        {"a text counts as absent", JsonObject{{"interfaceId", "52598128"}}, {6, 6, 6, 6}, {6, 6, 6, 1}, true},
    };
    for (const Case& c : cases) {
        FirmwareHandlerRig rig;
        const char* names[] = {"KV-TEMP 100200", "KV-TEMP 100200", "KV-TEMP 300400", "USB:2"};
        std::vector<QuarvoFirmwareDevice*> devices;
        for (int i = 0; i < 4; ++i)
            devices.push_back(rig.Register({names[i], {kFirmwareOutdatedMain}, 2, FirmwareDeviceRegistered}));
        // The third device becomes current before the states are set.
        ASSERT_EQ(FirmwareReplyText(rig.Call("getInterfaces", JsonObject{{"deviceId", 52598128}})),
                  OfferedDeviceText(2, 2, kFirmwareMainInfo))
            << c.what;
        for (int i = 0; i < 4; ++i)
            devices[i]->SetUpdateState(c.before[i]);
        EXPECT_EQ(FirmwareReplyText(rig.Call("updateCurrentStateForDevice", c.params)), "true") << c.what;
        std::vector<int> after;
        for (QuarvoFirmwareDevice* device : devices)
            after.push_back(device->GetUpdateState());
        EXPECT_EQ(after, c.after) << c.what;
        // A kept current device is declined by "ignoreUpdates".
        devices[2]->SetUpdateState(FirmwareDeviceAwaitingConsent);
        rig.Call("ignoreUpdates");
        EXPECT_EQ(devices[2]->GetUpdateState() == FirmwareDeviceDeclined, c.currentKept) << c.what;
    }
}

TEST(FirmwareHandlerRequests, UnknownOrUnnamedMethodsAreUnrecognizedCommandsInTheLog)
{
    TestSupport::LogCapture log;
    FirmwareHandlerRig rig;
    const std::string unrecognized = R"({"error":{"code":-1,"message":"Unrecognized Command"}})";
    EXPECT_EQ(FirmwareReplyText(rig.Call("flashEverything")), unrecognized);
    EXPECT_EQ(FirmwareReplyText(rig.Call("GetInterfaces")), unrecognized) << "names are case-sensitive";
    JSONRPCRequest numbered;
    numbered.requestId = "n";
    numbered.object = "FirmwareUpdaterHandler";
    numbered.method = std::int32_t{7};
    EXPECT_EQ(FirmwareReplyText(rig.Send(numbered)), unrecognized);
    EXPECT_EQ(log.Count("!!!!!!!!!!!!! Unsupported Handler Function: FirmwareUpdaterHandler:flashEverything"), 1);
    EXPECT_EQ(log.Count("!!!!!!!!!!!!! Unsupported Handler Function: FirmwareUpdaterHandler:GetInterfaces"), 1);
    EXPECT_EQ(log.Count("!!!!!!!!!!!!! Unsupported Handler Function: FirmwareUpdaterHandler:7"), 1);
}

TEST(FirmwareHandlerRequests, EveryKnownMethodAnswersWhateverItsParams)
{
    FirmwareHandlerRig rig;
    rig.Register({"KV-TEMP 100200", {kFirmwareOutdatedMain}});
    for (const char* method : {"getInterfaces", "getZpxInterface", "updateFirmware", "getUpdateFirmwareProgress",
                               "ignoreUpdates", "updateCurrentStateForDevice"}) {
        for (const JsonValue& params :
             {JsonValue(), JsonValue("x"), JsonValue(JsonArray{}),
              JsonValue(JsonObject{{"deviceId", JsonObject{}}, {"interfaceId", true}, {"updateRequestedByUser", 1}})}) {
            const std::optional<JsonValue> result = rig.Call(method, params);
            ASSERT_TRUE(result.has_value()) << method;
            EXPECT_FALSE(result->IsNull()) << method;
        }
    }
}

}  // namespace
