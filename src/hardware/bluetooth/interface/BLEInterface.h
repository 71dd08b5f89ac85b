#pragma once

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/accessories/AccessoryMap.h"
#include "hardware/bluetooth/interface/AdapterBurst.h"
#include "hardware/bluetooth/interface/MeltTempProfile.h"
#include "hardware/bluetooth/interface/WirelessSensorIds.h"
#include "hardware/sensors/QuarvoInterface.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

class MagneticDeclination;
class QuarvoTriggerState;

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>

// The interface of a wireless sensor device that speaks the sensor command
// protocol. It owns the device's driver while a device is attached and
// hears the driver's events; the hardware manager connects it by name and
// drives it through the connection poll and the data poll on its idle
// thread.
//
// The driver's events come on its receive and transport threads: they only
// store atomic values and flags (and the sensor ids, under their own lock),
// and the next poll acts on them. Everything else runs on the threads the
// hardware manager serialises.
class BLEInterface final : public QuarvoInterface, public IQuarvoBLEDriverEvents {
public:
    // Error kinds of the driver, kept until a poll raises them.
    enum ErrorKind { LinkLost = 1, HardwareSide = 2, DriverSide = 3, TransportFailure = 6 };
    static constexpr int SampleBufferBytes = 4096;
    static constexpr int KeepAliveIntervalMs = 15000;
    static constexpr int TransportConnectTimeoutMs = 5000;
    static constexpr int DeviceNameLength = 7;
    static constexpr int OvercurrentPollMs = 1000;
    static constexpr int SpiTriggerBlockBytes = 10;
    // The most bytes of one reading asked of a sensor.
    static constexpr int SingleReadingBytes = 64;
    // SetAccessoryTrigger's kinds: a distance in metres, a time in seconds.
    static constexpr int DistanceAccessoryTrigger = 1;
    static constexpr int TimeAccessoryTrigger = 2;

    BLEInterface(int type, int subtype, InterfaceEnvironment environment = {});
    ~BLEInterface() override;

    // How the driver of a new connection is made; tests give one over a
    // simulated device.
    using DriverMaker = std::function<std::unique_ptr<QuarvoBLEDriver>()>;
    void SetDriverMaker(DriverMaker maker) { m_makeDriver = std::move(maker); }

    // ---- Identity ----
    QString GetSerialNumber() const override;
    QString GetPreferredLabel() const override { return m_deviceName; }
    bool IsVirtualDevice() const override;
    void SetDeviceName(const QString& name) override;
    QString GetDeviceName() const override { return m_deviceName; }
    // The name the device advertised and was connected by; empty before the
    // first connection.
    QString GetAdvertisedName() const override { return m_advertisedName; }
    QString GetDeviceAddress() const override;
    QString GetConnectionInfoText() const override;
    QString GetFirmwareVersion() const override;
    bool CheckFirmware() override;
    bool SupportsLogging() const override { return m_supportsLogging; }

    // ---- Connection ----
    // An empty name disconnects.
    bool ConnectToHardware(const QString& name) override;
    int RequestDisconnect() override;
    bool IsConnected() const override { return m_driver != nullptr; }
    QuarvoBLEDriver* GetBLEDriver() const override { return m_driver.get(); }
    // The USB cable the device is reached through; null over the radio.
    UsbDriver* GetUsbDriver() const override { return m_driver ? m_usbLink : nullptr; }
    // Connects through the device's USB cable; null disconnects. The
    // connection poll finishes the connection as over the radio.
    bool AttachUsbDriver(UsbDriver* link) override;
    void PollForConnections() override;
    void ResetInterface() override;
    void OnInterfaceRestored() override;
    void KeepAlive() override;

    // ---- Battery and errors ----
    int GetBatteryLevel(bool& askCharging, bool& askFull) override;
    bool IsBatteryLow() const override { return m_batteryLow; }
    int GetErrorCode() const override { return m_errorKind; }

    // ---- Time synchronisation ----
    // Asks the device for synchronisation events; false without a driver.
    bool SyncTime() override;
    bool IsTimeSyncBusy() const override { return m_syncPending; }
    QDateTime GetLastTimeSync() const override { return m_lastSyncTime; }

