/*
 * Answers the page's coded requests for the melting-point module and turns the apparatus's events
 * into page events. A request runs from OnDispatch to HandleRequest, which makes sure the hardware
 * is followed, and on to RunMethod, which reads the parameters and picks the work. Hardware events
 * enter at OnMeltTempCommand and leave through PushModuleEvent. Both paths share the members:
 * requests set the sensor, profile and module id, events move the step index, and ModuleState
 * reports most of this to the page.
 */
#include "app/engine/meltingpoint/MeltingpointModuleHandler.h"

#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/PageScriptText.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/meltingpoint/MeltingPointSensors.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "core/events/ZDelegate.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"

#include <optional>

namespace {

using MeltTempCommandDelegate = ZTwoArgDelegate<MeltingpointModuleHandler, MeltingpointModuleHandler, Drosk::IDrosk&,
                                                Drosk::MeltTempCommandEventArgs&>;

// The apparatus's event kinds.
constexpr int kPromptStep = 2;
constexpr int kStartSnapshotsStep = 3;
constexpr int kStopSnapshotsStep = 4;
// Codes 6 to 9 belong to calibration and cooldown, not to a profile, so the event handler returns
// on them before it touches the step index.
constexpr int kCalibrationStarted = 6;
constexpr int kCooldownStarted = 7;
constexpr int kCalibrationComplete = 8;
constexpr int kCooldownComplete = 9;
constexpr int kProfileEnded = 10;

constexpr int kNoLightLevel = -1;

// The request's required parameters by kind; a missing or mistyped one is
// logged once, naming the code and the key, and the request answers null.
class MeltingpointParams {
public:
    // Keeps a reference to the parameters, not a copy, so a reader must not outlive the request it
    // was made for.
    MeltingpointParams(int code, const JsonObject& params) : m_code(code), m_params(params) {}

    std::optional<QUuid> Id(std::string_view key)
    {
        const std::string* text = Text(key);
        // Only a missing or mistyped parameter gives nullopt. Text that is present counts as
        // given, whatever ParseEuid makes of it.
        return text != nullptr ? std::optional<QUuid>(HandlerParams::ParseEuid(*text)) : std::nullopt;
    }
    std::optional<QString> QText(std::string_view key)
    {
        const std::string* text = Text(key);
        return text != nullptr ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
    }
    const std::string* Text(std::string_view key)
    {
        const std::string* text = HandlerParams::Text(m_params, key);
        if (text == nullptr)
            Refuse(key);
        return text;
    }
    std::optional<bool> Flag(std::string_view key)
    {
        const std::optional<bool> flag = HandlerParams::Flag(m_params, key);
        if (!flag)
            Refuse(key);
        return flag;
    }
    // A number that fits an int once truncated.
    std::optional<int> Integer(std::string_view key)
    {
        const std::optional<int> number = HandlerParams::Integer(m_params, key);
        if (!number)
            Refuse(key);
        return number;
    }

private:
    void Refuse(std::string_view key) const
    {
        // A string_view need not end in a zero byte, so the key is printed with an explicit
        // length, which "%.*s" takes as an int.
        qWarning("MeltingpointModuleHandler::HandleRequest: code %d: \"%.*s\" missing or of the wrong kind", m_code,
                 static_cast<int>(key.size()), key.data());
    }

    int m_code;
    const JsonObject& m_params;
};

// Looks the shim up anew on each call and holds nothing, so the handler never works with a shim
// remembered from an earlier engine. Null while there is no engine.
QuarvoLibShim* EngineShim()
{
    DataEngineController* engine = DataEngineController::Instance();
    return engine != nullptr ? engine->Libraries().GetLibraryShim() : nullptr;
}

}  // namespace

void MeltingpointModuleHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    // Made on the data-engine thread by the first request; lives to the end
    // of the process.
    static MeltingpointModuleHandler handler(&EngineShim);
    handler.HandleRequest(request, out);
}

MeltingpointModuleHandler::MeltingpointModuleHandler(ShimSource shim) : m_shim(std::move(shim))
{
    // Subscribes at once when the hardware manager already exists. When it does not, the call in
    // HandleRequest makes up for it later.
    FollowHardware();
}

