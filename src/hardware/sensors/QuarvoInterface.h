#pragma once

#include "hardware/api/IInterface.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/sensors/MacroSamplePair.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include <vector>

class QuarvoInterfaceChannel;
class QuarvoMeasurement;
class QuarvoSensor;

// What the sensor model asks of the interface that holds a sensor. Each
// operation has the answer of an interface without that ability; the wired
// and wireless interfaces override what their devices can do.
class QuarvoInterface : public Drosk::IInterface {
public:
    explicit QuarvoInterface(int type) : m_type(type) {}
    virtual ~QuarvoInterface() = default;
    QuarvoInterface(const QuarvoInterface&) = delete;
    QuarvoInterface& operator=(const QuarvoInterface&) = delete;

    int GetType() const override { return m_type; }
    bool ShowsChannelText() const override { return false; }
    bool HasFixedChannelNames() const override { return false; }
    QString GetChannelText() const override { return {}; }
    int GetSensorEntryCount(const Drosk::ISensor*) const override { return 0; }

    // The label text the interface's channels are shown under; empty for
    // none.
    virtual QString GetLabel() const { return {}; }
    virtual int GetSubType() const { return 0; }

    // The channel that holds the sensor; null when none does.
    virtual QuarvoInterfaceChannel* FindChannelOfSensor(const QuarvoSensor*) const { return nullptr; }

