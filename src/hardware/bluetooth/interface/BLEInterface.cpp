/*
 * Runs one wireless interface over a Bluetooth LE driver that it owns, reached by radio name or
 * through a USB cable. Driver events may arrive on the transport thread, so they only store values
 * and flags; PollForConnections later acts on them and raises the manager's events. The list of
 * sensor IDs holds what each channel should carry, and UpdateSensors brings the attached sensors
 * in line with it. Connecting has two stages: ConnectToHardware or AttachUsbDriver creates the
 * driver and sets up the device, then the next poll opens the transport and announces the
 * interface.
 */
#include "hardware/bluetooth/interface/BLEInterface.h"

#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "platform/keyboard/IKeyboardState.h"
#include "updates/IFirmwareQueries.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

namespace {

using namespace WirelessInterfaceType;
constexpr int RequestedChannelCount = 3;
constexpr int RawDataChannel = 2;
constexpr int RawDataValue = 15;
constexpr int SubtypeRecord = 10;
// A requested ID that any sensor of group 4 satisfies; see UpdateSensors.
constexpr int AnySensorGroupFourId = 221;
constexpr int SensorGroupFour = 4;
const QString VirtualDeviceNameKey = QStringLiteral("VirtualDeviceName");
const QString RequestedIdKey = QStringLiteral("RequestedID");
const QString UnletteredLabel = QStringLiteral("?");

// The two halves of one device that the requested-channel device carries
// on its channels 0 and 1.
bool IsTwinDeviceHalf(const QuarvoSensor* sensor)
{
    return sensor && (sensor->GetId() == 2501 || sensor->GetId() == 2502);
}

// A half that comes back is held by everyone who holds the other half, so
// that neither half goes while the device is in use.
void ShareTwinHalfUses(QuarvoSensor& returned, const QuarvoSensor* other)
{
    // Does nothing unless both channels hold halves of the twin device, so callers need not check.
    if (!IsTwinDeviceHalf(&returned) || !IsTwinDeviceHalf(other))
        return;
    // The returned half gains as many uses as the other has: three holders there mean three more
    // references here.
    for (unsigned uses = other->GetUseCount(); uses > 0; --uses)
        returned.AddRef();
}

// The interface's wireless-driver events reach the hardware root as the
// manager's events, with the manager as sender.
template <typename Args>
void RaiseOn(Drosk::IDrosk* hardware, ZEvent<Drosk::IDrosk&, Args&> Drosk::IDrosk::*event, Args& args)
{
    // Without a hardware root the event is dropped.
    if (hardware)
        (hardware->*event).Raise(*hardware, args);
}

}  // namespace

BLEInterface::BLEInterface(int type, int subtype, InterfaceEnvironment environment)
    : QuarvoInterface(type, environment),
      m_makeDriver([] { return std::make_unique<QuarvoBLEDriver>(); }),
      m_sampleBuffer(std::make_unique<std::array<quint8, SampleBufferBytes>>())
{
    SetSubType(subtype);
    // Stays null for other types, and the poll tests the pointer before it looks at the melt
    // status.
    if (type == MeltTempApparatus)
        m_meltTemp = std::make_unique<MeltTempProfile>();
    LoadInterfaceDatasheet(type);
    LoadRequestedIds();
}

BLEInterface::~BLEInterface()
{
    // Accessories are released while the driver still exists; the driver goes last.
    ReleaseAccessories();
    qDebug() << "BLE Interface destroyed";
    // Deleted, not reset: the channels' sensors go with the base's channels
    // (the manager parked the wanted ones); only the driver is let go here.
    DeleteDriver();
}

// Appends one ID per Channel element in document order, so the position in the list is the channel
// number. A missing SensorID reads as 0, which means no sensor. Without a datasheet element
// nothing is appended.
void BLEInterface::LoadRequestedIds()
{
    QDomElement element;
    if (!Datasheets().GetInterfaceElement(GetType(), element))
        return;
    m_supportsLogging = element.attribute(QStringLiteral("SupportsLogging")).toInt() != 0;
    for (QDomElement channel = element.firstChildElement(QStringLiteral("Channel")); !channel.isNull();
         channel = channel.nextSiblingElement(QStringLiteral("Channel")))
        m_sensorIds.Append(channel.attribute(QStringLiteral("SensorID")).toInt());
}

// ---- Identity ----

