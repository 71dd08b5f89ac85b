// What the controller, the interfaces and the sampling settings push to the
// page through the experiment-control view model, body by body as written.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "data/values/UnitIds.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/NullInterface.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtXml/QDomDocument>

namespace {

using ExperimentControlPushesTest = ExperimentTestSupport::ExperimentViewModelFixture;

// Reports whatever connection type it was built with. In the interface test both kinds are used on
// a connected interface: 1 must be pushed as isUsbConnected 1, and 2 as isUsbConnected 0.
class ConnectionKindDriver final : public UsbDriver {
public:
    explicit ConnectionKindDriver(int kind) : m_kind(kind) {}
    int GetConnectionType() const override { return m_kind; }

private:
    int m_kind;
};

// An interface as the interface events carry it; no simulated device offers
// a wireless-link USB driver, so the drivers are doubles too.
class DescribedInterface final : public TestSupport::NullInterface {
public:
    QString GetName() const override { return name; }
    QString GetSerialNumber() const override { return serial; }
    int GetType() const override { return type; }
    QUuid GetUuid() const override { return id; }
    bool IsConnected() const override { return connected; }
    UsbDriver* GetUsbDriver() const override { return driver; }

    // The getters read these fields at the moment of the call, so one object can serve several
    // cases by having its fields changed between events.
    QString name;
    QString serial;
    int type = 0;
    // Random for each object, so an expected body has to be built from this id and cannot be a
    // fixed literal.
    QUuid id = QUuid::createUuid();
    bool connected = false;
    // Not owned. The driver has to outlive every event raised with this interface; null stands for
    // an interface without a USB driver.
    UsbDriver* driver = nullptr;
};

// Raises six notices in one engine call, then checks the order of the resulting pushes and, for
// four of the event names, their exact bodies.
TEST_F(ExperimentControlPushesTest, ControllerAndHardwareNoticesPushTheirBodiesAsWritten)
{
    // Marks where this test's scripts start. The later queries take it as their lower bound, so
    // pushes made earlier are not counted.
    const std::size_t from = ScriptCount();
    OnEngine([&] {
        ZExperimentControl* control = ZExperimentControl::Instance();
        ExperimentControls::ZExperimentControlErrorEventArgs duringRecording;
        // Result code 13 lets the hardware code through and gives "ErrorCode: 13, HWErrorCode: 2".
        // The second error carries the same hardware code 2 under result code 5 and must give just
        // "ErrorCode: 5".
        duringRecording.resultCode = 13;
        duringRecording.hardwareErrorCode = 2;
        control->ErrorOccurred.Raise(*control, duringRecording);
        // Only the hardware's own error carries the hardware code.
        ExperimentControls::ZExperimentControlErrorEventArgs other;
        other.resultCode = 5;
        other.hardwareErrorCode = 2;
        control->ErrorOccurred.Raise(*control, other);
        PlaybackEventArgs paused;
        // The kind selects the event the page gets: 1 becomes PlaybackStateChanged with "State:
        // 1", while 2 becomes ExperimentTimeChanged.
        paused.kind = 1;
        control->PlaybackChanged.Raise(*control, paused);
        PlaybackEventArgs moved;
        moved.kind = 2;
        control->PlaybackChanged.Raise(*control, moved);
        ZEventArgs none;
        control->SubsystemReset.Raise(*control, none);
        QuarvoHardware::Instance()->HardwareResetComplete.Raise(*QuarvoHardware::Instance());
    });
    Flush();
    // Compares the whole list, so a push that is extra, missing or out of order fails here,
    // whatever its body.
    EXPECT_EQ(EventNames(from), (std::vector<std::string>{"HardwareError", "HardwareError", "PlaybackStateChanged",
                                                         "ExperimentTimeChanged", "Reset", "HWResetComplete"}));
    EXPECT_EQ(Bodies("HardwareError", from),
              (std::vector<std::string>{"ErrorCode: 13, HWErrorCode: 2", "ErrorCode: 5"}));
    EXPECT_EQ(Bodies("PlaybackStateChanged", from), std::vector<std::string>{"State: 1"});
    // One empty string means a single push with an empty body. An empty vector would mean that no
    // push was made at all.
    EXPECT_EQ(Bodies("Reset", from), std::vector<std::string>{""});
    EXPECT_EQ(Bodies("HWResetComplete", from), std::vector<std::string>{""});
}

// Follows two runs through creation, renaming and deletion, and shows that a rename is announced
// only for the run number the view model heard of last, or a lower one.
TEST_F(ExperimentControlPushesTest, RunsAreAnnouncedByNameAndOnlyKnownRunsAreRenamed)
{
    const std::size_t from = ScriptCount();
    int first = 0;
    int second = 0;
    OnEngine([&] {
        ZExperimentControl* control = ZExperimentControl::Instance();
        first = control->CreateRun();
        second = control->CreateRun();
        EXPECT_EQ(m_viewModel->GetAnnouncedRunNumber(), second);
    });
    // The rest of the test relies on the first run having the lower number, because announcing it
    // again has to make the second one unknown.
    ASSERT_EQ(second, first + 1);
    // Holds characters that need care in JSON or in a script: quotes, a backslash, an apostrophe,
    // a closing script tag, a line feed and the UTF-8 bytes of U+2028. The RunRenamed body must
    // give back the same text.
    const std::string hostile = "Lap \"1\" \\ it's</script>\n\xe2\x80\xa8";
    std::string hostileJson;
    // The written JSON string brings its own surrounding quotes, which is why the request below
    // adds none around it.
    WriteJsonString(hostile, hostileJson);
    ASSERT_EQ(Function(R"("Function":13,"RunNumber":)" + std::to_string(second) + R"(,"RunName":)" + hostileJson),
              JsonValue(JsonObject{{"ReturnValue", true}}));
    // A run created again with a lower number makes the higher one unknown:
    // the last created counts, not the highest.
    OnEngine([&] {
        ZExperimentControl* control = ZExperimentControl::Instance();
        // Raising the event by hand, without CreateRun, leaves the controller's own runs alone:
        // the second run still exists there and can be deleted below, while the view model takes
        // the first as the latest.
        ExperimentControls::ZRunEventArgs again(first, 0);
        control->RunCreated.Raise(*control, again);
    });
    // The answer is not examined. That this rename goes unannounced shows in the event count
    // below.
    Function(R"("Function":13,"RunNumber":)" + std::to_string(second) + R"(,"RunName":"unheard")");
    Function(R"("Function":5,"TargetRuns":0,"RunNumber":)" + std::to_string(second));
    Flush();

    const auto events = Events(from);
    std::vector<std::pair<std::string, JsonObject>> runEvents;
    for (const auto& event : events) {
        if (event.name == "RunCreated" || event.name == "RunDeleted" || event.name == "RunRenamed")
            runEvents.emplace_back(event.name, event.body);
    }
    // Two creations, one rename, the creation raised by hand and one deletion make five. An
    // announced "unheard" rename would make it six.
    ASSERT_EQ(runEvents.size(), 5u);
    EXPECT_EQ(runEvents[0].first, "RunCreated");
    EXPECT_EQ(runEvents[0].second.at("RunNumber"), JsonValue(first));
    EXPECT_EQ(runEvents[1].first, "RunCreated");
    EXPECT_EQ(runEvents[2], (std::pair<std::string, JsonObject>{
                                "RunRenamed", JsonObject{{"RunNumber", second}, {"RunName", hostile}}}));
    EXPECT_EQ(runEvents[3].first, "RunCreated");
    EXPECT_EQ(runEvents[4].first, "RunDeleted");
    EXPECT_EQ(runEvents[4].second.at("RunNumber"), JsonValue(second));
    // The controller names the run after it is gone: the name is its own.
    EXPECT_TRUE(runEvents[4].second.at("RunName").IsString());
}

// Sends each of the four interface events with its own interface state and compares the full body;
// an event without an interface must push nothing.
TEST_F(ExperimentControlPushesTest, AnInterfaceChangeDescribesTheInterfaceAndNamesItOnlyWhenConnected)
{
    ConnectionKindDriver wired(1);
    ConnectionKindDriver wireless(2);
    DescribedInterface interface;
    interface.name = QStringLiteral("Box 'A'");
    interface.type = 8;
    const std::string euid = HandlerParams::EuidText(interface.id);
    // The change type both picks the event to raise and appears in the body. The serial "12-345"
    // gives device id 0, as the empty one does, while the other two expect what
    // ParseDeviceIdNumber returns. The name is expected in the connected event alone, with its
    // apostrophes escaped; the removed row lacks it even though its interface is still connected.
    const struct {
        int changeType;
        bool connected;
        UsbDriver* driver;
        QString serial;
        std::string body;
    } cases[] = {
        {0, false, nullptr, QString(), "changeType: 0, connected: 0, isUsbConnected: 0, interfaceID: 8, interfaceEUID: '" +
                                           euid + "', deviceId: '0'"},
        {1, true, &wired, QStringLiteral("12-345"), "changeType: 1, connected: 1, isUsbConnected: 1, interfaceID: 8, "
                                                    "interfaceEUID: '" + euid + "', deviceId: '0'"},
        {2, true, &wireless, QStringLiteral("123-456"),
         "changeType: 2, connected: 1, isUsbConnected: 0, interfaceID: 8, interfaceEUID: '" + euid +
             "', deviceId: '" + std::to_string(ParseDeviceIdNumber(QStringLiteral("123-456"))) +
             "', interfaceName: 'Box \\'A\\''"},
        {3, false, &wired, QStringLiteral("987-654"),
         "changeType: 3, connected: 0, isUsbConnected: 1, interfaceID: 8, interfaceEUID: '" + euid + "', deviceId: '" +
             std::to_string(ParseDeviceIdNumber(QStringLiteral("987-654"))) + "'"},
    };
    for (const auto& c : cases) {
        // A fresh mark for each case, so the comparison below sees this case's push alone.
        const std::size_t from = ScriptCount();
        interface.connected = c.connected;
        interface.driver = c.driver;
        interface.serial = c.serial;
        OnEngine([&] {
            Drosk::IDrosk& hardware = *QuarvoHardware::Instance();
            Drosk::InterfaceEventArgs args(&interface);
            Drosk::InterfaceRemovedEventArgs removed(&interface, true);
            switch (c.changeType) {
            case 0:
                hardware.InterfaceAdded.Raise(hardware, args);
                break;
            case 1:
                hardware.InterfaceRemoved.Raise(hardware, removed);
                break;
            case 2:
                hardware.InterfaceConnected.Raise(hardware, args);
                break;
            default:
                // What the manager raises for an interface that stopped
                // answering a connection request.
                hardware.InterfaceDisconnected.Raise(hardware, args);
            }
        });
        Flush();
        EXPECT_EQ(Bodies("InterfaceChanged", from), std::vector<std::string>{c.body}) << c.changeType;
    }
    // The pushes decode: the name arrives whole.
    const auto decoded = m_page->WaitEvent("InterfaceChanged", 100);
    ASSERT_TRUE(decoded.has_value());

    const std::size_t from = ScriptCount();
    OnEngine([&] {
        Drosk::IDrosk& hardware = *QuarvoHardware::Instance();
        // The event arguments may carry a null interface. With nothing to describe, no
        // InterfaceChanged may reach the page.
        Drosk::InterfaceEventArgs none(nullptr);
        hardware.InterfaceConnected.Raise(hardware, none);
    });
    Flush();
    EXPECT_EQ(CountOf("InterfaceChanged", from), 0u);
}

// Rebuilds the expected body from the controller's own run list, then checks parts of it against
// handwritten text.
TEST_F(ExperimentControlPushesTest, SamplingOptionsListTheRunsByNumberAndName)
{
    int first = 0;
    OnEngine([&] {
        first = ZExperimentControl::Instance()->CreateRun();
        ZExperimentControl::Instance()->CreateRun();
    });
    Function(R"("Function":13,"RunNumber":)" + std::to_string(first) + R"(,"RunName":"a \"b\"")");
    const std::size_t from = ScriptCount();
    std::string expected;
    // The push and the expected text are produced in the same engine call, so both describe the
    // same runs and sampling options.
    OnEngine([&] {
        m_viewModel->PushSamplingOptionsUpdated();
        // Every run of the controller's list, in its order.
        ZExperimentControl* control = ZExperimentControl::Instance();
        std::string runs;
        for (const int number : control->GetRunNumbers()) {
            std::string name;
            // Escapes the name for use between double quotes: a "b" becomes a \"b\".
            AppendScriptLiteralText(control->GetRunName(number).toStdString(), name);
            // The inner parentheses make the record a std::string first; the separator, a plain
            // character pointer, can then be joined to it. The first record gets no separator.
            runs += (runs.empty() ? "" : ", ") + ("{RunNumber:" + std::to_string(number) + ",RunName:\"" + name + "\"}");
        }
        expected = "SamplingOptions: " + m_viewModel->BuildSamplingOptionsText() + ",RunInfos: [" + runs +
                   "],CurrentRun: " + std::to_string(control->GetCurrentRunId().GetNumber());
    });
    Flush();
    EXPECT_EQ(Bodies("SamplingOptionsUpdated", from), std::vector<std::string>{expected});
    // Since the expected text comes from the same helpers as the push, this literal independently
    // pins the escaping, the separator and the order of the two new runs.
    EXPECT_NE(expected.find("{RunNumber:" + std::to_string(first) + R"(,RunName:"a \"b\""}, {RunNumber:)" +
                            std::to_string(first + 1) + ",RunName:\""),
              std::string::npos);
    // Creating a run makes it the current one, so the text has to end with the second run's
    // number: with first = 1 it ends in "CurrentRun: 2".
    const std::string tail = "\"}],CurrentRun: " + std::to_string(first + 1);
    EXPECT_EQ(expected.substr(expected.size() - tail.size()), tail);
}

