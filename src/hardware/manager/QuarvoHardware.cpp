/*
 * Implements the manager's simpler operations: support queries answered through events, stored
 * identifiers, names and texts, fixed answers for the reserved calls, and the life of the digital
 * timing service. The default configuration id and the label texts sit in one process-wide record,
 * while the configuration id, flag and names belong to the manager object. The timing service is
 * made on demand and lent to the digital hub as a plain pointer, so making and deleting it must
 * keep the hub in step.
 */
#include "hardware/manager/QuarvoHardware.h"

#include <QtXml/QDomElement>

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/PhotogateSpacingMark.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

namespace {

// Process-wide: every hardware manager of the process shares them.
struct HardwareProcessTexts {
    QUuid defaultConfigurationId;
    QString labelTextA;
    QString labelTextB;
    QString labelTextC;
    QString labelTextD;
    QString labelTextE;
};

HardwareProcessTexts& ProcessTexts()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static HardwareProcessTexts texts;
    return texts;
}

// Returns the text as now stored, not the one it replaced.
QString StoreLabelText(QString& slot, const QString& text)
{
    slot = text;
    return slot;
}

}  // namespace

bool QuarvoHardware::IsStandardType(int type)
{
    switch (type) {
    case 3: case 4: case 5: case 6: case 7: case 8:
    case 13: case 16: case 17: case 18: case 21: case 22:
    case 25: case 26: case 28: case 29: case 30:
        return true;
    default:
        // The wireless family is a closed range of 256 codes, tested whole whether or not a code
        // is in use: 1279 is standard, 1280 is not.
        return type >= 1024 && type <= 1279;
    }
}

bool QuarvoHardware::IsSensorSupported(int sensorId)
{
    // The query is a local that the handlers answer in place, so a handler has to set its answer
    // during the raise and must not keep the object.
    Drosk::SensorSupportQueryEventArgs query(sensorId);
    SensorSupportQuery.Raise(*this, query);
    return query.supported;
}

int QuarvoHardware::QueryReserved()
{
    return 0;
}

bool QuarvoHardware::SetConfigurationId(const QUuid& id)
{
    m_configurationId = id;
    return true;
}

bool QuarvoHardware::ClearConfigurationId()
{
    // A null QUuid stands for "no configuration", which is also the state before the first
    // SetConfigurationId.
    m_configurationId = QUuid();
    return true;
}

QUuid QuarvoHardware::GetConfigurationId() const
{
    return m_configurationId;
}

bool QuarvoHardware::IsInterfaceTypeSupported(int type)
{
    Drosk::InterfaceSupportQueryEventArgs query(type);
    InterfaceSupportQuery.Raise(*this, query);
    return query.supported;
}

QUuid QuarvoHardware::GetDefaultConfigurationId() const
{
    return ProcessTexts().defaultConfigurationId;
}

QUuid QuarvoHardware::SetDefaultConfigurationId(const QUuid& id)
{
    ProcessTexts().defaultConfigurationId = id;
    // The new id comes back, not the previous default.
    return id;
}

QVector<Drosk::ISensor*> QuarvoHardware::GetReservedListA() const
{
    return {};
}

QVector<Drosk::ISensor*> QuarvoHardware::GetReservedListB() const
{
    return {};
}

QVector<Drosk::ISensor*> QuarvoHardware::GetReservedListC() const
{
    return {};
}

void QuarvoHardware::SetAuxiliaryFlag(bool flag)
{
    m_auxiliaryFlag = flag;
}

bool QuarvoHardware::IsStandardHardwareType() const
{
    // The current type starts at 0, which is not a standard type, so this is false until a type
    // has been noted.
    return IsStandardType(m_currentHardwareType);
}

QString QuarvoHardware::SetLabelTextD(const QString& text)
{
    return StoreLabelText(ProcessTexts().labelTextD, text);
}

QString QuarvoHardware::SetLabelTextE(const QString& text)
{
    return StoreLabelText(ProcessTexts().labelTextE, text);
}

QString QuarvoHardware::GetLabelTextD()
{
    return ProcessTexts().labelTextD;
}

QString QuarvoHardware::GetLabelTextE()
{
    return ProcessTexts().labelTextE;
}

QString QuarvoHardware::SetLabelTextA(const QString& text)
{
    return StoreLabelText(ProcessTexts().labelTextA, text);
}

QString QuarvoHardware::SetLabelTextB(const QString& text)
{
    return StoreLabelText(ProcessTexts().labelTextB, text);
}

QString QuarvoHardware::SetLabelTextC(const QString& text)
{
    return StoreLabelText(ProcessTexts().labelTextC, text);
}

QString QuarvoHardware::GetLabelTextA() const
{
    return ProcessTexts().labelTextA;
}

QString QuarvoHardware::GetLabelTextB() const
{
    return ProcessTexts().labelTextB;
}

QString QuarvoHardware::GetLabelTextC() const
{
    return ProcessTexts().labelTextC;
}

void QuarvoHardware::GetBuiltInSensorIds(QVector<int>& ids)
{
    // Whatever the caller's list held is dropped; the answer is an empty list, not an untouched
    // one.
    ids.clear();
}

void QuarvoHardware::ReservedOperationA() {}

bool QuarvoHardware::RestoreStashedUsbDevices()
{
    return false;
}

