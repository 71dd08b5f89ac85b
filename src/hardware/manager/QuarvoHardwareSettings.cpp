#include "hardware/manager/QuarvoHardware.h"

#include "core/support/XmlAttributes.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <utility>

namespace {

const QString HardwareSettingsVersionAttribute = QStringLiteral("Version");
const QString HardwareSettingsWirelessIndexAttribute = QStringLiteral("VirtualWirelessSensorIndex");
const QString HardwareSettingsDroskTag = QStringLiteral("DroskSettings");
const QString HardwareSettingsUnconnectedTag = QStringLiteral("UnconnectedSensor");
const QString HardwareSettingsSensorTag = QStringLiteral("Sensor");
const QString HardwareSettingsInterfaceTag = QStringLiteral("Interface");
constexpr int SavedHardwareSettingsVersion = 1;
// A wireless sensor interface that is only kept for the sensors it held.
constexpr int SensorOnlyWirelessType = 1057;
// The stress/strain interface pairs sensors of other interfaces.
constexpr int SensorPairingInterfaceType = 30;
constexpr int TrundleInterfaceType = 1029;
// The computer's own sensors.
constexpr int OnBoardInterfaceType = 23;
// Interfaces without a device to detect: made again by a restore.
bool IsDetectionlessType(int type)
{
    return type == 9 || type == 10;
}

bool HoldsAnySensor(const QuarvoInterface& interface)
{
    for (const QuarvoInterfaceChannel* channel : interface.GetChannelList())
        if (channel->GetSensor() != nullptr)
            return true;
    return false;
}

// Sets the flag for the life of the scope, however it is left.
class HardwareLoadingScope {
public:
    HardwareLoadingScope(bool& loading, HardwareSettingsLoad& load) : m_loading(loading), m_load(load)
    {
        m_loading = true;
        m_load.restoring = true;
    }
    ~HardwareLoadingScope()
    {
        m_loading = false;
        m_load.restoring = false;
    }
    HardwareLoadingScope(const HardwareLoadingScope&) = delete;
    HardwareLoadingScope& operator=(const HardwareLoadingScope&) = delete;

private:
    bool& m_loading;
    HardwareSettingsLoad& m_load;
};

}  // namespace

int QuarvoHardware::SaveSettings(QDomElement& element)
{
    WriteIntAttribute(element, HardwareSettingsVersionAttribute, SavedHardwareSettingsVersion);
    WriteIntAttribute(element, HardwareSettingsWirelessIndexAttribute, m_virtualWirelessSensorIndex);
    QDomElement drosk = AppendChildElement(element, HardwareSettingsDroskTag);
    m_derivativeSettings.SaveToXml(drosk);
    QDomElement unconnected = AppendChildElement(element, HardwareSettingsUnconnectedTag);
    for (const QuarvoSensor* sensor : m_unconnectedSensors) {
        if (sensor == nullptr)
            continue;
        QDomElement saved = AppendChildElement(unconnected, HardwareSettingsSensorTag);
        sensor->SaveSettings(saved);
    }
    for (QuarvoInterface* interface : m_interfaces) {
        if (interface == nullptr || !interface->IsSavedInSettings())
            continue;
        QDomElement saved = AppendChildElement(element, HardwareSettingsInterfaceTag);
        interface->SaveSettings(saved);
    }
    if (m_digitalInterface) {
        QDomElement saved = AppendChildElement(element, HardwareSettingsInterfaceTag);
        m_digitalInterface->SaveSettings(saved);
    }
    return 0;
}

int QuarvoHardware::LoadSettings(const QDomElement& element)
{
    LoadSettingsElement(element);
    // The computer's own sensors are there whatever the set-up held.
    MakeOnBoardInterfaceIfMissing();
    return 0;
}