    // ---- Sensors per channel ----
    QuarvoSensor* AddSensor(QVector<Drosk::IInterfaceChannel*> channels, int sensorId, bool confirm,
                            bool restoring) override;
    bool RemoveSensor(Drosk::IInterfaceChannel* channel, bool keepData, bool toUnconnected,
                      Drosk::IInterfaceChannel* probeChannel) override;
    bool ReplaceSensor(Drosk::IInterfaceChannel* channel, QuarvoSensor* sensor, bool keepData) override;
    bool ReattachSensor(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels) override;
    int RequestedSensorId(int channel) const { return m_sensorIds.Get(channel); }

    // ---- Settings ----
    void LoadChannelSettings(int channelIndex, const QDomElement& element) override;
    void SaveChannelSettings(int channelIndex, QDomElement& element) override;
    void LoadIdentity(const QDomElement& element) override;
    bool LoadSettings(const QDomElement& element) override;
    bool SaveSettings(QDomElement& element) override;

    // ---- Sampling ----
    // Trace switches, off by default: the sample bytes each data poll
    // decodes, and the status and memory a harvest reads.
    static void SetSampleTrace(bool on) { s_sampleTrace = on; }
    static void SetLogTrace(bool on) { s_logTrace = on; }
    bool PrepareSampling() override;
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    void PollForData() override;
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool triggered) override;
    // SET_RANGE for measurement position b of the channel's sensor.
    bool SetChannelRange(int channel, int measurement, int range);
    // Position of the measurement's current value among its range values;
    // -1 when the channel's sensor has no ranges or no such measurement.
    int GetRangeIndex(int channel, int measurement) const;
    int GetProbeState(const QuarvoSensor* sensor) const override;
    // Command 89 for the sensor's channel: a zero begins (unzero false) or
    // is cleared.
    bool SetSampleMode(const Drosk::ISensor* sensor, bool unzero) override;
    // Looks at the period asked for: fast at 10 ms and shorter, settled
    // below 100 ms; false without a sensor.
    bool IsSensorSettled(const QuarvoMeasurement* measurement, bool* fastRate) const override;
    // The gain code for the sensor's input: a generic bus sensor takes the
    // code, the two-input voltage sensor the code and the input; the others
    // need nothing. False without a driver or when the sensor is on no
    // channel.
    bool SetSensorGain(QuarvoSensor* sensor, int code, int input);
    // One reading of the measurement's sensor, decoded; the macro's pair.
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    // The sensors of this device whose period is tied to the sensor's.
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor* sensor) override;
    // The sensors of the datasheet group allowed on the channel: the bus
    // adapter's generic or port sensors, the requested-channel device's
    // two groups; none for other devices. Always true.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;

    // ---- Device events: the melt-temperature apparatus and block code ----
    bool SetMeltTempProfile(const QString& text) override;
    bool AdvanceMeltTempProfile() override;
    bool StartMeltTempCalibration() override;
    bool StartMeltTempCooldown() override;
    bool StopMeltTempOperation() override;
    bool SetMeltTempRamp(int target, int rate) override;
    int GetMeltTempStatus() override;
    bool IsMeltTempCooldownActive() const override { return m_meltTemp && m_coolingDown; }
    bool ExecuteGlyphet(int start, int program) override;
    bool ReadGlyphetStatus(bool& running, int& value, bool& flag) override;

    // ---- Driver events ----
    void OnBatteryInfo(int millivolts, int percent, bool low, bool charging, bool full) override;
    void OnSensorID(int channel, int sensorId) override;
    void OnTimeSync() override { m_syncPending = false; }
    void OnInterfaceConnected() override;
    void OnInterfaceDisconnected(int code) override;
    void OnInterfaceRemoved() override;
    void OnAccessoryDetect(bool present) override { m_accessoryPortFlag = present; }
    void OnInterfaceError(int code) override;
    void OnDeviceError(quint32 characteristicId, int code) override;
    void OnBurstEnd(int channel) override;
    void OnOverload() override;
    void OnGlyphetEvent(int event, int code) override;
    void OnMeltTempEvent(int event) override;
    void OnGMEvent(int event) override;

    // ---- Calibration storage on the device ----
    // Factory calibration values of a channel as 64-bit floats, appended.
    bool ReadFactoryCalibration(int channel, int count, std::vector<double>& values) override;
    // The bus adapter's sensor keeps its user calibration itself.
    bool ReadUserCalibrationBytes(int channel, int count, quint8* buffer) override;
    // Bus adapter: the bytes to its sensor. Other devices store the
    // channel's current user calibration and answer true.
    bool WriteUserCalibration(int channel, const quint8* bytes, int count) override;
    // Plain transfers with the bus adapter's sensor.
    bool ReadSensorBytes(int channel, int count, quint8* buffer) override;
    bool WriteSensorBytes(int channel, int count, const quint8* bytes) override;
    // Command 33, then count register bytes; first must be 0.
    bool ReadSensorRegisters(int channel, int first, int count, quint8* buffer) override;
    // Deletes the channel's stored user calibration.
    bool ResetUserCalibration(int channel) override;
    // Every sensor's zero is cleared; with save every channel's user
    // calibration is stored. Answers the saves with save, else the zeros.
    bool SaveUserCalibrations(bool save) override;
    // Types 1026 and 1069: the device keeps the sensor's current choice.
    bool SaveIseMeasurementId(int measurementId) override;
    // Record 28: the stamp of the calibrated measurement of sensors 2033
    // and 2090 (channel-id tag 5), moved as it is.
    bool ReadCalibrationStamp(double& stamp) override;
    bool WriteCalibrationStamp(double stamp) override;
    bool ClearCalibrationStamp() override;