// The host base unhooks the melt-temperature subscription; a hardware
// manager that went first has dropped it already.
MeltingpointModuleHandler::~MeltingpointModuleHandler() = default;

QuarvoLibShim* MeltingpointModuleHandler::Shim() const
{
    // Calling an empty std::function would throw, so a handler made without a source answers null,
    // as one whose engine is not running does.
    return m_shim ? m_shim() : nullptr;
}

void MeltingpointModuleHandler::FollowHardware()
{
    // The event ignores a second delegate of the same target and member, and
    // a manager made anew after an engine restart is followed from the next
    // request on.
    const QuarvoLibShim* shim = Shim();
    if (Drosk::IDrosk* hardware = shim != nullptr ? shim->GetHardware() : nullptr)
        hardware->MeltTempCommand.AddHandler(MeltTempCommandDelegate(this, &MeltingpointModuleHandler::OnMeltTempCommand));
}

void MeltingpointModuleHandler::HandleRequest(const JSONRPCRequest& request, HandlerCallback& out)
{
    FollowHardware();
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    // The method is a variant, and get_if gives null when it holds something other than an integer
    // code. In that case, or when params is not an object, RunMethod is skipped but the reply is
    // still sent.
    const std::int32_t* code = std::get_if<std::int32_t>(&request.method);
    if (code == nullptr || !request.params.IsObject())
        qWarning("MeltingpointModuleHandler::HandleRequest: %s", code == nullptr ? "the method is not a code"
                                                                                 : "params is not an object");
    else
        reply.result = RunMethod(*code, request.params.AsObject());
    reply.SendResponse(out);
}

// Maps a code to its work. Cases that leave by break answer null, and that covers both a refused
// parameter and work with nothing to report, such as codes 2, 4, 5, 7, 10 and 11. An unknown code
// also answers null, without a log line.
JsonValue MeltingpointModuleHandler::RunMethod(int code, const JsonObject& params)
{
    MeltingpointParams read(code, params);
    switch (code) {
    case 0:
        if (const auto sensor = read.Id("sensorEUID"))
            return GetModuleState(*sensor);
        break;
    case 1: {
        // Both parameters are read before either is tested, so a request that lacks both gets a
        // log line for each. The other cases with several parameters do the same.
        const auto sensor = read.Id("sensorEUID");
        const auto profile = read.QText("profile");
        if (sensor && profile)
            return SetProfile(*sensor, *profile);
        break;
    }
    case 2:
        if (const auto sensor = read.Id("sensorEUID"))
            StartProfile(*sensor);
        break;
    case 3:
        if (const auto name = read.QText("cameraName"))
            return SetCamera(*name);
        break;
    case 4:
    case 5: {
        const auto sensor = read.Id("sensorEUID");
        const auto enable = read.Flag("enable");
        if (sensor && enable) {
            // Codes 4 and 5 take the same parameters and differ only in the operation: 4 is the
            // cooldown, 5 the calibration.
            if (code == 4)
                SetCooldown(*sensor, *enable);
            else
                SetCalibration(*sensor, *enable);
        }
        break;
    }
    case 6:
        return GetModuleId();
    case 7:
        if (const std::string* image = read.Text("encodedImage"))
            CaptureImage(*image);
        break;
    case 8: {
        const auto sensor = read.Id("sensorEUID");
        const auto level = read.Integer("lightLevel");
        if (sensor && level)
            return LightLevelReply(*sensor);
        break;
    }
    case 9:
        if (const auto sensor = read.Id("sensorEUID"))
            return LightLevelReply(*sensor);
        break;
    case 10: {
        const auto profile = read.QText("profile");
        const auto video = read.Id("videoMeasEUID");
        const auto sensor = read.Id("sensorEUID");
        if (profile && video && sensor)
            RestoreModuleState(*profile, *video, *sensor);
        break;
    }
    case 11:
        ResetModule();
        break;
    default:
        break;
    }
    return JsonValue();
}

// ---- state ----

