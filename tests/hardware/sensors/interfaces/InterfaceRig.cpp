/*
 * Provides a fake manager and scripted interfaces that let interface code run without a device and
 * leave a trace of what it did. FakeManager handles its own events and writes events and calls to
 * a text log, while ScriptedInterface notes device operations in its own list and gives the
 * answers a test has set. InterfaceRig writes the datasheets to a folder, loads them, owns the
 * interfaces and registers each with the manager. A sensor belongs to the manager while it is in
 * the unconnected list or is a key of the detached map, and its destructor deletes those.
 */
#include "hardware/sensors/interfaces/InterfaceRig.h"

#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace InterfaceTestSupport {

using SensorDelegate = ZTwoArgDelegate<FakeManager, FakeManager, Drosk::IDrosk&, Drosk::SensorEventArgs&>;
using QueryDelegate = ZTwoArgDelegate<FakeManager, FakeManager, Drosk::IDrosk&, Drosk::SensorQueryEventArgs&>;
using OutputDelegate = ZTwoArgDelegate<FakeManager, FakeManager, Drosk::IOutput&, Drosk::OutputChangedEventArgs&>;
using RenameDelegate = ZTwoArgDelegate<FakeManager, FakeManager, Drosk::IOutput&, Drosk::OutputNameChangedEventArgs&>;

FakeManager::FakeManager(const ZDatasheetDatabase& datasheets) : database(datasheets)
{
    Subscribe(SensorAdded, &FakeManager::OnAdded);
    Subscribe(SensorRemoved, &FakeManager::OnRemoved);
    Subscribe(SensorConnected, &FakeManager::OnConnected);
    Subscribe(SensorDisconnected, &FakeManager::OnDisconnected);
    Subscribe(SensorsChanged, &FakeManager::OnChanged);
    Subscribe(SensorPeriodAssigned, &FakeManager::OnPeriod);
    Subscribe(SensorTurnedOff, &FakeManager::OnTurnedOff);
    SensorQuery.AddHandler(QueryDelegate(this, &FakeManager::OnQuery));
    // Both queries share one handler, so refuseDeletion turns down either of them.
    SensorDeleteQuery.AddHandler(QueryDelegate(this, &FakeManager::OnQuery));
    SensorAcceptQuery.AddHandler(QueryDelegate(this, &FakeManager::OnAccept));
    OutputAttached.AddHandler(OutputDelegate(this, &FakeManager::OnAttached));
    OutputDetached.AddHandler(OutputDelegate(this, &FakeManager::OnDetached));
    OutputSwitched.AddHandler(OutputDelegate(this, &FakeManager::OnSwitched));
    OutputNameChanged.AddHandler(RenameDelegate(this, &FakeManager::OnRenamed));
}

FakeManager::~FakeManager()
{
    // What no channel holds any more is the manager's.
    std::set<QuarvoSensor*> owned(unconnected.begin(), unconnected.end());
    for (const auto& entry : detached)
        owned.insert(entry.first);
    for (QuarvoSensor* sensor : owned)
        delete sensor;
}

void FakeManager::Subscribe(ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& event,
                            void (FakeManager::*handler)(Drosk::IDrosk&, Drosk::SensorEventArgs&))
{
    event.AddHandler(SensorDelegate(this, handler));
}

void FakeManager::LogSensor(const char* name, Drosk::SensorEventArgs& args)
{
    log.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(IdOf(args.sensor)));
}

void FakeManager::OnQuery(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& args)
{
    // Without the refusal the answer is left as it came, so the raiser's default or another
    // handler's answer stands.
    if (refuseDeletion)
        args.answer = false;
}

void FakeManager::OnAccept(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& args)
{
    log.append(QStringLiteral("SensorAcceptQuery %1").arg(IdOf(args.sensor)));
    if (refuseAcceptance)
        args.answer = false;
}

void FakeManager::OnAttached(Drosk::IOutput& output, Drosk::OutputChangedEventArgs& args)
{
    log.append(QStringLiteral("OutputAttached %1 %2").arg(output.GetType()).arg(args.flag));
}

void FakeManager::OnDetached(Drosk::IOutput& output, Drosk::OutputChangedEventArgs& args)
{
    log.append(QStringLiteral("OutputDetached %1 %2").arg(output.GetType()).arg(args.flag));
}