QString BLEInterface::GetSerialNumber() const
{
    BLEConnectionInfo info;
    if (!m_driver || !m_driver->GetConnectionInfo(info))
        return {};
    // Two groups of three digits padded with zeros: serial 1234 becomes 001-234.
    return QStringLiteral("%1-%2")
        .arg(info.serial / 1000, 3, 10, QLatin1Char('0'))
        .arg(info.serial % 1000, 3, 10, QLatin1Char('0'));
}

bool BLEInterface::IsVirtualDevice() const
{
    // A leading small x in the name marks a virtual device. SaveSettings stores the name for such
    // devices alone.
    return m_deviceName.startsWith(QLatin1Char('x'));
}

void BLEInterface::SetDeviceName(const QString& name)
{
    m_deviceName = name;
    SetName(name);
}

QString BLEInterface::GetDeviceAddress() const
{
    // The name of the driver's device serves as the address; without a driver or device the text
    // is empty.
    const IBLEDevice* device = m_driver ? m_driver->GetDevice() : nullptr;
    return device ? device->name : QString();
}

QString BLEInterface::GetConnectionInfoText() const
{
    BLEConnectionInfo info;
    if (!m_driver || !m_driver->GetConnectionInfo(info))
        return {};
    return QStringLiteral("tx/rx=%1/%2 interval=%3ms heap=%4")
        .arg(info.deviceTransmitSize)
        .arg(info.deviceReceiveSize)
        .arg(info.intervalMs)
        .arg(info.heap);
}

QString BLEInterface::GetFirmwareVersion() const
{
    IFirmwareQueries* firmware = IFirmwareQueries::Installed();
    // Read from the device each time: a registered record may predate an
    // update, and a device holding logged data has none.
    return firmware && m_driver ? firmware->ReadVersionText(m_usbLink, m_driver.get()) : QString();
}

// True says that there is a driver, even when no firmware component is installed to take the
// device.
bool BLEInterface::CheckFirmware()
{
    if (!m_driver)
        return false;
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
        firmware->AddDevice(m_usbLink, m_driver.get());
    return true;
}

// ---- Connection ----

bool BLEInterface::ConnectToHardware(const QString& name)
{
    // An existing driver goes first, whatever the new name is. ResetInterface also takes the
    // sensors off the channels.
    if (m_driver) {
        m_restored = false;
        qDebug() << "BLEInterface disconnecting via ConnectTo Hardware";
        m_driver->Disconnect();
        ResetInterface();
    }
    // An empty name is the request to disconnect. It returns false even though the disconnection
    // was carried out, since no connection results.
    if (name.isEmpty()) {
        m_accessoryPortFlag = false;
        m_detectedAccessoryType = 0;
        m_restored = false;
        if (GetType() == RequestedChannels)
            m_sensorIds.ClearFirst(std::min(RequestedChannelCount, int(GetChannelList().size())));
        return false;
    }
    MakeDriver();
    // Hooked up before Connect, so that events raised while connecting already reach this object.
    m_driver->SetEventHandler(this);
    if (!m_driver->Connect(name)) {
        m_accessoryPortFlag = false;
        m_detectedAccessoryType = 0;
        m_restored = false;
        DeleteDriver();
        return false;
    }
    m_advertisedName = name;
    m_syncOffset = -1;
    m_driver->RequestBatteryInfo();
    m_driver->ReadDeviceName(0);

    const BLELogStatus status = m_driver->GetLogStatus();
    if (status.answered)
        m_logMemorySize = status.memoryBytes;
    // Stored data counts only with a length above 0; logging in progress counts by itself.
    const bool holdsLoggedData = status.loggingActive || (status.hasStoredData && status.loggedLength != 0);
    // A device holding logged data is not offered for firmware checks.
    if (!holdsLoggedData)
        if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
            firmware->AddDevice(nullptr, m_driver.get());

    ApplyFactoryCalibrations();
    CheckCartSubtype();
    LoadCalibrationStamp();
    ReadAccessoryPortFlag();
    ReapplyRangesOrRate();
    // The declination is only marked as wanted here; PollForConnections fetches it once the
    // interface is up.
    if (GetType() == MagneticField)
        m_declinationPending = true;
    SendStartupCommands();

    qDebug().noquote() << QStringLiteral("BLEInterface successfully connected to ") + name;
    // Dated 1000 seconds back, so that whatever measures the time since the last synchronisation
    // finds a long gap.
    m_lastSyncTime = QDateTime::currentDateTimeUtc().addSecs(-1000);
    FinishConnection();
    // True does not mean that m_connected is set: the next poll opens the transport, sets it and
    // announces the interface.
    return true;
}

