#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

class QuarvoBLEDriver;
class UsbDriver;
struct FirmwareComponentList;

namespace Drosk {

class IHardwareAccessory;
class IHardwareAsset;
class IInterfaceChannel;
class IOutput;
class ISensor;
class ISpectrometerSettings;
class IStressStrainInterface;

// A reading taken outside sampling: the value and the attribute word the
// device sent with it.
struct MeasurementReading {
    double value = 0.0;
    quint32 attributes = 0;
};

// One piece of connected hardware as the rest of the system sees it: a wired
// interface, a wireless sensor, a balance, a spectrometer, a function
// generator, the computer's own sensors or a virtual interface. Its channels
// carry sensors and outputs; operations a device does not have answer 0,
// false, null, -1 or an empty value. The sensor model's interface base
// implements every operation; device classes override what their device
// does.
class IInterface {
public:
    // ---- Identity ----
    virtual QString GetName() const = 0;
    virtual QString GetSerialNumber() const = 0;
    virtual QString GetPreferredLabel() const = 0;
    virtual int GetType() const = 0;
    virtual int GetSubType() const = 0;
    // Whether the label is one to show beside the sensors' names: an
    // interface letter with a subtype, or a wireless device id "123-456".
    virtual bool HasLabel() const = 0;
    virtual bool IsVirtualDevice() const = 0;
    virtual QString GetLabel() const = 0;
    virtual QUuid GetUuid() const = 0;
    virtual void SetDeviceName(const QString& name) = 0;
    virtual IHardwareAsset* GetHardwareAsset() = 0;

    // ---- Sensors, outputs and channels ----
    virtual QVector<ISensor*> GetSensorList() const = 0;
    virtual QVector<IOutput*> GetAccessories(int accessoryType) const = 0;
    // Every accessory of the kind the interface carries, the passive ones
    // (launcher, vector display, drop-cart trigger) as well as the fan's and
    // motor's outputs; none where the interface takes no accessories.
    virtual QVector<IHardwareAccessory*> GetAccessoriesOfKind(int kind) const
    {
        static_cast<void>(kind);
        return {};
    }
    virtual QVector<IOutput*> GetOutputs() const = 0;
    virtual QVector<IInterfaceChannel*> GetChannels() const = 0;

    // ---- Connection ----
    // 1 direct USB, 2 a wireless link, 0 otherwise.
    virtual int GetConnectionKind() const = 0;
    virtual bool IsWirelessConnection() const = 0;
    virtual int GetAccessoryType() const = 0;
    virtual bool IsAccessoryAttached() const = 0;
    virtual bool ConnectToHardware(const QString& deviceName) = 0;
    virtual int RequestDisconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsChannelPresent(const IInterfaceChannel* channel) const = 0;
    virtual void PollForConnections() = 0;
    virtual QString GetConnectionInfoText() const = 0;
    virtual UsbDriver* GetUsbDriver() const = 0;
    virtual QuarvoBLEDriver* GetBLEDriver() const = 0;

    // ---- Sensor attachment ----
    // The new or reused sensor on the channels, or null.
    virtual ISensor* AddSensor(QVector<IInterfaceChannel*> channels, int sensorId, bool ignored, bool restoring) = 0;
    virtual ISensor* AddSensorToChannel(IInterfaceChannel* channel, int sensorId, bool restoring) = 0;
    virtual bool RemoveSensor(IInterfaceChannel* channel, bool keepData, bool toUnconnected,
                              IInterfaceChannel* probeChannel) = 0;
    virtual bool IsSpareFlagSet() const = 0;
    virtual bool IsSecondSpareFlagSet() const = 0;

    // ---- Firmware ----
    virtual QString GetFirmwareVersion() const = 0;
    virtual bool IsFirmwareUpdateAvailable() const = 0;
    virtual bool GetFirmwareComponents(FirmwareComponentList& components) const = 0;
    // Asks the firmware side to check the device; false when a check or an
    // update is under way or there is no firmware device.
    virtual bool CheckFirmware() = 0;
    virtual bool IsThirdSpareFlagSet() const = 0;
    virtual bool HasSensorDisplayOrder() const = 0;
    virtual bool IsMutuallyExclusive() const = 0;

    // ---- Power ----
    // Percent, -1 when unknown.
    virtual int GetBatteryLevel(bool& charging, bool& full) = 0;
    virtual bool IsBatteryLow() const = 0;
    virtual QString GetHardwareSerialNumber() const = 0;

