// How the controller follows its spectrometer: interfaces that come, connect,
// go away and come back, the spectrometer's measurements and the module's
// unknown-sample columns, the measurements each page shows, the light
// sources, and the "SpectrometerChanged" and "SpectrometerReady" events.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/bridge/PageScriptText.h"
#include "core/text/ZNumberFormatter.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "experiment/IExperimentControl.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

using namespace Spectrometry;

// The sensor id that CaptureSpectrometerMeasurement asks for; measurements of a sensor with
// another id leave the column ids as they are.
constexpr int kSpectrometerSensor = 3001;
constexpr int kNotConnected = -1;
constexpr int kWirelessConnection = 2;
// A run list that holds just this number counts as having no recorded runs when
// CanSwitchSpectrometer decides whether the spectrometer may be exchanged.
constexpr int kMonitorRunNumber = -2;
constexpr int kColumnDecimals = 3;
// The outputs of the main lamp, in the order they are switched, and the two
// excitation sources of the fluorescence tabs.
constexpr int kMainLampOutputs[] = {0, 7, 3, 4, 5, 6, 7};
constexpr int kFirstExcitationOutput = 1;
constexpr int kSecondExcitationOutput = 2;

const char kChangedEvent[] = "SpectrometerChanged";
const char kReadyEvent[] = "SpectrometerReady";

// An interface passes when SpectrometerRank gives its type a nonzero rank, so a new spectrometer
// type needs a rank before the handlers below react to it. Null gives false, which lets those
// handlers dereference the interface after this test.
bool IsSpectrometer(const Drosk::IInterface* interface)
{
    return interface != nullptr && SpectrometerController::SpectrometerRank(interface->GetType()) != 0;
}

// -1 not connected, 2 wireless, else the interface's connection kind.
int ConnectionTypeOf(const Drosk::IInterface& interface)
{
    // The connection is tested first, so a wireless interface that is not connected reports -1 and
    // not 2.
    if (!interface.IsConnected())
        return kNotConnected;
    return interface.IsWirelessConnection() ? kWirelessConnection : interface.GetConnectionKind();
}

// Sets a fixed format of three decimals on the column, so that 0.5 reads 0.500. A null id, a
// missing repository or an unknown column changes nothing.
void GiveThreeDecimals(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* column = repository && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    if (column == nullptr)
        return;
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(kColumnDecimals);
    column->SetNumberFormatter(formatter);
}

}  // namespace

// The result is more than a label: AttachSpectrometerInterface and SettleCalibrationOnConnect
// compare it with the recorded, recent and last calibrated names. Composing it differently would
// stop a returning spectrometer from being recognised. Null gives an empty string, and a
// QuarvoInterface without a device name falls back on its driver name.
QString SpectrometerController::GetInterfaceDisplayName(const Drosk::IInterface* interface)
{
    if (interface == nullptr)
        return QString();
    const auto* own = dynamic_cast<const QuarvoInterface*>(interface);
    if (own == nullptr)
        return interface->GetName();
    const QString deviceName = own->GetDeviceName();
    return deviceName.isEmpty() ? own->GetDriverName() : deviceName;
}

// ---- hardware events ----

void SpectrometerController::OnInterfaceAdded(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    if (!IsSpectrometer(args.interface))
        return;
    // Outside loading, a new interface is announced but not adopted until it connects. While
    // loading, a configured interface whose connection was lost is dropped first, because
    // AttachSpectrometerInterface adopts an interface only when none is configured.
    if (m_loading) {
        if (m_spectrometerInterface != nullptr && m_connectionState == ConnectionLostWhileLoading) {
            m_spectrometerInterface = nullptr;
            m_spectrometerSettings = nullptr;
        }
        AttachSpectrometerInterface(args.interface, false);
    }
    NotifySpectrometerChanged(0, *args.interface);
}

void SpectrometerController::OnInterfaceConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    if (!IsSpectrometer(args.interface))
        return;
    // Attaching comes before the notice, so that a first spectrometer is already the configured
    // one when the event body is built, and the body then has no part about a different configured
    // device.
    AttachSpectrometerInterface(args.interface, true);
    NotifySpectrometerChanged(2, *args.interface);
}

