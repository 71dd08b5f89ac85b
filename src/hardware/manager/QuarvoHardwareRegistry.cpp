/*
 * Creates interface objects through registered maker functions and keeps them in m_interfaces
 * until they are removed. A creation passes the family filter, puts the object on the list and
 * announces it; the type is noted last, so that the next creation is judged against it. Removal
 * takes the interface off the list, announces it while the object still exists, then parks it in
 * m_detachedInterfaces or queues it in m_pendingDeletes. The digital hub goes its own way: one
 * object, made on first demand and held in m_digitalHub. Changes to m_interfaces are made under
 * m_mainMutex.
 */
#include "hardware/manager/QuarvoHardware.h"

#include <QtCore/QDebug>

#include "core/text/ZNumberFormatter.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include <utility>

namespace {

// One maker and the inclusive range of type numbers it serves.
struct InterfaceMakerEntry {
    int firstType;
    int lastType;
    QuarvoHardware::InterfaceMaker maker;
};

std::vector<InterfaceMakerEntry>& InterfaceMakers()
{
    // Being local, the list is built on the first call, so a maker can be registered even while
    // other static objects are still being initialised.
    static std::vector<InterfaceMakerEntry> makers;
    return makers;
}

QuarvoInterface* MakeInterfaceObject(int type, int subtype)
{
    const std::vector<InterfaceMakerEntry>& makers = InterfaceMakers();
    // Searched from the newest entry back, so that a later registration overrides an earlier one
    // where their ranges overlap: with 1 to 100 registered first and 9 to 10 second, type 9 goes
    // to the second maker.
    for (auto entry = makers.rbegin(); entry != makers.rend(); ++entry)
        if (type >= entry->firstType && type <= entry->lastType)
            return entry->maker(type, subtype);
    return nullptr;
}

constexpr int kDigitalHubType = 1;
constexpr int kCartType = 1029;

// The hardware families the filter tells apart: the two older serial
// interfaces (1 and 2), the 630 class (3) and all others (0).
int InterfaceFamily(int type)
{
    switch (type) {
    case 10: return 1;
    case 9: return 2;
    case 13: case 22: return 3;
    default: return 0;
    }
}

bool IsOlderSerialType(int type)
{
    return type == 9 || type == 10;
}

// "xxx-000" with its last characters replaced by the index's digits.
QString PlaceholderDeviceName(int index)
{
    const QString digits = ZNumberFormatter::FormatInteger(index, false, false);
    QString name = QStringLiteral("xxx-000");
    // Overwrites as many trailing characters as there are digits: 7 gives "xxx-007" and 42 gives
    // "xxx-042". The index wraps after 999, so the digits do not reach the hyphen.
    name.replace(name.size() - digits.size(), digits.size(), digits);
    return name;
}

}  // namespace

void QuarvoHardware::RegisterInterfaceMaker(int firstType, int lastType, InterfaceMaker maker)
{
    InterfaceMakers().push_back({firstType, lastType, std::move(maker)});
}

void QuarvoHardware::ClearInterfaceMakers()
{
    InterfaceMakers().clear();
}

// Keeps the older serial interfaces apart from other hardware, in both directions. With 10 as the
// current type, a 9 is refused by its own case, while a 13 or a type without a family is refused
// because 10 is an older serial type.
bool QuarvoHardware::IsRejectedByFilter(int type) const
{
    const int family = InterfaceFamily(type);
    const int current = m_currentHardwareType;
    switch (family) {
    case 0: return IsOlderSerialType(current);
    case 1: return current == 9 || IsStandardType(current);
    case 2: return current == 10 || IsStandardType(current);
    default: return IsOlderSerialType(current);
    }
}

QuarvoInterface* QuarvoHardware::CreateInterfaceOfType(int type, int subtype, bool bypassFilter)
{
    // The one hub is never a new object, so the filter does not judge it.
    if (type == kDigitalHubType)
        return GetDigitalHub(true);
    // The object is built before the filter has its say, so a refusal has to delete it again. A
    // null here means that no maker covers the type.
    QuarvoInterface* interface = MakeInterfaceObject(type, subtype);
    if (interface == nullptr || bypassFilter || !IsRejectedByFilter(type))
        return interface;
    qDebug().noquote() << QStringLiteral("Reject interface - current hardware type: %1").arg(m_currentHardwareType);
    // The number logged is the family, 0 to 3, and not the type: a refused type 22 shows up as 3.
    qDebug().noquote() << QStringLiteral("interface being deleted: %1").arg(InterfaceFamily(type));
    delete interface;
    return nullptr;
}

