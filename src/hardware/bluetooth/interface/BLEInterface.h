#pragma once

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/interface/MeltTempProfile.h"
#include "hardware/bluetooth/interface/WirelessSensorIds.h"
#include "hardware/sensors/QuarvoInterface.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

class QuarvoTriggerState;

#include <array>
#include <atomic>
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
    QString GetDeviceAddress() const override;
    QString GetConnectionInfoText() const override;
    QString GetFirmwareVersion() const override;
    bool CheckFirmware() override;
    bool SupportsLogging() const override { return m_supportsLogging; }
    bool IsInUse() const override { return m_restored; }

    // ---- Connection ----
    // An empty name disconnects.
    bool ConnectToHardware(const QString& name) override;
    int RequestDisconnect() override;
    bool IsConnected() const override { return m_driver != nullptr; }
    QuarvoBLEDriver* GetBLEDriver() const override { return m_driver.get(); }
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
    // One reading of the measurement's sensor, decoded; the macro's pair.
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    // The sensors of this device whose period is tied to the sensor's.
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor* sensor) override;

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

private:
    bool SaveUserCalibration(int channel);
    bool RestoreUserCalibration(int channel);
    // Before logging: user calibrations, ranges and the electrode choice.
    bool SaveCalibrationInfo();
    // After connecting and before a harvest.
    bool RestoreCalibrationInfo();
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
    QDateTime GetLoggedDataStartTime() const override;
    // Seconds of logging the device's memory holds; periods in seconds, one
    // per channel (missing ones: the sensor's current period).
    double GetLoggingDuration(const QVector<double>& periods) const override;
    double GetLoggingDurationAtCurrentRates() const override;

private:
    class LoggedDataReplay;
    // Raises HarvestDataProgress; a handler's cancel sets the error flag.
    void ReportHarvestProgress(int percent, bool done, bool failed);
    bool DownloadLoggedMemory(std::vector<quint8>& memory, bool metadataOnly);
    // ms since the epoch, and the offset of the first sample from it.
    quint64 m_logStartTime = 0;
    quint32 m_logStartOffset = 0;

private:
    static constexpr int ChannelMarks = 32;
    static constexpr quint32 SyncEventCount = 200;
    static constexpr quint32 SyncEventSpacing = 31000;

    void LoadRequestedIds();
    void DeleteDriver();
    void RaiseHardwareError();
    // What both polls raise from the device's events.
    void RaisePendingDeviceEvents();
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
    bool SetupHardwareTrigger();
    bool ArmHardwareTrigger(int channel, QuarvoTriggerState& trigger);
    // SPI command 0x41 and a 32-bit argument to the channel's bus sensor.
    bool SendSpiRateCommand(int channel, quint32 argument);
    bool SendSpiTriggerBlock(int channel, const std::array<quint8, SpiTriggerBlockBytes>& block);
    // A bus adapter's triggered burst; false when an exchange failed and the
    // poll ends.
    bool DeliverAdapterBurst(int channel, QuarvoSensor& sensor, QuarvoTriggerState& trigger, int received);
    QuarvoTriggerState* TriggerState() const;
    // SET_TRIGGER_MODE's mode for the trigger state's edge code.
    static int TriggerModeOf(int edgeCode, bool negativeScale);
    // The measurement's position among the sensor's calibratable ones; -1
    // when it is not one.
    static int CalibratableIndexOf(const QuarvoSensor& sensor, const QuarvoMeasurement* measurement);
    bool IsSensorActive(const QuarvoSensor* sensor) const;
    QuarvoSensor* SensorOn(int channel) const;

    DriverMaker m_makeDriver;
    std::unique_ptr<QuarvoBLEDriver> m_driver;
    QString m_deviceName;
    bool m_connected = false;
    bool m_restored = true;
    bool m_supportsLogging = false;
    bool m_anySensorActive = false;
    int m_logMemorySize = 0;
    quint32 m_nextKeepAliveTick = 0;
    int m_syncOffset = -1;
    QDateTime m_lastSyncTime;
    std::unique_ptr<std::array<quint8, SampleBufferBytes>> m_sampleBuffer;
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
};