    // ---- Sampling ----
    // The nearest period the interface can sample the sensor at; 0 when it
    // cannot sample it.
    virtual double LimitSampleRate(const Drosk::ISensor*, double period, bool /*burst*/) { return period; }
    // The other sensors that must sample at the sensor's rate.
    virtual std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor*) { return {}; }
    // The drivers the interface is reached through: a USB driver (whose
    // transport kind 2 carries its requests over Bluetooth LE) or a
    // Bluetooth LE driver.
    virtual bool HasUsbDriver() const { return false; }
    virtual bool HasBleDriver() const { return false; }
    virtual int GetUsbTransportKind() const { return 0; }
    // The device link is up.
    virtual bool IsReady() const { return false; }
    // Reads one sample of the measurement's sensor into its decoding and
    // answers the macro's pair.
    virtual MacroSamplePair ReadSingleValue(QuarvoMeasurement*) { return {}; }

    // ---- Zeroing and modes ----
    // cleared is false when a zero begins, true when it is cleared.
    virtual bool NotifySensorZero(const Drosk::ISensor*, bool /*cleared*/) { return false; }
    virtual bool SendTareCommand(int /*channelIndex*/) { return false; }
    virtual bool SendZeroCommand(int /*channelIndex*/, int /*length*/, const quint8* /*bytes*/) { return false; }
    // Mode 0 re-applies the stored mode and value.
    virtual bool ApplyMode(int /*mode*/, double /*value*/) { return false; }

    // ---- Sensor memory and constants ----
    virtual bool ReadSensorBytes(int /*channelIndex*/, int /*count*/, quint8* /*buffer*/) { return false; }
    virtual bool WriteSensorBytes(int /*channelIndex*/, int /*count*/, const quint8* /*bytes*/) { return false; }
    // Leaves the value unchanged when the sensor has no stored constant.
    virtual bool GetSensorConstant(double& /*value*/) { return false; }
    virtual bool SetSensorConstant(double /*value*/) { return false; }
    virtual bool ResetSensorConstant() { return false; }
    virtual bool SetMeasurementRange(int /*channelIndex*/, int /*rangePosition*/, int /*valueIndex*/) { return false; }

    // ---- What the hardware manager asks of every interface ----
    // Types 3-8, 13, 16, 17, 22, 25, 26, 28 and the wireless sensors
    // 1024-1279 carry sensors.
    static bool IsSensorCapableType(int type)
    {
        switch (type) {
        case 3: case 4: case 5: case 6: case 7: case 8:
        case 13: case 16: case 17: case 22: case 25: case 26: case 28:
            return true;
        default:
            return type >= 1024 && type <= 1279;
        }
    }
    // The interface has live hardware.
    virtual bool IsConnected() const { return false; }
    // (Re)connects to the device at the address; an empty address
    // disconnects.
    virtual bool ConnectToHardware(const QString& /*address*/) { return false; }
    virtual void PollForConnections() {}
    virtual void PollForData() {}
    virtual bool PrepareSampling() { return true; }
    // The code is an 11-bit USB frame number to start at, or 0xfffe for at
    // once.
    virtual bool StartSampling(quint32 /*startCode*/) { return true; }
    virtual void StopSampling() {}
    virtual void ResetInterface() {}
    // Wireless interfaces send a no-operation command to a connected device.
    virtual void KeepAlive() {}
    virtual void EnterIdle() {}
    virtual void LeaveIdle() {}
    virtual bool IsBusy() const { return false; }
    // Stays registered although disconnected.
    virtual bool KeepWhenDisconnected() const { return false; }
    virtual bool TakesPartInMatching() const { return true; }
    // The USB bus's 11-bit frame counter; -1 without a USB driver that
    // counts frames.
    virtual int GetUsbFrameNumber() const { return -1; }
    virtual void DetachUsbDriver() {}
    virtual void DetachSerialPort() {}
    // Told before the whole set of interfaces is torn down.
    virtual void OnBeforeRemoval() {}
    // A detached interface was registered again.
    virtual void OnRestored() {}
    virtual void SetLabel(const QString& /*label*/) {}
    // A wireless interface's device name; the others answer their label.
    virtual QString GetDeviceName() const { return GetLabel(); }
    virtual void SetDeviceName(const QString& /*name*/) {}
    virtual QUuid GetUuid() const { return {}; }
    // The device address or USB path text.
    virtual QString GetConnectionId() const { return {}; }
    // The accessory mode; 0 when none.
    virtual int GetMode() const { return 0; }
    virtual bool SetMode(int /*mode*/) { return false; }
    virtual bool ResetMode(int /*mode*/) { return false; }
    // The colour, 32-bit ARGB, of the measurements of its sensors that have
    // none of their own.
    virtual void SetPreferredColor(quint32 /*argb*/) {}
    // The sensor of every channel in channel order, null for an empty one.
    virtual void GetSensors(std::vector<QuarvoSensor*>& sensors) const { sensors.clear(); }
    virtual std::vector<QuarvoInterfaceChannel*> GetChannels() const { return {}; }
    // Puts one of its own sensors on the listed channels; true when placed.
    virtual bool AttachSensorToChannels(QuarvoSensor* /*sensor*/,
                                        const std::vector<Drosk::IInterfaceChannel*>& /*channels*/)
    {
        return false;
    }
    virtual void RemoveSensorFromChannel(QuarvoInterfaceChannel* /*channel*/, bool /*keep*/, bool /*connected*/,
                                         int /*extra*/)
    {
    }
    // Clears the sensor's channels and announces its removal; with keep the
    // manager remembers it with its channels, without keep it is deleted.
    virtual void DetachSensorFromChannel(QuarvoInterfaceChannel* /*channel*/, bool /*keep*/) {}
    virtual void RemoveAllSensors() {}
    // Two sensors changed places or rates; interfaces that group digital
    // sensors prepare again.
    virtual void OnSensorsChanged(Drosk::ISensor* /*first*/, Drosk::ISensor* /*second*/) {}
    virtual bool ExportLoggedData(bool /*flag*/) { return false; }
    // Wireless clock synchronisation.
    virtual bool IsTimeSyncBusy() const { return false; }
    virtual QDateTime GetLastTimeSync() const { return {}; }
    // Starts a clock synchronisation; false without a driver.
    virtual bool SyncTime() { return false; }
    // The label is a device id text to show beside the sensors' names.
    virtual bool HasDeviceId() const { return false; }
    // The channels' display orders decide which sensor leads.
    virtual bool HasChannelOrder() const { return false; }
    // The sensor's position among the channels that hold a sensor; -1 when
    // absent.
    virtual int GetSensorIndex(const Drosk::ISensor* /*sensor*/) const { return -1; }
    // The sensor's active-measurement mask read from the device; -1 when it
    // cannot be read.
    virtual int GetMeasurementMask(const QuarvoSensor* /*sensor*/) { return -1; }

private:
    int m_type;
};
