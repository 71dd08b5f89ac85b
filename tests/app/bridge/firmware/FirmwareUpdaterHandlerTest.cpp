// The firmware request handler's six methods against a firmware manager
// holding devices the tests register, and the requests it cannot read.
#include "app/bridge/firmware/FirmwareHandlerRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AppTestSupport::FirmwareDeviceSpec;
using AppTestSupport::FirmwareHandlerRig;
using AppTestSupport::LabeledComponent;

std::string JsonText(const std::optional<JsonValue>& value)
{
    std::string text;
    if (!value)
        return "<no single reply>";
    WriteJson(*value, text);
    return text;
}

FirmwareComponent Boot(FirmwareComponent component)
{
    component.bootMode = true;
    return component;
}

FirmwareComponent BleOnly(FirmwareComponent component)
{
    component.bleOnly = true;
    return component;
}

FirmwareComponent OptionalBetween(FirmwareComponent component, FirmwareVersion low, FirmwareVersion high)
{
    component.optionalLow = low;
    component.optionalHigh = high;
    return component;
}

// What the page learns of a component, in the reply's key order.
std::string Info(const char* name, const char* current, const char* latest, int wireless, bool optional,
                 bool upgrade)
{
    return std::string("{\"currentVersion\":\"") + current + "\",\"hasUpgrade\":" + (upgrade ? "true" : "false")
           + ",\"isOptional\":" + (optional ? "true" : "false") + ",\"latestVersion\":\"" + latest
           + "\",\"name\":\"" + name + "\",\"wirelessConnection\":" + std::to_string(wireless) + "}";
}

std::string Device(int id, int connectionType, const std::string& infos)
{
    return "[{\"connectionType\":" + std::to_string(connectionType) + ",\"firmwareInfoList\":[" + infos
           + "],\"id\":" + std::to_string(id) + "}]";
}

const FirmwareComponent kOutdatedMain = LabeledComponent("Main", 1, 1, 2, 1, 4);
const FirmwareComponent kCurrentRadio = LabeledComponent("Radio", 2, 3, 0, 3, 0);

struct GetInterfacesCase {
    const char* what;
    std::vector<FirmwareDeviceSpec> devices;
    JsonValue params;
    std::string expected;
};

class FirmwareGetInterfaces : public ::testing::TestWithParam<GetInterfacesCase> {};

TEST_P(FirmwareGetInterfaces, ReportsTheFirstQualifyingDevice)
{
    FirmwareHandlerRig rig;
    for (const FirmwareDeviceSpec& spec : GetParam().devices)
        ASSERT_NE(rig.Register(spec), nullptr);
    EXPECT_EQ(JsonText(rig.Call("getInterfaces", GetParam().params)), GetParam().expected);
}

const std::string kMainInfo = Info("Main", "1.2", "1.4", 0, false, true);