private:
    bool SaveUserCalibration(int channel);
    bool RestoreUserCalibration(int channel);
    // Before logging: user calibrations, ranges and the electrode choice.
    bool SaveCalibrationInfo();
    // After connecting and before a harvest.
    bool RestoreCalibrationInfo();
    // The first stamped sensor's measurement takes the device's stamp; true
    // with a driver, whether or not one was read.
    bool LoadCalibrationStamp();
    // At the announcement: an electrode device without a stored choice gets
    // the current one.
    void StoreMissingIseChoice();
    void RestoreIseSelection();
    // The first shown selectable measurement of channel 0's sensor (also
    // enabled when asked) into its record; true when there is none.
    bool WriteIseMeasurementRecord(bool mustBeEnabled);

public:
    // ---- Controller code upload ----
    // Erases the 4096-byte pages the image needs at 0x22000, writes it in
    // 256-byte chunks and signals the end; the block-code status tells the
    // outcome (0 done, 1 failed, 2 an image of less than two bytes).
    bool UploadDrivepodCode(const quint8* image, int size) override;

public:
    // ---- Logging on the device ----
    // periods: one per channel, in microseconds.
    bool StartDataLogging(const QVector<double>& periods, bool deferLogging) override;
    // Downloads the logged memory and replays it into the sensors; with
    // metadataOnly only the blocks before the first samples. False when
    // the download failed or a progress handler cancelled it.
    bool ExportLoggedData(bool metadataOnly) override;
    bool StopDataLogging() override;
    // Deletes the device's logged-data mark, waiting up to 1000 ms for the
    // answer; false without a driver or when the device refuses.
    bool EraseLoggedData() override;
    QDateTime GetLoggedDataStartTime() const override;
    // Seconds of logging the device's memory holds; periods in seconds, one
    // per channel (missing ones: the sensor's current period).
    double GetLoggingDuration(const QVector<double>& periods) const override;
    double GetLoggingDurationAtCurrentRates() const override;

private:
    class LoggedDataReplay;
    // Raises HarvestDataProgress; a handler's cancel sets the error flag.
    void ReportHarvestProgress(int percent, bool done, bool failed);
    // false when a chunk failed (the error flag is set) or the harvest was
    // cancelled.
    bool DownloadLoggedMemory(std::vector<quint8>& memory, bool metadataOnly);
    // A handler cancelled the harvest under way: its end is not a failure.
    bool m_harvestCancelled = false;
    // ms since the epoch, and the offset of the first sample from it.
    quint64 m_logStartTime = 0;
    quint32 m_logStartOffset = 0;

