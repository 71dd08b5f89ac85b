// The hardware manager's sensor, measurement, channel and accessory events,
// the run renames and the column replacements, told to the page. Sensor,
// measurement and accessory pushes wait until the page asked for the sensor
// list; the naming, channel-plug and run-rename pushes never wait.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "app/viewmodels/experiment/ExperimentMeasurementOptions.h"
#include "core/text/LabelTemplates.h"
#include "core/text/StringTable.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/parameters/ZDataParameterValueChangedEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/IOutput.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <algorithm>

namespace {

// PromptKey yields a key only for a sensor with this id, so no other sensor can set PromptForCal
// to 1.
constexpr int kCalibrationPromptSensorId = 2042;
// OnSensorAdded ends at this id with a CanRecordChanged push, so such a sensor gets no
// SensorAdded, no target rule and no scope adjustment.
constexpr int kUnrecordedSensorId = 23008;
// Sensors the page lists without sampling options.
constexpr int kListOnlySensorGroup = 30;
// An interface whose sensors share one rate whatever the settings say.
constexpr int kSharedRateInterfaceType = 1064;
// A plug change is told to the page only for this interface type, and there only for the two
// channel numbers below.
constexpr int kMultiPortInterfaceType = 22;
constexpr int kFirstPlugChannel = 6;
constexpr int kSecondPlugChannel = 7;
// OnRunParameterChanged drops a change from another group even when its parameter id is the run
// name's.
constexpr int kRunParameterGroup = 1;

// The database is asked by sensor id, not by EUID, so two sensors of the same id get the same
// answer.
bool IsListOnlySensor(const Drosk::ISensor& sensor)
{
    return ZDatasheetDatabase::Instance().IsSensorInGroup(sensor.GetId(), kListOnlySensorGroup);
}

// All three tests must pass. OnSensorAdded uses the answer to choose between a full SensorAdded
// push and a plain CanRecordChanged, and RateSensors uses it as its filter, so a change here moves
// both.
bool CanChangeSampleRate(const Drosk::ISensor& sensor)
{
    return !sensor.IsDigitalSensor() && !sensor.IsPhotogateTimer() && sensor.HasSettableSampleRate();
}

// The hardware manager's sensors that are not digital and can change their
// rate.
QVector<Drosk::ISensor*> RateSensors(const Drosk::IDrosk& hardware)
{
    QVector<Drosk::ISensor*> sensors;
    for (Drosk::ISensor* sensor : hardware.GetNonDigitalSensors()) {
        // The hardware's list already leaves out digital sensors; this still drops null entries,
        // photogate timers and sensors whose rate cannot be set.
        if (sensor != nullptr && CanChangeSampleRate(*sensor))
            sensors.append(sensor);
    }
    return sensors;
}

// The datasheet name wins. The sensor's own name is used only when the datasheet lookup gives an
// empty text.
QString SensorDisplayName(const Drosk::ISensor& sensor)
{
    const QString datasheetName = ZHWResourceInfo::Instance().GetSensorName(sensor.GetId());
    return datasheetName.isEmpty() ? sensor.GetName() : datasheetName;
}

std::string EuidTextOf(const QUuid& id)
{
    return HandlerParams::EuidText(id);
}

// Without an experiment control the answer is "false". It is a ScriptFragment, like the other
// ready-made script texts handed to FormatEventBody here, and stands outside quotes in the event
// bodies.
ScriptFragment CanStartWord()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return ScriptFragment{control != nullptr && control->CanStartRecording() ? "true" : "false"};
}

// The same test as CanStartWord, but as 1 or 0. The CanRecordChanged pushes use this form and the
// sensor events use the word, so the page sees CanStartRecording in both spellings.
int CanStartDigit()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr && control->CanStartRecording() ? 1 : 0;
}

// The question is put by sensor id, so the answer is about the kind of sensor and not this one
// device. Without hardware there is no twin.
bool HasTwin(const Drosk::ISensor& sensor)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    int id = sensor.GetId();
    return hardware != nullptr && hardware->HasTwinSensors(id);
}

// The key under which a calibration-prompting sensor's interface is marked
// prompted: its device id text; empty off an interface.
QString PromptKey(const Drosk::ISensor& sensor)
{
    const Drosk::IInterface* interface = sensor.GetInterface();
    // The key belongs to the interface, not to the sensor, so two such sensors on one interface
    // share one mark. Callers take an empty key as nothing to remember or forget, which covers
    // both another sensor id and a missing interface.
    return sensor.GetId() == kCalibrationPromptSensorId && interface != nullptr ? interface->GetSerialNumber()
                                                                                : QString();
}