void BLEInterface::ApplyFactoryCalibrations()
{
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
        ApplyFactoryCalibration(channel);
}

// Takes a cart's subtype from a record in the device. Record 1 gives subtype 1 and any other value
// except 0 gives 2. A failed read or a 0 leaves the present subtype alone.
void BLEInterface::CheckCartSubtype()
{
    if (GetType() != Cart)
        return;
    quint8 record = 0;
    int count = 0;
    const bool read = m_driver->ReadNvr(SubtypeRecord, &record, 1, &count) && count == 1 && record != 0;
    // Kept because the event reports the old subtype along with the new one.
    const int previous = GetSubType();
    const int subtype = record == 1 ? 1 : 2;
    if (read && subtype != previous) {
        SetSubType(subtype);
        // The label of the old colour no longer fits: the manager letters
        // the carts afresh before anyone hears of the change.
        SetLabel(UnletteredLabel);
        if (auto* manager = dynamic_cast<QuarvoHardware*>(Hardware()))
            manager->AssignInterfaceLetters(0, false);
        Drosk::InterfaceSubtypeChangedEventArgs args(this, previous, subtype);
        RaiseOn(Hardware(), &Drosk::IDrosk::InterfaceSubtypeChanged, args);
    }
}

// A negative answer is a failure and clears the flag. Otherwise the flag is the inverse of the
// answer's top bit: 0x05 sets it, 0x85 does not.
void BLEInterface::ReadAccessoryPortFlag()
{
    if (GetType() != Cart)
        return;
    const int answer = m_driver->SetAccessoryPort(0);
    m_accessoryPortFlag = answer >= 0 && (answer & 0x80) == 0;
}

// The settings live in the sensors and channels, so they are applied again to the device just
// connected. A bus adapter gets the sample rate of its digital sensor on channel 0, the other
// types the ranges of their channels.
void BLEInterface::ReapplyRangesOrRate()
{
    if (GetType() != BusAdapter) {
        for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
            if (const QuarvoSensor* sensor = SensorOn(channel))
                ReapplyRanges(channel, *sensor);
    } else if (QuarvoSensor* sensor = SensorOn(0); sensor && sensor->IsDigitalSensor()) {
        sensor->SetSampleRate(sensor->GetSampleRate(true));
    }
}

void BLEInterface::SendStartupCommands()
{
    if (GetType() == RawData)
        m_driver->EnableRawData(RawDataChannel, RawDataValue);
    if (GetType() == Drivepod)
        SendDrivepodOutputs();
}

// Last step of both ways to connect. The reported name is cut to DeviceNameLength before the
// comparison, and InterfaceUpdated is raised only when it differs from the known name.
void BLEInterface::FinishConnection()
{
    const QString reported = m_driver->ReadDeviceName(1).left(DeviceNameLength);
    if (reported != m_deviceName) {
        SetDeviceName(reported);
        Drosk::InterfaceEventArgs args(this);
        RaiseOn(Hardware(), &Drosk::IDrosk::InterfaceUpdated, args);
    }
    // Lettering follows the name change, so it already sees the new name.
    if (Hardware())
        Hardware()->ReletterWirelessInterfaces(this, true);
    if (GetType() == RequestedChannels)
        m_driver->RequestSensorId(0);
}

// The cable's counterpart of ConnectToHardware. A null link only detaches, which counts as
// success. There is no name to connect to and no test for logged data before the firmware side
// learns of the driver.
bool BLEInterface::AttachUsbDriver(UsbDriver* link)
{
    if (m_driver) {
        m_restored = false;
        // The old driver lets go of the cable before it is deleted.
        m_driver->AttachUsbDriver(nullptr, false);
        DeleteDriver();
    }
    if (!link) {
        m_connected = false;
        m_accessoryPortFlag = false;
        m_detectedAccessoryType = 0;
        return true;
    }
    m_restored = false;
    MakeDriver();
    m_driver->AttachUsbDriver(link, false);
    // Must come after DeleteDriver, which clears the link.
    m_usbLink = link;
    m_driver->SetEventHandler(this);
    int major = 0;
    int minor = 0;
    m_driver->GetFirmwareVersion(major, minor, nullptr);
    m_driver->RequestBatteryInfo();
    if (const BLELogStatus status = m_driver->GetLogStatus(); status.answered)
        m_logMemorySize = status.memoryBytes;
    // An update of the device known for the cable runs over the new driver.
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
        firmware->LinkBleDriver(link, m_driver.get());
    // Here the cart's subtype is settled before the calibrations are applied.
    CheckCartSubtype();
    ReadAccessoryPortFlag();
    ApplyFactoryCalibrations();
    LoadCalibrationStamp();
    ReapplyRangesOrRate();
    SendStartupCommands();
    FinishConnection();
    return true;
}

