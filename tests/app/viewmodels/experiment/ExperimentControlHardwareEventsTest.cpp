// The hardware manager's events as the experiment-control view model tells
// them to the page: the real manager raises them with the computer's own
// sensors; sensors, channels and interfaces of kinds no simulated device
// reports (the calibration-prompting 2042, 23008, timers, the multi-port
// interface's plug channels, accessories) are doubles.
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/UserEnteredColumns.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "app/viewmodels/experiment/ExperimentMeasurementOptions.h"
#include "core/text/StringTable.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/NullInterface.h"
#include "hardware/api/NullInterfaceChannel.h"
#include "hardware/api/NullOutput.h"
#include "hardware/api/NullSensor.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtXml/QDomDocument>

#include <set>

namespace {

// The tests here share one rhythm: note ScriptCount(), raise the manager's events inside OnEngine,
// Flush, then read what was pushed from that index on. Noting the index after the raise would drop
// the very events under test, and reading before Flush could miss pushes still on their way to the
// page.
class ExperimentHardwareEventsTest : public ExperimentTestSupport::ExperimentViewModelFixture {
protected:
    // The events this view model pushes for hardware events; the library
    // shim pushes others with the same sender.
    std::vector<std::string> HardwareEventNames(std::size_t from) const
    {
        // The list is a filter, so an event name absent from it disappears from the comparisons
        // without a failure. MeasurementDeleted and MeasurementReplaced are absent, which is why
        // the column test reads them through Bodies. A new hardware event has to be added here
        // before an exact comparison can notice it.
        static const std::set<std::string> ours = {
            "SensorConnected",  "SensorDisconnected", "SensorToggled",          "SensorListChanged",
            "CanRecordChanged", "SensorAdded",        "SensorIDNameChanged",    "SamplingOptionsUpdated",
            "SensorRemoved",    "MeasurementAdded",   "MeasurementRemoved",     "ChannelPlugChanged",
            "AccessoryConnected", "AccessoryDisconnected"};
        std::vector<std::string> names;
        // Order and repeats are kept, so comparing with a vector checks both how many events came
        // and in which sequence.
        for (const std::string& name : EventNames(from)) {
            if (ours.count(name))
                names.push_back(name);
        }
        return names;
    }
};

// An interface whose answers are its public fields, set by the test before it raises an event.
// Each new instance draws its own id, so two of them are distinct interfaces unless one is copied
// from the other. The outputs are borrowed pointers and must outlive the use of the double.
class LabelledInterface final : public TestSupport::NullInterface {
public:
    QString GetSerialNumber() const override { return serial; }
    int GetType() const override { return type; }
    QUuid GetUuid() const override { return id; }
    QVector<Drosk::IOutput*> GetOutputs() const override { return outputs; }
    // The argument is ignored: the same list comes back for every value asked about.
    QVector<Drosk::IOutput*> GetAccessories(int) const override { return accessories; }

    QString serial;
    int type = 0;
    QUuid id = QUuid::createUuid();
    QVector<Drosk::IOutput*> outputs;
    QVector<Drosk::IOutput*> accessories;
};

// A sensor double driven by its fields. Copying one copies the uuid as well, so a copy meant as a
// second sensor needs a new uuid. The interface and the outputs are borrowed, not owned.
class IdentifiedSensor final : public TestSupport::NullSensor {
public:
    QString GetName() const override { return name; }
    int GetId() const override { return id; }
    QUuid GetUuid() const override { return uuid; }
    Drosk::IInterface* GetInterface() const override { return interface; }
    // Both flags are ignored. The default of 0.0 matters: the added-sensor test leaves it for the
    // sensor expected to push only CanRecordChanged and sets 0.01 for the one expected to push
    // SensorListChanged.
    double GetMaxSampleRate(bool, bool) const override { return fastestPeriod; }
    bool IsPhotogateTimer() const override { return photogateTimer; }
    QVector<Drosk::IOutput*> GetOutputs() const override { return outputs; }
    bool HasOpticalConfiguration() const override { return optical; }

    // The default name contains double quotes, so a body that carries it inside a quoted string
    // has to escape them to stay decodable.
    QString name = QStringLiteral("Probe \"x\"");
    int id = 0;
    QUuid uuid = QUuid::createUuid();
    Drosk::IInterface* interface = nullptr;
    double fastestPeriod = 0.0;
    bool photogateTimer = false;
    QVector<Drosk::IOutput*> outputs;
    bool optical = false;
};

// An output of the sensor that offers configuration choices, or none.
class ConfiguringOutput final : public TestSupport::NullOutput {
public:
    // With no names the call returns false and leaves both arguments untouched, which makes a
    // default-constructed double the output that offers no choices. Names and values are matched
    // by position, so a test fills both lists to the same length.
    bool GetConfigureItems(QStringList& itemNames, QVector<double>& itemValues) const override
    {
        if (names.isEmpty())
            return false;
        itemNames = names;
        itemValues = values;
        return true;
    }
    int GetConfigureId() const override { return configureId; }

