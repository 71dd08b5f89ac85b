/*
 * Connects each section of the workbook's main document to the library object that owns it,
 * looking the owner up afresh in each call and skipping it when the lookup gives null. Most
 * methods only forward the XML element. The signal generator, the old fan element and the
 * experiment settings need work here, because their state has to be turned into attributes or
 * applied to live outputs. The fan setting is the one piece of state kept here, in a process-wide
 * static. LoadHardware has to run before LoadSigGenState, which starts from the record that
 * LoadHardware refreshed.
 */
#include "app/bridge/workbook/WorkbookLibrarySections.h"

#include "app/engine/DataEngineController.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/DeviceStateStoreAccessories.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/support/XmlAttributes.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZNumberedObjectID.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IOutput.h"

#include <QtXml/QDomElement>

#include <cmath>

namespace {

// These names are part of the saved workbook format: changing one makes the values in existing
// workbooks unreadable. EnableOnRecord is used for both the signal generator and the old fan
// element.
const QString kRecordVoltageAttribute = QStringLiteral("RecordVoltage");
const QString kRecordCurrentAttribute = QStringLiteral("RecordCurrent");
const QString kEnableOnRecordAttribute = QStringLiteral("EnableOnRecord");
const QString kMaximumFrequencyAttribute = QStringLiteral("MaximumFrequency");
const QString kThrustAttribute = QStringLiteral("Thrust");

}  // namespace

// The pointer is looked up on each call and not cached, so a caller gets null as soon as the
// engine has no hardware manager to offer.
Drosk::IDrosk* WorkbookLibrarySections::Hardware()
{
    DataEngineController* controller = DataEngineController::Instance();
    return controller == nullptr ? nullptr : controller->Libraries().GetHardware();
}

QuarvoLibShim* WorkbookLibrarySections::Shim()
{
    DataEngineController* controller = DataEngineController::Instance();
    return controller == nullptr ? nullptr : controller->Libraries().GetLibraryShim();
}

void WorkbookLibrarySections::StopSampling()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control != nullptr && control->IsSampling())
        control->Stop();
}

void WorkbookLibrarySections::SaveNameFactory(QDomElement& element)
{
    ZNumberedObjectID::SaveRegistry(element);
}

void WorkbookLibrarySections::SaveHardware(QDomElement& element)
{
    // The steps belong together: the flag is set before the settings are written, and
    // ResumeDetection afterwards clears the workbook mode again. An early return between them
    // would leave the hardware manager in that mode.
    Drosk::IDrosk* hardware = Hardware();
    if (hardware == nullptr)
        return;
    hardware->SetRemoveRestoredSensors(true);
    hardware->SaveSettings(element);
    hardware->ResumeDetection();
}

void WorkbookLibrarySections::SaveRepository(QDomElement& element)
{
    if (ZDataRepository* repository = ZDataRepository::Instance())
        repository->SaveToXml(element);
}

void WorkbookLibrarySections::SaveCalculations(QDomElement& element)
{
    if (ZCalcManager* calculations = ZCalcManager::Instance())
        calculations->SaveToXml(element);
}

void WorkbookLibrarySections::SaveExperimentControl(QDomElement& element)
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->SaveToXml(element);
}

void WorkbookLibrarySections::SaveViewModels(QDomElement& element)
{
    if (ViewModelHandler::HasInstance())
        ViewModelHandler::Instance()->SaveViewModels(element);
}

// Without a shim the element stays empty but is still in the document, so a later load finds it
// present and reads it as both recordings off and mode 0.
void WorkbookLibrarySections::SaveSigGenState(QDomElement& element)
{
    QuarvoLibShim* shim = Shim();
    if (shim == nullptr)
        return;
    const QLSSigGenOutput& record = shim->GetSigGenOutput();
    WriteBoolAttribute(element, kRecordVoltageAttribute, record.recordVoltage);
    WriteBoolAttribute(element, kRecordCurrentAttribute, record.recordCurrent);
    // Only one mode is remembered, as a yes or no. Mode 2 is saved as true, and any other mode is
    // saved as false and comes back as 0.
    WriteBoolAttribute(element, kEnableOnRecordAttribute, record.outputState == kEnableOnRecordMode);
    WriteDoubleAttribute(element, kMaximumFrequencyAttribute, record.maximumFrequency);
}

bool WorkbookLibrarySections::HasDeviceState()
{
    return DeviceStateStore::Instance().HasStateToSave();
}

void WorkbookLibrarySections::SaveDeviceState(QDomElement& element)
{
    DeviceStateStore::Instance().SaveToXml(element);
}

void WorkbookLibrarySections::LoadNameFactory(const QDomElement& element)
{
    ZNumberedObjectID::LoadRegistry(element);
}

void WorkbookLibrarySections::LoadHardware(const QDomElement& element)
{
    // The settings go first so that the refresh below sees the output as they left it. The two
    // owners are checked apart, so the record is refreshed even when there is no hardware manager.
    if (Drosk::IDrosk* hardware = Hardware())
        hardware->LoadSettings(element);
    if (QuarvoLibShim* shim = Shim())
        shim->GetSigGenOutput().RefreshFromOutput();
}