INSTANTIATE_TEST_SUITE_P(
    Table, FirmwareGetInterfaces,
    ::testing::Values(
        GetInterfacesCase{"no devices", {}, JsonObject(), "[]"},
        GetInterfacesCase{"up to date", {{"KV-TEMP 100200", {kCurrentRadio}}}, JsonObject(), "[]"},
        GetInterfacesCase{"two outdated devices: the first",
                          {{"KV-TEMP 100200", {kOutdatedMain}}, {"KV-TEMP 300400", {LabeledComponent("B", 1, 0, 1, 0, 2)}}},
                          JsonObject(), Device(0, 2, kMainInfo)},
        GetInterfacesCase{"only outdated components, last first",
                          {{"n", {kOutdatedMain, kCurrentRadio, LabeledComponent("Logic", 3, 2, 0, 2, 1)}}},
                          JsonObject(), Device(0, 2, Info("Logic", "2.0", "2.1", 0, false, true) + "," + kMainInfo)},
        GetInterfacesCase{"forced: every component, last first",
                          {{"n", {kOutdatedMain, kCurrentRadio}, 2, FirmwareDeviceRegistered, true}},
                          JsonObject(),
                          Device(0, 2, Info("Radio", "3.0", "3.0", 0, false, false) + "," + kMainInfo)},
        GetInterfacesCase{"finished and declined devices are skipped, the index counts them",
                          {{"a", {kOutdatedMain}, 2, FirmwareDeviceFinished},
                           {"b", {kOutdatedMain}, 2, FirmwareDeviceDeclined},
                           {"c", {kOutdatedMain}, 2, FirmwareDeviceFailed}},
                          JsonObject(), Device(2, 2, kMainInfo)},
        GetInterfacesCase{"wireless device, BLE-only component as the number 1",
                          {{"n", {BleOnly(kOutdatedMain)}, 2, FirmwareDeviceRegistered, false, true}},
                          JsonObject(), Device(0, 1, Info("Main", "1.2", "1.4", 1, false, true))},
        GetInterfacesCase{"boot loaders of types 33, 36 and 41 count as 0.0",
                          {{"n",
                            {Boot(LabeledComponent("T33", 33, 2, 5, 1, 0)), Boot(LabeledComponent("T36", 36, 2, 5, 1, 0)),
                             Boot(LabeledComponent("T41", 41, 2, 5, 1, 0)), Boot(LabeledComponent("T34", 34, 2, 5, 1, 0)),
                             LabeledComponent("T33run", 33, 2, 5, 1, 0)}}},
                          JsonObject(),
                          Device(0, 2,
                                 Info("T41", "0.0", "1.0", 0, false, true) + "," + Info("T36", "0.0", "1.0", 0, false, true)
                                     + "," + Info("T33", "0.0", "1.0", 0, false, true))},
        GetInterfacesCase{"major and minor only: minor 10 beats 9, the third part does not count",
                          {{"n",
                            {LabeledComponent("Minor", 1, 1, 9, 1, 10),
                             MakeComponent(2, {1, 0, 0, 1}, {1, 0, 0, 5})}}},
                          JsonObject(), Device(0, 2, Info("Minor", "1.9", "1.10", 0, false, true))},
        GetInterfacesCase{
            "optional ranges: none, open-ended, inside, above",
            {{"n",
              {OptionalBetween(LabeledComponent("None", 1, 1, 2, 1, 4), {0, 0, 0, 0}, {1, 3, 0, 0}),
               OptionalBetween(LabeledComponent("Open", 2, 1, 2, 1, 4), {1, 0, 0, 0}, {0, 0, 0, 0}),
               OptionalBetween(LabeledComponent("Inside", 3, 1, 2, 1, 4), {1, 2, 0, 0}, {1, 2, 0, 0}),
               OptionalBetween(LabeledComponent("Above", 4, 1, 3, 1, 4), {1, 0, 0, 0}, {1, 2, 0, 0}),
               OptionalBetween(LabeledComponent("Below", 5, 0, 9, 1, 4), {1, 0, 0, 0}, {0, 0, 0, 0})}}},
            JsonObject(),
            Device(0, 2,
                   Info("Below", "0.9", "1.4", 0, false, true) + "," + Info("Above", "1.3", "1.4", 0, false, true) + ","
                       + Info("Inside", "1.2", "1.4", 0, true, true) + "," + Info("Open", "1.2", "1.4", 0, true, true)
                       + "," + Info("None", "1.2", "1.4", 0, false, true))},
        GetInterfacesCase{"deviceId picks the device whose name gives that number",
                          {{"KV-TEMP 100200", {kOutdatedMain}}, {"KV-TEMP 300400", {kOutdatedMain}}},
                          JsonObject{{"deviceId", 52598128}}, Device(1, 2, kMainInfo)},
        GetInterfacesCase{"deviceId of no device", {{"KV-TEMP 100200", {kOutdatedMain}}},
                          JsonObject{{"deviceId", 5}}, "[]"},
        GetInterfacesCase{"deviceId -1 takes any", {{"KV-TEMP 300400", {kOutdatedMain}}},
                          JsonObject{{"deviceId", -1}}, Device(0, 2, kMainInfo)},
        GetInterfacesCase{"deviceId as a text counts as absent",
                          {{"KV-TEMP 100200", {kOutdatedMain}}, {"KV-TEMP 300400", {kOutdatedMain}}},
                          JsonObject{{"deviceId", "52598128"}}, Device(0, 2, kMainInfo)},
        GetInterfacesCase{"params that are no object count as absent", {{"n", {kOutdatedMain}}},
                          JsonArray{JsonValue(5)}, Device(0, 2, kMainInfo)}),
    [](const ::testing::TestParamInfo<GetInterfacesCase>& info) { return "case" + std::to_string(info.index); });

