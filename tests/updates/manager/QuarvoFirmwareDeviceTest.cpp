#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "updates/FirmwareFlowChoice.h"
#include "updates/FirmwareVersionText.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/manager/StatusRecorder.h"
#include "updates/support/FirmwareFakes.h"

namespace {

class FirmwareDeviceTest : public ::testing::Test {
protected:
    FirmwareDeviceTest() { device.SetUsbDriver(&usb); }

    FakeFirmwareProbe probe;
    FakeFirmwareFlows flows;
    QuarvoFirmwareManager manager{&probe, &flows};
    FakeFirmwareUsb usb{13};
    QuarvoFirmwareDevice device{&manager, 1};
};

TEST_F(FirmwareDeviceTest, AnUpdateRunsOnlyWhenNeeded)
{
    FirmwareComponent optional = MakeComponent(10, {1, 3, 0, 0}, {2, 0, 0, 0});
    optional.optionalLow = {1, 2, 0, 0};
    const struct {
        const char* name;
        QVector<FirmwareComponent> components;
        bool forced;
        bool bootMode;
        int state;
        bool runs;
    } cases[] = {
        {"current", {MakeComponent(10, {2, 0, 0, 0}, {2, 0, 0, 0})}, false, false, 3, false},
        {"outdated", {MakeComponent(10, {1, 9, 0, 0}, {2, 0, 0, 0})}, false, false, 3, true},
        {"outdated but optional", {optional}, false, false, 3, false},
        {"boot mode", {MakeComponent(10, {2, 0, 0, 0}, {2, 0, 0, 0})}, false, true, 3, true},
        {"forced", {MakeComponent(10, {2, 0, 0, 0}, {2, 0, 0, 0})}, true, false, 3, true},
        {"declined", {MakeComponent(10, {1, 9, 0, 0}, {2, 0, 0, 0})}, false, false, 6, false},
        {"forced though declined", {MakeComponent(10, {1, 9, 0, 0}, {2, 0, 0, 0})}, true, false, 6, true},
        {"no components", {}, true, false, 3, false},
    };
    for (const auto& c : cases) {
        flows.runs.clear();
        device.SetComponents(c.components);
        device.SetForced(c.forced);
        device.SetBootMode(c.bootMode);
        device.SetUpdateState(c.state);
        EXPECT_TRUE(device.Update()) << c.name;
        EXPECT_EQ(!flows.runs.empty(), c.runs) << c.name;
    }
}

TEST_F(FirmwareDeviceTest, AFlowWaitingForTheDeviceAnswersFalse)
{
    device.SetComponents({MakeComponent(10, {1, 0, 0, 0}, {2, 0, 0, 0})});
    device.SetUpdateState(FirmwareDeviceUpdateDue);
    flows.script = [](QuarvoFirmwareDevice&) { return false; };
    EXPECT_FALSE(device.Update());
    ASSERT_EQ(flows.runs.size(), 1u);
    EXPECT_EQ(flows.runs[0].first, FirmwareUpdateFlow::CypressDevice);
}

TEST_F(FirmwareDeviceTest, ConsentIsAskedInStateOne)
{
    StatusRecorder recorder(manager, true);
    device.SetComponents({MakeComponent(10, {1, 0, 0, 0}, {2, 0, 0, 0})});
    device.SetUpdateState(FirmwareDeviceAwaitingConsent);
    EXPECT_TRUE(device.Update());
    EXPECT_EQ(device.GetUpdateState(), FirmwareDeviceDeclined) << "nobody accepted";
    EXPECT_TRUE(flows.runs.empty());
    ASSERT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(recorder.Requests()[0].typeId, 13u);
    EXPECT_FALSE(recorder.Requests()[0].mandatory);

    recorder.acceptRequests = true;
    device.SetUpdateState(FirmwareDeviceAwaitingConsent);
    device.SetBootMode(true);
    EXPECT_TRUE(device.Update());
    EXPECT_TRUE(recorder.Requests()[1].mandatory);
    ASSERT_EQ(flows.runs.size(), 1u);
    ASSERT_FALSE(recorder.Statuses().empty());
    EXPECT_EQ(recorder.Statuses().back().progress, 0);
}

TEST_F(FirmwareDeviceTest, ConsentOverAWirelessLinkIsDeclined)
{
    StatusRecorder recorder(manager, true);
    recorder.acceptRequests = true;
    FakeFirmwareUsb overRadio(13, 2);
    device.SetUsbDriver(&overRadio);
    device.SetComponents({MakeComponent(10, {1, 0, 0, 0}, {2, 0, 0, 0})});
    device.SetUpdateState(FirmwareDeviceAwaitingConsent);
    EXPECT_TRUE(device.Update());
    EXPECT_EQ(device.GetUpdateState(), FirmwareDeviceDeclined);
    EXPECT_TRUE(flows.runs.empty());
}

TEST_F(FirmwareDeviceTest, AFirstGenerationCabletWithCurrentLogicSkipsConsent)
{
    StatusRecorder recorder(manager, true);
    FakeFirmwareUsb cablet(2);
    device.SetUsbDriver(&cablet);
    const struct {
        const char* name;
        QVector<FirmwareComponent> components;
        bool asked;
    } cases[] = {
        {"main only", {MakeComponent(1, {1, 5, 0, 0}, {1, 9, 0, 0})}, false},
        {"current logic",
         {MakeComponent(1, {1, 5, 0, 0}, {1, 9, 0, 0}), MakeComponent(3, {1, 5, 0, 0}, {1, 5, 0, 0})},
         false},
        {"outdated logic",
         {MakeComponent(1, {1, 5, 0, 0}, {1, 9, 0, 0}), MakeComponent(3, {1, 4, 0, 0}, {1, 5, 0, 0})},
         true},
        {"second generation", {MakeComponent(8, {2, 0, 0, 0}, {2, 1, 0, 0})}, true},
    };
    for (const auto& c : cases) {
        const std::size_t asked = recorder.Requests().size();
        device.SetComponents(c.components);
        device.SetUpdateState(FirmwareDeviceAwaitingConsent);
        device.Update();
        EXPECT_EQ(recorder.Requests().size() > asked, c.asked) << c.name;
    }
}

TEST_F(FirmwareDeviceTest, AnInvalidVorrelLinkFails)
{
    TestSupport::LogCapture log;
    StatusRecorder recorder(manager);
    FakeFirmwareUsb link(9);
    device.SetUsbDriver(&link);
    device.SetComponents({MakeComponent(10, {1, 0, 0, 0}, {2, 0, 0, 0})});
    device.SetUpdateState(FirmwareDeviceUpdateDue);
    EXPECT_TRUE(device.Update());
    EXPECT_EQ(log.Count(QStringLiteral("Failed due to invalid VorrelLink type")), 1);
    EXPECT_EQ(device.GetUpdateState(), FirmwareDeviceFailed);
    const auto last = recorder.Statuses().back();
    EXPECT_EQ(last.progress, 100);
    EXPECT_TRUE(last.finished);
    EXPECT_TRUE(last.failed);
}

TEST_F(FirmwareDeviceTest, WithoutFlowsAnUpdateFails)
{
    QuarvoFirmwareManager bare(&probe, nullptr);
    QuarvoFirmwareDevice lone(&bare, 1);
    lone.SetUsbDriver(&usb);
    lone.SetComponents({MakeComponent(10, {1, 0, 0, 0}, {2, 0, 0, 0})});
    lone.SetUpdateState(FirmwareDeviceUpdateDue);
    EXPECT_TRUE(lone.Update());
    EXPECT_EQ(lone.GetUpdateState(), FirmwareDeviceFailed);
}

TEST(FirmwareFlowChoiceTest, DispatchesByKeyAndFirstComponent)
{
    using Flow = FirmwareUpdateFlow;
    const struct {
        quint32 key;
        int type;
        int generation;
        bool ble;
        FirmwareFlowChoice::Kind kind;
        Flow flow;
    } cases[] = {
        {2, 1, 0, false, FirmwareFlowChoice::RunFlow, Flow::Cablet},
        {0x2131, 4, 0, false, FirmwareFlowChoice::RunFlow, Flow::Trevaxo},
        {6, 14, 0, false, FirmwareFlowChoice::RunFlow, Flow::QvxLogger},
        {9, 11, 0, false, FirmwareFlowChoice::RunFlow, Flow::ByBootLoader},
        {9, 25, 0, false, FirmwareFlowChoice::RunFlow, Flow::CypressDevice},
        {9, 10, 0, false, FirmwareFlowChoice::InvalidVorrelLink, Flow::Cablet},
        {256, 9, 0, false, FirmwareFlowChoice::RunFlow, Flow::ByBootLoader},
        {14, 43, 2, false, FirmwareFlowChoice::RunFlow, Flow::NxInterface},
        {33, 27, 0, false, FirmwareFlowChoice::RunFlow, Flow::CypressDevice},
        {17, 41, 0, false, FirmwareFlowChoice::RunFlow, Flow::BleBridgeDevice},
        {32, 44, 2, false, FirmwareFlowChoice::RunFlow, Flow::BleBridgeDevice},
        {32, 26, 1, false, FirmwareFlowChoice::RunFlow, Flow::CypressDevice},
        {1279, 1279, 1, true, FirmwareFlowChoice::RunFlow, Flow::WirelessSensor},
        {1030, 1030, 1, false, FirmwareFlowChoice::NoFlow, Flow::Cablet},
        {1280, 1280, 2, true, FirmwareFlowChoice::NoFlow, Flow::Cablet},
        {7, 7, 0, false, FirmwareFlowChoice::NoFlow, Flow::Cablet},
    };
    for (const auto& c : cases) {
        const FirmwareFlowChoice choice = ChooseFirmwareFlow(c.key, c.type, c.generation, c.ble);
        EXPECT_EQ(choice.kind, c.kind) << c.key;
        if (choice.kind == FirmwareFlowChoice::RunFlow) {
            EXPECT_EQ(choice.flow, c.flow) << c.key;
        }
    }
}

TEST_F(FirmwareDeviceTest, ProgressMapsIntoTheStepsShare)
{
    StatusRecorder recorder(manager);
    device.SetCurrentComponent(10);
    device.SetProgressRange(20, 90);
    device.ReportProgress(50);
    device.ReportProgress(0);
    const auto statuses = recorder.Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].progress, 55);
    EXPECT_EQ(statuses[0].componentLabel, QStringLiteral("VorrelLink Air firmware"));
    EXPECT_EQ(statuses[0].componentType, 10u);
    EXPECT_EQ(statuses[1].progress, 20);
    EXPECT_FALSE(device.IsAbortRequested());
    recorder.dropOnProgress = true;
    device.ReportProgress(10);
    EXPECT_TRUE(device.IsAbortRequested());
}

