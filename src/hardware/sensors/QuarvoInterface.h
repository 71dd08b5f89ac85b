#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/support/ColorValue.h"
#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IInterface.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QDateTime>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

namespace Drosk {
class IDrosk;
class SensorEventArgs;
}  // namespace Drosk

class IDigitalAdapterPorts;
class IFirmwareDevice;
class IInterfaceHost;
class ISerialPort;
class QDomDocument;
class QDomElement;
class QuarvoInterfaceChannel;
class QuarvoMeasurement;
class QuarvoOutput;
class ZDatasheetDatabase;

// What an interface reaches outside itself: the hardware root that owns it
// (its events, sampling state and sensor bookkeeping) and the datasheet
// database. Null: the process-wide ones.
struct InterfaceEnvironment {
    Drosk::IDrosk* hardware = nullptr;
    const ZDatasheetDatabase* datasheets = nullptr;
};

// The common implementation of every interface: the channels built from the
// interface datasheet, the sensors and outputs on them, identity and label,
// the settings element, and the answer of an interface without a device for
// every operation. Device classes set their type, load the datasheet in
// their constructor and override what their device does. Owned by the
// hardware manager; lives on the hardware library's thread and takes no
// lock.
class QuarvoInterface : public Drosk::IInterface, public Drosk::IHardwareAsset, public ZEventHandlerHost {
public:
    explicit QuarvoInterface(int type, InterfaceEnvironment environment = {});
    ~QuarvoInterface() override;
    QuarvoInterface(const QuarvoInterface&) = delete;
    QuarvoInterface& operator=(const QuarvoInterface&) = delete;

    // ---- Type sets and the USB product ids ----
    // 3 to 8, 13, 16, 17, 22, 25, 26, 28 and 1024 to 1279.
    static bool IsSensorCapableType(int type);
    // 16, 17, 18, 20, 21, 22 and 1024 to 1279.
    static bool IsExtendedFamilyTypeCode(int type);
    // 0 for a type without a USB product id.
    static int ProductIdOfType(int type);
    // Wireless ids 1024 to 1279 pass unchanged; 0 for an unknown id.
    static int InterfaceTypeFromProductId(int productId);

    // ---- Built from the datasheet ----
    // The channels of the Interface element of the type; false, and no
    // channels, when the database has none.
    bool LoadInterfaceDatasheet(int type);
    // Cleared first; a sensor on several channels once.
    void GetSensors(std::vector<QuarvoSensor*>& sensors) const;
    const std::vector<QuarvoInterfaceChannel*>& GetChannelList() const { return m_channels; }
    QuarvoInterfaceChannel* GetChannel(int index) const;
    // The first channel holding it; null for null.
    QuarvoInterfaceChannel* FindChannelOfSensor(const QuarvoSensor* sensor) const;
    QuarvoInterfaceChannel* FindChannelOfOutput(const QuarvoOutput* output) const;
    // Outputs in mode 2 on channels first to last follow sampling; nothing
    // while the manager restarts sampling.
    void SwitchAutoOutputs(int first, int last, bool on);

    // ---- Drosk::IHardwareAsset ----
    unsigned AddRef() override { return ++m_useCount; }
    unsigned Release() override { return m_useCount > 0 ? --m_useCount : 0; }
    unsigned GetUseCount() const override { return m_useCount; }