// Undoes the RememberName of OnSensorConnected. It has to run when the sensor is disconnected or
// removed: while the name stays remembered, the next connection is told with PromptForCal 0.
void ForgetCalibrationPrompt(const Drosk::ISensor& sensor)
{
    const QString key = PromptKey(sensor);
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current(); hardware != nullptr && !key.isEmpty())
        hardware->ForgetName(key);
}

// The localized name and whether the accessory drives an output, by device
// type; 0 for a type the page does not know.
struct AccessoryKind {
    // With 0 no string is looked up, and PushAccessoryEvent builds the name from an empty kind
    // name and the serial number.
    int stringId = 0;
    // When false, PushAccessoryEvent does not ask the interface for its outputs and sends an empty
    // outputID.
    bool hasOutput = false;
};

// Types 1 and 4 have a name and an output, types 2 and 3 only a name. An unknown type is still
// pushed, with its raw number as deviceType.
AccessoryKind AccessoryKindOf(int deviceType)
{
    switch (deviceType) {
    case 1:
        return {33017, true};
    case 2:
        return {113530, false};
    case 3:
        return {113511, false};
    case 4:
        return {42102, true};
    default:
        return {};
    }
}

// Measurement types whose deletion the page hears of: everything computed,
// not the sensor columns, the time line or the independent sources.
bool IsAnnouncedDeletionType(quint32 type)
{
    // Both ends belong to the range: 1000 and 1017 pass this part of the test, 999 and 1018 fail
    // it. The exclusions after it then remove single types from inside the range.
    constexpr quint32 kFirstMeasurementType = 1000;
    constexpr quint32 kLastMeasurementType = 1017;
    return type >= kFirstMeasurementType && type <= kLastMeasurementType && !IsIndependentSourceType(type) &&
           type != ZDataSourceType::SensorMeasurement && type != ZDataSourceType::DataTimer;
}

// An id the repository has no measurement for and a measurement of another kind both end as null,
// since a dynamic_cast of null is null. A column without a hardware sensor may give null as well,
// so callers must test the result.
Drosk::ISensor* HardwareSensorOfColumn(ZData::IRepository& repository, const QUuid& id)
{
    auto* column = dynamic_cast<ZData::ISensorMeasurement*>(repository.GetSensorMeasurement(id));
    return column != nullptr ? column->GetHardwareSensor() : nullptr;
}

}  // namespace

// May be null, either because there is no engine or because the engine has no shim, so callers
// test it before use.
QuarvoLibShim* ExperimentControlViewModel::LibraryShim()
{
    DataEngineController* engine = DataEngineController::Instance();
    return engine != nullptr ? engine->Libraries().GetLibraryShim() : nullptr;
}