void QuarvoHardware::LoadSettingsElement(const QDomElement& element)
{
    const HardwareLoadingScope loading(m_loading, m_settingsLoad);
    m_restoredSensors.clear();
    m_settingsLoad.version = element.attribute(HardwareSettingsVersionAttribute).toInt();
    if (element.hasAttribute(HardwareSettingsWirelessIndexAttribute)) {
        const uint index = element.attribute(HardwareSettingsWirelessIndexAttribute).toUInt();
        m_virtualWirelessSensorIndex = index == 0 || index > 999 ? 1 : int(index);
    }
    // Kept alive until the load ends: the interfaces they leave are deleted
    // meanwhile.
    std::vector<std::unique_ptr<QuarvoSensor>> previousSensors;
    TakeAllChannelSensors(previousSensors);
    ReleaseAllDevices();
    const QVector<QuarvoInterface*> registered = m_interfaces;
    for (QuarvoInterface* interface : registered) {
        if (interface == m_digitalHub)
            continue;
        RemoveInterface(interface, true, false);
    }
    if (m_digitalHub != nullptr)
        m_digitalHub->RemoveAllSensors();

    LoadUnconnectedSensors(element.firstChildElement(HardwareSettingsUnconnectedTag));
    const QDomElement drosk = element.firstChildElement(HardwareSettingsDroskTag);
    if (!drosk.isNull())
        m_derivativeSettings.LoadFromXml(drosk);
    QuarvoInterface* pairing = nullptr;
    for (QDomElement saved = element.firstChildElement(HardwareSettingsInterfaceTag); !saved.isNull();
         saved = saved.nextSiblingElement(HardwareSettingsInterfaceTag)) {
        if (saved.attribute(QStringLiteral("Type")).toInt() == QuarvoDigitalInterface::kSettingsType) {
            GetDigitalInterface();
            m_digitalInterface->LoadSettings(saved);
            continue;
        }
        if (saved.attribute(QStringLiteral("Type")).toInt() == OnBoardInterfaceType)
            RememberOnBoardSettings(saved);
        QuarvoInterface* loaded = LoadInterfaceElement(saved);
        if (loaded != nullptr && loaded->GetType() == SensorPairingInterfaceType)
            pairing = loaded;
    }
    // The sensors it pairs may come back on interfaces saved after it.
    if (pairing != nullptr)
        pairing->OnInterfaceRestored();
    SettingsLoaded.Raise(*this);
    ConfigureRestoredSensors();
}

void QuarvoHardware::RememberOnBoardSettings(const QDomElement& element)
{
    m_onBoardSettings = RememberedInterfaceElement(element, m_settingsLoad.version);
    // The program's own set-up comes first: whatever a workbook's element
    // lacks comes from it.
    if (!m_onBoardDefaults.document)
        m_onBoardDefaults = RememberedInterfaceElement(element, m_settingsLoad.version);
}

QuarvoHardware::RememberedInterfaceElement::RememberedInterfaceElement(const QDomElement& element, int loadedVersion)
    : document(std::make_unique<QDomDocument>()), version(loadedVersion)
{
    document->appendChild(document->importNode(element, true));
}

void QuarvoHardware::LoadRememberedElement(const RememberedInterfaceElement& remembered,
                                           const std::function<void(const QDomElement&)>& load)
{
    // Its sensors read their settings as the set-up they came from wrote
    // them.
    const int loadedVersion = std::exchange(m_settingsLoad.version, remembered.version);
    {
        const HardwareLoadingScope loading(m_loading, m_settingsLoad);
        load(remembered.document->documentElement());
    }
    m_settingsLoad.version = loadedVersion;
}

QuarvoInterface* QuarvoHardware::FindOnBoardInterface() const
{
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        if (interface->GetType() == OnBoardInterfaceType)
            return interface;
    return nullptr;
}

void QuarvoHardware::MakeOnBoardInterfaceIfMissing()
{
    if (!IsInterfaceTypeSupported(OnBoardInterfaceType))
        return;
    // The computer's own interface decides no hardware family: a restore
    // after it still makes the detectionless interface of the family again.
    const int family = m_currentHardwareType;
    if (FindOnBoardInterface() == nullptr) {
        if (m_onBoardSettings.document)
            LoadRememberedElement(m_onBoardSettings,
                                  [this](const QDomElement& element) { LoadInterfaceElement(element); });
        else
            CreateInterface(OnBoardInterfaceType, 0);
    }
    // A channel the element left empty (it gave none, or one of a bad index
    // or an unknown sensor) takes the default set-up's sensor: the computer's
    // sensors are always there.
    QuarvoInterface* onBoard = FindOnBoardInterface();
    if (onBoard != nullptr && m_onBoardDefaults.document)
        LoadRememberedElement(m_onBoardDefaults,
                              [onBoard](const QDomElement& element) { onBoard->LoadEmptyChannels(element); });
    m_currentHardwareType = family;
}

void QuarvoHardware::TakeAllChannelSensors(std::vector<std::unique_ptr<QuarvoSensor>>& taken)
{
    for (QuarvoInterface* interface : m_interfaces) {
        // The hub drops its own sensors.
        if (interface == nullptr || interface == m_digitalHub)
            continue;
        for (QuarvoInterfaceChannel* channel : interface->GetChannelList()) {
            QuarvoSensor* sensor = channel->GetSensor();
            if (sensor == nullptr)
                continue;
            // A sensor spanning several channels is taken once.
            for (QuarvoInterfaceChannel* spanned : interface->GetChannelList())
                if (spanned->GetSensor() == sensor)
                    spanned->SetSensor(nullptr);
            sensor->RemoveMeasurements(false);
            Drosk::SensorEventArgs removed(sensor);
            SensorRemoved.Raise(*this, removed);
            // The interface is deleted before the taken sensor is: whoever
            // still asks the sensor for its rates during the load must not
            // reach it.
            sensor->UnlinkFromInterface();
            taken.emplace_back(sensor);
        }
    }
}