TEST_F(FirmwareDeviceTest, FinishUpdateEndsOnlyARunningUpdate)
{
    StatusRecorder recorder(manager);
    const struct {
        int state;
        bool failed;
        int expected;
    } cases[] = {{1, false, 4}, {2, true, 5}, {3, false, 4}, {6, false, 6}, {0, true, 0}};
    for (const auto& c : cases) {
        device.SetUpdateState(c.state);
        device.FinishUpdate(c.failed);
        EXPECT_EQ(device.GetUpdateState(), c.expected) << c.state;
        const auto last = recorder.Statuses().back();
        EXPECT_TRUE(last.finished) << c.state;
        EXPECT_EQ(last.failed, c.failed) << c.state;
        EXPECT_EQ(last.progress, 100) << c.state;
    }
}

TEST_F(FirmwareDeviceTest, ApplyFirmwareTableCompletesKnownTypes)
{
    TestSupport::LogCapture log;
    FirmwareComponent unknown = MakeComponent(21, {1, 0, 0, 0});
    unknown.latest = {7, 7, 3, 4};
    FirmwareComponent datasheets = MakeComponent(17, {0, 0, 0, 0});
    datasheets.latest = {0, 0, 5, 6};
    device.SetComponents({unknown, datasheets});
    EXPECT_TRUE(device.ApplyFirmwareTable());
    const QVector<FirmwareComponent> components = device.Components();
    EXPECT_EQ(components[0].latest, (FirmwareVersion{7, 7, 3, 4}));
    EXPECT_TRUE(components[0].file.isEmpty());
    EXPECT_EQ(log.Count(QStringLiteral("Could not find firmware info for firmware type 21")), 1);
    EXPECT_EQ(components[1].file, QStringLiteral("datasheets"));
    EXPECT_EQ(components[1].latest, (FirmwareVersion{1, 0, 5, 6})) << "the further parts stay";
}