    // ---- Drosk::IInterface ----
    QString GetName() const override { return m_name; }
    QString GetSerialNumber() const override { return {}; }
    QString GetPreferredLabel() const override { return m_label; }
    int GetType() const override { return m_type; }
    int GetSubType() const override { return m_subType; }
    bool HasLabel() const override;
    bool IsVirtualDevice() const override { return false; }
    QString GetLabel() const override { return m_label; }
    QUuid GetUuid() const override { return m_uuid; }
    void SetDeviceName(const QString&) override {}
    Drosk::IHardwareAsset* GetHardwareAsset() override { return this; }
    QVector<Drosk::ISensor*> GetSensorList() const override;
    QVector<Drosk::IOutput*> GetAccessories(int) const override { return {}; }
    QVector<Drosk::IOutput*> GetOutputs() const override { return {}; }
    QVector<Drosk::IInterfaceChannel*> GetChannels() const override;
    int GetConnectionKind() const override;
    bool IsWirelessConnection() const override;
    int GetAccessoryType() const override { return 0; }
    bool IsAccessoryAttached() const override { return false; }
    bool ConnectToHardware(const QString& deviceName) override;
    int RequestDisconnect() override { return 0; }
    bool IsConnected() const override;
    bool IsChannelPresent(const Drosk::IInterfaceChannel* channel) const override;
    void PollForConnections() override {}
    QString GetConnectionInfoText() const override { return {}; }
    UsbDriver* GetUsbDriver() const override { return nullptr; }
    QuarvoBLEDriver* GetBLEDriver() const override { return nullptr; }
    QuarvoSensor* AddSensor(QVector<Drosk::IInterfaceChannel*> channels, int sensorId, bool ignored,
                            bool restoring) override;
    QuarvoSensor* AddSensorToChannel(Drosk::IInterfaceChannel* channel, int sensorId, bool restoring) override;
    bool RemoveSensor(Drosk::IInterfaceChannel* channel, bool keepData, bool toUnconnected,
                      Drosk::IInterfaceChannel* probeChannel) override;
    bool IsSpareFlagSet() const override { return m_spareFlag1; }
    bool IsSecondSpareFlagSet() const override { return m_spareFlag2; }
    QString GetFirmwareVersion() const override;
    bool IsFirmwareUpdateAvailable() const override;
    bool GetFirmwareComponents(FirmwareComponentList& components) const override;
    bool CheckFirmware() override;
    bool IsThirdSpareFlagSet() const override { return m_spareFlag3; }
    bool HasSensorDisplayOrder() const override { return m_hasSensorDisplayOrder; }
    bool IsMutuallyExclusive() const override { return m_mutuallyExclusive; }
    int GetBatteryLevel(bool&, bool&) override { return -1; }
    bool IsBatteryLow() const override { return false; }
    QString GetHardwareSerialNumber() const override { return {}; }
    bool StartDataLogging(const QVector<double>&, bool) override { return false; }
    bool ExportLoggedData(bool) override { return false; }
    bool StopDataLogging() override { return false; }
    bool SaveUserCalibrations(bool) override { return false; }
    QDateTime GetLoggedDataStartTime() const override { return {}; }
    bool SupportsLogging() const override { return false; }
    double GetLoggingDuration(const QVector<double>&) const override { return 0.0; }
    double GetLoggingDurationAtCurrentRates() const override { return 0.0; }
    bool IsInUse() const override { return false; }
    bool SaveIseMeasurementId(int) override { return false; }
    bool CalibrateCo2() override { return false; }
    bool SetDeviceParameter(int, int, int) override { return false; }
    bool SetColorOrMode(int, int) override { return false; }
    bool RequestAccessoryStatus() override { return false; }
    bool SendAccessoryCommand(int, int) override { return false; }
    bool MoveServo(int, int, int) override { return false; }
    bool MoveSteppers(int, double, double, double, int, double, double, double, int) override { return false; }
    bool SendRawCustomCommand(int, int, const quint8*) override { return false; }
    bool GetStepperInfo(int&, int&, int&, int&) override { return false; }
    bool GetServoInfo(bool&, bool&) override { return false; }
    bool UploadDrivepodCode(const quint8*, int) override { return false; }
    bool ExecuteGlyphet(int, int) override { return false; }
    bool ReadGlyphetStatus(bool&, int&, bool&) override { return false; }
    bool SetVectorDisplayScale(int, double) override { return false; }
    bool FireAccessory() override { return false; }
    bool SetAccessoryTrigger(int, double) override { return false; }
    bool SetMeltTempProfile(const QString&) override { return false; }
    bool AdvanceMeltTempProfile() override { return false; }
    bool StartMeltTempCalibration() override { return false; }
    bool StartMeltTempCooldown() override { return false; }
    bool StopMeltTempOperation() override { return false; }
    bool SetMeltTempRamp(int, int) override { return false; }
    int GetMeltTempStatus() override { return -1; }
    bool IsMeltTempCooldownActive() const override { return false; }
    bool SetDeviceSwitch(int) override { return false; }
    bool SetDrivepodOutputs(int, int, int) override { return false; }
    bool SetDrivepodMode(int) override { return false; }
    bool ReadDrivepodInput(bool&) override { return false; }
    bool ReadOdoProbeInfo(int&, int&, QString&) override { return false; }
    bool SetDeviceOption(bool) override { return false; }
    void OnSuspend() override {}
    void OnResume() override {}
    bool GetExpansionPortFlag() const override { return false; }
    bool HasExpansionAccessory() const override { return false; }
    bool IsExpansionPortActive() const override { return false; }
    void SetExpansionPortActive(bool) override {}
    bool IsAnyOutputEnabled() const override { return false; }
    int GetExpansionPortCode() const override { return 0; }
    bool IsSavedInSettings() const override { return true; }
    bool ReservedQuery() const override { return true; }
    int GetErrorCode() const override { return 0; }
    bool IsExtendedFamilyType() const override { return IsExtendedFamilyTypeCode(m_type); }
    QString GetDeviceAddress() const override;
    Drosk::ISpectrometerSettings* GetSpectrometerSettings() override { return nullptr; }
    Drosk::IStressStrainInterface* GetStressStrainInterface() override { return nullptr; }
    void SetOnBoardSensorOptions(int) override {}
    int GetSensorEntryCount(const Drosk::ISensor* sensor) const override;

