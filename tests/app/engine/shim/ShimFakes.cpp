/*
 * Implements the fake interfaces, channels and hardware root that the shim is tested against, and
 * the fixture that reads back what the shim told the page. A sensor made on an interface is placed
 * on its channels, entered in the hardware root's list and announced by event; removal undoes the
 * channel and list entries and then raises the opposite event. In both directions the fakes change
 * their state before they raise, so a handler sees the finished state. The fixture turns the
 * page's scripts into name and body pairs, counted from a movable mark.
 */
#include "app/engine/shim/ShimFakes.h"

#include "app/support/PageScriptDecoder.h"
#include "hardware/bluetooth/QuarvoBLEDriver.h"

namespace ShimTestSupport {

namespace {

// The drivers are only tested for null; any address serves.
char g_driverStandIn = 0;

}  // namespace

QVector<Drosk::IOutput*> FakeShimInterface::GetOutputs() const
{
    QVector<Drosk::IOutput*> list;
    for (const auto& output : outputs)
        list.append(output.get());
    return list;
}

QVector<Drosk::IInterfaceChannel*> FakeShimInterface::GetChannels() const
{
    QVector<Drosk::IInterfaceChannel*> list;
    for (const auto& channel : channels)
        list.append(channel.get());
    return list;
}

UsbDriver* FakeShimInterface::GetUsbDriver() const
{
    // Only the address counts here: no driver object lies behind it, so nothing may be read or
    // called through the pointer.
    return usbDriver ? reinterpret_cast<UsbDriver*>(&g_driverStandIn) : nullptr;
}

QuarvoBLEDriver* FakeShimInterface::GetBLEDriver() const
{
    // A real driver without a device: whatever the shim asks of it fails.
    static QuarvoBLEDriver unconnected;
    return bleDriver ? &unconnected : nullptr;
}

bool FakeShimInterface::RemoveSensor(Drosk::IInterfaceChannel* channel, bool, bool, Drosk::IInterfaceChannel*)
{
    // Noted before any check, so attempts on an empty or null channel are listed too.
    removedOn.append(channel);
    auto* fake = static_cast<FakeShimChannel*>(channel);
    Drosk::ISensor* sensor = fake != nullptr ? fake->sensor : nullptr;
    if (sensor == nullptr)
        return false;
    // One sensor may sit on several channels, so each channel holding it is freed, not just the
    // one passed in. The sensor's own channel list stays as it was.
    for (const auto& other : channels)
        if (other->sensor == sensor)
            other->sensor = nullptr;
    if (hardware != nullptr) {
        hardware->sensors.removeAll(sensor);
        Drosk::SensorEventArgs removed(sensor);
        hardware->SensorRemoved.Raise(*hardware, removed);
    }
    return true;
}

Drosk::ISensor* FakeShimInterface::AddSensor(QVector<Drosk::IInterfaceChannel*> channels, int sensorId, bool, bool)
{
    if (refusesSensors || channels.isEmpty())
        return nullptr;
    // Clearing comes before the new sensor is created, so the removal events go out while the
    // hardware root does not list it yet.
    if (clearsChosenChannels)
        for (Drosk::IInterfaceChannel* channel : channels)
            RemoveSensor(channel, true, false, nullptr);
    made.push_back(std::make_unique<FakeShimSensor>(sensorId, this));
    FakeShimSensor& sensor = *made.back();
    sensor.supportsGain = madeSupportGain;
    QVector<int> indexes;
    for (Drosk::IInterfaceChannel* channel : channels) {
        Place(sensor, *static_cast<FakeShimChannel*>(channel));
        indexes.append(channel->GetIndex());
    }
    madeOn.append(indexes);
    // Announced last, when the channels already point to the sensor and the sensor to them.
    if (hardware != nullptr)
        hardware->AddSensor(sensor);
    return &sensor;
}

Drosk::ISensor* FakeShimChannel::AddSensorById(int sensorId)
{
    auto* owner = dynamic_cast<FakeShimInterface*>(interface);
    return owner != nullptr ? owner->AddSensor({this}, sensorId, false, false) : nullptr;
}

FakeShimChannel& FakeShimInterface::AddChannel(int index, int kind)
{
    channels.push_back(std::make_unique<FakeShimChannel>(index, this, kind));
    return *channels.back();
}

FakeShimOutput& FakeShimInterface::AddOutput(int kind)
{
    outputs.push_back(std::make_unique<FakeShimOutput>(kind));
    return *outputs.back();
}

void FakeShimInterface::Place(FakeShimSensor& sensor, FakeShimChannel& channel)
{
    // Nothing is checked or raised: on an occupied channel the earlier sensor is simply replaced
    // and still lists the channel.
    sensor.interface = this;
    sensor.channels.push_back(&channel);
    channel.sensor = &sensor;
}

Drosk::ISensor* ShimHardware::FindSensorByUuid(const QUuid& id) const
{
    for (Drosk::ISensor* sensor : sensors)
        if (sensor->GetUuid() == id)
            return sensor;
    return nullptr;
}

bool ShimHardware::HasTwinSensors(int& id) const
{
    int count = 0;
    for (const Drosk::ISensor* sensor : sensors)
        count += sensor->GetId() == id ? 1 : 0;
    return count >= 2;
}

void ShimHardware::RestoreHardware()
{
    ++restores;
    if (shim != nullptr)
        startedDuringRestore = shim->IsStarted();
    // The list is emptied before the first event, so handlers find no interfaces and cannot
    // disturb the loop by changing the member. The sensors below are treated alike.
    const QVector<Drosk::IInterface*> removed = std::exchange(interfaces, {});
    for (Drosk::IInterface* interface : removed) {
        Drosk::InterfaceRemovedEventArgs args(interface, false);
        InterfaceRemoved.Raise(*this, args);
    }
    for (Drosk::ISensor* sensor : std::exchange(sensors, {})) {
        Drosk::SensorEventArgs args(sensor);
        SensorRemoved.Raise(*this, args);
    }
    HardwareRestored.Raise(*this);
}

void ShimHardware::Raise(ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& event, Drosk::ISensor& sensor)
{
    Drosk::SensorEventArgs args(&sensor);
    event.Raise(*this, args);
}

void ShimHardware::Raise(ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&>& event, Drosk::IInterface& interface)
{
    Drosk::InterfaceEventArgs args(&interface);
    event.Raise(*this, args);
}

void ShimHardware::Raise(ZEvent<Drosk::IDrosk&, Drosk::ChannelEventArgs&>& event, Drosk::IInterfaceChannel& channel)
{
    Drosk::ChannelEventArgs args(&channel);
    event.Raise(*this, args);
}

void ShimHardware::AddSensor(FakeShimSensor& sensor)
{
    sensors.append(&sensor);
    Raise(SensorAdded, sensor);
}

void ShimFixture::SetUp()
{
    shim = std::make_unique<QuarvoLibShim>(hardware);
    hardware.shim = shim.get();
    // Moves the mark past any script raised while the shim was constructed, so a test starts with
    // no events.
    ClearEvents();
}

void ShimFixture::TearDown()
{
    hardware.shim = nullptr;
    shim.reset();
}

std::vector<RaisedEvent> ShimFixture::Events() const
{
    std::vector<RaisedEvent> events;
    const std::vector<std::string> scripts = page.Scripts();
    for (std::size_t i = m_firstScript; i < scripts.size(); ++i) {
        const std::string& script = scripts[i];
        const std::optional<AppTestSupport::DecodedEvent> decoded = AppTestSupport::DecodeEventScript(script);
        EXPECT_TRUE(decoded.has_value()) << script;
        if (!decoded)
            continue;
        // "EventManager.Notify('<sender>','<name>',{<body>});"
        const std::size_t open = script.find(",{");
        // The body starts 2 characters after the match, and 5 are taken off for ",{" and "});".
        // With a script of 35 characters and the match at 27, the body is the 3 characters from 29
        // on.
        events.push_back({decoded->name, script.substr(open + 2, script.size() - open - 5)});
    }
    return events;
}

std::vector<std::string> ShimFixture::Bodies(const std::string& name) const
{
    std::vector<std::string> bodies;
    for (const RaisedEvent& event : Events())
        if (event.name == name)
            bodies.push_back(event.body);
    return bodies;
}

void ShimFixture::ClearEvents()
{
    // The page keeps its scripts; only the starting index for Events moves.
    m_firstScript = page.Scripts().size();
}

}  // namespace ShimTestSupport