    // ---- Wireless device operations ----
    // periods: one per sensor setting, in microseconds.
    virtual bool StartDataLogging(const QVector<double>& periods, bool deferLogging) = 0;
    virtual bool ExportLoggedData(bool metadataOnly) = 0;
    virtual bool StopDataLogging() = 0;
    virtual bool SaveUserCalibrations(bool save) = 0;
    // Erases the log kept on the device; false unless the interface has a
    // log it erased.
    virtual bool EraseLoggedData() { return false; }
    virtual QDateTime GetLoggedDataStartTime() const = 0;
    virtual bool SupportsLogging() const = 0;
    // Seconds of logging that fit into the device's memory; periods in
    // seconds, one per channel.
    virtual double GetLoggingDuration(const QVector<double>& periods) const = 0;
    virtual double GetLoggingDurationAtCurrentRates() const = 0;
    virtual bool IsInUse() const = 0;
    virtual bool SaveIseMeasurementId(int measurementId) = 0;
    virtual bool CalibrateCo2() = 0;
    // Device-side calibrations of the ethanol and air-quality sensors
    // (mode 0 the standard one); false where the interface has no such
    // command.
    virtual bool CalibrateEthanol(int mode)
    {
        static_cast<void>(mode);
        return false;
    }
    virtual bool CalibrateAirQuality(int mode)
    {
        static_cast<void>(mode);
        return false;
    }
    // The counter's beeps; false where the interface has none.
    virtual bool SetBeepsEnabled(bool enabled)
    {
        static_cast<void>(enabled);
        return false;
    }
    virtual bool SetDeviceParameter(int a, int b, int value) = 0;
    virtual bool SetColorOrMode(int a, int b) = 0;
    virtual bool RequestAccessoryStatus() = 0;
    virtual bool SendAccessoryCommand(int a, int value) = 0;
    virtual bool MoveServo(int mode, int position, int duration) = 0;
    virtual bool MoveSteppers(int flag1, double speed1, double acceleration1, double distance1, int flag2,
                              double speed2, double acceleration2, double distance2, int unit) = 0;
    // data: eight bytes.
    virtual bool SendRawCustomCommand(int a, int b, const quint8* data) = 0;
    virtual bool GetStepperInfo(int& value1, int& value2, int& value3, int& value4) = 0;
    virtual bool GetServoInfo(bool& flag1, bool& flag2) = 0;
    virtual bool UploadDrivepodCode(const quint8* image, int size) = 0;
    virtual bool ExecuteGlyphet(int run, int argument) = 0;
    virtual bool ReadGlyphetStatus(bool& running, int& code, bool& flag) = 0;
    virtual bool SetVectorDisplayScale(int mode, double scale) = 0;
    virtual bool FireAccessory() = 0;
    virtual bool SetAccessoryTrigger(int kind, double value) = 0;
    virtual bool SetMeltTempProfile(const QString& profile) = 0;
    virtual bool AdvanceMeltTempProfile() = 0;
    virtual bool StartMeltTempCalibration() = 0;
    virtual bool StartMeltTempCooldown() = 0;
    virtual bool StopMeltTempOperation() = 0;
    virtual bool SetMeltTempRamp(int a, int b) = 0;
    // -1 without a melt-temperature device.
    virtual int GetMeltTempStatus() = 0;
    virtual bool IsMeltTempCooldownActive() const = 0;
    virtual bool SetDeviceSwitch(int value) = 0;
    virtual bool SetDrivepodOutputs(int first, int value1, int value2) = 0;
    virtual bool SetDrivepodMode(int value) = 0;
    virtual bool ReadDrivepodInput(bool& input) = 0;
    virtual bool ReadOdoProbeInfo(int& version1, int& version2, QString& serial) = 0;
    virtual bool SetDeviceOption(bool flag) = 0;

    // ---- Idle polling ----
    virtual void OnSuspend() = 0;
    virtual void OnResume() = 0;

    // ---- Expansion port ----
    virtual bool GetExpansionPortFlag() const = 0;
    virtual bool HasExpansionAccessory() const = 0;
    virtual bool IsExpansionPortActive() const = 0;
    virtual void SetExpansionPortActive(bool active) = 0;
    virtual bool IsAnyOutputEnabled() const = 0;
    virtual int GetExpansionPortCode() const = 0;

    // ---- Settings and kinds ----
    // Only interfaces that answer true are written into the hardware
    // settings.
    virtual bool IsSavedInSettings() const = 0;
    virtual bool ReservedQuery() const = 0;
    virtual int GetErrorCode() const = 0;
    virtual bool IsExtendedFamilyType() const = 0;
    // The text shown for the device the interface is reached through.
    virtual QString GetDeviceAddress() const = 0;
    virtual ISpectrometerSettings* GetSpectrometerSettings() = 0;
    virtual IStressStrainInterface* GetStressStrainInterface() = 0;
    virtual void SetOnBoardSensorOptions(int options) = 0;

    // The number of this interface's channels that carry the sensor (its
    // inputs here); 0 when the sensor is not on the interface.
    virtual int GetSensorEntryCount(const ISensor* sensor) const = 0;
    // The name a wireless device advertises; empty without a wireless link.
    virtual QString GetAdvertisedName() const { return {}; }

    // ---- Scope sampling ----
    // A scope view's period and post-trigger length (seconds), trigger mode
    // and threshold. Only the computer's built-in sensors take them; every
    // other interface ignores the call.
    virtual void ConfigureScope(double period, double postTriggerLength, int triggerMode, double threshold)
    {
        static_cast<void>(period);
        static_cast<void>(postTriggerLength);
        static_cast<void>(triggerMode);
        static_cast<void>(threshold);
    }

    virtual ~IInterface() = default;
};

}  // namespace Drosk