// Only leaves a flag; the next PollForConnections does the disconnecting, on its own thread. The
// result is 1 in every case.
int BLEInterface::RequestDisconnect()
{
    m_disconnectRequested = true;
    return 1;
}

// m_callbackDriver repeats the pointer for OnInterfaceDisconnected, which can run on the transport
// thread and must not touch the owning pointer.
void BLEInterface::MakeDriver()
{
    m_driver = m_makeDriver();
    m_callbackDriver = m_driver.get();
}

void BLEInterface::DeleteDriver()
{
    if (!m_driver)
        return;
    // The firmware side must not keep the driver that goes: a cabled device
    // stays known by its cable, a radio one is forgotten unless it waits
    // for its return (both wait for a step that uses the driver).
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed()) {
        // The link is needed to find the device on the firmware side, so it is cleared only at the
        // end.
        if (m_usbLink)
            firmware->LinkBleDriver(m_usbLink, nullptr);
        firmware->RemoveDevice(nullptr, m_driver.get());
    }
    // The handler stays hooked: the driver's destruction tells that its
    // device went away (OnInterfaceRemoved).
    m_driver.reset();
    // Cleared after the driver is destroyed, so that a disconnect event raised by the destruction
    // still has the value for RemoveDevice.
    m_callbackDriver = nullptr;
    m_usbLink = nullptr;
}

// Drops the driver and takes the sensors off the channels. Without a driver it clears m_connected
// and leaves the sensors in place.
void BLEInterface::ResetInterface()
{
    qDebug() << "BLEInterface::ResetInterface";
    m_connected = false;
    if (!m_driver)
        return;
    m_accessoryPortFlag = false;
    m_detectedAccessoryType = 0;
    DeleteDriver();
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
        RemoveSensorAt(channel);
}

void BLEInterface::OnInterfaceRestored()
{
    qDebug() << "BLE Interface Restored";
    m_restored = true;
}

// Sends nothing before the poll has opened the transport.
void BLEInterface::KeepAlive()
{
    if (m_driver && m_connected)
        m_driver->SendNop();
}

void BLEInterface::RaiseHardwareError()
{
    Drosk::ErrorEventArgs args(m_errorKind, GetType(), true);
    RaiseOn(Hardware(), &Drosk::IDrosk::HardwareError, args);
}

// One round of the regular poll. Disconnect, removal and error are handled first, and each ends
// the round, because the driver or even this object may be gone afterwards. What remains is to
// raise waiting events, open the transport if needed, and update sensors and accessories.
void BLEInterface::PollForConnections()
{
    // The exchange reads and clears the flag in one step, so a request made while this one is
    // carried out waits for the next round.
    if (m_disconnectRequested.exchange(false)) {
        ConnectToHardware(QString());
        return;
    }
    // A driver made since, for another name or cable, keeps the interface.
    if (m_removalPending.exchange(false) && !m_driver) {
        Drosk::InterfaceRemovedEventArgs args(this, false);
        RaiseOn(Hardware(), &Drosk::IDrosk::InterfaceRemoved, args);
        // The manager may delete this interface: nothing may follow.
        if (!IsInUse() && Hardware())
            Hardware()->RemoveInterface(this, false, false);
        return;
    }
    // Flags from the driver events end up here, where it is allowed to delete the driver that
    // raised them.
    if (m_errorPending) {
        RaiseHardwareError();
        // An error of the driver's own kind is only reported; the connection is kept. Other kinds
        // drop the driver and the sensors.
        if (m_errorKind != DriverSide) {
            qDebug() << "BLEInterface::PollForConnections deleting driver due to error";
            m_restored = false;
            ResetInterface();
        }
        m_errorPending = false;
        return;
    }
    RaisePendingGlyphetStatus();
    RaisePendingCounterEvent();
    // The status is taken once, so that a finished operation is completed in one round only. Other
    // values are discarded.
    if (m_meltTemp && m_meltDeviceStatus.exchange(0) == MeltTempProfile::OperationDone) {
        qDebug() << "Melt Temp operation completed";
        FinishMeltTempOperation();
    }
    CheckOvercurrentAndOverload();
    // True once per connection: a driver exists, but its transport has not been opened by this
    // poll.
    if (!m_connected && m_driver) {
        IBLEDevice* device = m_driver->GetDevice();
        m_connected = device && device->Connect(TransportConnectTimeoutMs);
        qDebug().noquote() << QStringLiteral("QuarvoBLEInterface: Connection %1")
                                  .arg(m_connected ? QStringLiteral("succeeded") : QStringLiteral("failed"));
        // The driver goes, but the sensors stay on their channels, unlike in ResetInterface.
        if (!m_connected) {
            m_accessoryPortFlag = false;
            m_detectedAccessoryType = 0;
            DeleteDriver();
            return;
        }
        // A bus sensor kept from before may have changed while away: its
        // measurement mask is read and announced afresh.
        if (GetType() == BusAdapter)
            if (QuarvoSensor* kept = SensorOn(0))
                kept->ResetMeasurementMask();
        // May end in a disconnection, which deletes the driver; hence the test that follows.
        TakeLoggedDataDecision();
        // Declined: the sensors stay off until the device is connected again.
        if (!m_driver)
            return;
        if (GetType() == BusAdapter || GetType() == RequestedChannels)
            m_driver->RequestSensorId(0);
    }
    // Raised in every connected round, whether the battery state changed or not.
    if (m_connected) {
        Drosk::BatteryStatusChangedEventArgs args(this, m_batteryLow);
        RaiseOn(Hardware(), &Drosk::IDrosk::BatteryStatusChanged, args);
    }
    UpdateSensors(false);
    if (m_declinationPending)
        PollDeclination();
    PollAccessories();
    RaiseConfirmedSensor();
}

