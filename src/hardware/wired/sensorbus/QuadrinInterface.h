#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "hardware/sensors/QuarvoInterface.h"

class IDigitalHub;
class QuadrinDriver;
class QuarvoTriggerState;

// The interface of the wired sensor-bus family (the sensor adapter,
// interfaces with bus channels, the handheld logger's base): plug-in smart
// sensors found by polling, their ids and datasheets read from the sensor,
// the multiplexed stream configured, started and sorted into samples, and
// the per-channel sensor transactions of calibration and configuration.
// All traffic goes through one QuadrinDriver, owned while a device is
// attached. Polled from the hardware manager's idle thread.
class QuadrinInterface : public QuarvoInterface {
public:
    explicit QuadrinInterface(int type, InterfaceEnvironment environment = {});
    ~QuadrinInterface() override;

    // The link controller's program, which a link of program version 1.07
    // or older is given at attachment (read from the firmware folder).
    using LinkImageSource = std::function<QByteArray()>;
    void SetLinkImageSource(LinkImageSource source) { m_linkImage = std::move(source); }

    // ---- Device ----
    // Null detaches: the driver goes (a logger first leaves logger mode).
    bool AttachUsbDriver(UsbDriver* device) override;
    UsbDriver* GetUsbDriver() const override;
    QuadrinDriver* GetDriver() const { return m_driver.get(); }
    // A Trevaxo logger's recorded runs, replayed at its attachment; false
    // when there was nothing to fetch or nobody asked for it.
    bool RetrieveLoggedTrevaxoData();

    // ---- Handheld logger's experiment files ----
    // Only the handheld logger holds files: here they answer nothing, false
    // or an empty text.
    virtual void ScanFileSystem() {}
    virtual void ListExperimentFiles(const QString& /*volume*/, QStringList& /*names*/) {}
    virtual bool DownloadExperimentFile(const QString& /*volume*/, const QString& /*name*/,
                                        const QString& /*localPath*/, bool /*appendName*/)
    {
        return false;
    }
    virtual bool UploadExperimentFile(const QString& /*volume*/, const QString& /*localFileName*/,
                                      const QString& /*localFolder*/)
    {
        return false;
    }
    virtual bool DeleteExperimentFile(const QString& /*volume*/, const QString& /*name*/) { return false; }
    virtual QString MakeLocalFileName(const QString& /*folder*/, const QString& /*name*/) const { return {}; }
    virtual QString MakeDeviceFileName(const QString& /*volume*/, const QString& /*localFileName*/) const
    {
        return {};
    }
    virtual bool DeviceFileExists(const QString& /*devicePath*/) { return false; }
    int GetBatteryLevel(bool& flag1, bool& flag2) override;
    void RefreshBatteryStatus();

    // ---- Connection and data polls ----
    void PollForConnections() override;
    // A sensor whose data are still wanted keeps the interface when its
    // device goes, and so does a connection under way.
    bool IsInUse() const override { return HoldsWantedSensors(); }
    bool ReleasesGroupThreeSensors() const override { return true; }
    void PollForData() override;

    // ---- Sampling ----
    bool PrepareSampling() override;
    // startCode: the 11-bit frame to start at, 0xFFFE at once.
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    double LimitSampleRate(const Drosk::ISensor* sensor, double period, bool burst) override;
    MacroSamplePair ReadSingleValue(QuarvoMeasurement* measurement) override;
    int GetProbeState(const QuarvoSensor* sensor) const override;
    // A channel holding a probe-taking sensor offers the analog sensors;
    // otherwise the model's fixed sensors on their channels, the port
    // sensors elsewhere. False beyond the last channel.
    bool GetSensorsForChannel(int channelIndex, QVector<QPair<QString, int>>& sensors) const override;
    // Sends the range code (for a two-input sensor, of the input) to a
    // sensor that takes range commands; true without a request for any
    // other. False when the sensor is on no channel or without a driver.
    bool SetSensorRange(const QuarvoSensor* sensor, int range, int input);
    // The interface's two-argument SetSensorRange stays visible beside it.
    using QuarvoInterface::SetSensorRange;

    // ---- Sensor transactions ----
    bool FetchDatasheetFromSensor(int channelIndex, QDomElement& element) override;
    bool ReadFactoryCalibration(int channelIndex, int count, std::vector<double>& values) override;
    int ReadSensorId(int channelIndex) override;
    bool SendTareCommand(int channelIndex) override;
    bool ReadUserCalibrationBytes(int channelIndex, int count, quint8* buffer) override;
    bool WriteUserCalibration(int channelIndex, const quint8* bytes, int count) override;
    bool ReadSensorBytes(int channelIndex, int count, quint8* buffer) override;
    bool WriteSensorBytes(int channelIndex, int count, const quint8* bytes) override;
    // The bus reads a sensor's registers from the first one only: `first`
    // must be 0.
    bool ReadSensorRegisters(int channelIndex, int first, int count, quint8* buffer) override;
    // A timer's set-up: command 9 with the 16-bit word, of which valueBytes
    // (1 or 2) are sent.
    bool SetSensorParameter(int channelIndex, int word, double valueBytes) override;

    // The keep-alive interval of types 25 and 26, shared by all of them.
    static constexpr int kKeepAliveMs = 3000;

private:
    bool UsesPresenceWord() const;
    std::uint32_t ReadPresenceMask();
    bool PrepareChannel(int channelIndex, QuarvoSensor& sensor);
    // The digital adapter, made on first use; null without a manager.
    IDigitalHub* DigitalAdapter() const;
    void DecodeTimerSamples(const QuarvoSensor& timer, const std::uint8_t* bytes, int length);
    QuarvoTriggerState* TriggerState() const;
    // Arms the sensor's hardware trigger from the frame mode, or disarms it.
    bool SetUpTrigger(int channelIndex, QuarvoSensor& sensor, double period);
    bool IsWatchedForTrigger(const QuarvoSensor& sensor) const;
    // The ranges the user chose (both inputs' of a two-input sensor) go to
    // the sensor, and its voltage reads through the matching range.
    void SendSelectedRanges(QuarvoSensor& sensor);
    // The channel's bytes hold the trigger mark: stop, ask where the frame
    // ended and read it back from the sensor's buffer.
    void CaptureTriggeredFrame(int channelIndex, QuarvoSensor& sensor, const std::uint8_t* bytes, int count);
    void SendKeepAliveWhenDue();
    void ReportStreamStop();
    QuarvoSensor* SamplingSensorOn(int channelIndex) const;

    LinkImageSource m_linkImage;
    std::unique_ptr<QuadrinDriver> m_driver;
    bool m_streamErrorReported = false;
    bool m_prepared = false;
    int m_batteryLevel = -1;
    bool m_batteryFlag1 = false;
    bool m_batteryFlag2 = false;
    bool m_oldLinkProgram = false;
    // Set by a cable's arrival: a port may have changed while the cable was
    // out, so the next poll reads every occupied port again.
    bool m_readPortsAgain = false;
};