// The state before the loss is kept in m_previousConnectionState, because
// AttachSpectrometerInterface still has to find NotTheRecordingType there when a spectrometer
// comes back. The interface pointer stays set, so the same interface can connect again without
// being adopted anew.
void SpectrometerController::LoseSpectrometer(Drosk::IInterface& interface)
{
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
        control->Stop();
    m_previousConnectionState = m_connectionState;
    m_connected = false;
    m_connectionState = m_loading ? ConnectionLostWhileLoading : ConnectionLost;
    NotifySpectrometerChanged(3, interface);
}

void SpectrometerController::OnInterfaceDisconnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    // Only the loss of the configured spectrometer stops the experiment and is reported; another
    // interface that disconnects sends no event.
    if (args.interface != nullptr && args.interface == m_spectrometerInterface)
        LoseSpectrometer(*args.interface);
    if (args.interface == m_pendingInterface)
        m_pendingInterface = nullptr;
}

void SpectrometerController::OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs& args)
{
    if (!IsSpectrometer(args.interface))
        return;
    if (args.interface == m_spectrometerInterface) {
        // An interface that is still connected takes the whole path of a loss and reports change
        // 3. One whose loss was handled before reports change 1. In both cases the pointers and
        // the sensor id are cleared afterwards, so the next spectrometer can be adopted.
        if (m_connected)
            LoseSpectrometer(*args.interface);
        else
            NotifySpectrometerChanged(1, *args.interface);
        m_spectrometerInterface = nullptr;
        m_spectrometerSensorId = QUuid();
        m_spectrometerSettings = nullptr;
    } else if (m_spectrometerInterface == nullptr && m_connected) {
        // No interface is configured at this point although the module counts as connected, so the
        // state is corrected without an event.
        m_connected = false;
        m_previousConnectionState = m_connectionState;
        m_connectionState = ConnectionLost;
    }
    // A candidate or pending interface must be forgotten with its removal, or
    // ActivateSpectrometerSensor would later ask a removed interface for its sensors.
    if (args.interface == m_candidateInterface)
        m_candidateInterface = nullptr;
    if (args.interface == m_pendingInterface)
        m_pendingInterface = nullptr;
}

void SpectrometerController::OnSensorAdded(Drosk::IDrosk&, Drosk::SensorEventArgs&)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return;
    // The rate is set again for each settings set when a sensor arrives, because
    // SetExperimentSettingsRate can reach the target sensor's own entry only once that entry
    // exists. An id of 0 stands for a set that was not made.
    for (const unsigned id : m_settingsIds) {
        if (id != 0)
            SetExperimentSettingsRate(control->FindExperimentSettings(static_cast<int>(id)), kModuleSamplingRate);
    }
}

void SpectrometerController::OnMeasurementAdded(Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs& args)
{
    // A true result means that the measurement is not null and belongs to the configured
    // spectrometer, so its id can be read without another test.
    if (CaptureSpectrometerMeasurement(args.measurement))
        GiveThreeDecimals(args.measurement->GetUuid());
}

void SpectrometerController::OnSensorReady(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    ActivateSpectrometerSensor(args.sensor);
}

void SpectrometerController::OnExperimentControlEvent(ExperimentControls::IExperimentControl& control,
                                                      ExperimentControls::ZExperimentControlEventArgs&)
{
    if (control.GetState() == ExperimentControls::Recording)
        m_modified = true;
    // A stop that did not come from the record button (a lost spectrometer,
    // a stop condition) ends the module's recording too.
    if (m_recording && control.IsIdle()) {
        // The flag is cleared before the lights are applied, because ApplyLightSources reads it:
        // with an ultraviolet spectrometer the main lamp goes off only when m_recording is already
        // false.
        m_recording = false;
        ApplyLightSources();
    }
}

void SpectrometerController::OnDataChanged(ZData::IDataRead&, ZData::ZDataChangedEventArgs&)
{
    m_modified = true;
}

// ---- the configured spectrometer ----