private:
    static constexpr int ChannelMarks = 32;
    static constexpr quint32 SyncEventCount = 200;
    static constexpr quint32 SyncEventSpacing = 31000;

    void LoadRequestedIds();
    // Steps of a connection over either link.
    void ApplyFactoryCalibrations();
    void CheckCartSubtype();
    void ReadAccessoryPortFlag();
    void ReapplyRangesOrRate();
    void SendStartupCommands();
    // The device's name, the manager's re-lettering and the first sensor id.
    void FinishConnection();
    // m_driver from the maker, mirrored for the transport's callbacks.
    void MakeDriver();
    void DeleteDriver();
    void RaiseHardwareError();
    // What both polls raise from the device's events; each poll places its
    // melt-temperature step among them in its own order.
    void RaisePendingGlyphetStatus();
    void RaisePendingCounterEvent();
    void CheckOvercurrentAndOverload();
    void RaiseMeltTempCommand(int code, int step = -1, int value = 0, double secondValue = 0.0);
    bool RaiseGlyphetStatus(int status);
    void FinishMeltTempOperation();
    void RunMeltTempProfile();
    // Type 1073: at most once a second, the output on channel 2 hears its
    // overcurrent state change.
    void WatchOvercurrent();
    void AnnounceConnection();
    void UpdateSensors(bool atConnect);
    void ReapplyRanges(int channel, const QuarvoSensor& sensor);
    void ApplyReportedPresence();
    void TakeLoggedDataDecision();
    void RaiseConfirmedSensor();
    void DeliverSamples();
    bool ConfigureChannel(int channel);
    // The period of the digital adapter's sensor on the state sensor's first
    // input (zeroed when it zeroes on start); period when none paces it.
    double PeriodOfPacingSensor(const QuarvoSensor& sensor, double period) const;
    // The counter's companion on channel 1 samples at the counter's period.
    void PairWithCounter(const QuarvoSensor& counter, double period);
    void ApplySensorGains(QuarvoSensor& sensor);
    bool SetupHardwareTrigger();
    // How the trigger level becomes the device's raw level, and the index
    // of the measurement the device watches (-1 none).
    struct RawTriggerScale {
        double scale = 1.0;
        double offset = 0.0;
        int index = -1;
    };
    // From the measurement's linear macro chain and calibratable index.
    static RawTriggerScale RawTriggerScaleOf(const QuarvoSensor& sensor, const QuarvoMeasurement* measurement);
    // The devices that watch a measurement against limits: the sensor of the
    // trigger measurement when the trigger is theirs, else null.
    QuarvoSensor* LimitWatchedSensor(const QuarvoTriggerState* trigger) const;
    // The four limits of channel 0's sensor, in tenths, to the device.
    bool SendTriggerLimits();
    bool ArmHardwareTrigger(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger,
                            const RawTriggerScale& raw);
    // SPI command 0x41 and a 32-bit argument to the channel's bus sensor.
    bool SendSpiRateCommand(int channel, quint32 argument);
    // One reading of the sensor on the channel into reading: its length in
    // bytes, 0 when the device gave none.
    int ReadOneReading(int channel, const QuarvoSensor& sensor, std::array<quint8, SingleReadingBytes>& reading);
    bool SendSpiTriggerBlock(int channel, const std::array<quint8, SpiTriggerBlockBytes>& block);
    // A bus adapter's triggered burst: its marker and set-up, then its bytes
    // over as many polls as it takes (received may be 0), until it ends
    // (AdapterBurst) or the device ends it, which ends the sensor's frame;
    // false when an exchange failed and the poll ends.
    bool DeliverAdapterBurst(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger, int received,
                             bool deviceEnded);
    // The trigger's set-up once its marker came: the device stopped, the
    // trigger's sample and the burst's length asked, the trigger raised and
    // the burst begun; false when an exchange failed.
    bool BeginAdapterBurst(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger);
    QuarvoTriggerState* TriggerState() const;
    // SET_TRIGGER_MODE's mode for the trigger state's edge code: 2 and 4
    // rising, 3 and 5 falling, any other immediate. A negative calibration
    // scale (the raw level falls as the value rises) swaps rising and
    // falling: edge codes 2 and 3, and so 4 and 5 too.
    static int TriggerModeOf(int edgeCode, bool negativeScale);
    // The measurement's position among the sensor's calibratable ones; -1
    // when it is not one.
    static int CalibratableIndexOf(const QuarvoSensor& sensor, const QuarvoMeasurement* measurement);
    bool IsSensorActive(const QuarvoSensor* sensor) const;
    QuarvoSensor* SensorOn(int channel) const;

    static std::atomic<bool> s_sampleTrace;
    static std::atomic<bool> s_logTrace;

    DriverMaker m_makeDriver;
    std::unique_ptr<QuarvoBLEDriver> m_driver;
    // m_driver as the transport thread's callbacks read it: cleared only
    // once the driver is destroyed, so a callback never reads m_driver
    // while the connection poll resets it.
    std::atomic<QuarvoBLEDriver*> m_callbackDriver{nullptr};
    UsbDriver* m_usbLink = nullptr;
    QString m_deviceName;
    QString m_advertisedName;
    bool m_connected = false;
    bool m_restored = true;
    bool m_supportsLogging = false;
    bool m_anySensorActive = false;
    int m_logMemorySize = 0;
    quint32 m_nextKeepAliveTick = 0;
    int m_syncOffset = -1;
    QDateTime m_lastSyncTime;
    std::unique_ptr<std::array<quint8, SampleBufferBytes>> m_sampleBuffer;
    AdapterBurst m_adapterBurst;
    WirelessSensorIds m_sensorIds;
    // Stale channels keep a sensor the device no longer reports.
    std::array<bool, ChannelMarks> m_stale{};

    // Set by the driver's threads, taken by the polls.
    std::atomic<bool> m_disconnectRequested{false};
    std::atomic<bool> m_errorPending{false};
    std::atomic<int> m_errorKind{0};
    std::atomic<int> m_batteryMillivolts{0};
    std::atomic<int> m_batteryPercent{0};
    std::atomic<bool> m_batteryLow{false};
    std::atomic<bool> m_syncPending{false};
    std::atomic<bool> m_accessoryPortFlag{false};
    std::atomic<bool> m_overloadPending{false};
    std::atomic<bool> m_removalPending{false};
    // Bit n: the device reported a sensor on channel n; the poll marks the
    // channels from it.
    std::atomic<quint32> m_reportedPresence{0};
    std::atomic<quint32> m_burstEnded{0};
    std::atomic<int> m_pendingCounterEvent{-1};
    std::atomic<int> m_pendingGlyphetStatus{0};
    std::atomic<int> m_meltDeviceStatus{0};

    // Type 1065 only.
    std::unique_ptr<MeltTempProfile> m_meltTemp;
    bool m_calibrating = false;
    bool m_coolingDown = false;
    bool m_overcurrent = false;
    quint32 m_lastOvercurrentPoll = 0;

    // ==== Device commands and outputs (BLEInterfaceCommands.cpp) ====