bool QuarvoHardware::RememberName(const QString& name)
{
    // True means the name was already there: remembering "A" twice returns false, then true, and
    // stores it once. Because entries stay unique, removing one occurrence in ForgetName forgets
    // the name completely.
    if (m_names.contains(name))
        return true;
    m_names.append(name);
    return false;
}

bool QuarvoHardware::ForgetName(const QString& name)
{
    return m_names.removeOne(name);
}

bool QuarvoHardware::HasName(const QString& name) const
{
    return m_names.contains(name);
}

int QuarvoHardware::ReservedOperationB()
{
    return 0;
}

void QuarvoHardware::ReservedOperationC() {}

// ---- Operations that reach hardware objects ----

Drosk::IDigitalInterface* QuarvoHardware::GetDigitalInterface()
{
    if (!m_digitalInterface) {
        // Both hooks capture this manager, so the service must not outlive it; holding it in a
        // member of the manager ensures that.
        QuarvoDigitalInterface::ManagerHooks hooks{[this](int id) { return CreateSensorById(id); },
                                                   [this](QuarvoSensor* sensor) { RaiseSensorAdded(sensor); }};
        m_digitalInterface = std::make_unique<QuarvoDigitalInterface>(*this, &Datasheets(), std::move(hooks));
        // A hub that existed before the service has to be told of it now; later calls skip this
        // block and only return the pointer.
        if (m_digitalHub != nullptr)
            m_digitalHub->SetTimingService(m_digitalInterface.get());
    }
    return m_digitalInterface.get();
}

Drosk::IInterfaceChannel* QuarvoHardware::FindFreeDigitalChannel() const
{
    // The first type 1 interface that is a hub settles the answer, even when it has no free
    // channel and returns null.
    for (QuarvoInterface* interface : m_interfaces)
        if (interface != nullptr && interface->GetType() == 1)
            if (const auto* hub = dynamic_cast<const IDigitalHub*>(interface))
                return hub->FindFreeDigitalChannel();
    return nullptr;
}

// True means the spacing is still needed; false means the two channels already settle it. The
// spacing argument is written only when the result is false, so a caller must not read it after
// true.
bool QuarvoHardware::NeedsPhotogateSpacing(const QVector<Drosk::IInterfaceChannel*>& channels, int sensorId,
                                           int measurementId, double* spacing)
{
    constexpr double kDefaultGateSpacing = 0.015;
    // False here only keeps the hub out of the interface list; the hub may still be made by this
    // call.
    IDigitalHub* hub = GetDigitalHub(false);
    if (hub == nullptr || channels.size() < 2 || channels[0] == nullptr || channels[1] == nullptr)
        return true;
    const int first = channels[0]->GetIndex();
    const int second = channels[1]->GetIndex();
    QuarvoSensor* gate = hub->FindSensorOnChannel(first);
    // Order matters: the first channel must carry the gate on input 0 and the second a sensor on
    // input 1. The same pair passed the other way round fails here and returns true.
    if (gate == nullptr || (gate->GetId() != 266 && gate->GetId() != 2055) || hub->GetInputOnChannel(first) != 0)
        return true;
    // Any sensor will do on the second channel; its id is not compared with the gate's.
    if (hub->FindSensorOnChannel(second) == nullptr || hub->GetInputOnChannel(second) != 1)
        return true;
    if (!DatasheetMarksPhotogateSpacing(sensorId, measurementId))
        return true;
    // A null pointer asks only for the yes or no. Otherwise the default goes in first, so 0.015
    // stands if the hub writes no value of its own.
    if (spacing != nullptr) {
        *spacing = kDefaultGateSpacing;
        hub->ReadGateSpacing(gate, spacing);
    }
    return false;
}

bool QuarvoHardware::DatasheetMarksPhotogateSpacing(int sensorId, int measurementId) const
{
    // The leading :: is required: inside the class the plain name finds this two-argument member,
    // which hides the free function.
    return ::DatasheetMarksPhotogateSpacing(Datasheets(), sensorId, measurementId);
}

void QuarvoHardware::RefreshDigitalChannels()
{
    // Called for its side effect: it makes the service if missing, so the pointer used next is not
    // null.
    GetDigitalInterface();
    m_digitalInterface->UpdateDigitalChannels();
}

void QuarvoHardware::DeleteDigitalInterface()
{
    if (!m_digitalInterface)
        return;
    // The hub must drop its pointer before the service is destroyed, or it would be left pointing
    // at freed memory. A later GetDigitalInterface makes a fresh service and connects the hub
    // again.
    if (m_digitalHub != nullptr)
        m_digitalHub->SetTimingService(nullptr);
    m_digitalInterface.reset();
}

bool QuarvoHardware::ReleaseAllUsbDevices()
{
    // Covers each driver manager in the process, with this object as the event handler; the result
    // is true whatever they do.
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers())
        manager->ReleaseDevices(*this, nullptr);
    return true;
}

IDerivativeSettings* QuarvoHardware::GetDerivativeSettings()
{
    // The manager keeps ownership, and changes made through the pointer act directly on the shared
    // settings.
    return &m_derivativeSettings;
}

int QuarvoHardware::CopyDerivativeSettings(IDerivativeSettings& settings)
{
    // Copies the values one by one and keeps no reference, so the caller's object may go away
    // afterwards.
    m_derivativeSettings.SetAlgorithm(settings.GetAlgorithm());
    m_derivativeSettings.SetSpan(settings.GetSpan());
    m_derivativeSettings.SetAdaptive(settings.IsAdaptive());
    return 0;
}
