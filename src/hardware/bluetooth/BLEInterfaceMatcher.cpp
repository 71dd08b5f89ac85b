/*
 * Connects to a Bluetooth device, over the air or through a cable, gathers the sensors and
 * accessory it carries, and hands that description to a hardware matcher. ConnectToHardware or
 * AttachDevice creates the driver, whose events fill the sensor ids and the mask of reported
 * channels. PollForConnections then checks the link, reads the accessory and, once a match is due,
 * runs it, lets go of the driver and raises InterfaceMatchComplete. The ids and the mask are
 * shared under m_reportMutex. Once m_done is set, a poll does nothing but disconnect.
 */
#include "hardware/bluetooth/BLEInterfaceMatcher.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <algorithm>
#include <array>

#include "core/support/ZExperimentUIDManager.h"
#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/detection/ZHardwareMatcher.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "updates/IFirmwareQueries.h"

namespace {

constexpr int kCartIdentityRecordTag = 10;
// How long the first connection poll waits for the transport to connect.
constexpr int kFirstPollConnectTimeoutMs = 5000;
constexpr int kLoggingFlagRecordTag = 287;
// The accessory port's answer: bit 7 set means nothing is plugged in.
constexpr int kAccessoryAbsentBit = 0x80;
constexpr int kPairedRawDataChannel = 3;
constexpr int kPairedRawDataValue = 15;
constexpr int kTripleZeroedIds = 3;

// The sensors of the triple type's channels, and the family the paired
// type pairs.
constexpr int kTripleFirstChannelsSensor = 28;
constexpr int kTripleThirdChannelSensor = 29;
constexpr int kTripleThirdChannel = 2;
constexpr std::array<int, 5> kPairingFamily = {2501, 2502, 2504, 2505, 2082};

bool IsInPairingFamily(const Drosk::ISensor* sensor)
{
    return sensor != nullptr &&
           std::find(kPairingFamily.begin(), kPairingFamily.end(), sensor->GetId()) != kPairingFamily.end();
}

// The remainder keeps the shift within the 32 bits of the mask, so channels 32 apart share a bit:
// index 2 gives 4, and so does index 34.
quint32 ChannelBit(int index)
{
    return quint32(1) << (index % 32);
}

}  // namespace

// The local static is built on first use, so installing a maker does not depend on the start-up
// order of other files. The maker is empty until InstallMaker has run.
BLEInterfaceMatcher::Maker& BLEInterfaceMatcher::InstalledMaker()
{
    static Maker maker;
    return maker;
}

void BLEInterfaceMatcher::InstallMaker()
{
    // The caller receives a raw pointer to a new matcher. A mode other than 0 turns the matcher
    // option on.
    InstalledMaker() = [](int type, int subtype, const QString& deviceName, int mode) -> QuarvoInterface* {
        return new BLEInterfaceMatcher(type, subtype, deviceName, mode != 0);
    };
}

// The datasheet is loaded before the channels are walked, because the plug-detect mask is built
// from them: plug detection on channels 0 and 2 gives 1 + 4 = 5. The sensor ids start from the
// datasheet's Channel elements, with 0 where SensorID is absent. Without an interface element the
// id list stays empty, and OnSensorID then ignores its reports.
BLEInterfaceMatcher::BLEInterfaceMatcher(int type, int subtype, const QString& address, bool matcherOption,
                                         InterfaceEnvironment environment)
    : QuarvoInterface(type, environment),
      m_address(address),
      m_matcherOption(matcherOption),
      m_accessories(Hardware())
{
    SetSubType(subtype);
    LoadInterfaceDatasheet(type);
    const std::vector<QuarvoInterfaceChannel*>& channels = GetChannelList();
    for (int i = 0; i < int(channels.size()); ++i)
        if (channels[size_t(i)]->IsPlugDetect())
            m_plugDetectMask |= ChannelBit(i);
    QDomElement element;
    if (!Datasheets().GetInterfaceElement(type, element))
        return;
    for (QDomElement channel = element.firstChildElement(QStringLiteral("Channel")); !channel.isNull();
         channel = channel.nextSiblingElement(QStringLiteral("Channel")))
        m_sensorIds.append(channel.attribute(QStringLiteral("SensorID")).toInt());
}

BLEInterfaceMatcher::~BLEInterfaceMatcher()
{
    // Whoever deletes the matcher has taken it out of the list already.
    m_removalRequested = true;
    // Destroying the driver calls back into OnInterfaceRemoved; the flag set above keeps that call
    // from asking for a removal that has already happened.
    ReleaseDriver();
    m_accessories.Clear();
}