// Decides whether a device just connected is announced at once or the user is first asked about
// its logged data. A cabled device is announced without asking.
void BLEInterface::TakeLoggedDataDecision()
{
    if (m_usbLink) {
        UpdateSensors(true);
        AnnounceConnection();
        return;
    }
    const BLELogStatus status = m_driver->GetLogStatus();
    if (status.answered)
        m_logMemorySize = status.memoryBytes;
    // Shift held offers what the device logged even without a session.
    const bool newData = status.hasStoredData || Platform::CurrentKeyboard().IsShiftHeld();
    // Shift stands in for the stored-data flag alone; a log of length 0 still brings no question,
    // unless logging is running.
    const bool holdsLoggedData = status.loggingActive || (newData && status.loggedLength != 0);
    // Sensors are created before the question or the announcement, so that handlers find them on
    // the channels.
    UpdateSensors(true);
    if (!holdsLoggedData) {
        AnnounceConnection();
        return;
    }
    Drosk::ConnectAndHarvestDataQueryEventArgs query(this);
    RaiseOn(Hardware(), &Drosk::IDrosk::ConnectAndHarvestDataQuery, query);
    // The handlers of the query leave their answer in its connect field.
    if (query.connect) {
        AnnounceConnection();
        return;
    }
    // Declined: only sensors whose data nobody wants go; the others stay,
    // disconnected, with their recorded columns.
    if (Hardware())
        for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
            if (QuarvoSensor* sensor = SensorOn(channel); sensor && sensor->CanBeDeleted())
                Hardware()->RemoveSensor(sensor, false, 0);
    // The empty name disconnects and leaves m_driver null, which is how the poll learns of the
    // refusal.
    ConnectToHardware(QString());
}

// Raises InterfaceConnected first and then SensorConnected for the sensors that are known to be
// there.
void BLEInterface::AnnounceConnection()
{
    Drosk::InterfaceEventArgs connected(this);
    RaiseOn(Hardware(), &Drosk::IDrosk::InterfaceConnected, connected);
    // One copy of the presence bits serves the whole loop, as the transport thread may change them
    // meanwhile.
    const quint32 reported = m_reportedPresence;
    for (int index = 0; index < int(GetChannelList().size()); ++index) {
        QuarvoInterfaceChannel* channel = GetChannel(index);
        QuarvoSensor* sensor = channel ? channel->GetSensor() : nullptr;
        if (!sensor)
            continue;
        // One bit per channel: channel 2 is tested with mask 4. Channels from ChannelMarks on have
        // no bit and count as not reported.
        const bool reportedHere = index < ChannelMarks && (reported & (1u << index)) != 0;
        // A channel that detects plugging but has not reported yet may hold a sensor from an
        // earlier connection. It is marked stale instead of announced, and UpdateSensors reads it
        // again when its ID matches.
        if (channel->IsPlugDetect() && !reportedHere) {
            if (index < ChannelMarks)
                m_stale[size_t(index)] = true;
            continue;
        }
        Drosk::SensorEventArgs args(sensor);
        RaiseOn(Hardware(), &Drosk::IDrosk::SensorConnected, args);
    }
    StoreMissingIseChoice();
    RestoreCalibrationInfo();
}