// The body grows in up to three parts: the fixed keys, the default measurement with the time
// column, and the sensor recommended for calibration. A part that does not apply is left out with
// its keys rather than sent empty.
void ExperimentControlViewModel::OnSensorConnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args)
{
    // AnnounceSensors sets this flag. Events that arrive earlier are dropped, not queued;
    // AnnounceSensors replays the sensors that are present when it runs.
    if (!m_sensorEventsEnabled || args.sensor == nullptr)
        return;
    const Drosk::ISensor& sensor = *args.sensor;
    const ScriptFragment canStart = CanStartWord();
    int promptForCalibration = 0;
    QUuid promptSensor;
    int promptSensorId = 0;
    bool hasPromptSensor = false;
    // One prompt per interface until the mark is forgotten. The first connection finds the serial
    // number unknown, remembers it and sends PromptForCal 1; a second one without a disconnection
    // or removal in between finds it and sends 0.
    if (const QString key = PromptKey(sensor); !key.isEmpty() && !hardware.HasName(key)) {
        hardware.RememberName(key);
        promptForCalibration = 1;
        // The library is asked to recommend a sensor on the same interface only when the connected
        // one is not both active and turned on.
        if (!sensor.IsActiveAndTurnedOn()) {
            // GetInterface() cannot be null here, because a non-empty key exists only for a sensor
            // on an interface. Without a shim hasPromptSensor stays false and the two promptSensor
            // keys are left out.
            if (QuarvoLibShim* shim = LibraryShim())
                hasPromptSensor = shim->FindSensorRecommendedForCalibration(sensor.GetInterface()->GetUuid(),
                                                                            promptSensor, promptSensorId);
        }
    }
    // The body is a run of key and value pairs without surrounding braces, which is why each part
    // appended below starts with its own comma.
    std::string body = FormatEventBody(
        "name: \"%1\",SensorEUID: \"%2\", CanStartRecording: %3, SensorID: %4, PromptForCal: %5, IsOnboardSensor: %6",
        {SensorDisplayName(sensor), EuidTextOf(sensor.GetUuid()), canStart, sensor.GetId(), promptForCalibration,
         sensor.IsInSensorGroup22() ? 1 : 0});
    // Kept in a local because firstDefault is an iterator into this vector and is used until the
    // measurement part has been written.
    const std::vector<Drosk::IMeasurement*> measurements = sensor.GetMeasurements();
    // The first default measurement in the sensor's order is taken and later ones are ignored.
    // Null entries are stepped over.
    const auto firstDefault = std::find_if(measurements.begin(), measurements.end(),
                                           [](const Drosk::IMeasurement* m) { return m != nullptr && m->IsDefault(); });
    if (firstDefault != measurements.end()) {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        // Without a repository a default-constructed token stands in, so the time keys are still
        // sent whenever there is a default measurement.
        const ZDataToken time = repository != nullptr ? repository->GetMasterTimeToken() : ZDataToken();
        body += FormatEventBody(", DefaultMeasEUID: \"%1\", DefaultMeasUnit: %2, TimeMeasEUID: \"%3\", TimeMeasUnit: %4",
                                {EuidTextOf((*firstDefault)->GetUuid()), (*firstDefault)->GetDefaultUnit(),
                                 EuidTextOf(time.GetEUID()), time.GetUnitType()});
    }
    if (hasPromptSensor)
        body += FormatEventBody(", promptSensorEUID: \"%1\", promptSensorID: %2",
                                {EuidTextOf(promptSensor), promptSensorId});
    PushEvent("SensorConnected", body);
}

void ExperimentControlViewModel::OnSensorDisconnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    if (!m_sensorEventsEnabled || args.sensor == nullptr)
        return;
    const ScriptFragment canStart = CanStartWord();
    // The next connection of this interface prompts again.
    ForgetCalibrationPrompt(*args.sensor);
    PushEvent("SensorDisconnected",
              FormatEventBody("name: \"%1\",SensorEUID: \"%2\", CanStartRecording: %3",
                              {SensorDisplayName(*args.sensor), EuidTextOf(args.sensor->GetUuid()), canStart}));
}

// Serves both toggle handlers, which have already tested the event flag and the sensor. The ID
// stands inside quotes here, so the page reads it as text, while SensorConnected sends SensorID as
// a number.
void ExperimentControlViewModel::PushSensorToggled(const Drosk::ISensor& sensor, bool turnedOff)
{
    PushEvent("SensorToggled",
              FormatEventBody("name: \"%1\",ID: \"%2\", EUID: \"%3\", CanStartRecording: %4, TurnedOff: %5, "
                              "SamplingOptions: %6",
                              {SensorDisplayName(sensor), sensor.GetId(), EuidTextOf(sensor.GetUuid()), CanStartWord(),
                               ScriptFragment{turnedOff ? "true" : "false"},
                               ScriptFragment{BuildSamplingOptionsText()}}));
}

void ExperimentControlViewModel::OnSensorTurnedOn(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    if (m_sensorEventsEnabled && args.sensor != nullptr)
        PushSensorToggled(*args.sensor, false);
}

void ExperimentControlViewModel::OnSensorTurnedOff(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    if (m_sensorEventsEnabled && args.sensor != nullptr)
        PushSensorToggled(*args.sensor, true);
}

void ExperimentControlViewModel::OnSensorRemoved(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args)
{
    if (!m_sensorEventsEnabled || args.sensor == nullptr)
        return;
    const ScriptFragment canStart = CanStartWord();
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    // Without a sensor that can drive the rate, the common rate does.
    if (control != nullptr && RateSensors(hardware).isEmpty()) {
        // A null target goes together with the common rate, the same pairing ApplySamplingOptions
        // makes. This must happen before the push below, which builds its SamplingOptions text
        // only then.
        ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
        settings.SetTargetSensor(QUuid());
        settings.SetUseCommonSamplingRate(true);
    }
    ForgetCalibrationPrompt(*args.sensor);
    PushEvent("SensorRemoved",
              FormatEventBody("  name: \"%1\", SensorEUID: \"%2\", CanStartRecording: %3 , SamplingOptions: %4",
                              {SensorDisplayName(*args.sensor), EuidTextOf(args.sensor->GetUuid()), canStart,
                               ScriptFragment{BuildSamplingOptionsText()}}));
}