TEST(FirmwareGetInterfacesCurrentDevice, IsTheReportedOneAndStaysWhenNothingQualifies)
{
    FirmwareHandlerRig rig;
    QuarvoFirmwareDevice* first = rig.Register({"KV-TEMP 100200", {kOutdatedMain}});
    QuarvoFirmwareDevice* second = rig.Register({"KV-TEMP 300400", {kOutdatedMain}});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(JsonText(rig.Call("getInterfaces")), Device(0, 2, kMainInfo));
    EXPECT_EQ(JsonText(rig.Call("getInterfaces", JsonObject{{"deviceId", 1}})), "[]");
    EXPECT_EQ(JsonText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(first->GetUpdateState(), FirmwareDeviceDeclined) << "the first stayed current";
    EXPECT_EQ(second->GetUpdateState(), FirmwareDeviceRegistered);

    EXPECT_EQ(JsonText(rig.Call("getInterfaces")), Device(1, 2, kMainInfo)) << "the declined one is skipped";
    EXPECT_EQ(JsonText(rig.Call("ignoreUpdates")), "true");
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
        {"none of the types", {{"n", {kOutdatedMain}, 14}, {"n", {kOutdatedMain}, 18}}, "[]"},
        {"the first of them, its first component",
         {{"n", {kCurrentRadio}, 2}, {"n", {kOutdatedMain, kCurrentRadio}, 16}, {"n", {kCurrentRadio}, 15}},
         R"([{"currentVersion":"1.2","name":"Main"}])"},
        {"without components", {{"n", {}, 17}}, R"([{"currentVersion":"0.0","name":""}])"},
        {"a boot loader of type 36", {{"n", {Boot(LabeledComponent("Boot", 36, 4, 1, 5, 0))}, 15}},
         R"([{"currentVersion":"0.0","name":"Boot"}])"},
        {"whatever the state", {{"n", {kCurrentRadio}, 15, FirmwareDeviceDeclined}},
         R"([{"currentVersion":"3.0","name":"Radio"}])"},
    };
    for (const Case& c : cases) {
        FirmwareHandlerRig rig;
        for (const FirmwareDeviceSpec& spec : c.devices)
            ASSERT_NE(rig.Register(spec), nullptr) << c.what;
        EXPECT_EQ(JsonText(rig.Call("getZpxInterface")), c.expected) << c.what;
    }
}

// The progress answer with its constant keys.
std::string Progress(const char* status, int progress, const char* info, bool error = false)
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
    QuarvoFirmwareDevice* device = rig.Register({"KV-TEMP 100200", {kOutdatedMain}});
};

TEST_F(FirmwareUpdateProgress, BeforeAnyDeviceIsFinishedAtOneHundred)
{
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("FINISHED", 100, ""));
    EXPECT_EQ(JsonText(rig.Call("updateFirmware", JsonObject{{"updateRequestedByUser", true}})),
              Progress("FINISHED", 100, ""));
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceRegistered) << "no current device to start";
    EXPECT_FALSE(device->IsForced());
}

TEST_F(FirmwareUpdateProgress, RunsWithTheHighestProgressUntilDoneThenReleasesTheDevice)
{
    ASSERT_EQ(JsonText(rig.Call("getInterfaces")), Device(0, 2, kMainInfo));
    RaiseStatus(80, "Earlier");
    EXPECT_EQ(JsonText(rig.Call("updateFirmware", JsonObject{{"updateRequestedByUser", true}})),
              Progress("RUNNING", 0, "Earlier"))
        << "the start resets the progress";
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceUpdateDue);
    EXPECT_TRUE(device->IsForced());

    RaiseStatus(30, "Main");
    RaiseStatus(20, "Main");
    RaiseStatus(-1, "Main");
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("RUNNING", 30, "Main"));
    device->SetUpdateState(FirmwareDeviceFinished);
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("FINISHED", 30, "Main"));
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("FINISHED", 100, "Main"));
}

TEST_F(FirmwareUpdateProgress, AFailureIsReportedOnce)
{
    ASSERT_EQ(JsonText(rig.Call("getInterfaces")), Device(0, 2, kMainInfo));
    EXPECT_EQ(JsonText(rig.Call("updateFirmware")), Progress("RUNNING", 0, ""));
    EXPECT_FALSE(device->IsForced()) << "not asked by the user";
    RaiseStatus(45, "Main");
    device->SetUpdateState(FirmwareDeviceFailed);
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("FINISHED", 45, "Main", true));
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("FINISHED", 100, "Main"));
}

TEST_F(FirmwareUpdateProgress, AVanishedDeviceIsFinishedWithoutError)
{
    ASSERT_EQ(JsonText(rig.Call("getInterfaces")), Device(0, 2, kMainInfo));
    EXPECT_EQ(JsonText(rig.Call("updateFirmware", JsonObject{{"updateRequestedByUser", "yes"}})),
              Progress("RUNNING", 0, ""));
    EXPECT_FALSE(device->IsForced()) << "a text is no flag";
    RaiseStatus(10, "Main");
    // Due devices wait for their return; an unplugged idle one goes.
    device->SetUpdateState(FirmwareDeviceRegistered);
    rig.Unplug(*device);
    ASSERT_TRUE(rig.manager.GetDevices().isEmpty());
    EXPECT_EQ(JsonText(rig.Call("getUpdateFirmwareProgress")), Progress("FINISHED", 100, "Main"));
    EXPECT_EQ(JsonText(rig.Call("updateFirmware")), Progress("FINISHED", 100, "Main"));
}