QVector<Drosk::IOutput*> BLEInterfaceMatcher::GetAccessories(int kind) const
{
    // Kind 0 stands for no accessory, so it is never looked up. A kind other than the one last
    // read from the port gives an empty list, even if the map still holds such an accessory.
    if (kind == 0 || kind != m_accessoryType)
        return {};
    Drosk::IHardwareAccessory* accessory = m_accessories.Find(kind);
    Drosk::IOutput* output = accessory != nullptr ? accessory->GetOutput() : nullptr;
    return output != nullptr ? QVector<Drosk::IOutput*>{output} : QVector<Drosk::IOutput*>{};
}

QVector<Drosk::IOutput*> BLEInterfaceMatcher::GetOutputs() const
{
    QVector<Drosk::IOutput*> outputs;
    for (QuarvoInterfaceChannel* channel : GetChannelList())
        if (QuarvoOutput* output = channel->GetOutput())
            outputs.append(output);
    return outputs;
}

// An earlier driver is disconnected and released first, which also takes the sensors off the
// channels. An empty address stops there and answers false, so polling uses it as the way to
// disconnect.
bool BLEInterfaceMatcher::ConnectToHardware(const QString& address)
{
    if (m_driver) {
        m_inUse = false;
        qDebug() << "BLEInterface disconnecting via ConnectTo Hardware";
        m_driver->Disconnect();
        ResetInterface();
    }
    auto noDevice = [this] {
        m_accessoryPresent = false;
        m_accessoryType = 0;
        m_inUse = false;
    };
    if (address.isEmpty()) {
        noDevice();
        if (GetType() == TripleType) {
            // With their ids at 0, these channels are described to a matcher only if they hold a
            // sensor or have reported. The minimum covers a datasheet with fewer than three
            // channels.
            std::lock_guard<std::mutex> lock(m_reportMutex);
            for (int i = 0; i < std::min(kTripleZeroedIds, int(m_sensorIds.size())); ++i)
                m_sensorIds[i] = 0;
        }
        return false;
    }
    m_driver = std::make_unique<QuarvoBLEDriver>();
    // A null cable driver marks the link as wireless. RegisterWithFirmwareManager below and
    // ReleaseDriver later both decide by it, so it is set before either can run.
    m_usbDriver = nullptr;
    m_linkLost = false;
    // Set before the handler is installed, because OnInterfaceDisconnected passes this pointer on
    // and may be called as soon as the driver has a handler.
    m_eventDriver = m_driver.get();
    m_driver->SetEventHandler(this);
    if (!m_driver->Connect(address)) {
        noDevice();
        DeleteDriver();
        return false;
    }
    m_driver->ReadDeviceName(0);
    RegisterWithFirmwareManager();
    for (int i = 0; i < int(GetChannelList().size()); ++i)
        ApplyFactoryCalibration(i);
    if (GetType() == CartType)
        ReadCartIdentity();
    if (GetType() == TripleType)
        m_driver->RequestSensorId(0);
    return true;
}

// Only leaves a request: the link is dropped by the next PollForConnections, not here.
int BLEInterfaceMatcher::RequestDisconnect()
{
    m_done = true;
    return 1;
}

void BLEInterfaceMatcher::PollForConnections()
{
    if (m_done) {
        ConnectToHardware(QString());
        return;
    }
    // m_connected stays false until the check succeeds, so a good link is checked once. A failed
    // check has deleted the driver and ends this poll.
    if (!m_connected && m_driver && !CheckLinkOnFirstPoll())
        return;
    // The accessory is read before the match is considered: a newly read kind can make a cart's
    // match due, and RunMatch passes that kind on.
    ReadAccessoryPort();
    if (IsMatchDue())
        RunMatch();
}

QString BLEInterfaceMatcher::GetConnectionInfoText() const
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

// The driver's device name serves as the address. After a lost link the answer is empty even
// though the driver object still exists.
QString BLEInterfaceMatcher::GetDeviceAddress() const
{
    if (!m_driver || m_linkLost)
        return {};
    return m_driver->GetDeviceName();
}

// Clearing m_connected makes the next poll that finds a driver check its link again.
void BLEInterfaceMatcher::ResetInterface()
{
    m_connected = false;
    ReleaseDriver();
}

