/*
 * Builds an interface's channels from its datasheet element, answers questions about the sensors,
 * outputs, plugs and device link on them, and takes them down again. The shared state is
 * m_channels, a list of owning raw pointers that the methods walk, skipping null slots. Channels
 * passed in as API pointers go through OwnChannel, which turns them into entries of this list or
 * null. Link questions rest on the virtual GetUsbDriver, GetBLEDriver and GetSerialPort, which
 * answer null in the base, so an interface counts as unconnected until a device class overrides
 * one. Tear-down has a fixed order: ResetInterface parks the sensors that may not be deleted,
 * removes the rest, then calls ReleaseChannels, which the destructor also calls.
 */
#include "hardware/sensors/QuarvoInterface.h"

#include "core/events/ZDelegate.h"
#include "core/support/ZExperimentUIDManager.h"
#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/ble/BleUsbDriver.h"
#include "updates/IFirmwareQueries.h"

#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>

namespace {

struct TypeProductId {
    int type;
    int productId;
};

// Read in both directions, so a type and a product id may each appear in one row at most. The two
// number ranges overlap and must not be mixed up: type 7 has product id 9, while type 9 has
// product id 257.
constexpr TypeProductId InterfaceProductIds[] = {
    {3, 2},   {4, 5},   {5, 3},    {6, 6},   {7, 9},   {8, 8},   {9, 257}, {11, 10}, {13, 12},
    {16, 13}, {17, 11}, {19, 128}, {20, 32}, {21, 33}, {22, 14}, {25, 15}, {26, 16}, {28, 17},
};

// Both bounds are inclusive. In this range the product id is itself the type, which is why the
// table has no rows for it.
constexpr int FirstWirelessType = 1024;
constexpr int LastWirelessType = 1279;
constexpr int DirectUsbConnectionType = 1;
constexpr int WirelessLinkConnectionType = 2;
// A firmware device's update state while nothing is asked of it, and the
// request for a check.
constexpr int FirmwareIdle = 0;
constexpr int FirmwareCheckRequested = 3;

bool IsWirelessInterfaceType(int type)
{
    return type >= FirstWirelessType && type <= LastWirelessType;
}

bool IsInterfaceTypeInList(int type, std::initializer_list<int> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// A device's entry in a "channel present" sense: it does not detect plugs,
// or reports one.
bool IsChannelPlugPresent(const QuarvoInterfaceChannel& channel)
{
    // A channel that cannot detect plugs counts as present, since it could never report one.
    return !channel.IsPlugDetect() || channel.IsPlugged();
}

}  // namespace

// The hardware root falls back to the current one here, once, and may still be null, in which case
// no event is subscribed to. A null datasheet pointer is kept as null and resolved at each use by
// Datasheets().
QuarvoInterface::QuarvoInterface(int type, InterfaceEnvironment environment)
    : m_type(type),
      m_uuid(ZExperimentUIDManager::Instance().CreateUID()),
      m_hardware(environment.hardware ? environment.hardware : Drosk::IDrosk::Current()),
      m_datasheets(environment.datasheets)
{
    if (m_hardware) {
        // The handler is virtual, so a device class that overrides OnSensorTurnedOn receives the
        // event through this same subscription.
        m_hardware->SensorTurnedOn.AddHandler(
            ZTwoArgDelegate<QuarvoInterface, QuarvoInterface, Drosk::IDrosk&, Drosk::SensorEventArgs&>(
                this, &QuarvoInterface::OnSensorTurnedOn));
    }
}

QuarvoInterface::~QuarvoInterface()
{
    // Does nothing when a device class's destructor has already released the channels, because the
    // list is then empty.
    ReleaseChannels();
}

// ---- Type sets ----

bool QuarvoInterface::IsSensorCapableType(int type)
{
    return (type >= 3 && type <= 8) || IsInterfaceTypeInList(type, {13, 16, 17, 22, 25, 26, 28}) || IsWirelessInterfaceType(type);
}

bool QuarvoInterface::IsExtendedFamilyTypeCode(int type)
{
    return IsInterfaceTypeInList(type, {16, 17, 18, 20, 21, 22}) || IsWirelessInterfaceType(type);
}

int QuarvoInterface::ProductIdOfType(int type)
{
    // Wireless types have no row, so they give 0 here although InterfaceTypeFromProductId accepts
    // their ids.
    for (const TypeProductId& entry : InterfaceProductIds) {
        if (entry.type == type)
            return entry.productId;
    }
    return 0;
}

int QuarvoInterface::InterfaceTypeFromProductId(int productId)
{
    if (IsWirelessInterfaceType(productId))
        return productId;
    for (const TypeProductId& entry : InterfaceProductIds) {
        if (entry.productId == productId)
            return entry.type;
    }
    return 0;
}

// ---- Neighbours ----

IInterfaceHost* QuarvoInterface::Host() const
{
    // Null both when there is no hardware root and when the root is not an interface host, so
    // callers have one check to make.
    return dynamic_cast<IInterfaceHost*>(m_hardware);
}

const ZDatasheetDatabase& QuarvoInterface::Datasheets() const
{
    return m_datasheets ? *m_datasheets : ZDatasheetDatabase::Instance();
}

void QuarvoInterface::SetSpareFlags(bool first, bool second, bool third)
{
    m_spareFlag1 = first;
    m_spareFlag2 = second;
    m_spareFlag3 = third;
}

// ---- Channels from the datasheet ----

QuarvoInterfaceChannel* QuarvoInterface::AppendChannel(std::unique_ptr<QuarvoInterfaceChannel> channel)
{
    // From here the list owns the channel; ReleaseChannels deletes it unless TakeLastChannel hands
    // it out first.
    m_channels.push_back(channel.release());
    return m_channels.back();
}

std::unique_ptr<QuarvoInterfaceChannel> QuarvoInterface::TakeLastChannel()
{
    if (m_channels.empty())
        return nullptr;
    std::unique_ptr<QuarvoInterfaceChannel> last(m_channels.back());
    m_channels.pop_back();
    return last;
}

// Appends to whatever channels are already there, so a rebuild has to release the old ones first.
// The type passed in selects the element and does not change m_type. When the database has no
// element, the name and flags keep their values too.
bool QuarvoInterface::LoadInterfaceDatasheet(int type)
{
    const ZDatasheetDatabase& datasheets = Datasheets();
    QDomElement element;
    if (!datasheets.GetInterfaceElement(type, element))
        return false;
    m_mutuallyExclusive = element.attribute(QStringLiteral("MutuallyExclusive")).toInt() != 0;
    m_name = datasheets.Resources().TranslateInterfaceString(element.attribute(QStringLiteral("NameTag")));
    m_hasSensorDisplayOrder = element.attribute(QStringLiteral("HasSensorDisplayOrder")) == QLatin1String("1");
    for (QDomElement child = element.firstChildElement(QStringLiteral("Channel")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Channel"))) {
        auto channel = std::make_unique<QuarvoInterfaceChannel>(0, this, m_hardware);
        // The channel is filled before its output is made, because the output takes its name from
        // the channel's label.
        channel->FillFromDatasheet(child, m_hasSensorDisplayOrder, datasheets.Resources());
        int ordinal = child.attribute(QStringLiteral("Ordinal")).toInt();
        // A missing attribute reads as 0, so 0 means not given and OrdinalPos is tried instead.
        if (ordinal == 0)
            ordinal = child.attribute(QStringLiteral("OrdinalPos")).toInt();
        // A missing or zero OutputType leaves the channel without an output.
        if (const int outputType = child.attribute(QStringLiteral("OutputType")).toInt()) {
            auto output = std::make_unique<QuarvoOutput>(outputType, &datasheets, m_hardware);
            output->SetName(channel->GetLabel());
            output->SetInterface(this);
            output->SetOrdinal(ordinal);
            channel->SetOutput(output.release());
        }
        AppendChannel(std::move(channel));
    }
    return true;
}

QuarvoInterfaceChannel* QuarvoInterface::GetChannel(int index) const
{
    return index >= 0 && index < int(m_channels.size()) ? m_channels[index] : nullptr;
}

bool QuarvoInterface::IsOwnChannel(const QuarvoInterfaceChannel* channel) const
{
    // Compares addresses without following the pointer, so it can be asked about a channel of
    // another interface.
    return channel && std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end();
}

QuarvoInterfaceChannel* QuarvoInterface::OwnChannel(const Drosk::IInterfaceChannel* channel) const
{
    // Each entry is converted to the API base for the comparison, and the match is returned from
    // the list itself, so no downcast of the caller's pointer is needed. A channel of another
    // interface gives null.
    for (QuarvoInterfaceChannel* own : m_channels) {
        if (own && own == channel)
            return own;
    }
    return nullptr;
}

// ---- Sensors and outputs on the channels ----

void QuarvoInterface::GetSensors(std::vector<QuarvoSensor*>& sensors) const
{
    sensors.clear();
    const int count = int(m_channels.size());
    if (m_hasSensorDisplayOrder) {
        // Looks for each position in turn and takes the first channel that has it. Sensors A, B
        // and C on channels with display orders 2, 0 and 1 come out as B, C, A. An order outside 0
        // to count - 1 is not looked for, so a sensor with such an order is left out.
        for (int order = 0; order < count; ++order) {
            for (const QuarvoInterfaceChannel* channel : m_channels) {
                if (channel && channel->GetSensor() && channel->GetDisplayOrder() == order) {
                    sensors.push_back(channel->GetSensor());
                    break;
                }
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        QuarvoSensor* sensor = m_channels[i] ? m_channels[i]->GetSensor() : nullptr;
        if (!sensor)
            continue;
        // A sensor on several channels is listed at the last of them. With A on channels 0 and 2
        // and B on channel 1, A is skipped at 0 because channel 2 holds it again, and the result
        // is B, A.
        const bool onLaterChannel =
            std::any_of(m_channels.begin() + i + 1, m_channels.end(), [sensor](const QuarvoInterfaceChannel* later) {
                return later && later->GetSensor() == sensor;
            });
        if (!onLaterChannel)
            sensors.push_back(sensor);
    }
}

QVector<Drosk::ISensor*> QuarvoInterface::GetSensorList() const
{
    std::vector<QuarvoSensor*> sensors;
    GetSensors(sensors);
    return QVector<Drosk::ISensor*>(sensors.begin(), sensors.end());
}

QVector<Drosk::IInterfaceChannel*> QuarvoInterface::GetChannels() const
{
    QVector<Drosk::IInterfaceChannel*> channels;
    channels.reserve(int(m_channels.size()));
    for (QuarvoInterfaceChannel* channel : m_channels) {
        if (channel)
            channels.append(channel);
    }
    return channels;
}

QuarvoInterfaceChannel* QuarvoInterface::FindChannelOfSensor(const QuarvoSensor* sensor) const
{
    // Without this check a null sensor would match the first channel that holds none.
    if (!sensor)
        return nullptr;
    for (QuarvoInterfaceChannel* channel : m_channels) {
        if (channel && channel->GetSensor() == sensor)
            return channel;
    }
    return nullptr;
}

QuarvoInterfaceChannel* QuarvoInterface::FindChannelOfOutput(const QuarvoOutput* output) const
{
    if (!output)
        return nullptr;
    for (QuarvoInterfaceChannel* channel : m_channels) {
        if (channel && channel->GetOutput() == output)
            return channel;
    }
    return nullptr;
}

int QuarvoInterface::GetSensorEntryCount(const Drosk::ISensor* sensor) const
{
    if (!sensor)
        return 0;
    // Counts channels, not sensors: a sensor that occupies two channels gives 2.
    return int(std::count_if(m_channels.begin(), m_channels.end(), [sensor](const QuarvoInterfaceChannel* channel) {
        return channel && channel->GetSensor() && static_cast<const Drosk::ISensor*>(channel->GetSensor()) == sensor;
    }));
}

int QuarvoInterface::GetSensorOrdinal(const QuarvoSensor* sensor) const
{
    // Counts channels that hold a sensor, so the answer is not an index into GetSensors. With A on
    // channels 0 and 1 and B on channel 2, B is the third such channel and gets 2, while
    // GetSensors has it at 1.
    int holding = 0;
    for (const QuarvoInterfaceChannel* channel : m_channels) {
        if (!channel || !channel->GetSensor())
            continue;
        ++holding;
        if (channel->GetSensor() == sensor)
            return holding - 1;
    }
    return -1;
}

// ---- Identity ----

bool QuarvoInterface::HasLabel() const
{
    if (m_label.isEmpty())
        return false;
    // With a subtype set, any text is a label. Without one, the text must have seven characters
    // with a hyphen as the fourth, as in abc-def.
    if (m_subType != 0)
        return true;
    return m_label.size() == 7 && m_label.at(3) == QLatin1Char('-');
}

// ---- Connection ----

int QuarvoInterface::GetConnectionKind() const
{
    const UsbDriver* driver = GetUsbDriver();
    if (!driver)
        return 0;
    const int kind = driver->GetConnectionType();
    // Other connection types are folded to 0. GetUsbTransportKind passes the driver's value
    // through unfiltered, so a type of 3 gives 0 here and 3 there.
    return kind == DirectUsbConnectionType || kind == WirelessLinkConnectionType ? kind : 0;
}

int QuarvoInterface::GetUsbTransportKind() const
{
    const UsbDriver* driver = GetUsbDriver();
    return driver ? driver->GetConnectionType() : 0;
}

int QuarvoInterface::GetUsbFrameNumber() const
{
    const UsbDriver* driver = GetUsbDriver();
    return driver ? driver->GetCurrentFrameNumber() : -1;
}

QString QuarvoInterface::GetDriverName() const
{
    const UsbDriver* driver = GetUsbDriver();
    const QString product = driver ? driver->GetProductString() : QString();
    return product.isEmpty() ? GetName() : product;
}

bool QuarvoInterface::IsWirelessConnection() const
{
    // The driver's class is tested as well, because a Bluetooth LE link can also be presented as a
    // USB driver.
    return GetBLEDriver() || dynamic_cast<const BleUsbDriver*>(GetUsbDriver());
}

bool QuarvoInterface::IsConnected() const
{
    return GetUsbDriver() || GetSerialPort() || GetBLEDriver();
}

bool QuarvoInterface::IsChannelPresent(const Drosk::IInterfaceChannel* channel) const
{
    const QuarvoInterfaceChannel* own = OwnChannel(channel);
    // Tests this one channel's plug. IsChannelConnected goes further: it asks IsChannelUsable and
    // looks at the neighbouring channel of a sensor with several inputs.
    return own && IsConnected() && IsChannelPlugPresent(*own);
}

bool QuarvoInterface::IsChannelConnected(const Drosk::IInterfaceChannel* channel) const
{
    const QuarvoInterfaceChannel* own = OwnChannel(channel);
    if (!own || !IsConnected() || !IsChannelUsable(own))
        return false;
    const QuarvoSensor* sensor = own->GetSensor();
    if (sensor && sensor->GetNumInputs() > 1) {
        // The search cannot fail, because own came out of this same list, so stepping one past it
        // is valid. The result may be the end and is checked before use.
        const auto position = std::find(m_channels.begin(), m_channels.end(), own);
        const auto next = position + 1;
        // The two channels of such a sensor are expected side by side. When the next channel holds
        // the same sensor, both plugs must be in; otherwise this channel's own plug decides.
        if (next != m_channels.end() && *next && (*next)->GetSensor() == sensor)
            return IsChannelPlugPresent(*own) && IsChannelPlugPresent(**next);
    }
    return IsChannelPlugPresent(*own);
}

QString QuarvoInterface::GetDeviceAddress() const
{
    const IInterfaceHost* host = Host();
    const UsbDriver* driver = GetUsbDriver();
    if (!driver)
        return host ? host->GetNoDeviceAddressText() : QString();
    // A direct USB connection is shown by the host's fixed text instead of a device name.
    // ConnectToHardware recognises the same text, so an address returned here can be passed back
    // to it.
    if (driver->GetConnectionType() == DirectUsbConnectionType)
        return host ? host->GetDirectUsbAddressText() : QString();
    return driver->GetDeviceName();
}

// Connects in three steps: free the named device from other interfaces, drop this interface's own
// driver, then have the host look for the wanted one. The device class must override GetUsbDriver
// and AttachUsbDriver for the result to show.
bool QuarvoInterface::ConnectToHardware(const QString& deviceName)
{
    IInterfaceHost* host = Host();
    if (!host)
        return false;
    std::vector<QuarvoInterface*> interfaces;
    // Works on a copy of the list, so releasing drivers cannot disturb the loop.
    host->CopyInterfaceList(interfaces);
    for (QuarvoInterface* other : interfaces) {
        UsbDriver* driver = other && other != this ? other->GetUsbDriver() : nullptr;
        if (driver && driver->GetDeviceName() == deviceName)
            host->ReleaseUsbDriver(driver);
    }
    if (UsbDriver* own = GetUsbDriver()) {
        if (own->GetConnectionType() == DirectUsbConnectionType)
            AttachUsbDriver(nullptr);
        // The driver is asked for again because detaching a direct USB driver may just have
        // cleared it. Whatever is still attached goes back through the host.
        if (UsbDriver* still = GetUsbDriver())
            host->ReleaseUsbDriver(still);
    }
    // An empty name is a request to disconnect, which is complete at this point and counts as
    // success.
    if (deviceName.isEmpty())
        return true;
    // Tells the host which interface the search is for. It must be cleared again after the search,
    // so do not add a return between the two calls.
    host->SetInterfaceBeingConnected(this);
    if (deviceName == host->GetDirectUsbAddressText()) {
        std::vector<UsbDriver*> unused;
        host->GetUnusedDrivers(unused);
        // The direct USB text names no particular device, so the unused drivers are matched by the
        // product id that belongs to this interface's type.
        const int productId = ProductIdOfType(m_type);
        for (const UsbDriver* driver : unused) {
            if (driver->GetProductId() == productId)
                host->FindStashedDriver(driver->GetDeviceName());
        }
    } else {
        host->FindStashedDriver(deviceName);
    }
    host->SetInterfaceBeingConnected(nullptr);
    // Success is read from the driver now attached, not from what the searches returned.
    return GetUsbDriver() != nullptr;
}

// ---- Sampling ----

bool QuarvoInterface::StopSampling()
{
    std::vector<QuarvoSensor*> sensors;
    GetSensors(sensors);
    for (QuarvoSensor* sensor : sensors) {
        // Sensors the user had switched off are left alone.
        if (sensor->IsUserTurnedOn())
            sensor->GetMacroList().FlushDerivatives();
    }
    return true;
}

void QuarvoInterface::SwitchAutoOutputs(int first, int last, bool on)
{
    const auto* frameMode = m_hardware ? dynamic_cast<const QuarvoTriggerState*>(m_hardware->GetFrameMode()) : nullptr;
    // Without a hardware root, or with a frame mode of another class, sampling is taken not to be
    // restarting and the outputs are switched.
    if (frameMode && frameMode->restarting)
        return;
    // Both ends are inclusive and clipped to the list: with four channels, a range of -1 to 10
    // covers channels 0 to 3.
    for (int index = std::max(first, 0); index <= last && index < int(m_channels.size()); ++index) {
        QuarvoOutput* output = m_channels[index] ? m_channels[index]->GetOutput() : nullptr;
        if (!output || output->GetOutputMode() != 2)
            continue;
        // Enabled before the voltage is set: ReleaseChannels counts on an enabled output sending
        // its own voltage, and the zero has to reach the device the same way.
        output->SetEnabled(on);
        if (on && output->GetZeroOnStart())
            output->SetDCVoltage(0.0);
    }
}

void QuarvoInterface::OnSensorTurnedOn(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
{
    if (!m_mutuallyExclusive)
        return;
    auto* turnedOn = dynamic_cast<QuarvoSensor*>(args.sensor);
    // The event comes from the hardware root and covers sensors of all interfaces, so those that
    // belong elsewhere are ignored, as is an event without a sensor.
    if (!turnedOn || turnedOn->GetQuarvoInterface() != this)
        return;
    std::vector<QuarvoSensor*> sensors;
    GetSensors(sensors);
    for (QuarvoSensor* other : sensors) {
        if (other != turnedOn)
            other->SetTurnedOn(false);
    }
}

// ---- Selectable sensors and port values ----

bool QuarvoInterface::GetSelectableSensors(int channelIndex, QVector<QPair<QString, int>>& sensors, bool) const
{
    // The list may already hold entries, so success means that it grew. If it had three entries
    // and still has three, the answer is false even when GetSensorsForChannel said true.
    const int before = sensors.size();
    return GetSensorsForChannel(channelIndex, sensors) && sensors.size() > before;
}

bool QuarvoInterface::AppendDatasheetSensor(int sensorId, QVector<QPair<QString, int>>& sensors) const
{
    // The record is looked up before the list is touched, so an unknown id leaves the list as it
    // was.
    const ZDatasheetDatabase::SensorRecord* record = Datasheets().FindSensorRecord(sensorId);
    if (!record)
        return false;
    sensors.append({record->name, sensorId});
    return true;
}

void QuarvoInterface::AppendSensorGroup(int group, QVector<QPair<QString, int>>& sensors) const
{
    // Collected in a list of its own and then appended, so entries already in the caller's list
    // stay in front.
    QList<QPair<QString, int>> members;
    Datasheets().GetMeasurementNames(group, members);
    for (const QPair<QString, int>& member : std::as_const(members))
        sensors.append(member);
}

bool QuarvoInterface::CanSetPortValue(int, int, int) const
{
    return false;
}

int QuarvoInterface::GetPortValue(int) const
{
    return 0;
}

bool QuarvoInterface::SetPortValue(int, int)
{
    return false;
}

// ---- Colours ----

bool QuarvoInterface::GetPreferredColor(ColorValue& color) const
{
    // The colour is written in either case. The value 0 stands for not set, so it cannot be told
    // apart from a chosen colour of 0.
    color = m_preferredColor;
    return m_preferredColor != 0;
}

void QuarvoInterface::SetPreferredColor(ColorValue color)
{
    m_preferredColor = color;
    std::vector<QuarvoSensor*> sensors;
    // Reaches the sensors attached at this moment; the stored colour remains available through
    // GetPreferredColor.
    GetSensors(sensors);
    for (QuarvoSensor* sensor : sensors) {
        for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true)) {
            if (!measurement->IsInternal())
                measurement->SetPreferredColorState(true, color);
        }
    }
}

// ---- Outputs ----

bool QuarvoInterface::AddOutputChannel(int outputType, bool)
{
    // The size before the append is the index the new channel will have, so the channel must be
    // created before it joins the list.
    auto channel = std::make_unique<QuarvoInterfaceChannel>(int(m_channels.size()), this, m_hardware);
    channel->SetKind(QuarvoInterfaceChannel::OutputKind);
    // Marked as plugged so that the presence checks accept the channel even if it is one that
    // detects plugs.
    channel->SetPlugged(true);
    auto output = std::make_unique<QuarvoOutput>(outputType, &Datasheets(), m_hardware);
    output->SetInterface(this);
    channel->SetOutput(output.release());
    AppendChannel(std::move(channel));
    return true;
}

bool QuarvoInterface::RemoveChannelOutput(Drosk::IInterfaceChannel* channel, bool keep)
{
    QuarvoInterfaceChannel* own = OwnChannel(channel);
    if (!own)
        return false;
    // Disabled while the output is still on the channel, because the next steps take it away.
    own->DisableOutput();
    std::unique_ptr<QuarvoOutput> output(own->GetOutput());
    own->SetOutput(nullptr);
    // With keep set the output outlives this call and the caller must already hold a pointer to
    // it, as none is returned. Otherwise it is deleted on return. The channel stays in the list in
    // both cases.
    if (keep)
        output.release();
    return true;
}

bool QuarvoInterface::AttachOutput(QuarvoOutput* output, Drosk::IInterfaceChannel* channel)
{
    QuarvoInterfaceChannel* own = OwnChannel(channel);
    if (!own)
        return false;
    // The channel now carries the output, and ReleaseChannels will delete it if it is still there
    // at tear-down.
    own->SetOutput(output);
    own->EnableOutput();
    // Raised last, so listeners find the output in place and enabled. A null output raises
    // nothing, though the call still answers true.
    if (m_hardware && output) {
        Drosk::OutputChangedEventArgs args(this, true);
        m_hardware->OutputAttached.Raise(*output, args);
    }
    return true;
}

// ---- Firmware ----

IFirmwareDevice* QuarvoInterface::FirmwareDevice() const
{
    const IFirmwareQueries* queries = IFirmwareQueries::Installed();
    if (!queries)
        return nullptr;
    // The USB driver is tried first and the Bluetooth LE driver only when that finds no device.
    // The lookup is repeated at every call, so the answer follows a change of driver.
    IFirmwareDevice* device = GetUsbDriver() ? queries->FindDeviceByDriver(GetUsbDriver()) : nullptr;
    if (!device && GetBLEDriver())
        device = queries->FindDeviceByBleDriver(GetBLEDriver());
    return device;
}

QString QuarvoInterface::GetFirmwareVersion() const
{
    QString text;
    if (IFirmwareDevice* device = FirmwareDevice())
        device->GetVersionText(text);
    return text;
}

bool QuarvoInterface::GetFirmwareComponents(FirmwareComponentList& components) const
{
    const IFirmwareDevice* device = FirmwareDevice();
    if (!device)
        return false;
    // Overwrites the caller's list even when the answer is then false because the device has no
    // components. Without a device the list is left untouched.
    components = device->GetComponents();
    return !components.components.isEmpty();
}

bool QuarvoInterface::IsFirmwareUpdateAvailable() const
{
    const IFirmwareDevice* device = FirmwareDevice();
    if (!device)
        return false;
    // Kept in a local copy so that begin and end belong to the same container and it lives through
    // the search.
    const QVector<FirmwareComponent> components = device->GetComponents().components;
    return std::any_of(components.begin(), components.end(),
                       [](const FirmwareComponent& component) { return component.IsOutdated(); });
}

bool QuarvoInterface::CheckFirmware()
{
    IFirmwareDevice* device = FirmwareDevice();
    // A request is accepted only from the idle state, so a second call is refused until the
    // device's state has returned to idle.
    if (!device || device->GetUpdateState() != FirmwareIdle)
        return false;
    device->SetUpdateState(FirmwareCheckRequested);
    return true;
}

// ---- Tear-down ----

void QuarvoInterface::ReleaseChannels()
{
    // Takes the output off its channel, brings it to 0 if needed and deletes it at the end of the
    // call. The channel's pointer is cleared first, so the channel is not left pointing at a
    // deleted output.
    const auto releaseOutput = [this](QuarvoInterfaceChannel& channel) {
        std::unique_ptr<QuarvoOutput> output(channel.GetOutput());
        channel.SetOutput(nullptr);
        // Not 0 includes NaN: the device output must be off before the
        // object goes.
        if (output && !(output->GetDCVoltage() == 0.0)) {
            // An enabled output of this interface passes the new voltage to the device by itself.
            // Any other needs the explicit call: a disabled output at 2.5 is set to 0 and then
            // sent through SetOutputAmplitude. This must be read before the voltage changes.
            const bool sendsItself = output->IsEnabled() && output->GetQuarvoInterface() == this;
            output->SetDCVoltage(0.0);
            if (!sendsItself)
                SetOutputAmplitude(output.get());
        }
    };
    const bool sensorRemovedHeard = m_hardware && m_hardware->SensorRemoved.HandlerCount() > 0;
    // Goes by index because slots are set to null along the way. MayDelete is not asked in this
    // loop, so a caller that wants to keep such sensors must park them first, as ResetInterface
    // does.
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        QuarvoInterfaceChannel* channel = m_channels[i];
        if (!channel)
            continue;
        if (QuarvoSensor* sensor = channel->GetSensor()) {
            // Strips the sensor from its later channels so that it is deleted once. With a sensor
            // on channels 0 and 1, the pass for channel 0 unlinks and deletes channel 1 and
            // empties its slot, and the pass for channel 1 then skips it. Without the empty slot
            // that pass would use a deleted channel.
            for (std::size_t j = i + 1; j < m_channels.size(); ++j) {
                QuarvoInterfaceChannel* later = m_channels[j];
                // The same sensor, not one of the same id: sensors loaded
                // without their EUID share the null one.
                if (!later || later->GetSensor() != sensor)
                    continue;
                // The sensor's own channel list is shortened before the channel is deleted, so
                // listeners told of the removal below do not find a dangling entry in it.
                std::vector<Drosk::IInterfaceChannel*> kept = sensor->GetChannels();
                kept.erase(std::remove(kept.begin(), kept.end(), later), kept.end());
                sensor->SetChannels(std::move(kept));
                releaseOutput(*later);
                delete later;
                m_channels[j] = nullptr;
            }
            // Listeners are told while the sensor still exists and is on its first channel; it is
            // unlinked and deleted only afterwards.
            if (sensorRemovedHeard) {
                sensor->RemoveMeasurements(false);
                Drosk::SensorEventArgs args(sensor);
                m_hardware->SensorRemoved.Raise(*m_hardware, args);
            }
            channel->SetSensor(nullptr);
            DeleteSensor(sensor);
        }
        releaseOutput(*channel);
    }
    // The first channel of each sensor and the channels without one are still here. Deleting the
    // null slots has no effect.
    for (QuarvoInterfaceChannel* channel : m_channels)
        delete channel;
    m_channels.clear();
}

void QuarvoInterface::ResetInterface()
{
    // Must come first: the steps below remove and delete whatever is still on a channel.
    ParkWantedSensors();
    // RemoveSensor is virtual and runs inside a loop over m_channels, so an override must not add
    // or erase channels. The sensor is checked again for each channel because removing one may
    // empty several.
    for (QuarvoInterfaceChannel* channel : m_channels)
        if (channel && channel->GetSensor())
            RemoveSensor(channel, false, false, nullptr);
    ReleaseChannels();
}

void QuarvoInterface::ParkWantedSensors()
{
    // The sensor is read afresh for each channel, so one that was parked from an earlier channel
    // and taken off its others is not parked twice.
    for (QuarvoInterfaceChannel* channel : m_channels) {
        QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
        if (sensor && !MayDelete(*sensor))
            ParkSensor(sensor);
    }
}