// Sorts the new sensor into one of four outcomes, and the order of the tests matters. A list-only
// sensor gets just SensorListChanged, whatever its rate abilities; one whose rate cannot change
// gets CanRecordChanged, as does the unrecorded id; the others run through scope mode, target
// rule, SensorAdded and twin naming.
void ExperimentControlViewModel::OnSensorAdded(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args)
{
    if (!m_sensorEventsEnabled || args.sensor == nullptr)
        return;
    Drosk::ISensor& sensor = *args.sensor;
    if (IsListOnlySensor(sensor)) {
        PushEvent("SensorListChanged",
                  FormatEventBody("SensorEUID: \"%1\",Added: true", {EuidTextOf(sensor.GetUuid())}));
        return;
    }
    if (!CanChangeSampleRate(sensor)) {
        PushEvent("CanRecordChanged", FormatEventBody("CanStartRecording: %1", {CanStartDigit()}));
        // A photogate timer fails CanChangeSampleRate like a digital sensor does, but the page
        // also gets fresh sampling options for it.
        if (sensor.IsPhotogateTimer())
            PushSamplingOptionsUpdated();
        return;
    }
    if (sensor.GetId() == kUnrecordedSensorId) {
        PushEvent("CanRecordChanged", FormatEventBody("CanStartRecording: %1", {CanStartDigit()}));
        return;
    }
    // While a scope view is open the sensor is either switched off or given a scope rate. This
    // comes before the texts for the push are built. A sensor switched off here is still announced
    // with SensorAdded.
    if (m_scopeViewCount > 0) {
        if (IsSwitchedOffInScopeMode(sensor))
            sensor.SetActive(false);
        else
            AdjustSampleRateForScope(sensor.GetUuid());
    }
    // Read before the target rule touches the settings, whereas the sampling option texts in the
    // push are built after it. Moving the rule below the push would send the page options that
    // predate it.
    const ScriptFragment canStart = CanStartWord();
    ApplyTargetRuleForAddedSensor(sensor);
    PushEvent("SensorAdded",
              FormatEventBody("  SamplingOptions: %1, SensorSamplingOptions: %2, CanStartRecording: %3 , "
                              "SensorCapabilities: %4 , IsBLESensor: %5",
                              {ScriptFragment{BuildSamplingOptionsText()},
                               ScriptFragment{BuildSensorSamplingOptionsText(sensor)}, canStart,
                               ScriptFragment{BuildSensorCapabilitiesText(sensor)}, IsWirelessSensorId(sensor.GetId()) ? 1 : 0}));
    // Only the second of a kind makes the first one need its qualifier.
    const Drosk::ISensor* onlyTwin = nullptr;
    // With one earlier sensor of the same id twins ends at 1, and that sensor is pushed with its
    // qualifier. With two earlier ones it ends at 2 and nothing is pushed.
    int twins = 0;
    for (const Drosk::ISensor* other : RateSensors(hardware)) {
        // The address test keeps the new sensor from counting as its own twin if the hardware
        // already lists it; the id test finds sensors of the same kind.
        if (other != &sensor && !IsListOnlySensor(*other) && other->GetId() == sensor.GetId()) {
            onlyTwin = other;
            ++twins;
        }
    }
    // A count of 1 means onlyTwin was assigned exactly once, so it is not null. The true asks for
    // the qualifier without another twin test.
    if (twins == 1)
        PushSensorNamingChanged(onlyTwin, true);
}

// Chooses what drives the rate from the number of rate sensors the user has turned on. One makes
// the new sensor the target; two, with no shared-rate interface involved, switch to the common
// rate; two or more with such an interface make the new sensor the target if none is set. Anything
// else, such as three sensors on ordinary interfaces, leaves the settings alone.
void ExperimentControlViewModel::ApplyTargetRuleForAddedSensor(const Drosk::ISensor& sensor)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (control == nullptr || hardware == nullptr)
        return;
    int turnedOn = 0;
    bool onSharedRateInterface = false;
    for (const Drosk::ISensor* rateSensor : RateSensors(*hardware)) {
        // List-only sensors and those the user has turned off do not count, so they cannot push
        // the number past a threshold below.
        if (IsListOnlySensor(*rateSensor) || !rateSensor->IsUserTurnedOn())
            continue;
        ++turnedOn;
        const Drosk::IInterface* interface = rateSensor->GetInterface();
        // Once true it stays true: a single counted sensor on such an interface is enough.
        onSharedRateInterface |= interface != nullptr && interface->GetType() == kSharedRateInterfaceType;
    }
    ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
    if (turnedOn == 1) {
        settings.SetTargetSensor(sensor.GetUuid());
    } else if (turnedOn == 2 && !onSharedRateInterface) {
        // If the settings do not allow a common rate nothing changes, since the next branch is not
        // tried after this one. The target is left as it was.
        if (settings.CanUseCommonSamplingRate())
            settings.SetUseCommonSamplingRate(true);
    } else if (turnedOn >= 2 && onSharedRateInterface && settings.GetTargetSensor().isNull()) {
        settings.SetTargetSensor(sensor.GetUuid());
    }
}