JsonObject MeltingpointModuleHandler::ModuleState() const
{
    // Reads the sensor named by m_sensorEUID, so callers set that member first. Without a sensor
    // or an interface the two flags are false, while the ids, profile and step index are still
    // reported from the members.
    const Drosk::ISensor* sensor = MeltingPointSensors::SensorOf(Shim(), m_sensorEUID);
    const Drosk::IInterface* interface = sensor != nullptr ? sensor->GetInterface() : nullptr;
    return JsonObject{{"isSensorConnected", sensor != nullptr && sensor->IsConnected()},
                      {"isCooldownActive", interface != nullptr && interface->IsMeltTempCooldownActive()},
                      {"sensorEUID", HandlerParams::EuidText(m_sensorEUID)},
                      {"videoMeasEUID", HandlerParams::EuidText(m_videoMeasEUID)},
                      {"profile", m_profile.toStdString()},
                      {"currentProfileStepIndex", m_currentProfileStepIndex}};
}

JsonValue MeltingpointModuleHandler::GetModuleState(const QUuid& sensorId)
{
    const QuarvoLibShim* shim = Shim();
    // FindMeltingPointSensor may write to the id, so it gets a copy. m_sensorEUID changes only
    // after a sensor was found; a failed search answers an empty object and leaves the module's
    // state alone.
    QUuid found = sensorId;
    if (shim == nullptr || !MeltingPointSensors::FindMeltingPointSensor(*shim, found))
        return JsonObject();
    m_sensorEUID = found;
    // The state is taken before a pending profile is handed over, so the reply describes the
    // apparatus as it was when the page asked.
    const JsonObject state = ModuleState();
    // The flag starts true and ResetModule sets it again, so the first successful state request
    // after either one delivers m_profile to the apparatus. Later requests do not send it again.
    if (m_profilePending) {
        MeltingPointSensors::SetHeatingProfile(*shim, m_sensorEUID, m_profile);
        m_profilePending = false;
    }
    return state;
}

JsonValue MeltingpointModuleHandler::SetProfile(const QUuid& sensorId, const QString& profile)
{
    // The profile is kept even when the apparatus cannot be reached or does not take it, whereas
    // the sensor is adopted only after success. The stored text is the page's own, without the ";"
    // that may be added on sending.
    m_profile = profile;
    const QuarvoLibShim* shim = Shim();
    if (shim == nullptr || !MeltingPointSensors::SetHeatingProfile(*shim, sensorId, m_profile))
        return JsonObject();
    m_sensorEUID = sensorId;
    return ModuleState();
}

void MeltingpointModuleHandler::RestoreModuleState(const QString& profile, const QUuid& videoMeasEUID,
                                                   const QUuid& sensorId)
{
    // The three values are kept first, so the restored state holds even when there is no shim to
    // take the profile.
    m_profile = profile;
    m_videoMeasEUID = videoMeasEUID;
    m_sensorEUID = sensorId;
    if (const QuarvoLibShim* shim = Shim())
        MeltingPointSensors::SetHeatingProfile(*shim, m_sensorEUID, m_profile);
}

void MeltingpointModuleHandler::ResetModule()
{
    // Touches only the handler's own state and sends nothing. The null picture column makes the
    // next SetCamera create a new one, and the pending flag makes the next GetModuleState deliver
    // the default profile. The chosen sensor and the module id stay.
    m_profile = kDefaultProfile;
    m_videoMeasEUID = QUuid();
    m_currentProfileStepIndex = -1;
    m_profilePending = true;
}

JsonValue MeltingpointModuleHandler::GetModuleId()
{
    // Made on first demand and then kept, because page events are addressed by this id: a new one
    // per call would cut the page off from the events it listens for.
    if (m_moduleId.isNull())
        m_moduleId = QUuid::createUuid();
    return HandlerParams::EuidText(m_moduleId);
}

// ---- the apparatus ----

void MeltingpointModuleHandler::StartProfile(const QUuid& sensorId)
{
    // Advancing is also how a profile begins. The request has no result, so a sensor without an
    // interface is passed over in silence.
    if (Drosk::IInterface* interface = MeltingPointSensors::InterfaceOf(Shim(), sensorId))
        interface->AdvanceMeltTempProfile();
}