    QStringList names;
    QVector<double> values;
    int configureId = -1;
};

// A datasheet sensor of the manager whose interface would say it samples on
// the clock of the sensors given.
class RateLinkedSensor final : public QuarvoSensor {
public:
    // Environment() is static because it runs while the base class is still being constructed,
    // when no member of this object may be used yet.
    RateLinkedSensor() : QuarvoSensor(0, Environment()) {}
    QVector<Drosk::ISensor*> GetRateLinkedSensors() const override { return linked; }

    QVector<Drosk::ISensor*> linked;

private:
    static SensorEnvironment Environment()
    {
        // Only the hardware pointer is filled in; the other parts of the environment keep their
        // defaults. The manager must already exist when this sensor is made, since its instance is
        // read here.
        SensorEnvironment environment;
        environment.hardware = QuarvoHardware::Instance();
        return environment;
    }
};

// A channel that can be changed between raises: the plug test reuses a single one and rewrites its
// interface, index and sensor for each row. It owns neither pointer.
class PlugChannel final : public TestSupport::NullInterfaceChannel {
public:
    Drosk::IInterface* GetInterface() const override { return interface; }
    Drosk::ISensor* GetSensor() const override { return sensor; }
    int GetIndex() const override { return index; }

    Drosk::IInterface* interface = nullptr;
    Drosk::ISensor* sensor = nullptr;
    int index = 0;
};

class IdentifiedOutput final : public TestSupport::NullOutput {
public:
    QUuid GetUuid() const override { return id; }
    QUuid id = QUuid::createUuid();
};

// Gives the manager as the interface type whose events the tests raise. Calls such as
// AddUnconnectedSensor and CreateSensorFromElement are made on QuarvoHardware::Instance()
// directly. The instance is looked up at each call, so no reference is kept from one test to the
// next.
Drosk::IDrosk& Hardware()
{
    return *QuarvoHardware::Instance();
}

// Raises the given event with the manager as sender, as its handlers expect. The arguments live on
// the stack and last only for the raise. The sensor may be null: the tests use that to see which
// events then stay silent and which still push.
void RaiseSensorEvent(ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& event, Drosk::ISensor* sensor)
{
    Drosk::SensorEventArgs args(sensor);
    event.Raise(Hardware(), args);
}

TEST_F(ExperimentHardwareEventsTest, EachSensorEventPushesItsBodyOnceThePageAskedForTheSensors)
{
    // Code 15 is the page's request for the sensors, and the sensor events are expected only after
    // it. The plug and rename test leaves this call out on purpose of its claim that those pushes
    // come without it.
    Function(R"("Function":15)");
    Drosk::ISensor* temperature = nullptr;
    OnEngine([&] { temperature = Hardware().FindSensorById(2013); });
    ASSERT_NE(temperature, nullptr);
    const std::string euid = HandlerParams::EuidText(temperature->GetUuid());
    const std::string name = "\"Built-in Temperature\"";

    const std::size_t from = ScriptCount();
    std::string options;
    // The events are raised by hand and the test never switches the sensor itself, so TurnedOff in
    // the pushed body follows from which event was raised. The options text is read once after
    // both toggles and expected in both bodies, so neither event may alter the options.
    OnEngine([&] {
        RaiseSensorEvent(Hardware().SensorDisconnected, temperature);
        RaiseSensorEvent(Hardware().SensorTurnedOff, temperature);
        RaiseSensorEvent(Hardware().SensorTurnedOn, temperature);
        options = m_viewModel->BuildSamplingOptionsText();
    });
    // The controller drops the sensor's settings first: the options the
    // removal carries are those without it.
    std::string optionsAfterRemoval;
    OnEngine([&] {
        RaiseSensorEvent(Hardware().SensorRemoved, temperature);
        optionsAfterRemoval = m_viewModel->BuildSamplingOptionsText();
    });
    Flush();
    EXPECT_EQ(Bodies("SensorDisconnected", from),
              std::vector<std::string>{"name: " + name + ",SensorEUID: \"" + euid + "\", CanStartRecording: true"});
    EXPECT_EQ(Bodies("SensorToggled", from),
              (std::vector<std::string>{
                  "name: " + name + ",ID: \"2013\", EUID: \"" + euid +
                      "\", CanStartRecording: true, TurnedOff: true, SamplingOptions: " + options,
                  "name: " + name + ",ID: \"2013\", EUID: \"" + euid +
                      "\", CanStartRecording: true, TurnedOff: false, SamplingOptions: " + options}));
    // Bodies are compared as raw text, spacing included: the two leading spaces and the space
    // before the last comma belong to the expected string. Tidying the text where it is built
    // fails this check even though the decoded values stay the same.
    EXPECT_EQ(Bodies("SensorRemoved", from),
              std::vector<std::string>{"  name: " + name + ", SensorEUID: \"" + euid +
                                       "\", CanStartRecording: true , SamplingOptions: " + optionsAfterRemoval});

    // A connection names the default measurement and the master time.
    const std::size_t connectedFrom = ScriptCount();
    OnEngine([&] { RaiseSensorEvent(Hardware().SensorConnected, temperature); });
    const auto connected = m_page->WaitEvent("SensorConnected", 1000);
    ASSERT_TRUE(connected.has_value());
    EXPECT_EQ(connected->body.at("SensorID"), JsonValue(2013));
    EXPECT_EQ(connected->body.at("PromptForCal"), JsonValue(0));
    EXPECT_EQ(connected->body.at("IsOnboardSensor"), JsonValue(1)) << "a built-in sensor";
    EXPECT_EQ(connected->body.at("CanStartRecording"), JsonValue(true));
    EXPECT_EQ(connected->body.count("promptSensorEUID"), 0u);
    // The time column is checked only if the body names a default measurement; without one this
    // part is skipped, not failed.
    if (connected->body.count("DefaultMeasEUID")) {
        std::string master;
        OnEngine([&] { master = HandlerParams::EuidText(ZData::IRepository::Instance()->GetMasterTimeToken().GetEUID()); });
        EXPECT_EQ(connected->body.at("TimeMeasEUID"), JsonValue(master));
    }
    // Null sensors push nothing.
    OnEngine([&] {
        RaiseSensorEvent(Hardware().SensorConnected, nullptr);
        RaiseSensorEvent(Hardware().SensorAdded, nullptr);
        RaiseSensorEvent(Hardware().SensorRemoved, nullptr);
    });
    Flush();
    // The starting index was taken before the real connection, so the single name is that
    // connection's and the three null raises added none.
    EXPECT_EQ(HardwareEventNames(connectedFrom), std::vector<std::string>{"SensorConnected"});
}

TEST_F(ExperimentHardwareEventsTest, ACalibrationPromptComesOncePerInterfaceUntilTheSensorLeaves)
{
    Function(R"("Function":15)");
    LabelledInterface interface;
    interface.serial = QStringLiteral("123-456");
    IdentifiedSensor sensor;
    sensor.id = 2042;
    sensor.interface = &interface;
    // Copied after the id and interface were set, so both sensors share them; the new uuid then
    // makes this a second sensor on the same interface rather than the same sensor again.
    IdentifiedSensor sameInterface = sensor;
    sameInterface.uuid = QUuid::createUuid();
    const std::size_t from = ScriptCount();
    // Four connections are raised. The first prompts (1); the second sensor on the same interface
    // does not (0). After the first sensor disconnects, its next connection prompts again (1), and
    // after its removal so does the one that follows (1). Both ways of leaving therefore reset the
    // prompt.
    OnEngine([&] {
        RaiseSensorEvent(Hardware().SensorConnected, &sensor);
        RaiseSensorEvent(Hardware().SensorConnected, &sameInterface);
        RaiseSensorEvent(Hardware().SensorDisconnected, &sensor);
        RaiseSensorEvent(Hardware().SensorConnected, &sensor);
        RaiseSensorEvent(Hardware().SensorRemoved, &sensor);
        RaiseSensorEvent(Hardware().SensorConnected, &sensor);
        Hardware().ForgetName(interface.serial);
    });
    Flush();
    std::vector<JsonValue> prompts;
    // Only connections carry PromptForCal, so the disconnection and removal bodies must be passed
    // over before the field is read.
    for (const auto& event : Events(from)) {
        if (event.name == "SensorConnected")
            prompts.push_back(event.body.at("PromptForCal"));
    }
    EXPECT_EQ(prompts, (std::vector<JsonValue>{JsonValue(1), JsonValue(0), JsonValue(1), JsonValue(1)}));
}

TEST_F(ExperimentHardwareEventsTest, AnAddedSensorThatDrivesNoRateOnlyTellsWhetherRecordingCanStart)
{
    Function(R"("Function":15)");
    IdentifiedSensor listOnly;
    listOnly.id = 4000;
    listOnly.fastestPeriod = 0.01;
    IdentifiedSensor fixedRate;
    fixedRate.id = 9001;
    IdentifiedSensor timer;
    timer.id = 221;
    timer.photogateTimer = true;
    IdentifiedSensor unrecorded;
    unrecorded.id = 23008;
    unrecorded.fastestPeriod = 0.01;
    // Each row gives the pushes in order. Sensors 4000 and 23008 have the same period of 0.01 yet
    // different results, SensorListChanged against CanRecordChanged, so the id takes part in the
    // choice. Sensor 9001 keeps period 0 and gives CanRecordChanged, and the photogate timer adds
    // SamplingOptionsUpdated after it.
    const struct {
        IdentifiedSensor* sensor;
        std::vector<std::string> events;
    } cases[] = {
        {&listOnly, {"SensorListChanged"}},
        {&fixedRate, {"CanRecordChanged"}},
        {&timer, {"CanRecordChanged", "SamplingOptionsUpdated"}},
        {&unrecorded, {"CanRecordChanged"}},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, so the pushes of earlier rows are not counted again.
        const std::size_t from = ScriptCount();
        OnEngine([&] { RaiseSensorEvent(Hardware().SensorAdded, c.sensor); });
        Flush();
        EXPECT_EQ(HardwareEventNames(from), c.events) << c.sensor->id;
        const std::string first = c.events.front();
        // Only the first event's body is compared. CanRecordChanged writes its flag as 1, while
        // the connection and removal bodies write true; the raw text comparison tells these apart.
        EXPECT_EQ(Bodies(first, from).front(),
                  first == "SensorListChanged"
                      ? "SensorEUID: \"" + HandlerParams::EuidText(c.sensor->uuid) + "\",Added: true"
                      : std::string("CanStartRecording: 1"))
            << c.sensor->id;
    }
}

// The computer's built-in sensors are the rate sensors: turned on one by
// one, each added sensor meets the rule with that many turned on.
TEST_F(ExperimentHardwareEventsTest, TheFirstRateSensorBecomesTheTargetAndTheSecondSwitchesTheCommonRateOn)
{
    Function(R"("Function":15)");
    std::vector<QuarvoSensor*> sensors;
    // Starts from a known state: every sensor with a settable rate is turned off and no target is
    // set. The cast comes before the rate question in the condition, so a sensor of another class
    // is left out of the list and keeps its state.
    OnEngine([&] {
        for (Drosk::ISensor* sensor : Hardware().GetNonDigitalSensors()) {
            if (auto* quarvo = dynamic_cast<QuarvoSensor*>(sensor); quarvo != nullptr && sensor->HasSettableSampleRate()) {
                quarvo->SetTurnedOn(false);
                sensors.push_back(quarvo);
            }
        }
        Settings().SetTargetSensor(QUuid());
    });
    ASSERT_GE(sensors.size(), 3u);
    const std::size_t from = ScriptCount();
    OnEngine([&] {
        // The sensor has to be turned on before its event is raised, because the rule looks at how
        // many are on at that moment. Raised the other way round, the first sensor would be met
        // with none turned on.
        sensors[0]->SetTurnedOn(true);
        RaiseSensorEvent(Hardware().SensorAdded, sensors[0]);
        EXPECT_EQ(Settings().GetTargetSensor(), sensors[0]->GetUuid());
        sensors[1]->SetTurnedOn(true);
        RaiseSensorEvent(Hardware().SensorAdded, sensors[1]);
        // Switching the common rate on clears the target.
        EXPECT_EQ(Settings().GetTargetSensor(), Settings().CanUseCommonSamplingRate() ? QUuid() : sensors[0]->GetUuid());
        // The target is set by hand to the second sensor, so that both wrong outcomes for the
        // third would show: taking the third as target, or clearing the target.
        Settings().SetTargetSensor(sensors[1]->GetUuid());
        sensors[2]->SetTurnedOn(true);
        RaiseSensorEvent(Hardware().SensorAdded, sensors[2]);
        // A third changes nothing.
        EXPECT_EQ(Settings().GetTargetSensor(), sensors[1]->GetUuid());
    });
    Flush();
    const auto events = Events(from);
    // Searching from the back finds the last SensorAdded, the push for the third sensor. The
    // result is a reverse iterator, so it is compared with rend() and not end().
    const auto added = std::find_if(events.rbegin(), events.rend(),
                                    [](const AppTestSupport::DecodedEvent& event) { return event.name == "SensorAdded"; });
    ASSERT_NE(added, events.rend());
    EXPECT_EQ(added->body.at("IsBLESensor"), JsonValue(0));
    EXPECT_EQ(added->body.at("CanStartRecording"), JsonValue(true));
    EXPECT_TRUE(added->body.at("SensorCapabilities").IsObject());
    EXPECT_TRUE(added->body.at("SensorSamplingOptions").IsObject());
}

TEST_F(ExperimentHardwareEventsTest, NamingPlugAndRenamePushesNeverWaitForThePage)
{
    Drosk::ISensor* temperature = nullptr;
    OnEngine([&] { temperature = Hardware().FindSensorById(2013); });
    LabelledInterface multiPort;
    multiPort.type = 22;
    LabelledInterface other;
    other.type = 23;
    PlugChannel channel;
    // A push is expected only when three things hold together: the interface is of type 22, the
    // index is 6 or 7, and the channel has no sensor. Each refused row breaks one of them: index
    // 5, a sensor on index 7, type 23, or no interface at all.
    const struct {
        Drosk::IInterface* interface;
        int index;
        Drosk::ISensor* sensor;
        bool pushed;
    } plugs[] = {
        {&multiPort, 6, nullptr, true}, {&multiPort, 7, nullptr, true}, {&multiPort, 5, nullptr, false},
        {&multiPort, 7, temperature, false}, {&other, 6, nullptr, false}, {nullptr, 6, nullptr, false},
    };
    for (const auto& plug : plugs) {
        channel.interface = plug.interface;
        channel.index = plug.index;
        channel.sensor = plug.sensor;
        const std::size_t from = ScriptCount();
        OnEngine([&] {
            Drosk::ChannelEventArgs args(&channel);
            Hardware().ChannelDisconnected.Raise(Hardware(), args);
        });
        Flush();
        // A pushed event has an empty body, so one push reads as a vector holding one empty string
        // and no push as an empty vector. The two must not be confused when a row is added.
        EXPECT_EQ(Bodies("ChannelPlugChanged", from), plug.pushed ? std::vector<std::string>{""} : std::vector<std::string>{})
            << plug.index;
    }

    const std::size_t from = ScriptCount();
    // Unlike a connection, an addition or a removal, a change raised with a null sensor still
    // pushes: the second expected body is empty, while the first names the sensor and its empty
    // qualifier.
    OnEngine([&] {
        RaiseSensorEvent(Hardware().SensorsChanged, temperature);
        RaiseSensorEvent(Hardware().SensorsChanged, nullptr);
    });
    Flush();
    EXPECT_EQ(Bodies("SensorIDNameChanged", from),
              (std::vector<std::string>{"sensorEUID: \"" + HandlerParams::EuidText(temperature->GetUuid()) +
                                            "\", qualifier: \"\"",
                                        ""}));
}

TEST_F(ExperimentHardwareEventsTest, MeasurementsAreDescribedAndInternalOnesLeftOut)
{
    Function(R"("Function":15)");
    Drosk::IMeasurement* shown = nullptr;
    Drosk::IMeasurement* internal = nullptr;
    // Picks the first ordinary and the first internal measurement over all the sensors. Only the
    // ordinary one is required; if no sensor has an internal one, its raise is skipped and the
    // test covers just the description.
    OnEngine([&] {
        for (Drosk::ISensor* sensor : Hardware().GetSensors()) {
            for (Drosk::IMeasurement* measurement : sensor->GetMeasurements()) {
                if (measurement->IsInternal() && internal == nullptr)
                    internal = measurement;
                if (!measurement->IsInternal() && shown == nullptr)
                    shown = measurement;
            }
        }
    });
    ASSERT_NE(shown, nullptr);
    const std::size_t from = ScriptCount();
    MeasurementOptions options;
    OnEngine([&] {
        // The expected record is built just before the raise and within the same engine step, so
        // it describes the measurement in the state the handler sees.
        options = MakeMeasurementOptions(shown->GetUuid());
        Drosk::MeasurementAddedEventArgs added(shown, false);
        Hardware().MeasurementAdded.Raise(Hardware(), added);
        Drosk::MeasurementRemovedEventArgs removed(shown, false);
        Hardware().MeasurementRemoved.Raise(Hardware(), removed);
        if (internal != nullptr) {
            Drosk::MeasurementAddedEventArgs hidden(internal, false);
            Hardware().MeasurementAdded.Raise(Hardware(), hidden);
        }
    });
    Flush();
    // Expecting exactly one body also proves that the internal measurement raised after it was
    // left out.
    EXPECT_EQ(Bodies("MeasurementAdded", from), std::vector<std::string>{"MeasurementOptions:" + options.ToText()});
    EXPECT_EQ(Bodies("MeasurementRemoved", from),
              std::vector<std::string>{"SensorEUID:'" + HandlerParams::EuidText(shown->GetSensor()->GetUuid()) +
                                       "',MeasurementEUID:'" + HandlerParams::EuidText(shown->GetUuid()) + "'"});
    EXPECT_EQ(options.measurementId, shown->GetId());
    EXPECT_FALSE(options.name.isEmpty());
    const auto decoded = m_page->WaitEvent("MeasurementAdded", 100);
    ASSERT_TRUE(decoded.has_value());
    const JsonObject& object = decoded->body.at("MeasurementOptions").AsObject();
    EXPECT_EQ(object.at("MeasurementEUID"), JsonValue(HandlerParams::EuidText(shown->GetUuid())));
    EXPECT_EQ(object.at("CalibrationName"), JsonValue(std::string()));
    EXPECT_TRUE(object.at("MinValue").AsObject().at("Value").IsNumber());
}

TEST_F(ExperimentHardwareEventsTest, CapabilitiesNameTheSensorsCalibratedWholeTheISEOnesAndTheOutputGains)
{
    // The ids 19999, 20000, 20299 and 20300 mark the edges of the range with output gains: both
    // 20000 and 20299 are inside it, their outer neighbours are not. The two calibration flags are
    // never both true in these rows.
    const struct {
        int id;
        bool calibrateSensor;
        bool configureISE;
        bool items;
    } cases[] = {{2041, true, false, false}, {2042, true, false, false}, {2097, true, false, false},
                 {2021, false, true, false}, {2088, false, true, false}, {19999, false, false, false},
                 {20000, false, false, true}, {20299, false, false, true}, {20300, false, false, false}};
    for (const auto& c : cases) {
        IdentifiedSensor sensor;
        sensor.id = c.id;
        std::string text;
        OnEngine([&] { text = ExperimentControlViewModel::BuildSensorCapabilitiesText(sensor); });
        const std::string flags = std::string("{calibrateSensor: ") + (c.calibrateSensor ? "true" : "false") +
                                  ", configureSensor: false, configureISE: " + (c.configureISE ? "true" : "false") +
                                  ", zeroSensor: false, hasChangeSign: false, changeSign: false, hasConfigureItems: " +
                                  (c.items ? "true" : "false") + ", mustZeroOnStart: false";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The flags end without a closing brace because the configure items may still
        // follow.
        EXPECT_EQ(text.rfind(flags, 0), 0u) << text;
        if (c.items) {
            EXPECT_NE(text.find(", ConfigureID: -1, ConfigureItems: [\""), std::string::npos) << text;
            const std::string values = "], ConfigureValues: [1,10,100]}";
            // Compares the end of the text only. The names of the gains come from the string
            // table, which this test does not load, so their wording is left unchecked here.
            EXPECT_EQ(text.substr(text.size() - values.size()), values) << text;
        } else {
            EXPECT_EQ(text, flags + "}");
        }
    }
}

TEST_F(ExperimentHardwareEventsTest, ConfigureItemsComeFromTheFirstOfferingOutputThenTheOpticalChoicesThenTheGains)
{
    // Known texts are loaded so that the expected strings can be spelled out: 20532 to 20534 name
    // the gains, 20535 to 20539 the optical choices in the order they are listed.
    OnEngine([] {
        StringTable::Load({{20532, QStringLiteral("x1")}, {20533, QStringLiteral("x10")},
                           {20534, QStringLiteral("x100")}, {20535, QStringLiteral("Narrow")},
                           {20536, QStringLiteral("A")}, {20537, QStringLiteral("B")}, {20538, QStringLiteral("C")},
                           {20539, QStringLiteral("Wide \"5\"")}});
    });
    ConfiguringOutput silent;
    ConfiguringOutput offering;
    offering.names = QStringList{QStringLiteral("Low"), QStringLiteral("High 'b'")};
    offering.values = {0.5, 2.0};
    offering.configureId = 7;
    ConfiguringOutput later;
    later.names = QStringList{QStringLiteral("Later")};
    later.values = {9.0};
    later.configureId = 8;
    // Items from an output are joined with a comma and a space and have their single quotes
    // escaped; the optical and gain lists below are joined with a bare comma. The strings keep
    // that difference because the comparison is exact.
    const std::string outputItems =
        ", ConfigureID: 7, ConfigureItems: [\"Low\", \"High \\'b\\'\"], ConfigureValues: [0.5, 2]}";
    const std::string opticalItems = ", ConfigureID: -1, ConfigureItems: [\"Narrow\",\"A\",\"B\",\"C\","
                                     "\"Wide \\\"5\\\"\"], ConfigureValues: [0.0798,0.03,0.09,0.15,0.175]}";
    const std::string gainItems =
        ", ConfigureID: -1, ConfigureItems: [\"x1\",\"x10\",\"x100\"], ConfigureValues: [1,10,100]}";
    // The first row qualifies for all three sources: an offering output, the optical choices and
    // id 20000 in the gain range. The silent output is passed over, the next one wins, and the
    // later one is not used. Each following row takes away the source that won, until only the
    // closing brace is left.
    const struct {
        const char* name;
        int id;
        QVector<Drosk::IOutput*> outputs;
        bool optical;
        std::string items;
    } cases[] = {
        {"an offering output wins over both", 20000, {&silent, &offering, &later}, true, outputItems},
        {"the optical choices win over the gains", 20000, {&silent}, true, opticalItems},
        {"the optical choices of any sensor", 1234, {}, true, opticalItems},
        {"the output sensors' gains", 20100, {&silent}, false, gainItems},
        {"none", 1234, {&silent}, false, "}"},
    };
    for (const auto& c : cases) {
        IdentifiedSensor sensor;
        sensor.id = c.id;
        sensor.outputs = c.outputs;
        sensor.optical = c.optical;
        std::string text;
        OnEngine([&] { text = ExperimentControlViewModel::BuildSensorCapabilitiesText(sensor); });
        // An expected text of just the closing brace means no items, and the flag is derived from
        // it, so a row cannot state one and contradict the other.
        const std::string start = std::string("hasConfigureItems: ") + (c.items == "}" ? "false" : "true") +
                                  ", mustZeroOnStart: false";
        const std::size_t at = text.find(start);
        ASSERT_NE(at, std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.substr(at + start.size()), c.items) << c.name;
    }
    // Empties the table again, so the texts loaded above do not remain for a later test.
    OnEngine([] { StringTable::Load({}); });
}

TEST_F(ExperimentHardwareEventsTest, TheTriggerListHasTheActiveTurnedOnSensorsMeasurementsAndTheirAssociations)
{
    RateLinkedSensor* linked = nullptr;
    Drosk::ISensor* temperature = nullptr;
    Drosk::ISensor* light = nullptr;
    OnEngine([&] {
        QuarvoHardware& hardware = *QuarvoHardware::Instance();
        temperature = hardware.FindSensorById(2013);
        light = hardware.FindSensorById(2015);
        // The element of an existing datasheet sensor is used, so the linked sensor is loaded like
        // a real one and only its answer about linked sensors is replaced.
        QDomElement element;
        ASSERT_TRUE(ZDatasheetDatabase::Instance().GetSensorElement(2013, element));
        auto made = std::make_unique<RateLinkedSensor>();
        ASSERT_TRUE(made->LoadFromDatasheet(element, ZDatasheetDatabase::Instance(), MeasurementMacroServices{}));
        made->linked = {temperature, light};
        // The unique pointer gives the sensor up before the manager receives it, so leaving this
        // block does not delete it. The raw pointer stays for reading its uuid later.
        linked = made.release();
        hardware.AddUnconnectedSensor(linked);
    });
    ASSERT_NE(temperature, nullptr);
    ASSERT_NE(light, nullptr);
    const auto measurementIds = [](const JsonValue& reply) {
        std::set<std::string> ids;
        for (const JsonValue& entry : reply.AsObject().at("MeasurementList").AsArray())
            ids.insert(entry.AsObject().at("MeasurementEUID").AsString());
        return ids;
    };
    // The ids are copied out as text inside the engine step, so the comparisons afterwards no
    // longer touch the sensor's measurements.
    const auto idsOf = [&](Drosk::ISensor* sensor) {
        std::set<std::string> ids;
        OnEngine([&] {
            for (Drosk::IMeasurement* measurement : sensor->GetMeasurements())
                ids.insert(HandlerParams::EuidText(measurement->GetUuid()));
        });
        return ids;
    };
    const std::string all = R"("Function":24,"InterfaceEUID":"{00000000-0000-0000-0000-000000000000}")";
    const JsonValue before = Function(all);
    ASSERT_TRUE(before.IsObject());
    EXPECT_EQ(before.AsObject().at("ReturnValue"), JsonValue(true));
    // The association list is compared whole: only the linked sensor has an entry, and its
    // partners appear in the order it reported them.
    EXPECT_EQ(before.AsObject().at("associatedSensorList"),
              JsonValue(JsonArray{JsonObject{{"sensorEUID", HandlerParams::EuidText(linked->GetUuid())},
                                             {"associatedSensors",
                                              JsonArray{HandlerParams::EuidText(temperature->GetUuid()),
                                                        HandlerParams::EuidText(light->GetUuid())}}}}));
    // Only the presence of the temperature's measurements is required; those of other sensors may
    // be listed too.
    const std::set<std::string> listed = measurementIds(before);
    for (const std::string& id : idsOf(temperature))
        EXPECT_EQ(listed.count(id), 1u) << id;

    // A sensor left out of sampling offers nothing to trigger on, though
    // the user has it turned on.
    OnEngine([&] { temperature->SetActive(false); });
    const std::set<std::string> inactive = measurementIds(Function(all));
    for (const std::string& id : idsOf(temperature))
        EXPECT_EQ(inactive.count(id), 0u) << id;
    OnEngine([&] { temperature->SetActive(true); });
}

TEST_F(ExperimentHardwareEventsTest, TimerMeasurementsCountOnlyWhileTheTimerTakesPartInSampling)
{
    QuarvoSensor* timer = nullptr;
    OnEngine([&] {
        QDomDocument document;
        // A minimal datasheet entry: the IsPhotogateTimer attribute makes it a timer, as checked
        // below, and its one measurement is what the options can count.
        document.setContent(QStringLiteral(
            R"(<Sensor ID="1250" Tag="Gate" IsPhotogateTimer="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/>)"
            R"(</Sensor>)"));
        QuarvoHardware& hardware = *QuarvoHardware::Instance();
        timer = hardware.CreateSensorFromElement(document.documentElement());
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->IsPhotogateTimer());
        hardware.AddUnconnectedSensor(timer);
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so the pointer is checked again
    // here to stop the test itself.
    ASSERT_NE(timer, nullptr);
    // Builds the options text afresh at each call, so it follows the timer's current state. The
    // false case must be written out in the text: a field that went missing fails the check
    // instead of passing for false.
    const auto hasTimers = [&] {
        std::string text;
        OnEngine([&] { text = m_viewModel->BuildSamplingOptionsText(); });
        if (text.find("HasTimerMeasurements: true") != std::string::npos)
            return true;
        EXPECT_NE(text.find("HasTimerMeasurements: false"), std::string::npos) << text;
        return false;
    };
    EXPECT_TRUE(hasTimers());
    OnEngine([&] { timer->SetActive(false); });
    EXPECT_FALSE(hasTimers()) << "a timer left out of sampling, though turned on";
    OnEngine([&] { timer->SetActive(true); });
    EXPECT_TRUE(hasTimers());
}

// Runs without the fixture, since the record is written from its own fields alone. Ids stand in
// single quotes and names in double quotes, and the calibration name and maximum, never set here,
// show how defaults are written.
TEST(ExperimentMeasurementOptionsText, TheRecordIsWrittenInItsOrderWithNamesEscapedAndEmptyLimitsAsNaN)
{
    MeasurementOptions options;
    options.measurement = QUuid("{6b656c76-616e-4523-8000-000000000010}");
    options.measurementId = 3;
    options.sensor = QUuid("{6b656c76-616e-4523-8000-000000000001}");
    options.name = QStringLiteral("Temp \"(C)\"\n");
    options.shortName = QStringLiteral("T");
    options.defaultUnit = 4608;
    options.dataUnit = 4609;
    options.defaultUnitName = QStringLiteral("°C");
    options.unitName = QStringLiteral("K");
    // Only the minimum is given, so the text shows both forms side by side: -40 with unit 4609,
    // and for the untouched maximum NaN with unit 0.
    options.minValue = ZPhysicalQuantity(-40.0, 4609);
    options.isEnabled = true;
    // The degree sign is written as its two UTF-8 bytes, and the literal is split before the C. C
    // is a hexadecimal digit, so without the split it would be read as part of the preceding
    // escape.
    EXPECT_EQ(options.ToText(),
              "{ MeasurementEUID: '{6b656c76-616e-4523-8000-000000000010}',MeasurementID: 3,"
              "SensorEUID: '{6b656c76-616e-4523-8000-000000000001}',Name: \"Temp \\\"(C)\\\"\\n\",ShortName: \"T\","
              "DefaultUnit: 4608,DataUnit: 4609,DefaultUnitName: \"\xc2\xb0" "C\",UnitName: \"K\",CalibrationName: \"\","
              "MinValue: {Value: -40, Units: 4609},MaxValue: {Value: NaN, Units: 0},CanCalibrateMeasurement: false,"
              "IsEnabled: true,IsISEMeasurement: false}");
}

TEST_F(ExperimentHardwareEventsTest, AccessoriesAreNamedByKindAndTheirOutputAndCountedOnDisconnection)
{
    Function(R"("Function":15)");
    IdentifiedOutput output;
    LabelledInterface cart;
    cart.serial = QStringLiteral("321-654");
    cart.outputs = {&output};
    // The cart has an output in every row, yet only device types 1 and 4 are expected to name it;
    // 2, 3 and 9 give an empty outputID. The result thus depends on the device type and not on
    // whether an output exists.
    const struct {
        int deviceType;
        bool withOutput;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {9, false}};
    for (const auto& c : cases) {
        const std::size_t from = ScriptCount();
        OnEngine([&] {
            Drosk::AccessoryChangedEventArgs args(&cart, c.deviceType);
            Hardware().AccessoryConnected.Raise(Hardware(), args);
            Hardware().AccessoryDisconnected.Raise(Hardware(), args);
        });
        Flush();
        std::vector<AppTestSupport::DecodedEvent> events;
        for (auto& event : Events(from)) {
            if (event.name == "AccessoryConnected" || event.name == "AccessoryDisconnected")
                events.push_back(std::move(event));
        }
        ASSERT_EQ(events.size(), 2u) << c.deviceType;
        for (const auto& event : events) {
            EXPECT_EQ(event.body.at("deviceID"), JsonValue(HandlerParams::EuidText(cart.id))) << c.deviceType;
            EXPECT_EQ(event.body.at("deviceType"), JsonValue(c.deviceType));
            EXPECT_EQ(event.body.at("outputID"),
                      JsonValue(c.withOutput ? HandlerParams::EuidText(output.id) : std::string()))
                << c.deviceType;
            // Only the serial number is looked for in the name, so the wording for each kind can
            // change without failing here.
            EXPECT_NE(event.body.at("name").AsString().find("321-654"), std::string::npos) << c.deviceType;
        }
        EXPECT_EQ(events[0].name, "AccessoryConnected");
        // The count travels only with the disconnection. One connection followed by one
        // disconnection brings it to 0, and as the same cart is used for every row, a count that
        // failed to come back down would show up here.
        EXPECT_EQ(events[0].body.count("refCount"), 0u);
        EXPECT_EQ(events[1].name, "AccessoryDisconnected");
        EXPECT_EQ(events[1].body.at("refCount"), JsonValue(0));
    }
}

TEST_F(ExperimentHardwareEventsTest, OnlyComputedColumnsAreAnnouncedDeletedAndAReplacementNamesBothSources)
{
    ZData::IDataSource* timeLine = nullptr;
    ZData::IDataSource* sensorColumn = nullptr;
    ZData::IDataSource* entered = nullptr;
    // One column of each kind: the master time line, a sensor's measurement and a user-entered
    // column. The later checks expect only the last to be announced when deleted.
    OnEngine([&] {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        timeLine = repository->GetDataSource(repository->GetMasterTimeToken().GetEUID());
        sensorColumn = repository->GetSensorMeasurement(Hardware().GetMeasurements().front()->GetUuid());
        entered = CreateUserEnteredMeasurementWithFirstSet(QStringLiteral("Notes"), QString(), true, false, false,
                                                           QString(), QUuid());
    });
    ASSERT_NE(timeLine, nullptr);
    ASSERT_NE(sensorColumn, nullptr);
    ASSERT_NE(entered, nullptr);
    const std::size_t from = ScriptCount();
    OnEngine([&] {
        ZData::IRepository& repository = *ZData::IRepository::Instance();
        // The deletion is only announced; the test does not delete the columns, so the same
        // pointers serve again for the replacement below.
        for (ZData::IDataSource* source : {timeLine, sensorColumn, entered}) {
            ZData::ZDataSourceDeletedEventArgs args(source, false);
            repository.DataSourceDeleted.Raise(repository, args);
        }
    });
    Flush();
    const std::vector<std::string> deleted = Bodies("MeasurementDeleted", from);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_NE(deleted[0].find(HandlerParams::EuidText(entered->GetEUID())), std::string::npos) << deleted[0];

    // Between columns without hardware sensors no rate moves: only the two
    // replacement pushes.
    const std::size_t replacedFrom = ScriptCount();
    OnEngine([&] {
        ZData::IRepository& repository = *ZData::IRepository::Instance();
        // The name passed here differs from the entered column's own, Notes, so the pushed text
        // shows that the name comes from the event. Its single quotes have to be escaped, because
        // the body wraps it in single quotes.
        ZData::ZDataSourceReplacedEventArgs args(timeLine->GetEUID(), entered->GetEUID(), 0,
                                                 QStringLiteral("Notes 'a'"));
        repository.DataSourceReplaced.Raise(repository, args);
    });
    Flush();
    const std::vector<std::string> replaced = Bodies("MeasurementReplaced", replacedFrom);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[1], "FromDataSourceID:'" + HandlerParams::EuidText(timeLine->GetEUID()) + "',ToDataSourceID:'" +
                               HandlerParams::EuidText(entered->GetEUID()) + "',ToMeasurementName:'Notes \\'a\\''");
    EXPECT_EQ(CountOf("SamplingOptionsUpdated", replacedFrom), 0u);
}

}  // namespace