// Does not test m_sensorEventsEnabled, so it also reaches a page that has not asked for the list.
// A null sensor still sends the event, with an empty body.
void ExperimentControlViewModel::PushSensorNamingChanged(const Drosk::ISensor* sensor, bool alwaysQualify)
{
    std::string body;
    if (sensor != nullptr) {
        body = FormatEventBody("sensorEUID: \"%1\"", {EuidTextOf(sensor->GetUuid())});
        // The qualifier key is sent even when its text is empty, so a sensor without a twin is
        // told with an empty qualifier instead of a missing one.
        const QString qualifier =
            alwaysQualify || HasTwin(*sensor) ? GetMeasurementLabelWithUnits(sensor) : QString();
        body += FormatEventBody(", qualifier: \"%1\"", {qualifier});
    }
    PushEvent("SensorIDNameChanged", body);
}

void ExperimentControlViewModel::OnSensorNamingChanged(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    PushSensorNamingChanged(args.sensor, false);
}

void ExperimentControlViewModel::OnMeasurementAdded(Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs& args)
{
    // Internal measurements stay hidden from the page both here and on removal, so it is not told
    // of the removal of one it never heard of.
    if (!m_sensorEventsEnabled || args.measurement == nullptr || args.measurement->IsInternal())
        return;
    PushEvent("MeasurementAdded",
              FormatEventBody("%1:%2", {"MeasurementOptions",
                                        ScriptFragment{MakeMeasurementOptions(args.measurement->GetUuid()).ToText()}}));
}

void ExperimentControlViewModel::OnMeasurementRemoved(Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs& args)
{
    if (!m_sensorEventsEnabled || args.measurement == nullptr || args.measurement->IsInternal())
        return;
    // A measurement may have no sensor. The null id is then sent in its place, so both keys are
    // present in the event.
    const Drosk::ISensor* sensor = args.measurement->GetSensor();
    PushEvent("MeasurementRemoved",
              FormatEventBody("%1:%2,%3:%4",
                              {"SensorEUID", ScriptFragment{QuotedUuidText(sensor != nullptr ? sensor->GetUuid() : QUuid())},
                               "MeasurementEUID", ScriptFragment{QuotedUuidText(args.measurement->GetUuid())}}));
}

void ExperimentControlViewModel::OnChannelPlugChanged(Drosk::IDrosk&, Drosk::ChannelEventArgs& args)
{
    const Drosk::IInterfaceChannel* channel = args.channel;
    // A channel that holds a sensor is left out; only plug changes on channels without one are
    // told here.
    if (channel == nullptr || channel->GetSensor() != nullptr)
        return;
    const Drosk::IInterface* interface = channel->GetInterface();
    const int number = channel->GetIndex();
    // On an interface of type 22, channels 6 and 7 pass and channel 5 does not. The event has no
    // body, so the page learns that a plug changed but not which one.
    if (interface != nullptr && interface->GetType() == kMultiPortInterfaceType &&
        (number == kFirstPlugChannel || number == kSecondPlugChannel))
        PushEvent("ChannelPlugChanged", "");
}