// A null cable driver detaches and counts as success. The old driver goes through DeleteDriver,
// not ReleaseDriver, so sensors on the channels stay where they are.
bool BLEInterfaceMatcher::AttachDevice(UsbDriver* usbDriver)
{
    if (m_driver) {
        m_inUse = false;
        // Its destructor lets go of whatever transport it holds.
        DeleteDriver();
    }
    if (usbDriver == nullptr) {
        m_connected = false;
        m_accessoryPresent = false;
        m_accessoryType = 0;
        return true;
    }
    m_inUse = false;
    // The cable form of the driver comes from whoever provides USB cables.
    const QuarvoBLEDriver::UsbMaker& maker = QuarvoBLEDriver::InstalledUsbMaker();
    std::unique_ptr<QuarvoBLEDriver> driver = maker ? maker(*usbDriver) : nullptr;
    // No installed maker and a maker that returns null both end here, with the old driver already
    // gone.
    if (!driver) {
        qDebug() << "BLEInterfaceMatcher::AttachDevice: no driver for the cable";
        return false;
    }
    m_driver = std::move(driver);
    // From here on the link counts as a cable: ReleaseDriver leaves the wireless firmware record
    // alone, and DeleteDriver undoes the link made below with LinkBleDriver.
    m_usbDriver = usbDriver;
    m_linkLost = false;
    m_eventDriver = m_driver.get();
    m_driver->SetEventHandler(this);
    int major = 0;
    int minor = 0;
    m_driver->GetFirmwareVersion(major, minor, nullptr);
    m_driver->RequestBatteryInfo();
    // An update of the device then runs over the new driver.
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
        firmware->LinkBleDriver(usbDriver, m_driver.get());
    if (GetType() == CartType)
        ReadCartIdentity();
    if (GetType() == PairedType)
        m_driver->EnableRawData(kPairedRawDataChannel, kPairedRawDataValue);
    if (GetType() == TripleType)
        m_driver->RequestSensorId(0);
    return true;
}

bool BLEInterfaceMatcher::GetChannelMeasurementNames(int channel, QList<QPair<QString, int>>& names) const
{
    if (GetType() != TripleType || channel < 0 || channel >= int(GetChannelList().size()))
        return true;
    // Channels 0 and 1 give sensor 28, channel 2 gives 29, and a later channel gives 0, which adds
    // no names. The answer is true in each case, so a caller must look at the list itself.
    const int sensorId = channel < kTripleThirdChannel    ? kTripleFirstChannelsSensor
                         : channel == kTripleThirdChannel ? kTripleThirdChannelSensor
                                                          : 0;
    if (sensorId != 0)
        Datasheets().GetMeasurementNames(sensorId, names);
    return true;
}

QVector<Drosk::ISensor*> BLEInterfaceMatcher::GetCompatibleSensors(const Drosk::ISensor* sensor) const
{
    QVector<Drosk::ISensor*> compatible;
    if (GetType() != PairedType || !IsInPairingFamily(sensor))
        return compatible;
    // One sensor can occupy several channels, hence the test against sensors already listed.
    for (const QuarvoInterfaceChannel* channel : GetChannelList()) {
        QuarvoSensor* other = channel->GetSensor();
        if (other != nullptr && other != sensor && IsInPairingFamily(other) && !compatible.contains(other))
            compatible.append(other);
    }
    return compatible;
}

// Does nothing without a driver, so the channels keep their sensors in that case. The firmware
// record is removed first, while the driver pointer is still valid and before DeleteDriver clears
// m_usbDriver, which tells the two kinds of link apart.
void BLEInterfaceMatcher::ReleaseDriver()
{
    if (!m_driver)
        return;
    if (m_usbDriver == nullptr)
        if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
            firmware->RemoveDevice(nullptr, m_driver.get());
    m_accessoryPresent = false;
    m_accessoryType = 0;
    DeleteDriver();
    for (int i = 0; i < int(GetChannelList().size()); ++i)
        RemoveSensorAt(i);
}

QVector<int> BLEInterfaceMatcher::GetSensorIds() const
{
    // The list is copied under the lock, so the caller can read it while new reports arrive. The
    // mutex is not recursive: code that already holds it must not call this.
    std::lock_guard<std::mutex> lock(m_reportMutex);
    return m_sensorIds;
}

// An id of 0 means nothing is plugged in, yet it sets the channel's bit, so an empty channel
// counts as answered. With a plug-detect mask of 5, id 28 on channel 0 makes the reported mask 1,
// and id 0 on channel 2 completes it to 5. A channel outside the id list changes nothing.
// SetPlugged runs with the lock held, so nothing it reaches may take m_reportMutex again.
void BLEInterfaceMatcher::OnSensorID(int channel, int sensorId)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (channel < 0 || channel >= m_sensorIds.size())
        return;
    if (QuarvoInterfaceChannel* own = GetChannel(channel))
        own->SetPlugged(sensorId != 0);
    m_sensorIds[channel] = sensorId;
    m_reportedMask |= ChannelBit(channel);
    qDebug().noquote() << QString::asprintf("Sensor ID: %d", sensorId);
}