QString QuarvoHardware::TakePlaceholderDeviceName()
{
    // The name is made before the index moves on, so 999 is still handed out and the name after it
    // is "xxx-001".
    const QString name = PlaceholderDeviceName(m_virtualWirelessSensorIndex);
    if (++m_virtualWirelessSensorIndex > 999)
        m_virtualWirelessSensorIndex = 1;
    return name;
}

QuarvoInterface* QuarvoHardware::CreateAndRegisterInterface(int type, int subtype, bool bypassFilter,
                                                            bool placeholderName)
{
    // Null means no maker or a refusal by the filter; nothing is then registered, announced or
    // noted as the hardware type.
    QuarvoInterface* interface = CreateInterfaceOfType(type, subtype, bypassFilter);
    if (interface == nullptr)
        return nullptr;
    if (placeholderName && IsWirelessSensorInterfaceType(type))
        interface->SetDeviceName(TakePlaceholderDeviceName());
    // GetDigitalHub has already put the hub on the list, so registering it here would list it
    // twice.
    if (type != kDigitalHubType) {
        RegisterCreatedInterface(interface);
        // While m_loading is set, the interface is registered without an announcement, and its
        // attached outputs are not announced either.
        if (InterfaceAdded.HandlerCount() > 0 && !m_loading) {
            Drosk::InterfaceEventArgs added(interface);
            InterfaceAdded.Raise(*this, added);
            AnnounceAttachedOutputs(*interface);
        }
    }
    // Has to follow the creation, since the filter compares the new type with the value noted
    // before. Bypassing the filter does not keep the type from being noted.
    NoteHardwareFamily(type);
    return interface;
}

void QuarvoHardware::NoteHardwareFamily(int type)
{
    // Creating these never decides the hardware family.
    if (type != 1 && type != 2 && type != 11 && type != 14)
        m_currentHardwareType = type;
}

void QuarvoHardware::RegisterCreatedInterface(QuarvoInterface* interface)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        // A listed interface must not be parked or queued for deletion as well, or it could be
        // deleted while in use. Its pointer therefore leaves the other two lists under the same
        // lock.
        m_interfaces.append(interface);
        m_detachedInterfaces.removeAll(interface);
        m_pendingDeletes.removeAll(interface);
    }
    AssignInterfaceLetters(0, false);
    AssignTrundleColours(interface);
}

Drosk::IInterface* QuarvoHardware::CreateInterface(int type, int subtype)
{
    // Bypasses the filter, so the type is created whatever hardware is current, and asks for no
    // placeholder name.
    QuarvoInterface* created = CreateAndRegisterInterface(type, subtype, true, false);
    if (created != nullptr) {
        // The USB driver managers have no lock of their own: the polling
        // thread scans them under the main mutex.
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        ReofferUsbDevice(*created);
    }
    return created;
}

// Puts an existing interface back, for instance one that RemoveInterface has parked. Listing,
// restoring, lettering and announcing come before the sensors, so a handler of SensorReattached
// finds the interface already in place. An object that is not a QuarvoInterface gives null.
Drosk::IInterface* QuarvoHardware::AddInterface(Drosk::IInterface* added, const Drosk::SensorChannelMap& sensors)
{
    auto* interface = dynamic_cast<QuarvoInterface*>(added);
    if (interface == nullptr)
        return nullptr;
    bool wasDetached = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        m_interfaces.append(interface);
        // Remembered because accessories are reattached below just for an interface that had been
        // parked. The next line cancels a deletion that is still waiting.
        wasDetached = m_detachedInterfaces.removeAll(interface) > 0;
        m_pendingDeletes.removeAll(interface);
    }
    interface->OnInterfaceRestored();
    AssignInterfaceLetters(0, false);
    if (InterfaceAdded.HandlerCount() > 0) {
        Drosk::InterfaceEventArgs announced(interface);
        InterfaceAdded.Raise(*this, announced);
    }
    for (auto entry = sensors.cbegin(); entry != sensors.cend(); ++entry) {
        auto* sensor = dynamic_cast<QuarvoSensor*>(entry.key());
        if (sensor == nullptr)
            continue;
        // Taken off the unconnected list before the attempt, so that the sensor is not both there
        // and on a channel. The answer is kept so that a refused sensor goes back only if it came
        // from that list.
        const bool wasUnconnected = RemoveUnconnectedSensor(sensor);
        if (interface->ReattachSensor(sensor, entry.value())) {
            if (SensorReattached.HandlerCount() > 0) {
                Drosk::SensorEventArgs reattached(sensor);
                SensorReattached.Raise(*this, reattached);
            }
        } else if (wasUnconnected) {
            // A refused sensor is never lost: it stays unconnected.
            AddUnconnectedSensor(sensor);
        }
    }
    if (wasDetached)
        ReattachAccessoriesOf(*interface);
    ReofferUsbDevice(*interface);
    return interface;
}

