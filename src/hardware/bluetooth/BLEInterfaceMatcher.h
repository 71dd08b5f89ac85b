#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/accessories/AccessoryMap.h"
#include "hardware/sensors/QuarvoInterface.h"

class ZHardwareMatcher;

// A temporary wireless interface that the hardware manager lists while it
// still holds saved interfaces of the device's type: it connects to the
// device only long enough to learn what is plugged into it (the sensor id on
// each channel, the accessory, the subtype), runs the hardware matcher over
// that description, announces the outcome through InterfaceMatchComplete
// and gives the link up. It never samples, logs or saves settings.
//
// Driver callbacks arrive on the driver's receive thread and only record
// what the next connection poll reads; every other call comes from the
// manager's threads.
class BLEInterfaceMatcher final : public QuarvoInterface, public IQuarvoBLEDriverEvents {
public:
    // How the manager makes a matcher; empty until InstallMaker (or a
    // test's own maker) fills it, and without one the manager finds or makes
    // the device's interface directly.
    using Maker = std::function<QuarvoInterface*(int type, int subtype, const QString& deviceName, int mode)>;
    static Maker& InstalledMaker();
    // Makes the manager build this class.
    static void InstallMaker();

    // The types treated apart from the common behaviour.
    enum SpecialType { SensorType = 1024, CartType = 1029, PairedType = 1056, TripleType = 1057 };

    // Channels and their datasheet sensor ids come from the type's
    // Interface element; matcherOption goes to the hardware matcher.
    BLEInterfaceMatcher(int type, int subtype, const QString& address, bool matcherOption,
                        InterfaceEnvironment environment = {});
    ~BLEInterfaceMatcher() override;

    // ---- Drosk::IInterface ----
    // The accessory's output when kind is the reported one and the map
    // holds it.
    QVector<Drosk::IOutput*> GetAccessories(int kind) const override;
    QVector<Drosk::IOutput*> GetOutputs() const override;
    int GetAccessoryType() const override { return m_accessoryType; }
    // Connects the driver and asks what the device carries; an empty
    // address lets go of the device. False when nothing connected.
    bool ConnectToHardware(const QString& address) override;
    // The next poll lets go of the device; always 1.
    int RequestDisconnect() override;
    bool IsConnected() const override { return GetUsbDriver() != nullptr || GetBLEDriver() != nullptr; }
    // One connection poll: checks the link once, reads the accessory port
    // and runs the match as soon as every plug-detect channel reported (at
    // once without any), or for a cart when its accessory changed.
    void PollForConnections() override;
    // "tx/rx=%1/%2 interval=%3ms heap=%4" from the device's link
    // information; empty without driver or when the device does not answer.
    QString GetConnectionInfoText() const override;
    UsbDriver* GetUsbDriver() const override { return m_driver ? m_usbDriver : nullptr; }
    QuarvoBLEDriver* GetBLEDriver() const override { return m_driver.get(); }
    // Sensors are never added by hand.
    QuarvoSensor* AddSensor(QVector<Drosk::IInterfaceChannel*>, int, bool, bool) override { return nullptr; }
    bool IsInUse() const override { return m_inUse; }
    // ---- Sensor matching ----
    // The matcher never reads the accessory's status.
    bool GetAccessoryStatus() const override { return false; }
    // Nothing moves on a matcher; the answer is always yes.
    bool MoveSensor(QuarvoSensor*, Drosk::IInterfaceChannel*) override { return true; }
    // Type 1057 only, for an existing channel: channels 0 and 1 offer the
    // measurements of sensor 28, channel 2 those of sensor 29. Always true.
    bool GetChannelMeasurementNames(int channel, QList<QPair<QString, int>>& names) const override;
    // Type 1056 only: the sensors on the other channels when they and the
    // sensor all belong to the one pairing family; else none.
    QVector<Drosk::ISensor*> GetCompatibleSensors(const Drosk::ISensor* sensor) const override;
    // The name of the device the driver reaches; empty without one.
    QString GetDeviceAddress() const override;
    bool CheckFirmware() override { return false; }
    bool IsSavedInSettings() const override { return false; }
    bool ReservedQuery() const override { return false; }

    // ---- What the manager asks besides ----
    bool PrepareSampling() override { return false; }
    bool StartSampling(quint32) override { return false; }
    bool StopSampling() override { return false; }
    bool LoadSettings(const QDomElement&) override { return true; }
    bool SaveSettings(QDomElement&) override { return true; }
    // A device reached over a cable; null lets go of it.
    bool AttachUsbDriver(UsbDriver* usbDriver) override { return AttachDevice(usbDriver); }
    // Clears the connection, then releases the driver; the channels stay.
    void ResetInterface() override;
    // Never a candidate of a match, its own included: it is not a saved
    // interface, and it goes away once the match is announced.
    bool TakesPartInMatching() const override { return false; }

    bool AttachDevice(UsbDriver* usbDriver);
    // Deletes the driver (which asks the manager to drop this matcher
    // unless it asked already) and the sensors on the channels.
    void ReleaseDriver();

    // What the device reported so far, for the hardware matcher.
    QVector<int> GetSensorIds() const;
    bool IsAccessoryPresent() const { return m_accessoryPresent; }

    // ---- IQuarvoBLEDriverEvents ----
    // Id 0 clears the channel's sensor mark but counts as reported.
    void OnSensorID(int channel, int sensorId) override;
    void OnInterfaceDisconnected(int code) override;
    // The driver is going.
    void OnInterfaceRemoved() override;
    void OnAccessoryDetect(bool present) override;

private:
    static constexpr int LinkCheckTimeoutMs = 5000;

    // Subtype from record tag 10 and the accessory port's state.
    void ReadCartIdentity();
    bool CheckLinkOnFirstPoll();
    void ReadAccessoryPort();
    bool IsMatchDue() const;
    void RunMatch();
    void DescribeChannels(ZHardwareMatcher& matcher) const;
    void RegisterWithFirmwareManager();
    void AskForRemoval(bool disconnect);
    void DeleteDriver();

    QString m_address;
    std::unique_ptr<QuarvoBLEDriver> m_driver;
    // The cable the driver reaches the device through, when it does.
    UsbDriver* m_usbDriver = nullptr;
    int m_accessoryType = 0;
    bool m_inUse = true;
    bool m_connected = false;
    bool m_done = false;
    std::atomic<bool> m_accessoryPresent{false};
    std::atomic<bool> m_accessoryChanged{false};
    // Set when the link dropped since the driver connected.
    std::atomic<bool> m_linkLost{false};
    // The driver as the receive thread names it to the firmware manager.
    std::atomic<QuarvoBLEDriver*> m_eventDriver{nullptr};
    bool m_matcherOption;
    bool m_removalRequested = false;
    // The ids, reported mask and channel marks the receive thread writes.
    mutable std::mutex m_reportMutex;
    QVector<int> m_sensorIds;
    quint32 m_reportedMask = 0;
    quint32 m_plugDetectMask = 0;
    AccessoryMap m_accessories;
};
