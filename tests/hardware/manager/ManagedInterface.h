#pragma once

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace HardwareTestSupport {

// An interface the hardware manager drives, scripted by the test: its
// connection, drivers and answers, channels that hold sensors, and a
// count of every poll and a list of the start codes it was given.
class ManagedInterface final : public QuarvoInterface {
public:
    ManagedInterface(int type, int subtype, int channelCount = 2, QuarvoHardware* hardware = nullptr)
        : QuarvoInterface(type), m_hardware(hardware)
    {
        SetSubType(subtype);
        for (int i = 0; i < channelCount; ++i)
            AppendChannel(std::make_unique<QuarvoInterfaceChannel>(i + 1, this));
    }
    // The base deletes the sensors on its channels, as an interface owns them.
    ~ManagedInterface() override
    {
        if (deleted)
            *deleted = true;
    }

    // ---- Scripted answers ----
    bool connected = true;
    bool prepareAnswer = true;
    bool startAnswer = true;
    bool keepWhenDisconnected = false;
    bool releasesGroupThree = false;
    bool busy = false;
    bool usbDriver = false;
    bool bleDriver = false;
    int usbTransportKind = 1;
    int usbFrameNumber = -1;
    int mode = 0;
    bool timeSyncBusy = false;
    QDateTime lastTimeSync;
    QString deviceName;
    QString label;
    QUuid uuid = QUuid::createUuid();
    QString connectionId;
    bool exportAnswer = true;
    bool acceptsSensors = true;
    // Whether the device takes an output's switching and level, and whether
    // the interface lets go of an accessory that sits on no channel.
    bool outputAnswer = true;
    bool dropsAccessories = false;
    // The accessory the device reports (carts).
    int accessoryType = 0;
    // Wireless accessories, which sit on no channel.
    QVector<Drosk::IOutput*> accessories;
    bool accessoryAttached = false;
    std::vector<int> accessoryCalls;
    // The transports the manager attached; null detaches.
    ISerialPort* serialPort = nullptr;
    // A wireless driver the test owns; it counts as a Bluetooth driver.
    QuarvoBLEDriver* wirelessDriver = nullptr;
    UsbDriver* attachedUsb = nullptr;
    // Answers a connection request in place of the default (an empty
    // address disconnects).
    std::function<bool(const QString&)> onConnect;
    // Run inside each poll, e.g. to re-enter the event loop.
    std::function<void()> onConnectionPoll;
    std::function<void()> onDataPoll;
    bool* deleted = nullptr;
    // Counts the resets; outlives the interface.
    int* resets = nullptr;

    // ---- What the manager did ----
    std::atomic<int> connectionPolls{0};
    std::atomic<int> dataPolls{0};
    std::atomic<int> keepAlives{0};
    int enterIdles = 0;
    int leaveIdles = 0;
    int stops = 0;
    int exports = 0;
    int syncs = 0;
    std::vector<quint32> startCodes;
    std::vector<quint32> preferredColours;
    std::vector<int> modeCalls;
    QStringList connectTargets;

    QuarvoInterfaceChannel* Channel(int i) const { return GetChannelList()[static_cast<size_t>(i)]; }
    // How many interfaces the manager held at each restore notice.
    void OnInterfaceRestored() override
    {
        if (m_hardware)
            restoredAmong.push_back(int(m_hardware->GetInterfaces().size()));
    }
    std::vector<int> restoredAmong;
    // Puts the sensor on the channel, as a detected sensor sits there.
    void Place(QuarvoSensor& sensor, int channel)
    {
        Channel(channel)->SetSensor(&sensor);
        sensor.AttachToInterface(this);
        sensor.SetChannels({Channel(channel)});
    }

    // ---- QuarvoInterface ----
    QString GetLabel() const override { return label; }
    void SetLabel(const QString& text) override { label = text; }
    QString GetDeviceName() const override { return deviceName; }
    void SetDeviceName(const QString& name) override { deviceName = name; }
    QUuid GetUuid() const override { return uuid; }
    QString GetDeviceAddress() const override { return connectionId; }
    bool IsConnected() const override { return connected; }
    bool IsReady() const override { return connected; }
    bool ConnectToHardware(const QString& address) override
    {
        connectTargets.append(address);
        if (onConnect)
            return onConnect(address);
        if (address.isEmpty())
            connected = false;
        return connected;
    }
    void PollForConnections() override
    {
        ++connectionPolls;
        if (onConnectionPoll)
            onConnectionPoll();
    }
    void PollForData() override
    {
        ++dataPolls;
        if (onDataPoll)
            onDataPoll();
    }
    bool PrepareSampling() override { return prepareAnswer; }
    bool StartSampling(quint32 code) override
    {
        startCodes.push_back(code);
        return startAnswer;
    }
    bool StopSampling() override
    {
        ++stops;
        return true;
    }
    void KeepAlive() override { ++keepAlives; }
    void ResetInterface() override
    {
        if (resets)
            ++*resets;
        QuarvoInterface::ResetInterface();
    }
    void OnSuspend() override { ++enterIdles; }
    void OnResume() override { ++leaveIdles; }
    bool IsBusy() const override { return busy; }
    bool IsInUse() const override { return keepWhenDisconnected; }
    bool ReleasesGroupThreeSensors() const override { return releasesGroupThree; }
    bool HasUsbDriver() const override { return usbDriver || attachedUsb != nullptr; }
    UsbDriver* GetUsbDriver() const override { return attachedUsb; }
    bool AttachUsbDriver(UsbDriver* driver) override
    {
        attachedUsb = driver;
        return true;
    }
    ISerialPort* GetSerialPort() const override { return serialPort; }
    bool AttachSerialPort(ISerialPort* port) override
    {
        serialPort = port;
        return true;
    }
    int GetAccessoryType() const override { return accessoryType; }
    QVector<Drosk::IOutput*> GetAccessories(int) const override { return accessories; }
    bool IsAccessoryAttached() const override { return accessoryAttached; }
    int SetAccessory(int accessoryMode) override
    {
        accessoryCalls.push_back(accessoryMode);
        return 1;
    }
    bool HasBleDriver() const override { return bleDriver || wirelessDriver != nullptr; }
    QuarvoBLEDriver* GetBLEDriver() const override { return wirelessDriver; }
    int GetUsbTransportKind() const override { return usbTransportKind; }
    int GetUsbFrameNumber() const override { return usbFrameNumber; }
    int GetMode() const override { return mode; }
    bool SetOutputEnabled(QuarvoOutput*) override { return outputAnswer; }
    bool SetOutputAmplitude(QuarvoOutput*) override { return outputAnswer; }
    bool DetachOutput(QuarvoOutput*) override { return dropsAccessories; }
    bool SetMode(int newMode) override
    {
        modeCalls.push_back(newMode);
        return true;
    }
    bool ResetMode(int argument) override
    {
        modeCalls.push_back(-1 - argument);
        return true;
    }
    void SetPreferredColor(ColorValue argb) override { preferredColours.push_back(argb); }
    bool ExportLoggedData(bool) override
    {
        ++exports;
        return exportAnswer;
    }
    bool IsTimeSyncBusy() const override { return timeSyncBusy; }
    QDateTime GetLastTimeSync() const override { return lastTimeSync; }
    bool SyncTime() override
    {
        ++syncs;
        return true;
    }
    bool ReattachSensor(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels) override
    {
        if (!acceptsSensors)
            return false;
        std::vector<Drosk::IInterfaceChannel*> placed;
        for (Drosk::IInterfaceChannel* wanted : channels)
            for (QuarvoInterfaceChannel* channel : GetChannelList())
                if (channel == wanted && channel->GetSensor() == nullptr) {
                    channel->SetSensor(sensor);
                    placed.push_back(channel);
                }
        if (placed.empty())
            return false;
        sensor->AttachToInterface(this);
        sensor->SetChannels(placed);
        if (m_hardware)
            m_hardware->ForgetDetachedSensor(sensor);
        return true;
    }
    bool RemoveSensor(Drosk::IInterfaceChannel* channel, bool keep, bool, Drosk::IInterfaceChannel*) override
    {
        return DetachSensor(channel, keep);
    }
    // Keeps the sensor with its channel in the manager, or deletes it.
    bool DetachSensor(Drosk::IInterfaceChannel* taken, bool keep) override
    {
        auto* channel = dynamic_cast<QuarvoInterfaceChannel*>(taken);
        if (channel == nullptr || channel->GetSensor() == nullptr)
            return false;
        QuarvoSensor* sensor = channel->GetSensor();
        channel->SetSensor(nullptr);
        if (keep && m_hardware)
            m_hardware->SetDetachedSensorChannels(sensor, {channel});
        else
            delete sensor;
        return true;
    }

private:
    QuarvoHardware* m_hardware;
};

// Registers a maker of managed interfaces for every type while it lives and
// remembers what it made.
class ManagedInterfaceMaker {
public:
    explicit ManagedInterfaceMaker(QuarvoHardware* hardware = nullptr, int channelCount = 2)
    {
        QuarvoHardware::RegisterInterfaceMaker(2, 0x7fffffff, [this, hardware, channelCount](int type, int subtype) {
            auto* made = new ManagedInterface(type, subtype, channelCount, hardware);
            made->connected = connectMade;
            madeTypes.push_back(type);
            return made;
        });
    }
    ~ManagedInterfaceMaker() { QuarvoHardware::ClearInterfaceMakers(); }
    ManagedInterfaceMaker(const ManagedInterfaceMaker&) = delete;
    ManagedInterfaceMaker& operator=(const ManagedInterfaceMaker&) = delete;

    bool connectMade = true;
    std::vector<int> madeTypes;
};

inline ManagedInterface* AsManaged(Drosk::IInterface* interface)
{
    return dynamic_cast<ManagedInterface*>(interface);
}

}  // namespace HardwareTestSupport