TEST_F(FirmwareDeviceTest, SetCurrentComponentTakesTheLabel)
{
    device.SetCurrentComponent(14);
    EXPECT_EQ(device.GetCurrentLabel(), QStringLiteral("Qvx firmware"));
    device.SetCurrentComponent(21);
    EXPECT_EQ(device.GetCurrentType(), 21u);
    EXPECT_TRUE(device.GetCurrentLabel().isEmpty());
}

TEST(FirmwareComponentTest, OptionalRangeAndOutdated)
{
    FirmwareComponent component;
    component.optionalLow = {1, 2, 0, 0};
    const struct {
        FirmwareVersion current;
        bool optional;
    } cases[] = {{{1, 1, 0, 0}, false}, {{1, 2, 0, 0}, true}, {{3, 0, 0, 0}, true}};
    for (const auto& c : cases) {
        component.current = c.current;
        EXPECT_EQ(component.IsOptionalUpdate(), c.optional) << c.current[0] << "." << c.current[1];
    }
    component.optionalHigh = {2, 0, 0, 0};
    component.current = {2, 0, 0, 0};
    EXPECT_TRUE(component.IsOptionalUpdate());
    component.current = {2, 0, 0, 1};
    EXPECT_FALSE(component.IsOptionalUpdate()) << "above the high end";
    component.optionalLow = {0, 0, 0, 0};
    EXPECT_FALSE(component.IsOptionalUpdate()) << "no range";

    component.latest = {2, 0, 0, 1};
    EXPECT_FALSE(component.IsOutdated());
    component.latest = {2, 0, 1, 0};
    EXPECT_TRUE(component.IsOutdated());
}