void QuarvoHardware::ReleaseAllDevices()
{
    // The interfaces holding the ports let go of them before the ports go;
    // the list stays, so the next poll finds the ports again.
    if (m_serialPorts)
        m_serialPorts->ReleaseAll(*this);
    ReleaseAllUsbDevices();
    for (IBLEScanner* scanner : {BLEScanners::Windows(), BLEScanners::Dongle()})
        if (scanner != nullptr)
            scanner->ReleaseDevices();
}


void QuarvoHardware::LoadUnconnectedSensors(const QDomElement& holder)
{
    for (QDomElement saved = holder.firstChildElement(HardwareSettingsSensorTag); !saved.isNull();
         saved = saved.nextSiblingElement(HardwareSettingsSensorTag)) {
        // An id the datasheets do not know is skipped.
        AddUnconnectedSensorOfId(saved.attribute(QStringLiteral("ID")).toInt(), &saved, true);
    }
}

QuarvoInterface* QuarvoHardware::LoadInterfaceElement(const QDomElement& element)
{
    const int type = element.attribute(QStringLiteral("Type")).toInt();
    const int subtype = element.attribute(QStringLiteral("SubType")).toInt();
    QuarvoInterface* interface = CreateAndRegisterInterface(type, subtype, true, false);
    if (interface == nullptr)
        return nullptr;
    interface->LoadIdentity(element);
    Drosk::InterfaceEventArgs added(interface);
    InterfaceAdded.Raise(*this, added);
    interface->LoadSettings(element);
    if (IsWirelessSensorInterfaceType(type)) {
        if (type == SensorOnlyWirelessType && !HoldsAnySensor(*interface)) {
            RemoveInterface(interface, true, false);
            return nullptr;
        }
        NameRestoredWirelessInterface(*interface);
    }
    AnnounceAttachedOutputs(*interface);
    return interface;
}

void QuarvoHardware::NameRestoredWirelessInterface(QuarvoInterface& interface)
{
    if (!interface.GetDeviceName().isEmpty())
        return;
    const QString name = TakePlaceholderDeviceName();
    interface.SetDeviceName(name);
    if (interface.GetType() == TrundleInterfaceType)
        RefreshTrundleQualifiers();
    else
        RenameInterface(&interface, name);
}

void QuarvoHardware::ConfigureRestoredSensors()
{
    const QVector<QuarvoSensor*> restored = std::exchange(m_restoredSensors, {});
    for (QuarvoSensor* sensor : restored) {
        if (!sensor->GetTimerInputsFree())
            continue;
        if (m_removeRestoredSensors) {
            RemoveSensor(sensor, false, 0);
            continue;
        }
        Drosk::SensorEventArgs requested(sensor);
        SensorConfigurationRequested.Raise(*this, requested);
    }
}

void QuarvoHardware::RestoreHardware()
{
    m_connectionPollCount = 0;
    // The events below make listeners forget names (an answered calibration
    // prompt); the same hardware coming back must not ask again.
    const QStringList names = m_names;
    if (IsSampling())
        StopSampling(false, false);
    const bool timersWereRunning = AreCollectionTimersActive();
    if (timersWereRunning)
        StopCollectionTimers();
    m_triggerState.Reset();
    RemoveDeletableUnconnectedSensors();
    DeleteDigitalHub();
    ClearConfigurationId();

    m_removingInterfaces = true;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        while (!m_interfaces.isEmpty()) {
            QuarvoInterface* interface = m_interfaces.takeLast();
            // A wireless interface is only deleted: its reset would have the
            // firmware side forget the device and could wait on a running
            // firmware step. Reset and deletion both keep the sensors whose
            // data are still wanted, as unconnected sensors.
            if (interface->GetType() < 1024) {
                Drosk::InterfaceRemovedEventArgs removed(interface, false);
                InterfaceRemoved.Raise(*this, removed);
                interface->ResetInterface();
                interface->AttachUsbDriver(nullptr);
                interface->AttachSerialPort(nullptr);
            }
            DeleteInterface(interface);
        }
    }
    m_removingInterfaces = false;
    for (QuarvoInterface* interface : std::exchange(m_detachedInterfaces, {})) {
        interface->ResetInterface();
        Drosk::InterfaceRemovedEventArgs removed(interface, false);
        InterfaceRemoved.Raise(*this, removed);
        DeleteInterface(interface);
    }
    DeleteDigitalInterface();
    DeleteKeptSensorsAndAccessories();
    ReleaseAllDevices();
    if (IsDetectionlessType(m_currentHardwareType))
        CreateInterface(m_currentHardwareType, 0);
    MakeOnBoardInterfaceIfMissing();
    m_virtualWirelessSensorIndex = 1;
    HardwareRestored.Raise(*this);
    if (timersWereRunning)
        StartCollectionTimers();
    m_names = names;
}
