/*
 * Turns the hardware's notices about interfaces, outputs and logged data into changes of the
 * shim's state and into page events. The shared state is the bound signal generator output, the
 * sensor records and the store of accessory settings, and it is changed on the home thread.
 * Arrivals and changes hand the whole notice on to that thread. Removals and disconnections first
 * describe the interface in a small record on the thread that brought the notice, then act on that
 * record on the home thread. Harvest notices change no binding; they are only formatted and raised
 * as events for the page.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/EnginePageEvents.h"
#include "app/engine/shim/DeviceStateStore.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IOutput.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMultiPortGeneratorOutputType = 6;
constexpr int kGeneratorOutputType = 9;
constexpr int kFanAccessoryOutputType = 7;
constexpr int kMotorAccessoryOutputType = 12;
// The variants are compared with the interface's accessory type, which is numbered apart from the
// output types above: a fan cart pairs variant 1 with output type 7, a motor cart variant 4 with
// output type 12.
constexpr int kFanCartVariant = 1;
constexpr int kMotorCartVariant = 4;
// The accessory states whose remembered settings go to the cart again.
constexpr int kLauncherAccessoryState = 2;
constexpr int kVectorDisplayAccessoryState = 3;

// The output type of the signal generator an interface type carries; 0 for
// the others.
int SignalGeneratorOutputType(int interfaceType)
{
    if (interfaceType == QuarvoLibShim::kMultiPortInterfaceType)
        return kMultiPortGeneratorOutputType;
    if (interfaceType == QuarvoLibShim::kSignalGeneratorInterfaceType)
        return kGeneratorOutputType;
    return 0;
}

bool IsCartAccessoryOutputType(int outputType)
{
    return outputType == kFanAccessoryOutputType || outputType == kMotorAccessoryOutputType;
}

// Digital sensors sit on the digital adapter, not on the interface's channel.
bool IsDigitalSensorId(int id)
{
    return id == 1128 || id == QuarvoLibShim::kDigitalTimerId || id == QuarvoLibShim::kFirstGateId ||
           id == QuarvoLibShim::kSecondGateId;
}

// Null gives false, so the output handlers can pass the interface from their arguments without a
// check of their own.
bool IsTrundle(const Drosk::IInterface* interface)
{
    return interface != nullptr && interface->GetType() == QuarvoLibShim::kTrundleInterfaceType;
}

Drosk::IOutput* FirstOutputOf(const Drosk::IInterface& interface)
{
    const QVector<Drosk::IOutput*> outputs = interface.GetOutputs();
    return outputs.isEmpty() ? nullptr : outputs.first();
}

QString BracedText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

}  // namespace

// Both the cart's variant and its first output's type must agree. Variant 1 with type 7 gives the
// output; variant 1 with type 12 gives null, as does a cart without outputs.
Drosk::IOutput* QuarvoLibShim::FirstCartAccessory(const Drosk::IInterface& interface)
{
    Drosk::IOutput* first = FirstOutputOf(interface);
    if (first == nullptr)
        return nullptr;
    const int variant = interface.GetAccessoryType();
    const int kind = first->GetType();
    if ((variant == kFanCartVariant && kind == kFanAccessoryOutputType) ||
        (variant == kMotorCartVariant && kind == kMotorAccessoryOutputType))
        return first;
    return nullptr;
}

// ---- Interfaces ----

void QuarvoLibShim::OnInterfaceAdded(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args)
{
    // A true result means the notice has been handed on, so this call ends before it touches any
    // shared state. The null check matters only for the call that stays.
    if (HandOnToHomeThread(&QuarvoLibShim::OnInterfaceAdded, sender, args) || args.interface == nullptr)
        return;
    Drosk::IInterface& interface = *args.interface;
    // Type 0 is false here, so an interface without a generator never reaches the binding.
    if (const int generatorType = SignalGeneratorOutputType(interface.GetType())) {
        if (m_sigGenOutput->IsOnInterface(interface))
            m_sigGenOutput->connected = true;
        else
            // Binds when unbound; a second generator is reported and ignored.
            m_sigGenOutput->BindOutputOfKind(interface, generatorType,
                                             [this](Drosk::IOutput& ignored) { NotifyOutputIgnored(ignored); });
    }
    // The store hears of the accessory at this point only if its variant and output type match;
    // otherwise nothing is reported.
    if (IsTrundle(&interface))
        if (Drosk::IOutput* accessory = FirstCartAccessory(interface))
            DeviceStateStore::Instance().SetAccessoryPresent(accessory->GetUuid(), accessory->GetType(), true,
                                                             m_hardware);
}

// The store keeps a gone accessory's remembered setting for the next
// workbook.
void QuarvoLibShim::ReportCartAccessoryGone(const RemovedInterface& cart)
{
    // The id stays null when the interface was no cart or carried no recognised accessory, and
    // then there is nothing to report.
    if (!cart.cartAccessoryId.isNull())
        DeviceStateStore::Instance().SetAccessoryPresent(cart.cartAccessoryId, cart.cartAccessoryType, false,
                                                         m_hardware);
}

// Work given on another thread may run after the caller has returned, so it has to carry its own
// copies and not references to a notice's arguments.
void QuarvoLibShim::RunOnHomeThread(std::function<void()> work)
{
    if (IsOnHomeThread())
        work();
    else
        PostToHomeThread(std::move(work));
}

// Collects what the later step needs while the interface can still be asked. The outputs are held
// as bare pointers for the IsAmong check and are not read through in this code; the accessory is
// held by id and type.
QuarvoLibShim::RemovedInterface QuarvoLibShim::DescribeRemovedInterface(const Drosk::IInterface& interface)
{
    RemovedInterface removed;
    for (const Drosk::IOutput* output : interface.GetOutputs())
        removed.outputs.append(output);
    if (IsTrundle(&interface)) {
        if (const Drosk::IOutput* accessory = FirstCartAccessory(interface)) {
            removed.cartAccessoryId = accessory->GetUuid();
            removed.cartAccessoryType = accessory->GetType();
        }
    }
    return removed;
}

void QuarvoLibShim::ForgetRemovedInterface(const RemovedInterface& removed)
{
    // A removal drops the binding itself, which leaves room for another generator, whereas a
    // disconnection only clears the connected flag. The carts are a different interface type, so
    // returning early loses no accessory report.
    if (m_sigGenOutput->IsAmong(removed.outputs)) {
        m_sigGenOutput->Unbind();
        return;
    }
    ReportCartAccessoryGone(removed);
}

void QuarvoLibShim::OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs& args)
{
    if (args.interface == nullptr)
        return;
    // The description has to be made before any posting, since the interface may no longer exist
    // when the home thread gets to the work. The lambda captures the record by value for the same
    // reason.
    const RemovedInterface removed = DescribeRemovedInterface(*args.interface);
    RunOnHomeThread([this, removed] { ForgetRemovedInterface(removed); });
}

void QuarvoLibShim::SetOutputSensorsActive(bool active)
{
    for (QLSSensor* record : m_sensors) {
        // A record without a sensor gets id 0, which must differ from both output sensor ids,
        // because a match goes straight to record->sensor.
        const int id = record->sensor != nullptr ? record->sensor->GetId() : 0;
        if (id == kOutputVoltageSensorId || id == kOutputCurrentSensorId)
            record->sensor->SetActive(active);
    }
}

void QuarvoLibShim::OnInterfaceConnected(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnInterfaceConnected, sender, args) || args.interface == nullptr)
        return;
    Drosk::IInterface& interface = *args.interface;
    switch (interface.GetType()) {
    case kMultiPortInterfaceType:
        // Only the interface that carries the bound generator switches the output sensors on. A
        // second one of this type leaves them as they are but still gets its analog sensors
        // restored.
        if (m_sigGenOutput->IsOnInterface(interface)) {
            m_sigGenOutput->connected = true;
            SetOutputSensorsActive(true);
        }
        RestoreAnalogSensors(interface);
        break;
    case kSignalGeneratorInterfaceType:
        if (m_sigGenOutput->IsOnInterface(interface))
            m_sigGenOutput->connected = true;
        break;
    case kTrundleInterfaceType:
        if (const Drosk::IOutput* first = FirstOutputOf(interface))
            DeviceStateStore::Instance().SetAccessoryPresent(first->GetUuid(), first->GetType(), true, m_hardware);
        break;
    default:
        break;
    }
}

// Sensors are noted by id and looked up again later, because one may have been deleted or moved
// before the home thread acts. The channel pointer is kept to be compared with the sensor's
// channels at that time.
QuarvoLibShim::DisconnectedInterface QuarvoLibShim::DescribeDisconnectedInterface(
    const Drosk::IInterface& interface) const
{
    DisconnectedInterface disconnected;
    disconnected.interfaceId = interface.GetUuid();
    disconnected.type = interface.GetType();
    disconnected.gone = DescribeRemovedInterface(interface);
    // Digital sensors leave the digital adapter; the others only their
    // digital channel, or any channel when they are shown only while
    // connected.
    for (const Drosk::IInterfaceChannel* channel : interface.GetChannels()) {
        const Drosk::ISensor* sensor = channel != nullptr ? channel->GetSensor() : nullptr;
        if (sensor == nullptr)
            continue;
        // The flag is stored with the sensor because it also decides how ClearDisconnectedSensors
        // takes the sensor away: through the hardware manager or through its interface.
        const bool digital = IsDigitalSensorId(sensor->GetId());
        if (digital || channel->GetKind() == kDigitalChannelType ||
            m_datasheets->IsSensorInGroup(sensor->GetId(), kShownAsConnectedSensorGroup))
            disconnected.sensors.append({sensor->GetUuid(), channel, digital});
    }
    return disconnected;
}

void QuarvoLibShim::ClearDisconnectedSensors(const DisconnectedInterface& disconnected)
{
    if (m_hardware == nullptr)
        return;
    for (const DisconnectedSensor& held : disconnected.sensors) {
        Drosk::ISensor* sensor = m_hardware->FindSensorByUuid(held.sensorId);
        // A sensor whose data are still wanted stays where it is: the manager
        // keeps its interface for it, or parks it when the interface goes.
        if (sensor == nullptr || !sensor->CanBeDeleted())
            continue;
        if (held.digital) {
            m_hardware->RemoveDigitalSensor(sensor);
            continue;
        }
        // Only from where the disconnection found it.
        Drosk::IInterface* interface = sensor->GetInterface();
        // A sensor that has since moved to another interface or channel fails one of the checks
        // below and stays there. The list is held by reference, so the iterator is used up before
        // RemoveSensor can change the list.
        const std::vector<Drosk::IInterfaceChannel*>& channels = sensor->GetChannels();
        const auto channel = std::find(channels.begin(), channels.end(), held.channel);
        if (interface != nullptr && interface->GetUuid() == disconnected.interfaceId && channel != channels.end())
            interface->RemoveSensor(*channel, false, false, nullptr);
    }
}

void QuarvoLibShim::ForgetDisconnectedInterface(const DisconnectedInterface& disconnected)
{
    // The lock protects only the sensors' places; the generator and the cart accessory are brought
    // up to date either way.
    if (!m_sensorsLocked)
        ClearDisconnectedSensors(disconnected);
    // Only the bound generator's own interface says it is gone.
    const bool boundGenerator = m_sigGenOutput->IsAmong(disconnected.gone.outputs);
    // The binding outlives a disconnection, so when the same interface connects again
    // OnInterfaceConnected finds it and sets the flag back.
    switch (disconnected.type) {
    case kMultiPortInterfaceType:
        if (boundGenerator) {
            m_sigGenOutput->connected = false;
            SetOutputSensorsActive(false);
        }
        break;
    case kSignalGeneratorInterfaceType:
        if (boundGenerator)
            m_sigGenOutput->connected = false;
        break;
    case kTrundleInterfaceType:
        ReportCartAccessoryGone(disconnected.gone);
        break;
    default:
        break;
    }
}

void QuarvoLibShim::OnInterfaceDisconnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    if (args.interface == nullptr)
        return;
    // As with a removal, everything is read from the interface before the work may change threads,
    // and the lambda holds its own copy.
    const DisconnectedInterface disconnected = DescribeDisconnectedInterface(*args.interface);
    RunOnHomeThread([this, disconnected] { ForgetDisconnectedInterface(disconnected); });
}

// ---- Outputs and accessories ----

void QuarvoLibShim::OnOutputEnabled(Drosk::IOutput& sender, Drosk::OutputChangedEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnOutputEnabled, sender, args))
        return;
    if (IsTrundle(args.interface))
        DeviceStateStore::Instance().SetAccessoryPresent(sender.GetUuid(), sender.GetType(), true, m_hardware);
}

void QuarvoLibShim::OnOutputDisabled(Drosk::IOutput& sender, Drosk::OutputChangedEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnOutputDisabled, sender, args))
        return;
    // Types 7 and 12 count as accessories; another output being disabled leaves the store alone.
    if (IsTrundle(args.interface) && IsCartAccessoryOutputType(sender.GetType()))
        DeviceStateStore::Instance().SetAccessoryPresent(sender.GetUuid(), sender.GetType(), false, m_hardware);
}

void QuarvoLibShim::OnAccessoryChanged(Drosk::IDrosk& sender, Drosk::AccessoryChangedEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnAccessoryChanged, sender, args) || args.interface == nullptr)
        return;
    DeviceStateStore& store = DeviceStateStore::Instance();
    // The launcher's trigger is applied each time its state is reported, the vector display only
    // if the store also has state to save.
    if (args.state == kLauncherAccessoryState)
        store.ApplyLauncherTrigger(*args.interface);
    else if (args.state == kVectorDisplayAccessoryState && store.HasStateToSave())
        store.ApplyVectorDisplay(args.interface, false);
}

// Called back by the generator binding when an output is passed over because another is already
// bound.
void QuarvoLibShim::NotifyOutputIgnored(Drosk::IOutput& output)
{
    RaiseEnginePageEvent("OutputIgnored", FormatEventBody("DeviceEUID:'%1'", {BracedText(output.GetUuid())}));
}

// ---- Hardware-wide notices ----

void QuarvoLibShim::OnHardwareReset(Drosk::IDrosk& sender)
{
    // There are no arguments to hand on, so the handler posts itself. The second call finds itself
    // on the home thread and goes through, which keeps it from posting again. The sender is
    // captured by reference and has to outlive the posted call.
    if (!IsOnHomeThread()) {
        PostToHomeThread([this, &sender] { OnHardwareReset(sender); });
        return;
    }
    m_channelWaitList.clear();
    // The frequency limit returns to its default, while the binding and its connected flag are
    // left untouched.
    m_sigGenOutput->maximumFrequency = QLSSigGenOutput::kDefaultMaximumFrequency;
    m_started = true;
}

void QuarvoLibShim::OnHardwareRestored(Drosk::IDrosk& sender)
{
    if (!IsOnHomeThread()) {
        PostToHomeThread([this, &sender] { OnHardwareRestored(sender); });
        return;
    }
    PruneChannelMap();
}

// ---- Logged-data harvest ----

QString QuarvoLibShim::ReadDeviceNameFromDriver(Drosk::IInterface& interface, int part)
{
    QuarvoBLEDriver* driver = interface.GetBLEDriver();
    // Without a BLE driver the result is an empty string, the same as a part that yields no name.
    return driver != nullptr ? driver->ReadDeviceName(part) : QString();
}

QString QuarvoLibShim::ReadHarvestName(Drosk::IInterface& interface)
{
    // The source of the name depends on the drivers: without BLE it is the interface's own name,
    // with BLE alone the advertised one, and with both the name is read from the device in two
    // parts.
    if (interface.GetBLEDriver() == nullptr)
        return interface.GetName();
    if (interface.GetUsbDriver() == nullptr)
        return interface.GetAdvertisedName();
    const QString first = m_readDeviceName(interface, 0);
    const QString second = m_readDeviceName(interface, 1);
    // A device that answers neither part keeps its interface's name.
    if (first.isEmpty() && second.isEmpty())
        return interface.GetName();
    QString name = first + QLatin1Char(' ') + second;
    // The marker and all that follows are cut off: parts "Cart" and "07>x" join to "Cart 07>x" and
    // come out as "Cart 07". Without a marker the joined text is kept whole.
    const int marker = name.indexOf(QLatin1Char('>'));
    return marker < 0 ? name : name.left(marker);
}

void QuarvoLibShim::OnConnectAndHarvestDataQuery(Drosk::IDrosk& sender, Drosk::ConnectAndHarvestDataQueryEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnConnectAndHarvestDataQuery, sender, args) || args.interface == nullptr)
        return;
    // Taken only by the call that stays on the home thread, and held through the name reading and
    // the raised event until the handler returns.
    QMutexLocker lock(&m_harvestLock);
    Drosk::IInterface& interface = *args.interface;
    const QString name = ReadHarvestName(interface);
    const QString icon = GetInterfaceIconPath(interface.GetType(), interface.GetSubType());
    std::string body = FormatEventBody("ID:%1, name:'%2', EUID:'%3', usbConnected: %4",
                                       {interface.GetType(), name, BracedText(interface.GetUuid()),
                                        interface.GetUsbDriver() != nullptr ? 1 : 0});
    // The field is left out altogether when there is no picture, so the page never gets an empty
    // icon name.
    if (!icon.isEmpty())
        body += FormatEventBody(", IconName: '%1'", {icon});
    // The connect and harvest answers stay as preset: the page answers
    // through the sensor handler.
    RaiseEnginePageEvent("ShouldConnectAndHarvestData", body);
}

void QuarvoLibShim::OnHarvestDataProgress(Drosk::IDrosk& sender, Drosk::HarvestDataProgressEventArgs& args)
{
    if (HandOnToHomeThread(&QuarvoLibShim::OnHarvestDataProgress, sender, args) || args.interface == nullptr)
        return;
    // Flags are sent as 1 or 0, so a harvest that is 40 percent through reads percent:40, done:0,
    // cancelled:0, error:0.
    RaiseEnginePageEvent("HarvestDataProgressUpdate",
                         FormatEventBody("EUID:'%1', percent:%2, done:%3, cancelled:%4, error:%5",
                                         {BracedText(args.interface->GetUuid()), args.percent, args.done ? 1 : 0,
                                          args.cancel ? 1 : 0, args.failed ? 1 : 0}));
}

QString QuarvoLibShim::GetInterfaceIconPath(int interfaceType, int subtype)
{
    const QString path = ZHWResourceInfo::Instance().GetInterfaceImagePath(interfaceType, subtype);
    if (path.isEmpty())
        return {};
    // Only the file name is kept, because the page has its pictures in its own folder:
    // res/img/cart.png becomes ./images/cart.png.
    return QStringLiteral("./images/") + QFileInfo(path).fileName();
}