    // ---- Identity ----
    virtual void SetLabel(const QString& label) { m_label = label; }
    virtual void SetType(int type) { m_type = type; }
    virtual void SetSubType(int subType) { m_subType = subType; }
    void SetName(const QString& name) { m_name = name; }
    int GetProductId() const { return m_productId; }

    // ---- Polls and sampling ----
    virtual void KeepAlive() {}
    virtual void PollForData() {}
    virtual bool PrepareSampling() { return true; }
    // The code is an 11-bit USB frame number to start at, or 0xfffe for at
    // once.
    virtual bool StartSampling(quint32 /*startCode*/) { return true; }
    // Flushes the derivative macros of the sensors that sampled.
    virtual bool StopSampling();
    virtual int SetSensorRange(QuarvoSensor*, int) { return 0; }
    // A zero of the sensor begins (unzero false) or is cleared (true); the
    // wireless interfaces tell the sensor's channel on the device.
    virtual bool SetSampleMode(const Drosk::ISensor* /*sensor*/, bool /*unzero*/) { return false; }
    // Reads one sample of the measurement's sensor into its decoding and
    // answers the macro's pair.
    virtual MacroSamplePair ReadSingleValue(QuarvoMeasurement*) { return {}; }
    virtual int GetProbeState(const QuarvoSensor*) const { return -1; }
    // The nearest period the interface can sample the sensor at; 0 when it
    // cannot sample it.
    virtual double LimitSampleRate(const Drosk::ISensor*, double period, bool /*burst*/) { return period; }
    // The sensors a user may put on the channel, appended as (name, sensor
    // id) pairs; false when the interface offers none there.
    virtual bool GetSensorsForChannel(int /*channelIndex*/, QVector<QPair<QString, int>>& /*sensors*/) const
    {
        return false;
    }
    // A device class may refuse a sensor on a channel before anything
    // changes.
    virtual bool CanAttachSensor(int /*channelIndex*/, int /*sensorId*/, bool& /*cancelled*/) { return true; }
    virtual bool ReplaceSensor(Drosk::IInterfaceChannel* channel, QuarvoSensor* sensor, bool keepData);
    virtual void OnSensorSetChanged(QuarvoSensor* /*attached*/, QuarvoSensor* /*detached*/) {}
    virtual void OnInterfaceRestored() {}
    // Present on every channel it uses: a sensor with several inputs needs
    // both its channels.
    virtual bool IsChannelConnected(const Drosk::IInterfaceChannel* channel) const;
    // The other sensors that must sample at the sensor's rate.
    virtual std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor*) { return {}; }
    virtual bool ReattachSensor(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels);

    // ---- What the hardware manager asks besides ----
    virtual bool IsBusy() const { return false; }
    virtual bool TakesPartInMatching() const { return true; }
    // The USB bus's 11-bit frame counter; -1 without a USB driver that
    // counts frames.
    virtual int GetUsbFrameNumber() const;
    // Told before the whole set of interfaces is torn down.
    virtual void OnBeforeRemoval() {}
    // A wireless interface's device name; the others answer their label.
    virtual QString GetDeviceName() const { return GetLabel(); }
    // The name the USB driver reads from the device (its product string),
    // else the interface's name.
    QString GetDriverName() const;
    // The accessory mode; 0 when none.
    virtual int GetMode() const { return 0; }
    virtual bool SetMode(int /*mode*/) { return false; }
    virtual bool ResetMode(int /*mode*/) { return false; }
    virtual void RemoveAllSensors() {}
    // Wireless clock synchronisation.
    virtual bool IsTimeSyncBusy() const { return false; }
    virtual QDateTime GetLastTimeSync() const { return {}; }
    // Starts a clock synchronisation; false without a driver.
    virtual bool SyncTime() { return false; }
    // The sensor's active-measurement mask read from the device; -1 when it
    // cannot be read. The same read as the probe state, which the device
    // interfaces answer.
    virtual int GetMeasurementMask(const QuarvoSensor* sensor) { return GetProbeState(sensor); }

    // ---- Sensor matching: what a matcher answers apart from a device ----
    // The accessory port's reported status; the base has none.
    virtual bool GetAccessoryStatus() const { return false; }
    // Moves the sensor to the channel; the base cannot.
    virtual bool MoveSensor(QuarvoSensor* /*sensor*/, Drosk::IInterfaceChannel* /*channel*/) { return false; }
    // Appends the (name, id) pairs of the measurements a channel offers;
    // false when the interface lists none.
    virtual bool GetChannelMeasurementNames(int /*channel*/, QList<QPair<QString, int>>& /*names*/) const
    {
        return false;
    }
    // The sensors on the other channels that may pair with the sensor.
    virtual QVector<Drosk::ISensor*> GetCompatibleSensors(const Drosk::ISensor* /*sensor*/) const { return {}; }

    // ---- Outputs: the base has no device to send a setting to ----
    virtual bool GetOutputStatus(const QuarvoOutput*, int /*statusKind*/, double& /*value*/) const { return false; }
    virtual bool SetOutputEnabled(QuarvoOutput*) { return false; }
    virtual bool SetOutputSamplingMode(QuarvoOutput*) { return false; }
    virtual bool SetOutputWaveType(QuarvoOutput*) { return false; }
    virtual bool SetOutputFrequency(QuarvoOutput*) { return false; }
    virtual bool SetOutputDutyCycle(QuarvoOutput*) { return false; }
    virtual bool SetOutputPhase(QuarvoOutput*) { return false; }
    virtual bool SetOutputScale(QuarvoOutput*) { return false; }
    virtual bool SetOutputAmplitude(QuarvoOutput*) { return false; }
    virtual bool SetOutputOffset(QuarvoOutput*) { return false; }
    virtual bool SetOutputVoltageLimit(QuarvoOutput*) { return false; }
    virtual bool SetOutputCurrentLimit(QuarvoOutput*) { return false; }
    virtual bool SetOutputSweepType(QuarvoOutput*) { return false; }
    virtual bool SetOutputSweepStart(QuarvoOutput*) { return false; }
    virtual bool SetOutputSweepEnd(QuarvoOutput*) { return false; }
    virtual bool SetOutputSweepStep(QuarvoOutput*) { return false; }
    virtual bool SetOutputSweepDuration(QuarvoOutput*) { return false; }
    virtual bool ZeroOutputs() { return false; }
    virtual bool CanAddOutputChannels() const { return false; }
    // A new output channel at the end of the list; asAccessory makes its
    // output the interface's accessory of that kind where the interface
    // keeps accessories (the plain interface keeps none).
    virtual bool AddOutputChannel(int outputType, bool asAccessory);
    bool AddOutputChannel(int outputType) { return AddOutputChannel(outputType, false); }
    virtual bool DetachOutput(QuarvoOutput*) { return false; }
    virtual bool RemoveChannelOutput(Drosk::IInterfaceChannel* channel, bool keep);
    virtual bool AttachOutput(QuarvoOutput* output, Drosk::IInterfaceChannel* channel);
    virtual int SelectAccessory(int) { return 0; }
    virtual int SetAccessory(int) { return 0; }
    virtual int RemoveAccessory(int) { return 0; }

    // ---- Settings element ----
    virtual void LoadChannelSettings(int /*channelIndex*/, const QDomElement& /*element*/) {}
    virtual void SaveChannelSettings(int /*channelIndex*/, QDomElement& /*element*/) {}
    virtual void LoadIdentity(const QDomElement& element);
    virtual bool LoadSettings(const QDomElement& element);
    // Loads only the element's channels that hold no sensor here.
    void LoadEmptyChannels(const QDomElement& element);
    virtual bool SaveSettings(QDomElement& element);
    void SaveChannelElement(int channelIndex, QDomElement& element);

    // ---- Transports ----
    virtual bool AttachUsbDriver(UsbDriver*) { return false; }
    virtual ISerialPort* GetSerialPort() const { return nullptr; }
    virtual bool AttachSerialPort(ISerialPort*) { return false; }
    // Takes every sensor off (parking those that may not be deleted), then
    // releases the channels; device classes rebuild theirs afterwards.
    virtual void ResetInterface();
    // Hands every sensor that may not be deleted (its data are still
    // wanted) to the manager's unconnected list, off its channels.
    void ParkWantedSensors();
    // The wired device interfaces' IsInUse: a sensor on a channel that may
    // not be deleted (its data are still wanted), or a connection under way,
    // keeps the interface when its device goes.
    bool HoldsWantedSensors() const;
    // The drivers the interface is reached through: a USB driver (whose
    // transport kind 2 carries its requests over Bluetooth LE) or a
    // Bluetooth LE driver.
    virtual bool HasUsbDriver() const { return GetUsbDriver() != nullptr; }
    virtual bool HasBleDriver() const { return GetBLEDriver() != nullptr; }
    virtual int GetUsbTransportKind() const;
    // The device link is up.
    virtual bool IsReady() const { return IsConnected(); }

    // ---- Sensor memory, calibration and commands ----
    virtual bool ReadFactoryCalibration(int /*channelIndex*/, int /*count*/, std::vector<double>& /*values*/)
    {
        return false;
    }
    virtual bool FetchDatasheetFromSensor(int /*channelIndex*/, QDomElement& /*element*/) { return false; }
    virtual bool IsExpansionChannel(int /*channelIndex*/) const { return false; }
    virtual int ReadSensorId(int /*channelIndex*/) { return 0; }
    virtual bool WriteExpansionChannelValue(int /*channelIndex*/, double /*value*/) { return false; }
    virtual bool SendSensorCommand(int /*channelIndex*/, const quint8* /*bytes*/, int /*length*/) { return false; }
    virtual bool ReadUserCalibrationBytes(int /*channelIndex*/, int /*count*/, quint8* /*buffer*/) { return false; }
    virtual bool WriteUserCalibration(int /*channelIndex*/, const quint8* /*bytes*/, int /*count*/) { return false; }
    // Tells the sensor on the channel to drop its user calibration.
    virtual bool ResetUserCalibration(int /*channelIndex*/) { return false; }
    // Asks a wireless sensor to restore its factory calibration.
    virtual bool RestoreFactoryCalibration(int /*mode*/) { return false; }
    virtual bool ReadSensorBytes(int /*channelIndex*/, int /*count*/, quint8* /*buffer*/) { return false; }
    virtual bool WriteSensorBytes(int /*channelIndex*/, int /*count*/, const quint8* /*bytes*/) { return false; }
    virtual bool ReadSensorRegisters(int /*channelIndex*/, int /*first*/, int /*count*/, quint8* /*buffer*/)
    {
        return false;
    }
    // The one calibration stamp a device keeps (eight bytes, a 64-bit float).
    virtual bool ReadCalibrationStamp(double& /*stamp*/) { return false; }
    virtual bool WriteCalibrationStamp(double /*stamp*/) { return false; }
    virtual bool ClearCalibrationStamp() { return false; }
    virtual bool SetSensorParameter(int /*channelIndex*/, int /*parameter*/, double /*value*/) { return false; }
    virtual int GetSensorPort(const QuarvoSensor*) const { return -1; }
    // The sensor's position among the channels that hold a sensor; -1 when
    // it is on none.
    virtual int GetSensorOrdinal(const QuarvoSensor* sensor) const;
    virtual bool DetachSensor(Drosk::IInterfaceChannel* channel, bool keepData);
    // Whether a trigger can watch the measurement at its sensor's rate; the
    // flag, when given, tells whether that rate counts as fast.
    virtual bool IsSensorSettled(const QuarvoMeasurement* /*measurement*/, bool* /*fastRate*/) const { return false; }
    // The sensors a user may choose for a channel that detects none, as
    // (name, id) pairs appended to the list: those GetSensorsForChannel
    // offers; false when it offers none.
    virtual bool GetSelectableSensors(int channelIndex, QVector<QPair<QString, int>>& sensors, bool flag) const;
    // A channel's port value: whether it may be set, the value the driver
    // reports, and writing it; the base has no ports.
    virtual bool CanSetPortValue(int channelIndex, int a, int b) const;
    virtual int GetPortValue(int channelIndex) const;
    virtual bool SetPortValue(int channelIndex, int value);
    // Told after a channel's probe changed; the base has nothing to redo.
    virtual void OnProbeChanged(int, int) {}
    // True when a colour is set.
    virtual bool GetPreferredColor(ColorValue& color) const;
    // Every public measurement of the attached sensors takes the colour.
    virtual void SetPreferredColor(ColorValue color);
    // The manager's SensorTurnedOn: on a mutually exclusive interface the
    // other sensors are turned off.
    virtual void OnSensorTurnedOn(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    virtual bool IsChannelUsable(const Drosk::IInterfaceChannel*) const { return true; }

    // ---- Zeroing, modes and sensor constants ----
    virtual bool SendTareCommand(int /*channelIndex*/) { return false; }
    virtual bool SendZeroCommand(int /*channelIndex*/, int /*length*/, const quint8* /*bytes*/) { return false; }
    // Mode 0 re-applies the stored mode and value.
    virtual bool ApplyMode(int /*mode*/, double /*value*/) { return false; }
    // Leaves the value unchanged when the sensor has no stored constant.
    virtual bool GetSensorConstant(double& /*value*/) { return false; }
    virtual bool SetSensorConstant(double /*value*/) { return false; }
    virtual bool ResetSensorConstant() { return false; }
    virtual bool SetMeasurementRange(int /*channelIndex*/, int /*rangePosition*/, int /*valueIndex*/) { return false; }

    // ---- Sensor attachment ----
    // Binds the sensor to the first count channels, input i on channel i.
    void AttachSensorToChannels(const QVector<QuarvoInterfaceChannel*>& channels, QuarvoSensor* sensor, int count);
    // Deletes the sensor on the channel, or when it may not be deleted leaves
    // it there disconnected and answers false.
    bool RemoveSensorAt(int channelIndex);
    // Hands a sensor to the manager's unconnected list when it is to stay
    // unconnected or the manager runs without its idle thread; otherwise
    // keeps its channels on record, detached with its data.
    void DetachToUnconnected(QuarvoSensor* sensor, bool unlink, bool keepUnconnected);
    // Whether a group-3 sensor of this interface, when the interface is
    // taken out of service, goes through DetachToUnconnected (sensor-bus
    // and wireless interfaces) rather than straight to the unconnected list.
    virtual bool ReleasesGroupThreeSensors() const { return false; }
    // A smart sensor reported its id on the channel.
    void ReadSensorDatasheet(int channelIndex, int sensorId, bool& cancelled, bool noReuse, bool announceConnected);
    bool ApplyFactoryCalibration(int channelIndex);

protected:
    // Deletes every sensor, output and channel; the destructor and
    // ResetInterface end with it. An output not at 0 is first set to 0
    // through SetOutputAmplitude; a device class whose override must send
    // it calls this from its own destructor, while the override still
    // exists.
    void ReleaseChannels();
    // Set by device classes when they bind a USB driver.
    void SetProductId(int productId) { m_productId = productId; }
    void SetSpareFlags(bool first, bool second, bool third);
    // Takes the channel into the list, at its end.
    QuarvoInterfaceChannel* AppendChannel(std::unique_ptr<QuarvoInterfaceChannel> channel);
    // Hands the last channel over, with whatever it carries; null when there
    // are no channels.
    std::unique_ptr<QuarvoInterfaceChannel> TakeLastChannel();
    Drosk::IDrosk* Hardware() const { return m_hardware; }
    IInterfaceHost* Host() const;
    const ZDatasheetDatabase& Datasheets() const;
    // Appends the sensor under its datasheet name; false, with nothing
    // appended, when the datasheets do not know it.
    bool AppendDatasheetSensor(int sensorId, QVector<QPair<QString, int>>& sensors) const;
    // Appends the members of the datasheets' numbered sensor group.
    void AppendSensorGroup(int group, QVector<QPair<QString, int>>& sensors) const;
    bool IsGenericDigitalSensor(const QuarvoSensor& sensor) const;

private:
    bool IsOwnChannel(const QuarvoInterfaceChannel* channel) const;
    QuarvoInterfaceChannel* OwnChannel(const Drosk::IInterfaceChannel* channel) const;
    IFirmwareDevice* FirmwareDevice() const;
    bool IsInSensorGroup(int sensorId, int group) const;
    bool IsPlaceholderSensor(const QuarvoSensor& sensor) const;
    // May the sensor be deleted (no listener refused)?
    bool MayDelete(const QuarvoSensor& sensor) const;
    // Does the sensor let a newly detected or chosen sensor take its channel
    // and go itself: available for use (no SensorQuery listener refused, a
    // photogate timer on its special port) and deletable.
    bool MayGiveWay(const QuarvoSensor& sensor) const;
    void ParkSensor(QuarvoSensor* sensor);
    void DeleteSensor(QuarvoSensor* sensor);
    void ResetSharedRates(QuarvoSensor& sensor, bool includeSensor);
    void AdaptGroupSixElement(QDomElement& sensorElement) const;
    bool FillSensorElement(int sensorId, QDomDocument& document, QDomElement& element) const;
    void ClearTheWay(const QVector<QuarvoInterfaceChannel*>& channels);
    // RemoveSensor and DetachSensor: the latter clears the probe of every
    // channel the sensor held.
    bool TakeSensorOff(QuarvoInterfaceChannel* channel, bool keepData, bool toUnconnected,
                       const Drosk::IInterfaceChannel* probeChannel, bool clearEveryProbe);
    QVector<Drosk::IInterfaceChannel*> ChannelsOfSensor(QuarvoSensor* sensor) const;
    void PutOnChannel(QuarvoSensor* sensor, QuarvoInterfaceChannel* channel);
    void RefreshDigitalPorts(const QuarvoSensor& sensor);
    void LoadChannelElement(const QDomElement& interfaceElement, const QDomElement& channelElement);
    // AddSensor; a restore passes the EUID its element saved, and takenBack
    // tells whether the sensor is that parked sensor, taken back with its
    // own settings and measurements, rather than a new one.
    QuarvoSensor* PlaceSensor(QVector<Drosk::IInterfaceChannel*> channels, int sensorId, bool restoring,
                              const QUuid& savedUuid, bool& takenBack);

    unsigned m_useCount = 0;
    QString m_name;
    int m_productId = 0;
    int m_type = 0;
    int m_subType = 0;
    std::vector<QuarvoInterfaceChannel*> m_channels;
    QUuid m_uuid;
    bool m_spareFlag1 = false;
    bool m_spareFlag2 = false;
    bool m_spareFlag3 = false;
    bool m_hasSensorDisplayOrder = false;
    QString m_label;
    bool m_mutuallyExclusive = false;
    ColorValue m_preferredColor = 0;
    Drosk::IDrosk* m_hardware;
    const ZDatasheetDatabase* m_datasheets;
};