void WorkbookLibrarySections::LoadExperimentControl(const QDomElement& element)
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->LoadFromXml(element);
}

void WorkbookLibrarySections::LoadRepository(const QDomElement& element)
{
    if (ZDataRepository* repository = ZDataRepository::Instance())
        repository->LoadFromXml(element);
}

void WorkbookLibrarySections::LoadCalculations(const QDomElement& element)
{
    if (ZCalcManager* calculations = ZCalcManager::Instance())
        calculations->LoadFromXml(element);
}

void WorkbookLibrarySections::LoadViewModels(const QDomElement& element)
{
    ViewModelHandler::LoadViewModelsWithInstance(element);
}

// Restores the record first and then brings the live output in line with it. The flags start as
// false rather than from the record, so that a setting of the previous workbook does not carry
// over.
void WorkbookLibrarySections::LoadSigGenState(const QDomElement& element)
{
    QuarvoLibShim* shim = Shim();
    if (shim == nullptr)
        return;
    QLSSigGenOutput& record = shim->GetSigGenOutput();
    bool recordVoltage = false;
    bool recordCurrent = false;
    bool enableOnRecord = false;
    ReadBoolAttribute(element, kRecordVoltageAttribute, recordVoltage);
    ReadBoolAttribute(element, kRecordCurrentAttribute, recordCurrent);
    ReadBoolAttribute(element, kEnableOnRecordAttribute, enableOnRecord);
    double maximumFrequency = record.maximumFrequency;
    // A missing or non-finite frequency keeps the one the refresh just set.
    if (ReadDoubleAttribute(element, kMaximumFrequencyAttribute, maximumFrequency) && std::isfinite(maximumFrequency))
        record.maximumFrequency = maximumFrequency;
    record.recordVoltage = recordVoltage;
    record.recordCurrent = recordCurrent;
    // Without an output the flags are still stored in the record, but no sensor is restored and no
    // mode is set.
    if (record.output != nullptr) {
        shim->RestoreOutputSensor(*record.output, QuarvoLibShim::kOutputVoltageSensorId, kVoltageChannel, recordVoltage);
        shim->RestoreOutputSensor(*record.output, QuarvoLibShim::kOutputCurrentSensorId, kCurrentChannel, recordCurrent);
    }
    record.outputState = enableOnRecord ? kEnableOnRecordMode : 0;
    // The mode is set last, once both recording sensors have been restored.
    if (record.output != nullptr)
        record.output->SetOutputMode(record.outputState);
}

// One instance for the whole process, returned by reference, so that a change made through it is
// seen by later callers. It has no lock and relies on use from the data-engine thread.
WorkbookLibrarySections::LegacyFanSetting& WorkbookLibrarySections::LegacyFan()
{
    static LegacyFanSetting setting;
    return setting;
}

void WorkbookLibrarySections::LoadAirvaneState(const QDomElement& element)
{
    LegacyFanSetting& setting = LegacyFan();
    // A workbook without the element drops a setting still waiting from an earlier one. Thrust and
    // enableOnRecord keep their old values, which do not count while pending is false.
    if (element.isNull()) {
        setting.pending = false;
        return;
    }
    Drosk::IDrosk* hardware = Hardware();
    const Drosk::IOutput* fan = CartAccessories::FindFanOutput(hardware, QUuid());
    // Marked as pending before anything is tried: with no fan present, or when the store does not
    // take the setting, it stays that way for a later attempt.
    setting.pending = true;
    ReadDoubleAttribute(element, kThrustAttribute, setting.thrust);
    ReadBoolAttribute(element, kEnableOnRecordAttribute, setting.enableOnRecord);
    if (fan == nullptr)
        return;
    const int mode = setting.enableOnRecord ? AccessoryOutputState::kEnableOnRecordMode : 0;
    // For example, an element with Thrust 60 and EnableOnRecord true hands over thrust 60 and the
    // accessory's enable-on-record mode; a false flag hands over mode 0.
    if (DeviceStateStore::Instance().ApplyLegacyFanState(fan->GetUuid(), setting.thrust, mode, hardware))
        setting.pending = false;
}

void WorkbookLibrarySections::LoadDeviceState(const QDomElement& element)
{
    DeviceStateStore::Instance().LoadFromXml(element, Hardware());
}

void WorkbookLibrarySections::ReactivateExperimentSettings()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return;
    // The id is read before the settings are cleared below, since afterwards it would be 0. An id
    // of 0 here means that the workbook activated no settings.
    const int id = control->GetActiveExperimentSettings().GetId();
    if (id == 0) {
        // Without settings nothing could be recorded until a reset.
        if (DataEngineController* engine = DataEngineController::Instance())
            engine->ActivateWorkbookPageSettings(true);
        return;
    }
    // Passing through 0 makes the second call a real change of id instead of a repeat of the one
    // already active.
    control->SetActiveExperimentSettings(0);
    control->SetActiveExperimentSettings(id);
}

// Used when a read fails before any section is loaded, so the hardware manager is not left paused.
void WorkbookLibrarySections::ResumeDetection()
{
    if (Drosk::IDrosk* hardware = Hardware())
        hardware->ResumeDetection();
}