void FakeManager::OnSwitched(Drosk::IOutput& output, Drosk::OutputChangedEventArgs& args)
{
    log.append(QStringLiteral("OutputSwitched %1 %2").arg(output.GetType()).arg(args.flag));
}

void FakeManager::OnRenamed(Drosk::IOutput&, Drosk::OutputNameChangedEventArgs& args)
{
    // Both names go in with one arg call, which fills the places in a single pass; a name that
    // itself contains %2 is therefore not filled in again.
    log.append(QStringLiteral("OutputNameChanged %1 <- %2").arg(args.newName, args.oldName));
}

QStringList FakeManager::Entries(const QString& prefix) const
{
    QStringList entries;
    for (const QString& entry : log) {
        if (entry.startsWith(prefix))
            entries.append(entry);
    }
    return entries;
}

int FakeManager::StartSampling(bool)
{
    // The flag is read at the time of the call, which lets a test tell a restart from a plain
    // start.
    log.append(QStringLiteral("StartSampling restarting=%1").arg(trigger.restarting));
    sampling = true;
    return 0;
}

int FakeManager::StopSampling(bool, bool)
{
    log.append(QStringLiteral("StopSampling restarting=%1").arg(trigger.restarting));
    sampling = false;
    return 0;
}

QVector<Drosk::IInterfaceChannel*> FakeManager::GetChannelsOfSensor(Drosk::ISensor* sensor) const
{
    QVector<Drosk::IInterfaceChannel*> channels;
    for (const QuarvoInterface* interface : interfaces) {
        for (QuarvoInterfaceChannel* channel : interface->GetChannelList()) {
            // Without the test for a sensor, a null argument would match every empty channel. A
            // sensor spread over several channels yields one entry for each of them.
            if (channel && channel->GetSensor() && channel->GetSensor() == sensor)
                channels.append(channel);
        }
    }
    return channels;
}

QuarvoSensor* FakeManager::CreateSensorFromElement(const QDomElement& element)
{
    // The element is copied deep into a document of its own, so that a test can still read what
    // the sensor was built from if the source changes later. The copy is kept even when loading
    // then fails.
    QDomDocument copy;
    copy.appendChild(copy.importNode(element, true));
    createdFrom.append(copy);
    auto sensor = std::make_unique<QuarvoSensor>(element.attribute(QStringLiteral("ID")).toInt(),
                                                 SensorEnvironment{this, &database, {}});
    // On failure the unique_ptr deletes the sensor. On success the caller takes it over and has to
    // place it in the unconnected list, on a channel or elsewhere.
    if (!sensor->LoadFromDatasheet(element, database, {}))
        return nullptr;
    return sensor.release();
}

// An id the database does not know gives null and raises nothing. Otherwise the sensor is listed
// before SensorAdded goes out, so handlers can already find it; SensorsChanged comes first, from
// AddUnconnectedSensor.
Drosk::ISensor* FakeManager::AddSensorById(int id)
{
    QDomElement element;
    QuarvoSensor* sensor = database.GetSensorElement(id, element) ? CreateSensorFromElement(element) : nullptr;
    if (sensor) {
        AddUnconnectedSensor(sensor);
        RaiseSensorAdded(sensor);
    }
    return sensor;
}

void FakeManager::AddUnconnectedSensor(QuarvoSensor* sensor)
{
    // Adding a sensor again does not list it twice, but SensorsChanged is raised all the same.
    if (std::find(unconnected.begin(), unconnected.end(), sensor) == unconnected.end())
        unconnected.push_back(sensor);
    Drosk::SensorEventArgs args(sensor);
    SensorsChanged.Raise(*this, args);
}

QuarvoSensor* FakeManager::FindUnconnectedSensorById(int sensorId) const
{
    for (QuarvoSensor* sensor : unconnected) {
        if (sensor->GetId() == sensorId)
            return sensor;
    }
    return nullptr;
}

// Taking a sensor out also hands over its ownership; left in the list, it would be deleted by the
// manager's destructor as well.
QuarvoSensor* FakeManager::TakeUnconnectedSensorById(int sensorId)
{
    QuarvoSensor* sensor = FindUnconnectedSensorById(sensorId);
    if (sensor)
        unconnected.erase(std::find(unconnected.begin(), unconnected.end(), sensor));
    return sensor;
}