void MeltingpointModuleHandler::SetCooldown(const QUuid& sensorId, bool enable)
{
    StartOrStop(sensorId, enable, &Drosk::IInterface::StartMeltTempCooldown);
}

void MeltingpointModuleHandler::SetCalibration(const QUuid& sensorId, bool enable)
{
    StartOrStop(sensorId, enable, &Drosk::IInterface::StartMeltTempCalibration);
}

void MeltingpointModuleHandler::StartOrStop(const QUuid& sensorId, bool enable, bool (Drosk::IInterface::*start)())
{
    Drosk::IInterface* interface = MeltingPointSensors::InterfaceOf(Shim(), sensorId);
    if (interface == nullptr)
        return;
    // The start operation comes in as a member pointer, but stopping is shared: "enable" false
    // under code 4 or code 5 calls the same StopMeltTempOperation.
    if (enable)
        (interface->*start)();
    else
        interface->StopMeltTempOperation();
}

JsonValue MeltingpointModuleHandler::LightLevelReply(const QUuid&) const
{
    // The apparatus's interface offers no light-level operation: every
    // sensor reads as one without a light.
    return JsonObject{{"lightLevel", kNoLightLevel}};
}

// ---- page events ----

void MeltingpointModuleHandler::PushModuleEvent(const char* name, const std::string& body) const
{
    IJavascriptSink::NotifyEvent(HandlerParams::EuidText(m_moduleId), name, body);
}

void MeltingpointModuleHandler::OnMeltTempCommand(Drosk::IDrosk&, Drosk::MeltTempCommandEventArgs& args)
{
    // An event names an interface, not a sensor, so the interface's first sensor stands for it.
    // With no interface or an empty list the sensor stays null; nothing is then pushed to the
    // page, but the step index and the end of the profile are still handled.
    const Drosk::ISensor* sensor = nullptr;
    if (args.interface != nullptr) {
        const QVector<Drosk::ISensor*> sensors = args.interface->GetSensorList();
        sensor = sensors.isEmpty() ? nullptr : sensors.first();
    }
    const std::string sensorBody = sensor != nullptr
                                       ? FormatEventBody("SensorUUID:\"%1\"", {HandlerParams::EuidText(sensor->GetUuid())})
                                       : std::string();
    const auto push = [&](const char* name, const std::string& body) {
        if (sensor != nullptr)
            PushModuleEvent(name, body);
    };
    switch (args.code) {
    case kCalibrationComplete:
        push("MeltTempCalibrateComplete", sensorBody);
        return;
    case kCooldownComplete:
        push("MeltTempCooldownComplete", sensorBody);
        return;
    // A started calibration or cooldown is not a profile step, so it neither moves the index nor
    // reaches the page.
    case kCalibrationStarted:
    case kCooldownStarted:
        return;
    default:
        break;
    }
    // Every remaining code counts as a completed step. With code 3 and stepIndex 4, for example,
    // the index becomes 4, the page gets MeltTempProfileStepCompleted with 4, and then
    // MeltTempStartSnapshotting.
    m_currentProfileStepIndex = args.stepIndex;
    // The check in push comes too late here: the arguments are built before the call, and they
    // already dereference the sensor.
    if (sensor != nullptr)
        push("MeltTempProfileStepCompleted",
             FormatEventBody("SensorUUID:\"%1\", CurrentProfileStep: %2",
                             {HandlerParams::EuidText(sensor->GetUuid()), m_currentProfileStepIndex}));
    switch (args.code) {
    case kStartSnapshotsStep:
        push("MeltTempStartSnapshotting", sensorBody);
        break;
    case kStopSnapshotsStep:
        push("MeltTempStopSnapshotting", sensorBody);
        break;
    case kPromptStep:
        push("MeltTempProfilePrompt", sensorBody);
        break;
    case kProfileEnded:
        // The end of the profile also ends data collection, but only through an experiment control
        // that exists already; none is created just to be stopped.
        if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
            control->Stop();
        break;
    default:
        break;
    }
}