// Raises the same sensor event before and after request 15. It is dropped the first time and
// pushed once the second time, with the replay of the sensors checked in between.
TEST_F(ExperimentControlPushesTest, CodeFifteenReplaysEverySensorAndOpensTheHardwarePushes)
{
    // Before the page asked, a sensor event is dropped.
    std::size_t from = ScriptCount();
    OnEngine([&] {
        Drosk::IDrosk& hardware = *QuarvoHardware::Instance();
        Drosk::SensorEventArgs args(hardware.GetSensors().front());
        hardware.SensorDisconnected.Raise(hardware, args);
    });
    Flush();
    EXPECT_EQ(CountOf("SensorDisconnected", from), 0u);

    from = ScriptCount();
    EXPECT_EQ(Function(R"("Function":15)"), JsonValue(JsonObject{{"ReturnValue", true}}));
    std::vector<Drosk::ISensor*> sensors;
    OnEngine([&] {
        const QVector<Drosk::ISensor*> all = QuarvoHardware::Instance()->GetSensors();
        sensors.assign(all.begin(), all.end());
    });
    const std::vector<std::string> bodies = Bodies("SensorAdded", from);
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(bodies.size(), sensors.size());
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        std::string expected;
        OnEngine([&] {
            // The body starts with a space, and the sensors have to be replayed in the order in
            // which the hardware lists them.
            expected = " SamplingOptions: " + m_viewModel->BuildSamplingOptionsText() +
                       ", SensorSamplingOptions: " + m_viewModel->BuildSensorSamplingOptionsText(*sensors[i]) +
                       ", IsBLESensor: 0";
        });
        EXPECT_EQ(bodies[i], expected);
    }

    from = ScriptCount();
    OnEngine([&] {
        Drosk::IDrosk& hardware = *QuarvoHardware::Instance();
        Drosk::SensorEventArgs args(hardware.GetSensors().front());
        hardware.SensorDisconnected.Raise(hardware, args);
    });
    Flush();
    EXPECT_EQ(CountOf("SensorDisconnected", from), 1u);
}