// The driver is not deleted here; the link is marked lost and the firmware record withdrawn.
// m_eventDriver is used because m_driver is already empty while DeleteDriver destroys the driver.
void BLEInterfaceMatcher::OnInterfaceDisconnected(int)
{
    m_linkLost = true;
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed())
        firmware->RemoveDevice(nullptr, m_eventDriver.load());
}

void BLEInterfaceMatcher::OnInterfaceRemoved()
{
    if (!m_removalRequested)
        AskForRemoval(false);
}

// Unplugging marks a change as well, so a cart is matched again without its accessory.
void BLEInterfaceMatcher::OnAccessoryDetect(bool present)
{
    m_accessoryPresent = present;
    m_accessoryChanged = true;
}

// Needs a driver. An identity of 1 gives subtype 1 and another nonzero value, say 7, gives 2; a
// failed or empty read or a 0 leaves the subtype as it was. For the port, an answer of 0x03 means
// an accessory is present and 0x83 means none.
void BLEInterfaceMatcher::ReadCartIdentity()
{
    quint8 identity = 0;
    int count = 0;
    if (m_driver->ReadNvr(kCartIdentityRecordTag, &identity, 1, &count) && count > 0 && identity != 0)
        SetSubType(identity == 1 ? 1 : 2);
    const int port = m_driver->SetAccessoryPort(0);
    // A refused request (-1) counts as no accessory.
    m_accessoryPresent = port >= 0 && (port & kAccessoryAbsentBit) == 0;
}

// Needs a driver, and can hold up the poll for as long as the connection timeout. On failure the
// driver is deleted, while sensors on the channels stay.
bool BLEInterfaceMatcher::CheckLinkOnFirstPoll()
{
    // A link dropped since ConnectTo took the driver's device with it.
    IBLEDevice* device = m_driver->GetDevice();
    m_connected = device != nullptr && device->Connect(kFirstPollConnectTimeoutMs);
    qDebug().noquote() << QString::asprintf("BLEInterfaceMatcher: Connection %s",
                                            m_connected ? "succeeded" : "failed");
    if (!m_connected) {
        m_accessoryPresent = false;
        m_accessoryType = 0;
        DeleteDriver();
        return false;
    }
    QuarvoInterfaceChannel* first = GetChannel(0);
    if (GetType() == SensorType && first != nullptr && first->GetSensor() != nullptr)
        first->GetSensor()->ResetMeasurementMask();
    if (GetType() == SensorType || GetType() == TripleType)
        m_driver->RequestSensorId(0);
    return true;
}

void BLEInterfaceMatcher::ReadAccessoryPort()
{
    if (m_accessoryPresent && m_accessoryType == 0) {
        // The buffer carries the query out and the answer back: the kind is read from its second
        // byte. A missing driver or a failed command gives 0.
        quint8 query[4] = {0xA5, 0, 0, 0};
        int kind = m_driver && m_driver->SendAccessoryCommand(query, 4) ? query[1] : 0;
        // A kind the accessory map does not know is stored as 0, so the next poll asks again while
        // the accessory stays present.
        if (kind >= AccessoryMap::FirstUnknownKind)
            kind = 0;
        else
            m_accessoryChanged = true;
        m_accessoryType = kind;
    }
    if (!m_accessoryPresent)
        m_accessoryType = 0;
    if (m_accessoryType != 0)
        m_accessories.UpdateAccessory(*this, m_accessoryType);
}

// A cart is due as soon as its accessory changes, whatever its channels have reported. Otherwise
// the two masks must be equal, not merely overlap: with plug detection on channels 0 and 2, a
// reported mask of 1 is too early and 5 is due.
bool BLEInterfaceMatcher::IsMatchDue() const
{
    if (m_accessoryChanged && GetType() == CartType)
        return true;
    std::lock_guard<std::mutex> lock(m_reportMutex);
    return m_reportedMask == m_plugDetectMask;
}