void SpectrometerController::AttachSpectrometerInterface(Drosk::IInterface* interface, bool isConnected)
{
    if (interface == nullptr)
        return;
    // The first interface offered is adopted even when it is not connected. Its type becomes
    // m_origSpecDevId only if none was noted before; SwitchSpectrometer overwrites that value
    // itself after a change of device.
    if (m_spectrometerInterface == nullptr) {
        m_spectrometerInterface = interface;
        m_spectrometerSettings = interface->GetSpectrometerSettings();
        ApplyLightSources();
        if (m_origSpecDevId == 0)
            m_origSpecDevId = interface->GetType();
    }
    if (!isConnected)
        return;
    if (interface == m_spectrometerInterface) {
        m_connected = true;
        // A recorded type of 0 means that there is nothing to compare with, so the state is
        // Connected. With a recorded type, an interface of any other type still counts as
        // connected but gets NotTheRecordingType.
        m_connectionState = m_recordedSpecDevId != 0 && m_recordedSpecDevId != interface->GetType()
                                ? NotTheRecordingType
                                : Connected;
        m_calibrating = false;
        // A kept offset goes to its spectrometer whatever its calibration.
        const QString displayName = GetInterfaceDisplayName(interface);
        // The remembered offset is applied while the argument is evaluated, before
        // SettleCalibrationOnConnect runs, which therefore knows whether it may reset the offset
        // to zero.
        SettleCalibrationOnConnect(displayName, ApplyRememberedWavelengthOffset(displayName));
        return;
    }
    if (m_loading) {
        // While loading, a second interface does not displace the configured one. One of another
        // type is noted as pending and shown in the state; one of the same type is ignored.
        if (interface->GetType() != m_spectrometerInterface->GetType()) {
            m_pendingInterface = interface;
            m_connectionState = OtherTypeConnectedWhileLoading;
        }
        return;
    }
    // From here on another interface matters only if the configured one is gone, so a second
    // spectrometer beside a working one changes nothing.
    if (m_spectrometerInterface->IsConnected())
        return;
    // The device that made the recording is back, with both name and type matching, while a
    // different type was in use. It takes over at once and the columns are kept, since they are
    // its own data. The previous state is tested too, because a loss has replaced the current one
    // by ConnectionLost.
    if ((m_connectionState == NotTheRecordingType || m_previousConnectionState == NotTheRecordingType) &&
        GetInterfaceDisplayName(interface) == m_recordedSpecDevName && interface->GetType() == m_recordedSpecDevId) {
        SwitchSpectrometer(m_spectrometerInterface, interface, true);
        return;
    }
    if (!CanSwitchSpectrometer(*m_spectrometerInterface, *interface) &&
        m_connectionState != OtherTypeConnectedWhileLoading)
        m_connectionState = NotTheRecordingType;
    // The exchange waits until the candidate's sensor is ready: ActivateSpectrometerSensor then
    // calls SwitchSpectrometer, which needs that sensor and its measurements.
    m_candidateInterface = interface;
}

void SpectrometerController::SettleCalibrationOnConnect(const QString& displayName, bool offsetApplied)
{
    // The device's stored spectra are trusted only if it is the recently used one and no other
    // device was calibrated last. With recent name A, display name A and last calibrated name B,
    // this test fails and the calibration is cleared below.
    if (!m_recentSpecDevName.isEmpty() && m_recentSpecDevName == displayName && m_spectrometerSettings != nullptr &&
        (m_lastCalibratedName.isEmpty() || m_lastCalibratedName == displayName)) {
        // The device keeps its stored spectra: its calibration is the
        // module's.
        m_referenceCalibrated = m_spectrometerSettings->HasReference();
        // The integration time is noted only together with a reference, since
        // ApplyPageMeasurements later puts it back for the absorbance tab of the solution page.
        if (m_referenceCalibrated)
            m_lastCalIntegrationTime = m_spectrometerSettings->GetIntegrationTime();
        m_darkCalibrated = m_spectrometerSettings->HasDark();
        m_fullyCalibrated = m_darkCalibrated && m_referenceCalibrated;
        m_lastCalibratedName = m_recentSpecDevName;
        return;
    }
    // Without a recent name, the device that was calibrated last keeps the calibration flags it
    // has.
    if (m_recentSpecDevName.isEmpty() && displayName == m_lastCalibratedName)
        return;
    // A different device starts uncalibrated. Its wavelength offset is zeroed as well, unless a
    // remembered one has just been written, which the reset would undo.
    ClearCalibrationState();
    if (m_spectrometerSettings != nullptr && !offsetApplied)
        m_spectrometerSettings->SetWavelengthOffset(0.0);
}