void QuarvoHardware::RemoveUnusedInterfaces()
{
    // The loop takes entries out of m_interfaces, so it walks a copy.
    const QVector<QuarvoInterface*> interfaces = m_interfaces;
    for (QuarvoInterface* interface : interfaces) {
        if (interface->IsConnected() || interface->IsInUse() || interface == m_digitalHub)
            continue;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
            m_interfaces.removeAll(interface);
        }
        AssignInterfaceLetters(1, false);
        // Raised before the deletion below, so that handlers still receive a live object.
        Drosk::InterfaceRemovedEventArgs removed(interface, true);
        InterfaceRemoved.Raise(*this, removed);
        DeleteInterface(interface);
    }
}

// Parks the interface for a later AddInterface when both flags are set. If either is missing it is
// queued for deletion, apart from the hub and an interface that is still listed. Without reset,
// its connection and USB driver are not touched here.
void QuarvoHardware::RemoveInterface(Drosk::IInterface* removed, bool reset, bool keepDetached)
{
    auto* interface = dynamic_cast<QuarvoInterface*>(removed);
    if (interface == nullptr || !IsRegistered(interface))
        return;
    // During a teardown the list is left to TearDownInterfaces: the entry stays and no letters are
    // reassigned.
    if (!m_removingInterfaces) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
            m_interfaces.removeAll(interface);
        }
        AssignInterfaceLetters(1, false);
    }
    const bool parked = reset && keepDetached;
    if (reset) {
        interface->ConnectToHardware(QString());
        interface->AttachUsbDriver(nullptr);
        if (parked)
            m_detachedInterfaces.append(interface);
    }
    if (InterfaceRemoved.HandlerCount() > 0) {
        DropOutputsOfRemovedInterface(*interface, keepDetached);
        // Handing the interface its own current mode makes ApplyInterfaceMode reset it: a type
        // 1029 in mode 3 gets ResetMode(0).
        if (const int mode = interface->GetMode(); mode != 0)
            ApplyInterfaceMode(mode, interface, 0);
        Drosk::InterfaceRemovedEventArgs announced(interface, true);
        InterfaceRemoved.Raise(*this, announced);
    }
    // The manager owns what it lets go: parked as detached, or deleted. The
    // digital hub stays its member's, and an interface still listed (the
    // whole set being torn down) goes with the list.
    if (!parked && interface != m_digitalHub && !IsRegistered(interface))
        DeferInterfaceDeletion(interface);
}

void QuarvoHardware::DiscardInterface(QuarvoInterface* interface, bool disconnect)
{
    // Without keepDetached the interface is not parked, whatever disconnect says, so it ends up
    // queued for deletion unless it is the hub or still listed.
    RemoveInterface(interface, disconnect, false);
}

void QuarvoHardware::DeferInterfaceDeletion(QuarvoInterface* interface)
{
    // Never at once, even outside a walk: the interface is usually still
    // inside its own poll. Its channels serve no custom timer from now on.
    if (m_digitalInterface)
        m_digitalInterface->ForgetInterfaceChannels(*interface);
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    // An interface discarded twice before the queue is emptied is entered once, so it is deleted
    // once.
    if (!m_pendingDeletes.contains(interface))
        m_pendingDeletes.append(interface);
}

void QuarvoHardware::TearDownInterfaces()
{
    // Set before the first entry goes, so that a RemoveInterface reached during the teardown
    // leaves the list alone.
    m_removingInterfaces = true;
    std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
    // Takes the last entry until none is left instead of counting, so the loop stays valid even if
    // a deletion changes the list.
    while (!m_interfaces.isEmpty()) {
        QuarvoInterface* interface = m_interfaces.takeLast();
        // Types below 1024 let go of their USB driver and serial port before they are deleted; the
        // others go straight to deletion.
        if (interface->GetType() < 1024) {
            interface->OnBeforeRemoval();
            interface->AttachUsbDriver(nullptr);
            interface->AttachSerialPort(nullptr);
        }
        DeleteInterface(interface);
    }
    // Interfaces discarded since the last walk of the list go with the rest.
    if (m_walkDepth == 0)
        DeletePendingInterfaces();
    m_removingInterfaces = false;
}

