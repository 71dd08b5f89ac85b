#pragma once

#include "app/engine/IDataEngineLibraries.h"

#include <memory>

class QuarvoLibShim;

// The program's libraries for the data engine: the library shim, whose
// construction starts the process's hardware manager (with the serial layer
// installed before it and removed after its teardown), and the process's
// experiment controller. Used on the data-engine thread only.
class DataEngineLibraries final : public IDataEngineLibraries {
public:
    DataEngineLibraries();
    ~DataEngineLibraries() override;

    bool HasLibraryShim() const override { return m_shim != nullptr; }
    void CreateLibraryShim() override;
    void ResetLibraryShim() override;
    void DeleteLibraryShim() override;
    QuarvoLibShim* GetLibraryShim() override { return m_shim.get(); }
    Drosk::IDrosk* GetHardware() override;
    // The manager's restore, then the program's own hardware settings.
    void RestoreSavedHardware() override;

    void InitializeExperimentControl() override;
    void ResetExperimentControl() override;
    void DisconnectExperimentControl() override;
    void ActivateExperimentSettings(const ZNumberedObjectID& page) override;
    void SetSensorSettingsFollow(bool follow) override;
    void SetActiveSettingsTargetSwitch(bool on) override;

private:
    std::unique_ptr<QuarvoLibShim> m_shim;
    bool m_serialLayerInstalled = false;
};
