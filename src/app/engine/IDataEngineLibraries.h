#pragma once

class QuarvoLibShim;
class ZNumberedObjectID;

namespace Drosk {
class IDrosk;
}

// The libraries the data engine starts that come from other parts of the
// program than the data and calculator libraries: the library shim (whose
// construction starts the hardware manager) and the experiment controller.
// The controller reaches them only through this face, on the data-engine
// thread, so that each can be supplied by its own library.
class IDataEngineLibraries {
public:
    virtual ~IDataEngineLibraries() = default;

    // The library shim; each does nothing when there is none (or one already).
    virtual bool HasLibraryShim() const = 0;
    virtual void CreateLibraryShim() = 0;
    virtual void ResetLibraryShim() = 0;
    // Stops the hardware manager with it.
    virtual void DeleteLibraryShim() = 0;
    // Null while there is none.
    virtual QuarvoLibShim* GetLibraryShim() { return nullptr; }
    // The hardware manager, null while there is none.
    virtual Drosk::IDrosk* GetHardware() = 0;
    // Engine start: the hardware is restored afresh with the saved set-up.
    virtual void RestoreSavedHardware() = 0;

    // The experiment controller's major-subsystem operations.
    virtual void InitializeExperimentControl() = 0;
    virtual void ResetExperimentControl() = 0;
    // Stops any run and unsubscribes the controller.
    virtual void DisconnectExperimentControl() = 0;
    // Adds the experiment settings of the page and makes them the active ones.
    virtual void ActivateExperimentSettings(const ZNumberedObjectID& page) = 0;
    // The controller's option that experiment settings read when their sensor
    // settings change.
    virtual void SetSensorSettingsFollow(bool follow) = 0;
    // The active settings' switch whose setter also clears their target sensor.
    virtual void SetActiveSettingsTargetSwitch(bool on) = 0;
};