// Announces at most one confirmed channel per poll; a channel without a sensor raises nothing.
void BLEInterface::RaiseConfirmedSensor()
{
    const int channel = m_sensorIds.TakeConfirmedChannel();
    if (QuarvoSensor* sensor = SensorOn(channel)) {
        Drosk::SensorEventArgs args(sensor);
        RaiseOn(Hardware(), &Drosk::IDrosk::SensorConnected, args);
    }
}

// Carries the presence bits, which driver events collect, over to the channels on the polling
// thread.
void BLEInterface::ApplyReportedPresence()
{
    const quint32 reported = m_reportedPresence;
    for (int index = 0; index < std::min(int(GetChannelList().size()), ChannelMarks); ++index)
        if (QuarvoInterfaceChannel* channel = GetChannel(index))
            channel->SetPlugged((reported & (1u << index)) != 0);
}

// Sets each measurement to the range index it already has, which puts the kept choice into effect
// for a new sensor or connection.
void BLEInterface::ReapplyRanges(int channel, const QuarvoSensor& sensor)
{
    for (int measurement = 0; measurement < sensor.GetMeasurementCount(); ++measurement)
        SetChannelRange(channel, measurement, GetRangeIndex(channel, measurement));
}

// Compares the wanted ID of each channel with the sensor attached, then keeps, rereads, removes or
// replaces it. A channel holding 5 with 7 wanted loses its sensor and gets a new one in the same
// pass. atConnect tells the first pass after connecting from the regular ones.
void BLEInterface::UpdateSensors(bool atConnect)
{
    ApplyReportedPresence();
    // The smallest of the three limits keeps the index valid for the channels, the ID list and the
    // stale marks alike.
    const int count = std::min({int(GetChannelList().size()), m_sensorIds.Count(), ChannelMarks});
    bool lastReadProducedSensor = false;
    for (int i = 0; i < count; ++i) {
        QuarvoSensor* sensor = SensorOn(i);
        const int current = sensor ? sensor->GetId() : 0;
        int requested = m_sensorIds.Get(i);
        bool& stale = m_stale[size_t(i)];
        // A sensor of group 4 already meets the general request, so it is treated as a match and
        // not replaced.
        if (requested == AnySensorGroupFourId && Datasheets().IsSensorInGroup(current, SensorGroupFour))
            requested = current;
        if (requested == current) {
            // The right ID on a stale channel: the sensor's datasheet is read again, once, and its
            // ranges are restored.
            if (sensor && stale && requested != 0) {
                stale = false;
                bool cancelled = false;
                ReadSensorDatasheet(i, requested, cancelled, false, false);
                // Looked up again, because the read may have put another sensor on the channel.
                if (QuarvoSensor* reread = SensorOn(i))
                    ReapplyRanges(i, *reread);
            }
            continue;
        }
        // A stale sensor is not removed again, so that one which had to stay is not tried in every
        // poll.
        if ((requested == 0 || current != 0) && sensor && !stale) {
            RemoveSensorAt(i);
            // Removal can leave the sensor in place; the mark then records that it no longer
            // stands for a plugged one.
            if (SensorOn(i))
                stale = true;
        }
        if (requested == 0)
            continue;
        stale = false;
        // False where the ID is asked of the device or requested by the user: the bus adapter and
        // the first three requested channels. The last argument below is true for these alone, and
        // only after the connecting pass.
        const bool firstFlag = !(GetType() == BusAdapter || (GetType() == RequestedChannels && i < 3));
        bool cancelled = false;
        ReadSensorDatasheet(i, requested, cancelled, firstFlag, !firstFlag && !atConnect);
        QuarvoSensor* attached = SensorOn(i);
        lastReadProducedSensor = attached != nullptr;
        // An ID that yields no sensor is set to 0, otherwise each poll would try it again.
        if (!attached) {
            m_sensorIds.Set(i, 0);
            continue;
        }
        if (attached->IsDigitalSensor())
            attached->SetSampleRate(attached->GetSampleRate(true));
        RestoreCalibrationInfo();
        LoadCalibrationStamp();
        ReapplyRanges(i, *attached);
        // The twin halves sit on channels 0 and 1, so 1 - i is the other one.
        if (GetType() == RequestedChannels && i < 2)
            ShareTwinHalfUses(*attached, SensorOn(1 - i));
    }
    // The bus sensor's measurement mask may change while it stays plugged.
    if (GetType() == BusAdapter)
        for (int i = 0; i < count; ++i)
            if (QuarvoSensor* sensor = SensorOn(i); sensor && m_sensorIds.Get(i) != 0)
                sensor->UpdateMeasurementMask();
    // Where sensors exclude each other, a newly read one resets the choice: channel 0 is on, the
    // others off.
    if (lastReadProducedSensor && IsMutuallyExclusive())
        for (int i = 0; i < int(GetChannelList().size()); ++i)
            if (QuarvoSensor* sensor = SensorOn(i))
                sensor->SetTurnedOn(i == 0);
}