QuarvoSensor* FakeManager::TakeUnconnectedSensorByUuid(int sensorId, const QUuid& uuid)
{
    const auto found = std::find_if(unconnected.begin(), unconnected.end(), [&](const QuarvoSensor* sensor) {
        // A null uuid matches nothing, so a sensor without one cannot be taken by accident.
        return !uuid.isNull() && sensor->GetId() == sensorId && sensor->GetUuid() == uuid;
    });
    if (found == unconnected.end())
        return nullptr;
    QuarvoSensor* sensor = *found;
    unconnected.erase(found);
    return sensor;
}

// Gives the first sensor with this id that still sits on a channel but is not connected. The two
// indexes are written only on success, so a caller must look at the result before using them.
QuarvoSensor* FakeManager::FindDisconnectedSensor(int sensorId, int& interfaceIndex, int& channelIndex) const
{
    for (int i = 0; i < int(interfaces.size()); ++i) {
        const std::vector<QuarvoInterfaceChannel*>& channels = interfaces[i]->GetChannelList();
        for (int c = 0; c < int(channels.size()); ++c) {
            QuarvoSensor* sensor = channels[c] ? channels[c]->GetSensor() : nullptr;
            if (sensor && !sensor->IsConnected() && sensor->GetId() == sensorId) {
                interfaceIndex = i;
                channelIndex = c;
                return sensor;
            }
        }
    }
    return nullptr;
}

void FakeManager::ClearChannelSensor(int interfaceIndex, int channelIndex)
{
    log.append(QStringLiteral("ClearChannelSensor %1 %2").arg(interfaceIndex).arg(channelIndex));
    // The indexes are used unchecked and must name an existing interface and channel, such as the
    // pair FindDisconnectedSensor returns.
    interfaces[interfaceIndex]->GetChannel(channelIndex)->SetSensor(nullptr);
}

void FakeManager::SetDetachedSensorChannels(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels)
{
    // A second call for the same sensor replaces its channels. Being a key here also makes the
    // sensor one that the destructor deletes.
    detached[sensor] = channels;
}

void FakeManager::RaiseSensorAdded(QuarvoSensor* sensor)
{
    Drosk::SensorEventArgs args(sensor);
    SensorAdded.Raise(*this, args);
}

void FakeManager::OnSensorsChanged(QuarvoSensor* attached, QuarvoSensor* detachedSensor)
{
    log.append(QStringLiteral("OnSensorsChanged %1 %2").arg(IdOf(attached)).arg(IdOf(detachedSensor)));
}

IDigitalAdapterPorts* FakeManager::GetDigitalAdapter(bool create)
{
    // Made on the first request with create set and then reused; until then callers get null.
    if (!adapter && create)
        adapter = std::make_unique<FakeDigitalAdapter>();
    return adapter.get();
}

// The driver must not be null, since its name is logged. Every interface that uses it lets go of
// it, and the answer is true even if none did.
bool FakeManager::ReleaseUsbDriver(UsbDriver* driver)
{
    log.append(QStringLiteral("ReleaseUsbDriver ") + driver->GetDeviceName());
    for (QuarvoInterface* interface : interfaces) {
        if (interface->GetUsbDriver() == driver)
            interface->AttachUsbDriver(nullptr);
    }
    return true;
}

bool FakeManager::FindStashedDriver(const QString& deviceName)
{
    log.append(QStringLiteral("FindStashedDriver ") + deviceName);
    const auto found = stash.find(deviceName);
    // A stashed driver is of use only while an interface is being connected, so
    // SetInterfaceBeingConnected has to come first. The lookup is logged before this test, so
    // failed ones show up too.
    if (found == stash.end() || !beingConnected)
        return false;
    beingConnected->AttachUsbDriver(found->second);
    return true;
}

void FakeManager::SetInterfaceBeingConnected(QuarvoInterface* interface)
{
    beingConnected = interface;
    log.append(interface ? QStringLiteral("BeingConnected set") : QStringLiteral("BeingConnected cleared"));
}

// The base class keeps pointers to the manager and its database, so the manager has to outlive the
// interface.
ScriptedInterface::ScriptedInterface(int type, FakeManager& manager)
    : QuarvoInterface(type, InterfaceEnvironment{&manager, &manager.database}),
      m_manager(manager)
{
    LoadInterfaceDatasheet(type);
}