TEST_F(FirmwareUpdateProgress, AnotherDeviceUnderTheSameAddressIsNotTheCurrentOne)
{
    ASSERT_EQ(JsonText(rig.Call("getInterfaces")), Device(0, 2, kMainInfo));
    device->SetUpdateState(FirmwareDeviceRegistered);
    rig.Unplug(*device);
    QuarvoFirmwareDevice* newcomer = rig.Register({"KV-TEMP 300400", {kOutdatedMain}});
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(JsonText(rig.Call("updateFirmware")), Progress("FINISHED", 100, ""));
    EXPECT_EQ(newcomer->GetUpdateState(), FirmwareDeviceRegistered) << "held by id, not by address";
}

TEST(FirmwareIgnoreUpdates, DeclinesAndReleasesTheCurrentDeviceOnly)
{
    FirmwareHandlerRig rig;
    QuarvoFirmwareDevice* device = rig.Register({"n", {kOutdatedMain}});
    EXPECT_EQ(JsonText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceRegistered) << "no current device yet";

    ASSERT_EQ(JsonText(rig.Call("getInterfaces")), Device(0, 2, kMainInfo));
    EXPECT_EQ(JsonText(rig.Call("ignoreUpdates")), "true");
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceDeclined);
    device->SetUpdateState(FirmwareDeviceAwaitingConsent);
    EXPECT_EQ(JsonText(rig.Call("ignoreUpdates")), "true");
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
        {"a matching device not declined releases the current one", JsonObject{{"interfaceId", 52135784}},
         {0, 6, 6, 6}, {0, 1, 6, 6}, false},
        {"no device of the number", JsonObject{{"interfaceId", 7}}, {6, 6, 6, 6}, {6, 6, 6, 6}, true},
        {"absent: 0, the short name's number", JsonObject(), {6, 6, 6, 6}, {6, 6, 6, 1}, true},
        {"a text counts as absent", JsonObject{{"interfaceId", "52598128"}}, {6, 6, 6, 6}, {6, 6, 6, 1}, true},
    };
    for (const Case& c : cases) {
        FirmwareHandlerRig rig;
        const char* names[] = {"KV-TEMP 100200", "KV-TEMP 100200", "KV-TEMP 300400", "USB:2"};
        std::vector<QuarvoFirmwareDevice*> devices;
        for (int i = 0; i < 4; ++i)
            devices.push_back(rig.Register({names[i], {kOutdatedMain}, 2, FirmwareDeviceRegistered}));
        // The third device becomes current before the states are set.
        ASSERT_EQ(JsonText(rig.Call("getInterfaces", JsonObject{{"deviceId", 52598128}})),
                  Device(2, 2, kMainInfo))
            << c.what;
        for (int i = 0; i < 4; ++i)
            devices[i]->SetUpdateState(c.before[i]);
        EXPECT_EQ(JsonText(rig.Call("updateCurrentStateForDevice", c.params)), "true") << c.what;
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
    EXPECT_EQ(JsonText(rig.Call("flashEverything")), unrecognized);
    EXPECT_EQ(JsonText(rig.Call("GetInterfaces")), unrecognized) << "names are case-sensitive";
    JSONRPCRequest numbered;
    numbered.requestId = "n";
    numbered.object = "FirmwareUpdaterHandler";
    numbered.method = std::int32_t{7};
    EXPECT_EQ(JsonText(rig.Send(numbered)), unrecognized);
    EXPECT_EQ(log.Count("!!!!!!!!!!!!! Unsupported Handler Function: FirmwareUpdaterHandler:flashEverything"), 1);
    EXPECT_EQ(log.Count("!!!!!!!!!!!!! Unsupported Handler Function: FirmwareUpdaterHandler:GetInterfaces"), 1);
    EXPECT_EQ(log.Count("!!!!!!!!!!!!! Unsupported Handler Function: FirmwareUpdaterHandler:7"), 1);
}

TEST(FirmwareHandlerRequests, EveryKnownMethodAnswersWhateverItsParams)
{
    FirmwareHandlerRig rig;
    rig.Register({"KV-TEMP 100200", {kOutdatedMain}});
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