public:
    // Without a driver every command answers false and sends nothing; a
    // command bound to interface types refuses the others the same way.
    bool CalibrateCo2() override;
    // No device command is known for these two: logged and refused.
    bool CalibrateEthanol(int mode) override;
    bool CalibrateAirQuality(int mode) override;
    bool SetDeviceParameter(int a, int b, int value) override;
    bool SetColorOrMode(int a, int b) override;
    bool RequestAccessoryStatus() override;
    bool SendAccessoryCommand(int a, int value) override;
    bool MoveServo(int mode, int position, int duration) override;
    // A unit outside 0..3 is refused.
    bool MoveSteppers(int flag1, double speed1, double acceleration1, double distance1, int flag2, double speed2,
                      double acceleration2, double distance2, int unit) override;
    bool SendRawCustomCommand(int a, int b, const quint8* data) override;
    bool GetStepperInfo(int& value1, int& value2, int& value3, int& value4) override;
    bool GetServoInfo(bool& flag1, bool& flag2) override;
    // Mode 0 re-sends the last mode and scale.
    bool SetVectorDisplayScale(int mode, double scale) override;
    bool FireAccessory() override;
    // Kept for sampling start; true, also without a device.
    bool SetAccessoryTrigger(int kind, double value) override;
    bool SetDeviceSwitch(int value) override;
    // Type 1024: the bus sensor's command 14; type 1068: a tare, then one
    // reading of channel 0's sensor after 500 ms. False for other types.
    bool SendSensorCommand(int channelIndex, const quint8* bytes, int length) override;
    // The 16-bit word to the sensor on the channel: type 1048 as a custom
    // command, type 1024 over SPI padded to length bytes (2 to 63). False
    // for other types and for a channel without a sensor.
    bool SetSensorParameter(int channelIndex, int word, double length) override;
    // Stored also without a device, sent again at every connection; always
    // false.
    bool SetDrivepodOutputs(int first, int value1, int value2) override;
    bool SetDrivepodMode(int value) override;
    bool ReadDrivepodInput(bool& input) override;
    bool ReadOdoProbeInfo(int& version1, int& version2, QString& serial) override;
    bool SetDeviceOption(bool flag) override;
    int GetAccessoryTriggerKind() const { return m_accessoryTriggerKind; }
    double GetAccessoryTriggerValue() const { return m_accessoryTriggerValue; }

    // The outputs of the channels that hold one, in channel order.
    QVector<Drosk::IOutput*> GetOutputs() const override;
    bool SetOutputEnabled(QuarvoOutput* output) override;
    bool SetOutputWaveType(QuarvoOutput* output) override;
    bool SetOutputFrequency(QuarvoOutput* output) override;
    bool SetOutputDutyCycle(QuarvoOutput* output) override;
    bool SetOutputAmplitude(QuarvoOutput* output) override;