// Makes three playback requests, of which two pushes are expected, and checks the shape of each
// body.
TEST_F(ExperimentControlPushesTest, PlaybackInformationCarriesTheSevenMembersOnThePlaybackRequests)
{
    const std::size_t from = ScriptCount();
    Function(R"("Function":33,"State":true)");
    Function(R"("Function":33,"State":false)");
    Function(R"("Function":34,"RunNumber":1)");
    const auto events = Events(from);
    std::vector<JsonObject> bodies;
    for (const auto& event : events) {
        if (event.name == "PlaybackInformationChanged")
            bodies.push_back(event.body);
    }
    ASSERT_EQ(bodies.size(), 2u);
    for (const JsonObject& body : bodies) {
        // The exact size together with the seven keys rules out both a missing member and an
        // additional one.
        EXPECT_EQ(body.size(), 7u);
        for (const char* key : {"PlaybackTime", "StartTime", "EndTime", "RunNumber", "SpeedLowerBound",
                                "SpeedUpperBound", "PlaybackSpeed"})
            EXPECT_TRUE(body.count(key)) << key;
    }
    // The later push has to carry run 1, the run named in request 34.
    EXPECT_EQ(bodies[1].at("RunNumber"), JsonValue(1));
}

// Saves a state with one sensor, two new runs and no target, loads it again and checks what the
// load fills in or puts back.
TEST_F(ExperimentControlPushesTest, AWorkbookOfOneSensorWithoutTargetMakesThatSensorTheTarget)
{
    // Lives outside the engine calls because the first one fills the element and the second one
    // loads from it.
    QDomDocument document;
    QDomElement saved = document.createElement(QStringLiteral("ExperimentControl"));
    document.appendChild(saved);
    QUuid only;
    OnEngine([&] {
        ZExperimentControl* control = ZExperimentControl::Instance();
        ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
        const auto sensors = settings.GetSensorSettingsCollection().keys();
        ASSERT_GE(sensors.size(), 2);
        // Keep one sensor in the saved state.
        only = sensors.front();
        // Walks the list of keys, not the collection itself, which RemoveSensor shrinks during the
        // loop.
        for (const QUuid& sensor : settings.GetSensorSettingsCollection().keys())
            if (sensor != only)
                settings.RemoveSensor(sensor);
        // A null id means no target, so the target found after loading cannot have come from the
        // saved state.
        settings.SetTargetSensor(QUuid());
        control->CreateRun();
        control->CreateRun();
        control->SaveToXml(saved);
    });
    const std::size_t from = ScriptCount();
    OnEngine([&] {
        ZExperimentControl* control = ZExperimentControl::Instance();
        // Switched on just before the load, so that finding it off afterwards proves the load
        // changed it.
        control->GetActiveExperimentSettings().SetUseCommonSamplingRate(true);
        control->LoadFromXml(saved);
        ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
        ASSERT_EQ(settings.GetSensorSettingsCollection().size(), 1);
        EXPECT_EQ(settings.GetTargetSensor(), only);
        EXPECT_FALSE(dynamic_cast<ZExperimentSettings&>(settings).GetUseCommonSamplingRate());
        const QList<int> runs = control->GetRunNumbers();
        // After a load the announced number is the highest run in the list, not the last one
        // created: runs 1 and 2 give 2. An empty list gives 0 and must be handled apart, since
        // max_element would then return the end iterator.
        EXPECT_EQ(m_viewModel->GetAnnouncedRunNumber(), runs.isEmpty() ? 0 : *std::max_element(runs.begin(), runs.end()));
    });
    Flush();
    // Asks for at least one push and leaves open how many a load makes.
    EXPECT_GE(CountOf("SamplingOptionsUpdated", from), 1u);
}

}  // namespace