bool SpectrometerController::CanSwitchSpectrometer(const Drosk::IInterface& from, const Drosk::IInterface& to) const
{
    // Two spectrometers of this type may replace each other even when runs exist. For other pairs
    // the answer depends on the data: the run lists {} and {-2} allow the exchange, {1} and {-2,
    // 1} do not.
    if (from.GetType() == kOwnSpectrometerType && to.GetType() == kOwnSpectrometerType)
        return true;
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (parameters == nullptr)
        return true;
    const QVector<int> runs = parameters->GetRunNumbers();
    return runs.isEmpty() || (runs.size() == 1 && runs.first() == kMonitorRunNumber);
}

void SpectrometerController::SwitchSpectrometer(Drosk::IInterface* from, Drosk::IInterface* to, bool keepColumns)
{
    if (from == nullptr || to == nullptr || from == to)
        return;
    const QVector<Drosk::ISensor*> sensors = to->GetSensorList();
    // An interface without exactly one sensor is refused before anything has changed, so the old
    // configuration stays whole.
    if (sensors.size() != 1)
        return;
    if (m_candidateInterface == to)
        m_candidateInterface = nullptr;
    // The pointers are emptied first, because AttachSpectrometerInterface adopts an interface only
    // when none is configured; otherwise it would treat the new one as a second spectrometer.
    m_spectrometerInterface = nullptr;
    m_spectrometerSettings = nullptr;
    AttachSpectrometerInterface(to, to->IsConnected());
    m_origSpecDevId = to->GetType();
    if (keepColumns || !CanSwitchSpectrometer(*from, *to))
        return;
    if (auto* sensor = dynamic_cast<QuarvoSensor*>(sensors.first())) {
        for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true))
            CaptureSpectrometerMeasurement(measurement);
    }
    if (ZData::IRepository* repository = ZData::IRepository::Instance()) {
        // The unknown-sample columns were derived from the old sensor's columns. They are deleted
        // and their ids emptied, and ActivateSpectrometerSensor makes new ones from the ids
        // captured just above.
        for (QUuid* column : {&m_unknownIntensityId, &m_unknownAbsorbanceId, &m_unknownTransmittanceId}) {
            if (!column->isNull())
                repository->DeleteDataSource(*column, false);
            *column = QUuid();
        }
    }
}

bool SpectrometerController::CaptureSpectrometerMeasurement(Drosk::IMeasurement* measurement)
{
    Drosk::ISensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    if (sensor == nullptr || sensor->GetId() != kSpectrometerSensor || m_spectrometerInterface == nullptr ||
        sensor->GetInterface() != m_spectrometerInterface)
        return false;
    // The sensor id is stored before the measurement id is looked at, so even a measurement that
    // is refused below identifies the spectrometer's sensor. ActivateSpectrometerSensor relies on
    // this id.
    m_spectrometerSensorId = sensor->GetUuid();
    QUuid* column = nullptr;
    bool spectrum = false;
    // Ids 0, 2 and 3 are the single values of intensity, absorbance and transmittance; 5, 7 and 8
    // are their spectra. Any other id returns false and leaves the column ids alone.
    switch (measurement->GetId()) {
    case 0:
        column = &m_intensityId;
        break;
    case 2:
        column = &m_absorbanceId;
        break;
    case 3:
        column = &m_transmittanceId;
        break;
    case 5:
        column = &m_intensitySpectrumId;
        spectrum = true;
        break;
    case 7:
        column = &m_absorbanceSpectrumId;
        spectrum = true;
        break;
    case 8:
        column = &m_transmittanceSpectrumId;
        spectrum = true;
        break;
    default:
        return false;
    }
    *column = measurement->GetUuid();
    if (spectrum)
        MarkSpectrumSource(*column);
    return true;
}