void BLEInterfaceMatcher::RunMatch()
{
    ZBLEHardwareMatcher matcher(m_matcherOption, dynamic_cast<QuarvoHardware*>(Hardware()));
    matcher.AddSavedInterface(GetUuid(), GetType(), GetSubType());
    // The channels and outputs are described before ResetInterface below, which takes the sensors
    // off the channels.
    DescribeChannels(matcher);
    for (Drosk::IOutput* output : GetOutputs()) {
        const QVector<Drosk::IInterfaceChannel*> carriers =
            Hardware() != nullptr ? Hardware()->FindChannelOfOutput(output) : QVector<Drosk::IInterfaceChannel*>{};
        if (!carriers.isEmpty())
            matcher.AddSavedOutput(GetUuid(), output->GetUuid(), output->GetType(), carriers.first()->GetIndex());
    }
    if (GetType() == CartType)
        matcher.AddSavedLink(GetUuid(), GetType(), GetSubType(), m_accessoryType);
    Drosk::IInterface* found = nullptr;
    if (matcher.Match(m_address, &found) == ZHardwareMatcher::Refused) {
        // The flag goes up before the removal is requested, so the driver's own end during it does
        // not lead to a second request.
        m_removalRequested = true;
        AskForRemoval(true);
        return;
    }
    if (m_driver)
        ResetInterface();
    // The driver is released and m_done set before the event is raised, so a listener finds the
    // matcher without a link, and a poll reached from there does not match again.
    m_done = true;
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::InterfaceMatchCompleteEventArgs complete(GetType(), GetSubType(), m_address, found);
        hardware->InterfaceMatchComplete.Raise(*hardware, complete);
    }
    m_accessories.Clear();
}

// A sensor already on a channel keeps its own UUID; a channel known just by its id gets a new one.
// With ids {0, 28, 0} and only channel 0 reported, channel 0 is added with id 0, channel 1 with
// 28, and channel 2 is left out.
void BLEInterfaceMatcher::DescribeChannels(ZHardwareMatcher& matcher) const
{
    const QVector<int> ids = GetSensorIds();
    quint32 reported = 0;
    {
        // GetSensorIds has locked and released the mutex by now; calling it inside this block
        // would deadlock.
        std::lock_guard<std::mutex> lock(m_reportMutex);
        reported = m_reportedMask;
    }
    const std::vector<QuarvoInterfaceChannel*>& channels = GetChannelList();
    for (int i = 0; i < int(channels.size()); ++i) {
        if (QuarvoSensor* sensor = channels[size_t(i)]->GetSensor()) {
            matcher.AddSavedSensor(GetUuid(), sensor->GetUuid(), sensor->GetId(), i);
            continue;
        }
        const bool known = (reported & ChannelBit(i)) != 0 || (i < ids.size() && ids[i] != 0);
        if (known && i < ids.size())
            matcher.AddSavedSensor(GetUuid(), ZExperimentUIDManager::Instance().CreateUID(), ids[i], i);
    }
}

// Applies to wireless links alone. A device that is logging is not added, nor is one that both
// holds stored data and has its logging flag set; stored data with a flag of 0 is still added. A
// failed read counts as a flag that is not set.
void BLEInterfaceMatcher::RegisterWithFirmwareManager()
{
    IFirmwareQueries* firmware = IFirmwareQueries::Installed();
    if (firmware == nullptr || m_usbDriver != nullptr)
        return;
    const BLELogStatus status = m_driver->GetLogStatus();
    if (status.loggingActive)
        return;
    quint8 loggingFlag = 0;
    int count = 0;
    const bool flagSet = m_driver->ReadNvr(kLoggingFlagRecordTag, &loggingFlag, 1, &count) && count > 0 &&
                         loggingFlag != 0;
    if (!status.hasStoredData || !flagSet)
        firmware->AddDevice(nullptr, m_driver.get());
}

// The host is asked first and the hardware root stands in when there is no host. Without either,
// nothing happens.
void BLEInterfaceMatcher::AskForRemoval(bool disconnect)
{
    if (auto* host = Host())
        host->DiscardInterface(this, disconnect);
    else if (Drosk::IDrosk* hardware = Hardware())
        hardware->RemoveInterface(this, disconnect, false);
}

void BLEInterfaceMatcher::DeleteDriver()
{
    // The driver reports its end to this matcher (OnInterfaceRemoved) while
    // it is destroyed; the pointer is cleared first so that nothing reached
    // from there sees a driver half gone.
    std::unique_ptr<QuarvoBLEDriver> going = std::move(m_driver);
    // The cable's firmware record must not keep the driver that goes.
    if (IFirmwareQueries* firmware = IFirmwareQueries::Installed(); firmware && m_usbDriver != nullptr)
        firmware->LinkBleDriver(m_usbDriver, nullptr);
    m_usbDriver = nullptr;
    going.reset();
    // Cleared after the driver is destroyed, since a disconnect reported during its destruction
    // still needs this pointer to find the firmware record.
    m_eventDriver = nullptr;
}