TEST(CompareFirmwareVersionTest, ComparesWithADottedText)
{
    EXPECT_EQ(CompareFirmwareVersion({1, 10, 0, 0}, QStringLiteral("1.9")), 1);
    EXPECT_EQ(CompareFirmwareVersion({1, 10, 0, 0}, QStringLiteral("2.0")), -1);
    EXPECT_EQ(CompareFirmwareVersion({1, 9, 0, 0}, QStringLiteral("1.9")), 0);
    EXPECT_EQ(CompareFirmwareVersion({1, 0, 0, 0}, QStringLiteral("1.x.0.1")), -1);
    EXPECT_EQ(CompareFirmwareVersion({0, 0, 0, 0}, QStringLiteral("")), 0);
}

TEST(FirmwareVersionTextTest, OneLinePerComponentAndTheBootMode)
{
    const QHash<QString, QString> texts = {{QStringLiteral("FWVersionFormat"), QStringLiteral("%1 %2.%3 (%4)")},
                                           {QStringLiteral("FWVersionFormatNoDate"), QStringLiteral("%1 %2.%3")}};
    const auto translate = [&texts](const QString& key) { return texts.value(key, key); };
    FirmwareComponent main = MakeComponent(1, {1, 10, 0, 0});
    main.label = QStringLiteral("Main %2");
    main.buildDate = QStringLiteral("Mar 05 2021");
    FirmwareComponent logic = MakeComponent(3, {1, 5, 0, 0});
    logic.label = QStringLiteral("Logic");
    EXPECT_EQ(FormatFirmwareVersionText({main, logic}, true, translate),
              QStringLiteral("Main %2 1.10 (Mar 05 2021)\nLogic 1.5\nBootMode"));
    EXPECT_EQ(FormatFirmwareVersionText({}, false, translate), QString());
}

TEST_F(FirmwareDeviceTest, WithoutComponentsTheVersionTextIsEmpty)
{
    QString text = QStringLiteral("old");
    EXPECT_TRUE(device.GetVersionText(text));
    EXPECT_TRUE(text.isEmpty());
}

}  // namespace