void SpectrometerController::MarkSpectrumSource(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (ZData::IDataMeasurement* column = repository ? repository->GetSourceWithDataSets(euid) : nullptr) {
        column->SetExpectsFramedData(true);
        column->SetNeverPreviews(true);
    }
}

void SpectrometerController::ActivateSpectrometerSensor(Drosk::ISensor* sensor)
{
    if (sensor == nullptr)
        return;
    // The exchange has to come before the sensor id is compared, because it can replace
    // m_spectrometerSensorId by that of the new sensor. The candidate must have this sensor as its
    // only one.
    if (m_candidateInterface != nullptr) {
        const QVector<Drosk::ISensor*> sensors = m_candidateInterface->GetSensorList();
        if (sensors.size() == 1 && sensors.first() == sensor)
            SwitchSpectrometer(m_spectrometerInterface, m_candidateInterface, false);
    }
    if (m_spectrometerSensorId.isNull() || m_spectrometerSensorId != sensor->GetUuid())
        return;
    // While loading, no unknown-sample columns are made and the ids stay as they are.
    if (!m_loading) {
        m_unknownIntensityId = CreateUnknownSampleSource(m_intensityId, QStringLiteral("Unknown(%1)").arg("Fluorescence"),
                                                         QStringLiteral("Intensity"));
        m_unknownAbsorbanceId = CreateUnknownSampleSource(
            m_absorbanceId, QStringLiteral("Unknown(%1)").arg("Absorbance"), QStringLiteral("Absorbance"));
        m_unknownTransmittanceId = CreateUnknownSampleSource(
            m_transmittanceId, QStringLiteral("Unknown(%1)").arg("Transmittance"), QStringLiteral("Transmittance"));
    }
    ApplyPageMeasurements(m_currentPage, m_loading);
    // The ready event goes out last, when the columns exist and the page's measurements are
    // enabled.
    if (!m_loading) {
        if (Drosk::IInterface* interface = sensor->GetInterface())
            SendPageEvent(kReadyEvent, FormatEventBody("interfaceEUID: '%1'",
                                                       {HandlerParams::EuidText(interface->GetUuid())}));
    }
}

QUuid SpectrometerController::CreateUnknownSampleSource(const QUuid& sourceEuid, const QString& longName,
                                                        const QString& shortName)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || sourceEuid.isNull())
        return QUuid();
    // Only a sensor column can be the base of a virtual one; for a null id, a missing column or
    // one of another kind the result is a null id.
    auto* sensorColumn = dynamic_cast<ZData::ISensorMeasurement*>(repository->GetSourceWithDataSets(sourceEuid));
    if (sensorColumn == nullptr)
        return QUuid();
    const QUuid made = repository->CreateVirtualSensorMeasurement(sensorColumn, longName).GetEUID();
    if (ZData::IDataSource* column = repository->GetDataSource(made)) {
        GiveThreeDecimals(made);
        column->SetShortName(shortName);
    }
    return made;
}