// ---- Battery and time ----

int BLEInterface::GetBatteryLevel(bool& askCharging, bool& askFull)
{
    if (askCharging)
        qDebug() << "Charging has not been defined in the firmware yet.";
    if (askFull)
        qDebug() << "Full has not been defined in the firmware yet.";
    // The last value OnBatteryInfo stored; the device is not asked. Neither of the two flags is
    // changed.
    return m_batteryPercent;
}

bool BLEInterface::SyncTime()
{
    if (!m_driver)
        return false;
    // The cable carries the device's clock: nothing to synchronise.
    if (m_usbLink)
        return true;
    // Set before the events go out, so that a quick answer finds it.
    m_syncPending = true;
    m_lastSyncTime = QDateTime::currentDateTimeUtc();
    return m_driver->SendSyncEvents(SyncEventCount, SyncEventSpacing, 0);
}

// ---- Sensors per channel ----

QuarvoSensor* BLEInterface::AddSensor(QVector<Drosk::IInterfaceChannel*> channels, int sensorId, bool confirm,
                                      bool restoring)
{
    // The base is not told of the confirmation. It goes into the ID list instead, from which
    // RaiseConfirmedSensor later announces the sensor.
    QuarvoSensor* sensor = QuarvoInterface::AddSensor(channels, sensorId, false, restoring);
    // While settings are restored the list is left alone, since LoadChannelSettings fills it from
    // the saved IDs.
    if (!restoring)
        for (const Drosk::IInterfaceChannel* channel : channels)
            if (channel)
                m_sensorIds.Request(channel->GetIndex(), sensorId, confirm);
    return sensor;
}

bool BLEInterface::RemoveSensor(Drosk::IInterfaceChannel* channel, bool keepData, bool toUnconnected,
                                Drosk::IInterfaceChannel* probeChannel)
{
    // A channel outside the ID list is refused, as is a null one.
    if (!channel || channel->GetIndex() < 0 || channel->GetIndex() >= m_sensorIds.Count())
        return false;
    // On these types the ID would otherwise stay wanted and the next UpdateSensors would attach
    // the sensor again.
    if (GetType() == BusAdapter || GetType() == RequestedChannels)
        m_sensorIds.Clear(channel->GetIndex());
    return QuarvoInterface::RemoveSensor(channel, keepData, toUnconnected, probeChannel);
}

bool BLEInterface::ReplaceSensor(Drosk::IInterfaceChannel* channel, QuarvoSensor* sensor, bool keepData)
{
    if (!channel || channel->GetIndex() < 0 || channel->GetIndex() >= m_sensorIds.Count())
        return false;
    // The old ID is forgotten as in RemoveSensor, before the base puts the other sensor in place.
    if (GetType() == BusAdapter || GetType() == RequestedChannels)
        m_sensorIds.Clear(channel->GetIndex());
    return QuarvoInterface::ReplaceSensor(channel, sensor, keepData);
}

bool BLEInterface::ReattachSensor(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels)
{
    // Records the returning sensor's ID as the wanted one first, so that UpdateSensors sees a
    // match and does not remove it.
    if (sensor && GetType() == RequestedChannels && channels.size() == 1 && channels[0])
        m_sensorIds.Set(channels[0]->GetIndex(), sensor->GetId());
    return QuarvoInterface::ReattachSensor(sensor, channels);
}

// ---- Settings ----

void BLEInterface::LoadChannelSettings(int channelIndex, const QDomElement& element)
{
    // Settings without the attribute leave the channel's ID from the datasheet as it is.
    if (!element.hasAttribute(RequestedIdKey))
        return;
    m_sensorIds.Set(channelIndex, element.attribute(RequestedIdKey).toInt());
    // The first three channels of this type are also marked pending, as their sensors are
    // requested and not detected.
    if (GetType() == RequestedChannels && channelIndex < RequestedChannelCount)
        m_sensorIds.SetPending(channelIndex);
}