// The callers must have checked args.interface, which is dereferenced at once. args.state carries
// the device type and decides the name, the output and the accessory lookup.
void ExperimentControlViewModel::PushAccessoryEvent(const Drosk::AccessoryChangedEventArgs& args, bool connected)
{
    const Drosk::IInterface& interface = *args.interface;
    const AccessoryKind kind = AccessoryKindOf(args.state);
    const QString kindName = kind.stringId != 0 ? StringTable::GetString(kind.stringId) : QString();
    const QString name = FormatNameWithChannel(kindName, interface.GetSerialNumber(), true, false);
    const QVector<Drosk::IOutput*> outputs = kind.hasOutput ? interface.GetOutputs() : QVector<Drosk::IOutput*>();
    // Only the first output is named. No outputs, or a null first one, gives an empty outputID.
    const std::string outputId =
        !outputs.isEmpty() && outputs.front() != nullptr ? EuidTextOf(outputs.front()->GetUuid()) : std::string();
    std::string body = FormatEventBody("name: \"%1\", deviceID: \"%2\", deviceType: %3, outputID: \"%4\"",
                                       {name, EuidTextOf(interface.GetUuid()), args.state, outputId});
    // refCount is sent for a disconnection only. It is the use count of the first accessory's
    // asset, or 0 when there is no such accessory or it has no asset.
    if (!connected) {
        const QVector<Drosk::IOutput*> accessories = interface.GetAccessories(args.state);
        Drosk::IHardwareAsset* asset =
            !accessories.isEmpty() && accessories.front() != nullptr ? accessories.front()->GetHardwareAsset() : nullptr;
        body += FormatEventBody(", refCount: %1", {static_cast<long long>(asset != nullptr ? asset->GetUseCount() : 0)});
    }
    PushEvent(connected ? "AccessoryConnected" : "AccessoryDisconnected", body);
}

void ExperimentControlViewModel::OnAccessoryConnected(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args)
{
    if (m_sensorEventsEnabled && args.interface != nullptr)
        PushAccessoryEvent(args, true);
}

void ExperimentControlViewModel::OnAccessoryDisconnected(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args)
{
    if (m_sensorEventsEnabled && args.interface != nullptr)
        PushAccessoryEvent(args, false);
}

void ExperimentControlViewModel::OnRunParameterChanged(ZData::IDataParameterControl&,
                                                       ZData::ZDataParameterValueChangedEventArgs& args)
{
    // Runs the page has not heard of yet are named when they are created.
    if (args.groupKind != kRunParameterGroup || args.parameterID != RunNameParameterID ||
        args.rowNumber > m_announcedRunNumber)
        return;
    // With m_announcedRunNumber at 3, a new name for run 2 or 3 gets here and one for run 4 does
    // not.
    PushEvent("RunRenamed", FormatEventBody("RunNumber: %1,RunName: \"%2\"",
                                            {args.rowNumber, args.newValue.toString()}));
}

// Runs in a fixed order: the rate moves to the new sensor, the base class handles the replacement,
// then the page hears MeasurementReplaced. That last push does not depend on whether a rate was
// moved.
void ExperimentControlViewModel::OnDataSourceReplaced(ZData::IRepository& repository,
                                                      ZData::ZDataSourceReplacedEventArgs& args)
{
    Drosk::ISensor* previous = HardwareSensorOfColumn(repository, args.oldId);
    Drosk::ISensor* next = HardwareSensorOfColumn(repository, args.newId);
    // The rate moves only between two sensors the settings know; a column
    // without a hardware sensor has no rate to give or take.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance();
        control != nullptr && previous != nullptr && next != nullptr) {
        ExperimentControls::SensorSettingsCollection& sensors =
            control->GetActiveExperimentSettings().GetSensorSettingsCollection();
        // A sensor without an entry gives null. Both entries must exist, or neither the rate nor
        // the options push happens.
        ExperimentControls::ISensorSettings* from = sensors.value(previous->GetUuid(), nullptr);
        ExperimentControls::ISensorSettings* to = sensors.value(next->GetUuid(), nullptr);
        if (from != nullptr && to != nullptr) {
            to->SetSamplingRate(from->GetSamplingRate(), false);
            PushSamplingOptionsUpdated();
        }
    }
    ViewModelBase::OnDataSourceReplaced(repository, args);
    PushEvent("MeasurementReplaced",
              FormatEventBody("%1:%2,%3:%4,%5:'%6'",
                              {"FromDataSourceID", ScriptFragment{QuotedUuidText(args.oldId)}, "ToDataSourceID",
                               ScriptFragment{QuotedUuidText(args.newId)}, "ToMeasurementName", args.longName}));
}

// A deletion of another type, or one without a source, stops here and does not reach the base
// class handler.
void ExperimentControlViewModel::OnDataSourceDeleted(ZData::IRepository& repository,
                                                     ZData::ZDataSourceDeletedEventArgs& args)
{
    if (args.source != nullptr && IsAnnouncedDeletionType(args.source->GetDataSourceType()))
        ViewModelBase::OnDataSourceDeleted(repository, args);
}