private:
    bool HasDriverOfType(std::initializer_list<int> types) const;
    // The output's amplitude while it is on, else 0, truncated.
    static int EnabledLevel(const QuarvoOutput& output);
    bool SendAccessoryBytes(std::initializer_list<quint8> bytes);
    // Slope and offset of the value the cart's display shows in a mode;
    // false when the calibrated measurement has no macro.
    bool VectorDisplayLine(int mode, double& slope, double& offset) const;
    void SendDrivepodOutputs();

    int m_accessoryTriggerKind = 0;
    double m_accessoryTriggerValue = 0.0;
    int m_vectorDisplayMode = 2;
    double m_vectorDisplayScale = 2.0;
    std::array<int, 2> m_drivepodOutputValues{};

    // ==== Accessories and the magnetic declination (BLEInterfaceAccessories.cpp) ====
public:
    // Type 0: every accessory that is an output; else the one of the type.
    QVector<Drosk::IOutput*> GetAccessories(int accessoryType) const override;
    QVector<Drosk::IHardwareAccessory*> GetAccessoriesOfKind(int kind) const override;
    int GetAccessoryType() const override;
    bool IsAccessoryAttached() const override { return m_accessoryAttached; }
    int SelectAccessory(int type) override;
    int SetAccessory(int type) override;
    // Always 0 (false).
    int RemoveAccessory(int type) override;
    bool CanAddOutputChannels() const override { return true; }
    using QuarvoInterface::AddOutputChannel;
    // registerAccessory: the new output becomes the current accessory,
    // found through the accessory map.
    bool AddOutputChannel(int outputType, bool registerAccessory) override;
    bool DetachOutput(QuarvoOutput* output) override;
    bool RemoveChannelOutput(Drosk::IInterfaceChannel* channel, bool keep) override;
    bool AttachOutput(QuarvoOutput* output, Drosk::IInterfaceChannel* channel) override;
    // Whether the interface must stay while its device is away: held, a
    // sensor or output that may not go, restored from settings, the manager
    // handing a device over to another interface, accessories that may not
    // go, or the manager's own answer.
    bool IsInUse() const override;
    bool ReleasesGroupThreeSensors() const override { return true; }
    // Declination at the place, into the magnetic-field sensor; failures
    // only log.
    void ApplyMagneticDeclination(double longitude, double latitude, double altitudeKm);

private:
    // Accessory kind of an output type: 7 the fan, 12 the motor.
    static int AccessoryTypeOfOutput(int outputType);
    // The connection poll's share: declination while pending, accessories.
    void PollDeclination();
    void PollAccessories();
    int DetectAccessoryType();
    void AttachDetectedAccessory(int type);
    void DetachCurrentAccessory();
    void EnsureAccessoryOutput(int type);
    void RemoveAccessoryOutput();
    bool AskAccessoryQuery(int type);
    bool AskOutputQuery(QuarvoOutput& output);
    bool IsAccessoryInUse(int type) const;
    // Accessory types 2 and 5, which fire and take the accessory trigger.
    bool HasFiringAccessory() const;
    // The stored accessory trigger, told at sampling start.
    void SendAccessoryTrigger();
    // Detached and removed announced for the current accessory, and the last
    // channel's output left to its channel: the destructor's share.
    void ReleaseAccessories();
    void LoadAccessorySettings(const QDomElement& element);
    void SaveAccessorySettings(QDomElement& element) const;
    QuarvoOutput* LastChannelOutput() const;

    AccessoryMap m_accessories{Hardware()};
    int m_detectedAccessoryType = 0;
    int m_currentAccessoryType = 0;
    bool m_accessoryAttached = false;
    int m_accessoryOutputChannel = -1;
    bool m_declinationPending = false;
    std::unique_ptr<MagneticDeclination> m_declination;
};