// With registerHub false the hub can exist without being on the list; a later call with true adds
// it, once. If the creation fails the member stays null and the next call tries again.
IDigitalHub* QuarvoHardware::GetDigitalHub(bool registerHub)
{
    if (m_digitalHub == nullptr) {
        QuarvoInterface* made = MakeInterfaceObject(kDigitalHubType, 0);
        // An object of type 1 that is no IDigitalHub is of no use here and is deleted; without a
        // maker that delete gets null, which does nothing.
        m_digitalHub = dynamic_cast<IDigitalHub*>(made);
        if (m_digitalHub == nullptr)
            delete made;
        else
            m_digitalHub->SetTimingService(m_digitalInterface.get());
    }
    if (registerHub && m_digitalHub != nullptr) {
        // Queries may register the hub from outside the polls.
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        if (!m_interfaces.contains(m_digitalHub))
            m_interfaces.append(m_digitalHub);
    }
    return m_digitalHub;
}

void QuarvoHardware::DeleteDigitalHub()
{
    if (m_digitalHub == nullptr)
        return;
    // The sensors leave while the hub is still whole and listed.
    m_digitalHub->RemoveAllSensors();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mainMutex);
        m_interfaces.removeAll(m_digitalHub);
        m_detachedInterfaces.removeAll(m_digitalHub);
    }
    // The member is null before the deletion begins, so code reached from it cannot pick up the
    // dying hub. A later GetDigitalHub makes a new one.
    DeleteInterface(std::exchange(m_digitalHub, nullptr));
}

QVector<Drosk::IInterface*> QuarvoHardware::GetInterfaces() const
{
    // The caller gets its own list, but the interfaces in it still belong to the manager and can
    // be deleted by it.
    QVector<Drosk::IInterface*> interfaces;
    interfaces.reserve(m_interfaces.size());
    for (QuarvoInterface* interface : m_interfaces)
        interfaces.append(interface);
    return interfaces;
}

QVector<QuarvoInterface*> QuarvoHardware::GetInterfacesOfType(int type, bool onlyDisconnected) const
{
    QVector<QuarvoInterface*> found;
    for (QuarvoInterface* interface : m_interfaces)
        if (interface->GetType() == type && !(onlyDisconnected && interface->IsConnected()))
            found.append(interface);
    return found;
}

// Type 0 stands for any type. Interfaces that take no part in matching are left out whatever the
// other arguments are.
QVector<QuarvoInterface*> QuarvoHardware::GetMatchableInterfaces(int type, bool skipConnected) const
{
    QVector<QuarvoInterface*> found;
    const QVector<QuarvoInterface*> interfaces = m_interfaces;
    for (QuarvoInterface* interface : interfaces) {
        if (!interface->TakesPartInMatching() || (type != 0 && interface->GetType() != type))
            continue;
        if (skipConnected && interface->IsConnected())
            continue;
        found.append(interface);
    }
    return found;
}

Drosk::IInterface* QuarvoHardware::FindInterfaceByUuid(const QUuid& id) const
{
    for (QuarvoInterface* interface : m_interfaces)
        if (interface->GetUuid() == id)
            return interface;
    return nullptr;
}

Drosk::IInterface* QuarvoHardware::FindInterfaceByConnectionId(const QString& connectionId) const
{
    for (QuarvoInterface* interface : m_interfaces)
        if (interface->GetDeviceAddress() == connectionId)
            return interface;
    return nullptr;
}

// Works as a toggle for type 1029 and the modes 2, 3 and 5: asking for 3 while in 3 resets the
// interface, asking for 3 while in 2 switches it to 3.
bool QuarvoHardware::ApplyInterfaceMode(int mode, Drosk::IInterface* target, int)
{
    auto* interface = dynamic_cast<QuarvoInterface*>(target);
    if (interface == nullptr || interface->GetType() != kCartType || (mode != 2 && mode != 3 && mode != 5))
        return false;
    if (mode == interface->GetMode())
        interface->ResetMode(0);
    else
        interface->SetMode(mode);
    return false;
}

bool QuarvoHardware::AnyInterfaceBusy() const
{
    for (const QuarvoInterface* interface : m_interfaces)
        if (interface->IsBusy())
            return true;
    return false;
}

bool QuarvoHardware::HasInterfaceType24() const
{
    for (const QuarvoInterface* interface : m_interfaces)
        if (interface->GetType() == 24)
            return true;
    return false;
}

void QuarvoHardware::ReletterWirelessInterfaces(Drosk::IInterface* target, bool relabel)
{
    const auto* interface = dynamic_cast<const QuarvoInterface*>(target);
    // Letters are reassigned just for an interface with a Bluetooth LE driver; a null target fails
    // the cast and is ignored.
    if (relabel && interface != nullptr && interface->HasBleDriver())
        AssignInterfaceLetters(2, true);
}
