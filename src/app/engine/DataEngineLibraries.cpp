#include "app/engine/DataEngineLibraries.h"

#include "app/engine/shim/DefaultHardwareSettings.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "data/values/ZNumberedObjectID.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/wired/serial/SerialLayer.h"

DataEngineLibraries::DataEngineLibraries() = default;

DataEngineLibraries::~DataEngineLibraries()
{
    DeleteLibraryShim();
}

void DataEngineLibraries::CreateLibraryShim()
{
    if (m_shim)
        return;
    // The manager the shim makes finds its serial ports and classic
    // Bluetooth scanner as it starts.
    if (!QuarvoHardware::IsRunning()) {
        InstallSerialLayer();
        m_serialLayerInstalled = true;
    }
    m_shim = std::make_unique<QuarvoLibShim>();
}

void DataEngineLibraries::ResetLibraryShim()
{
    if (!m_shim)
        return;
    m_shim->Reset();
    // The reset removed every interface: the computer's own sensors come
    // back for the new workbook as at the start.
    if (Drosk::IDrosk* hardware = GetHardware())
        DefaultHardwareSettings::Restore(*hardware);
}

void DataEngineLibraries::DeleteLibraryShim()
{
    if (!m_shim)
        return;
    // The manager goes with the shim that made it, after the shim let go of
    // its events.
    const bool ownsManager = m_shim->GetHardware() != nullptr && m_shim->GetHardware() == QuarvoHardware::Instance();
    m_shim.reset();
    if (ownsManager)
        QuarvoHardware::DestroyInstance();
    if (m_serialLayerInstalled) {
        RemoveSerialLayer();
        m_serialLayerInstalled = false;
    }
}

Drosk::IDrosk* DataEngineLibraries::GetHardware()
{
    return m_shim ? m_shim->GetHardware() : nullptr;
}

void DataEngineLibraries::RestoreSavedHardware()
{
    Drosk::IDrosk* hardware = GetHardware();
    if (hardware == nullptr)
        return;
    hardware->RestoreHardware();
    DefaultHardwareSettings::Restore(*hardware);
}

void DataEngineLibraries::InitializeExperimentControl()
{
    ZExperimentControl::Instance()->Initialize();
}

void DataEngineLibraries::ResetExperimentControl()
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->Reset();
}

void DataEngineLibraries::DisconnectExperimentControl()
{
    // Deletes the controller at its end.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->Disconnect();
}

void DataEngineLibraries::ActivateExperimentSettings(const ZNumberedObjectID& page)
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    control->AddExperimentSettings(page.GetNumber(), false);
    control->SetActiveExperimentSettings(page.GetNumber());
}

void DataEngineLibraries::SetSensorSettingsFollow(bool follow)
{
    ZExperimentControl::Instance()->SetControllerOptionA(follow);
}

void DataEngineLibraries::SetActiveSettingsTargetSwitch(bool on)
{
    // The switch whose setter also clears the settings' target sensor.
    ZExperimentControl::Instance()->GetActiveExperimentSettings().SetUseCommonSamplingRate(on);
}
