#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

class QuarvoLibShim;

namespace Drosk {
class IDrosk;
class IInterface;
class MeltTempCommandEventArgs;
}  // namespace Drosk

// The page's melting-point module: a wireless melting-temperature apparatus
// that runs a temperature profile, with a camera whose pictures are kept as
// snapshots of the experiment. The handler keeps the module's state between
// requests (the chosen sensor, the profile, the picture column, the last
// completed step), hands the profile to the apparatus and turns its
// melt-temperature events into page events sent by the module's id.
//
// Requests of "MeltingpointModuleHandler" are addressed by integer codes and
// run on the data-engine thread, as the hardware events do; the state needs
// no lock. Every request gets one reply: a text method, params that are not
// an object, or a parameter missing or of the wrong kind answer null.
class MeltingpointModuleHandler : public ZEventHandlerHost {
public:
    static inline const QString kDefaultProfile = QStringLiteral("5:250;1:600;2;3:10;0:1200,270;4");

    // The shim of the running engine, asked on every request (null while
    // the engine has none).
    using ShimSource = std::function<QuarvoLibShim*()>;

    // The dispatcher's entry: the process-wide handler over the engine's
    // shim, made by the first request.
    static void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);

    explicit MeltingpointModuleHandler(ShimSource shim);
    ~MeltingpointModuleHandler() override;
    MeltingpointModuleHandler(const MeltingpointModuleHandler&) = delete;
    MeltingpointModuleHandler& operator=(const MeltingpointModuleHandler&) = delete;

    void HandleRequest(const JSONRPCRequest& request, HandlerCallback& out);
    // The apparatus's events: step completions, prompts, picture taking,
    // the end of calibration and cooling down, the end of the profile.
    void OnMeltTempCommand(Drosk::IDrosk& hardware, Drosk::MeltTempCommandEventArgs& args);

    // ---- state, for tests ----
    QUuid SensorEUID() const { return m_sensorEUID; }
    QUuid VideoMeasEUID() const { return m_videoMeasEUID; }
    const QString& Profile() const { return m_profile; }
    int CurrentProfileStepIndex() const { return m_currentProfileStepIndex; }
    bool IsProfilePending() const { return m_profilePending; }
    QUuid ModuleId() const { return m_moduleId; }

private:
    // The codes' work; each answers the reply's result, null when there is
    // nothing to answer.
    JsonValue GetModuleState(const QUuid& sensorId);
    JsonValue SetProfile(const QUuid& sensorId, const QString& profile);
    void StartProfile(const QUuid& sensorId);
    JsonValue SetCamera(const QString& cameraName);
    void SetCooldown(const QUuid& sensorId, bool enable);
    void SetCalibration(const QUuid& sensorId, bool enable);
    // Starts the operation on the sensor's interface, or stops the one it
    // runs.
    void StartOrStop(const QUuid& sensorId, bool enable, bool (Drosk::IInterface::*start)());
    JsonValue GetModuleId();
    void CaptureImage(const std::string& encodedImage);
    JsonValue LightLevelReply(const QUuid& sensorId) const;
    void RestoreModuleState(const QString& profile, const QUuid& videoMeasEUID, const QUuid& sensorId);
    void ResetModule();

    JsonValue RunMethod(int code, const JsonObject& params);
    JsonObject ModuleState() const;
    QuarvoLibShim* Shim() const;
    // Subscribes to the melt-temperature commands of the shim's hardware
    // manager, once there is one.
    void FollowHardware();
    void PushModuleEvent(const char* name, const std::string& body) const;

    ShimSource m_shim;
    QUuid m_sensorEUID;
    QUuid m_videoMeasEUID;
    QString m_profile = kDefaultProfile;
    int m_currentProfileStepIndex = -1;
    bool m_profilePending = true;
    QUuid m_moduleId;
};