// Once this destructor has ended, virtual calls made by the base class no longer reach the
// overrides here.
ScriptedInterface::~ScriptedInterface()
{
    // While the device's operations still exist.
    ReleaseChannels();
}

bool ScriptedInterface::AttachUsbDriver(UsbDriver* driver)
{
    usbDriver = driver;
    return true;
}

bool ScriptedInterface::Record(const char* what, QuarvoOutput* output)
{
    calls.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(output->GetType()));
    // The call is noted whatever the answer, so a test can set deviceAnswer to false and still see
    // what was tried.
    return deviceAnswer;
}

bool ScriptedInterface::SetOutputAmplitude(QuarvoOutput* output)
{
    // Notes the voltage instead of the output's type, so a test can check the value that was sent.
    calls.append(QStringLiteral("Amplitude %1").arg(output->GetDCVoltage()));
    return deviceAnswer;
}

bool ScriptedInterface::ReadFactoryCalibration(int channelIndex, int count, std::vector<double>& values)
{
    calls.append(QStringLiteral("ReadFactoryCalibration %1 %2").arg(channelIndex).arg(count));
    // The count is just logged: the caller gets the scripted values however many there are. With
    // none scripted its vector is emptied and the answer is false.
    values = factoryValues;
    return !factoryValues.empty();
}

bool ScriptedInterface::FetchDatasheetFromSensor(int channelIndex, QDomElement& element)
{
    calls.append(QStringLiteral("FetchDatasheetFromSensor %1").arg(channelIndex));
    if (sensorDatasheet.isEmpty())
        return false;
    QDomDocument sent;
    sent.setContent(sensorDatasheet);
    QDomElement root = sent.documentElement();
    // Of the root's attributes just these two are passed on, and one that the scripted text lacks
    // leaves the caller's value alone.
    for (const QDomAttr& attribute : std::vector<QDomAttr>{root.attributeNode(QStringLiteral("ID")),
                                                           root.attributeNode(QStringLiteral("NumInputs"))}) {
        if (!attribute.isNull())
            element.setAttribute(attribute.name(), attribute.value());
    }
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        element.appendChild(element.ownerDocument().importNode(child, true));
    return true;
}

Drosk::ISensor* FakeManager::FindSensorByUuid(const QUuid& id) const
{
    // Searches just the sensors that GetSensors collects from the interfaces, so unconnected and
    // detached ones are not found here.
    for (Drosk::ISensor* sensor : GetSensors()) {
        if (sensor->GetUuid() == id)
            return sensor;
    }
    return nullptr;
}

QVector<Drosk::ISensor*> FakeManager::GetSensors() const
{
    QVector<Drosk::ISensor*> all;
    for (const QuarvoInterface* interface : interfaces) {
        std::vector<QuarvoSensor*> sensors;
        interface->GetSensors(sensors);
        all.append(QVector<Drosk::ISensor*>(sensors.begin(), sensors.end()));
    }
    return all;
}

InterfaceRig::InterfaceRig()
{
    // Both files have to be in place before Load reads them. A constructor cannot use the ASSERT
    // macros, which return a value-less result, so an empty database is reported by EXPECT and the
    // test goes on.
    folder.Write(QStringLiteral("Sensors/datasheets.xml"), InterfaceDatasheets);
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), InterfaceStrings);
    EXPECT_GT(database.Load(), 0);
}

InterfaceRig::~InterfaceRig()
{
    // The interfaces are destroyed while the manager they point to still exists; its list of raw
    // pointers is then emptied so that it does not refer to them any longer.
    interfaces.clear();
    manager.interfaces.clear();
}

ScriptedInterface& InterfaceRig::Add(int type)
{
    // The rig owns the interface and the manager gets a plain pointer, at an index that follows
    // the order of the Add calls. The returned reference survives further calls, since a growing
    // vector moves the unique_ptr and not the interface.
    interfaces.push_back(std::make_unique<ScriptedInterface>(type, manager));
    manager.interfaces.push_back(interfaces.back().get());
    return *interfaces.back();
}

QuarvoSensor* InterfaceRig::Attach(ScriptedInterface& interface, int channelIndex, int sensorId)
{
    return interface.AddSensorToChannel(interface.GetChannel(channelIndex), sensorId, false);
}

}  // namespace InterfaceTestSupport