void BLEInterface::SaveChannelSettings(int channelIndex, QDomElement& element)
{
    // An ID of 0 is not written, so loading such settings does not touch the channel's ID.
    if (const int id = m_sensorIds.Get(channelIndex); id != 0)
        element.setAttribute(RequestedIdKey, id);
}

void BLEInterface::LoadIdentity(const QDomElement& element)
{
    // The name is set before the base reads the rest of the identity.
    if (element.hasAttribute(VirtualDeviceNameKey))
        SetDeviceName(element.attribute(VirtualDeviceNameKey));
    QuarvoInterface::LoadIdentity(element);
}

bool BLEInterface::LoadSettings(const QDomElement& element)
{
    if (element.hasAttribute(VirtualDeviceNameKey))
        SetDeviceName(element.attribute(VirtualDeviceNameKey));
    const bool loaded = QuarvoInterface::LoadSettings(element);
    if (GetType() == Cart)
        LoadAccessorySettings(element);
    return loaded;
}

bool BLEInterface::SaveSettings(QDomElement& element)
{
    const bool saved = QuarvoInterface::SaveSettings(element);
    // Read back by LoadIdentity and LoadSettings; a real device reports its name when it connects.
    if (IsVirtualDevice())
        element.setAttribute(VirtualDeviceNameKey, m_deviceName);
    if (GetType() == Cart)
        SaveAccessorySettings(element);
    return saved;
}

// ---- Driver events: they only store values and flags ----

void BLEInterface::OnBatteryInfo(int millivolts, int percent, bool low, bool, bool)
{
    // The poll and GetBatteryLevel read these later. The two unnamed flags are ignored.
    m_batteryMillivolts = millivolts;
    m_batteryPercent = percent;
    m_batteryLow = low;
}

void BLEInterface::OnSensorID(int channel, int sensorId)
{
    qDebug("Sensor ID: %d", sensorId);
    // The bound also keeps the shift below within the presence word; higher channels still have
    // their ID recorded by Report.
    if (!m_sensorIds.Report(channel, sensorId) || channel >= ChannelMarks)
        return;
    // Changes the one channel's bit in a single atomic step, so that reports for other channels
    // are not lost: channel 2 sets or clears the value 4.
    if (sensorId != 0)
        m_reportedPresence.fetch_or(1u << channel);
    else
        m_reportedPresence.fetch_and(~(1u << channel));
}

void BLEInterface::OnInterfaceConnected()
{
    qDebug() << "BLE OnInterfaceConnected";
}

void BLEInterface::OnInterfaceDisconnected(int code)
{
    if (code != 0)
        qDebug().noquote() << QStringLiteral("BLE OnInterfaceDisconnected with code ") + QString::number(code);
    // Forgetting the driver on the transport thread is the firmware
    // manager's to guard: its device list changes under its own mutex.
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
        firmware->RemoveDevice(nullptr, m_callbackDriver.load());
    // Code 0 is an ordinary disconnection and raises no error.
    if (code != 0) {
        m_errorKind = LinkLost;
        m_errorPending = true;
    }
}

void BLEInterface::OnInterfaceRemoved()
{
    // The removal is announced by the next connection poll, never on the
    // transport thread.
    qDebug() << "BLEInterface OnInterfaceRemoved";
    m_removalPending = true;
}

void BLEInterface::OnInterfaceError(int code)
{
    qDebug() << "QuarvoBLE Interface Error" << code;
    // The kind is stored before the flag, because the poll reads it once it sees the flag. All
    // three kinds used here make the poll drop the driver.
    m_errorKind = code == 0x1E240 ? TransportFailure : code == 1 ? LinkLost : HardwareSide;
    m_errorPending = true;
}

void BLEInterface::OnDeviceError(quint32, int code)
{
    // Code 3 gives the one kind that PollForConnections reports without ending the connection.
    m_errorKind = code == 3 ? DriverSide : HardwareSide;
    m_errorPending = true;
}

// Leaves one bit per channel for later; channels outside the word are ignored.
void BLEInterface::OnBurstEnd(int channel)
{
    if (channel >= 0 && channel < ChannelMarks)
        m_burstEnded.fetch_or(1u << channel);
}

// Null for a missing channel as well as for an empty one, so callers need a single test.
QuarvoSensor* BLEInterface::SensorOn(int channel) const
{
    const QuarvoInterfaceChannel* own = GetChannel(channel);
    return own ? own->GetSensor() : nullptr;
}