void SpectrometerController::ApplyPageMeasurements(int page, bool enableAll)
{
    m_currentPage = page;
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        // The light and solution pages share the first settings set, the concentration page has
        // the second and the time page the third. Any other page gives 0 and leaves the active set
        // unchanged.
        const int settings = page == LightPage || page == SolutionPage ? static_cast<int>(m_settingsIds[0])
                             : page == ConcentrationPage             ? static_cast<int>(m_settingsIds[1])
                             : page == TimePage                      ? static_cast<int>(m_settingsIds[2])
                                                                     : 0;
        if (settings != 0 && control->HasExperimentSettings(settings))
            control->SetActiveExperimentSettings(settings);
    }
    const bool pageOfTabs = page == SolutionPage || page == ConcentrationPage || page == TimePage;
    // The light page shows intensity, the pages with tabs follow the current tab, and the
    // remaining pages show absorbance. On the solution page with the absorbance tab this is true
    // and singleValues is false, so the absorbance and transmittance spectra are enabled, while
    // both intensity columns and the single values are disabled.
    const bool absorbanceMode = page == LightPage ? false : pageOfTabs ? m_currentTab == AbsorbanceTab : true;
    const bool singleValues = page != LightPage && page != SolutionPage;
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    auto* sensor = hardware && !m_spectrometerSensorId.isNull()
                       ? dynamic_cast<QuarvoSensor*>(hardware->FindSensorByUuid(m_spectrometerSensorId))
                       : nullptr;
    if (sensor != nullptr) {
        for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(false)) {
            const QUuid euid = measurement->GetUuid();
            // Measurements that match none of the captured columns stay disabled unless enableAll
            // is set, as it is while loading.
            bool disabled = true;
            if (euid == m_intensitySpectrumId)
                disabled = absorbanceMode;
            else if (euid == m_absorbanceSpectrumId || euid == m_transmittanceSpectrumId)
                disabled = !absorbanceMode;
            else if (euid == m_intensityId)
                disabled = absorbanceMode || !singleValues;
            else if (euid == m_absorbanceId || euid == m_transmittanceId)
                disabled = !absorbanceMode || !singleValues;
            measurement->SetDisabled(enableAll ? false : disabled);
        }
    }
    // The absorbance tab goes back to the integration time noted with the reference; 0 means that
    // none was noted.
    if (page == SolutionPage && m_currentTab == AbsorbanceTab && m_spectrometerSettings != nullptr &&
        m_lastCalIntegrationTime != 0)
        m_spectrometerSettings->SetIntegrationTime(m_lastCalIntegrationTime);
}

// ---- light sources ----

bool SpectrometerController::IsUltravioletSpectrometer() const
{
    return m_spectrometerInterface != nullptr && m_spectrometerInterface->GetType() == kVexilumeSpectrometerType;
}

void SpectrometerController::SetMainLampOutputs(bool on)
{
    if (m_spectrometerSettings == nullptr)
        return;
    for (const int output : kMainLampOutputs)
        m_spectrometerSettings->SetOutput(output, on);
}

void SpectrometerController::ApplyLightSources()
{
    if (m_spectrometerSettings == nullptr)
        return;
    // The main lamp belongs to the absorbance tab, and with an ultraviolet spectrometer it is lit
    // only during a recording. That makes this method depend on m_recording as well as on the tab
    // and the device, so it has to run again when one of them changes.
    SetMainLampOutputs(m_currentTab == AbsorbanceTab && !(IsUltravioletSpectrometer() && !m_recording));
    m_spectrometerSettings->SetOutput(kFirstExcitationOutput, m_currentTab == FirstExcitationTab);
    m_spectrometerSettings->SetOutput(kSecondExcitationOutput, m_currentTab == SecondExcitationTab);
}

// ---- "SpectrometerChanged" ----

void SpectrometerController::NotifySpectrometerChanged(int changeType, const Drosk::IInterface& interface) const
{
    if (m_listenerId.isNull())
        return;
    // The change types are 0 for added, 1 for removed, 2 for connected and 3 for lost. Without a
    // listener no event is built.
    std::string body = FormatEventBody("changeType:%1, connectionType: %2, interfaceID: %3, interfaceEUID: '%4'",
                                       {changeType, ConnectionTypeOf(interface), interface.GetType(),
                                        HandlerParams::EuidText(interface.GetUuid())});
    if (changeType == 2)
        body += FormatEventBody(", interfaceName: '%1'", {interface.GetName()});
    // The configured spectrometer is described only when the event is about a different interface,
    // so that the page can compare the two.
    if (m_spectrometerInterface != nullptr && m_spectrometerInterface->GetUuid() != interface.GetUuid()) {
        // After opening a file the recent name takes precedence if there is one; otherwise the
        // name from the recording is sent.
        const QString configuredName =
            m_loadedFromFile && !m_recentSpecDevName.isEmpty() ? m_recentSpecDevName : m_recordedSpecDevName;
        body += FormatEventBody(", configHasData: true, configConnType: %1, configuredID: %2, configuredEUID: '%3', "
                                "configuredName: '%4'",
                                {ConnectionTypeOf(*m_spectrometerInterface), m_spectrometerInterface->GetType(),
                                 HandlerParams::EuidText(m_spectrometerInterface->GetUuid()), configuredName});
        if (m_loadedFromFile)
            body += ", fromOpenedFile: true";
    }
    SendPageEvent(kChangedEvent, body);
}
