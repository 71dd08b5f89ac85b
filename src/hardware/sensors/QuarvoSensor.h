#pragma once

#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/sensors/HardwareSettingsLoad.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMacroList.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <functional>
#include <memory>
#include <vector>

namespace Drosk {
class IDrosk;
class IInterfaceChannel;
class IMeasurement;
}  // namespace Drosk

class IDatasheetDatabase;
class QDomElement;
class QuarvoInterface;
class QuarvoMeasurement;
class QuarvoTriggerState;
class ZDatasheetDatabase;
struct MeasurementMacroServices;
struct CustomTimerEvent;

// What a sensor reaches outside itself: the hardware root (sampling state,
// frame mode, events; null: none), the datasheet groups (null: the
// process-wide database) and the pause between the reads of an offset zero.
struct SensorEnvironment {
    Drosk::IDrosk* hardware = nullptr;
    const IDatasheetDatabase* datasheets = nullptr;
    std::function<void(int milliseconds)> wait;
    // Null: settings of the current Version, loaded outside a restore.
    const HardwareSettingsLoad* settingsLoad = nullptr;
};

// One probe plugged into an interface: its measurements and their macro
// list, the interface and channels it occupies, its sampling-rate limits,
// and the hand-over of raw sample buffers to its macros with their time
// stamps.
class QuarvoSensor : public Drosk::ISensor, public Drosk::IHardwareAsset {
public:
    explicit QuarvoSensor(int id, SensorEnvironment environment = {});
    QuarvoSensor(const QuarvoSensor&) = delete;
    QuarvoSensor& operator=(const QuarvoSensor&) = delete;
    ~QuarvoSensor() override;

    // Builds the sensor from its Sensor element: identity, rates, flags,
    // one measurement per Measurement child, the commands it supports, its
    // macro list, gains and its default and preferred measurements.
    bool LoadFromDatasheet(const QDomElement& element, const ZDatasheetDatabase& database,
                           const MeasurementMacroServices& services, QuarvoTriggerState* triggerState = nullptr);
    // "20Hz" 0.05, "10s" 10, "0s" 0; any other text 0.1.
    static double ParseRateText(const QString& text);


    // ---- Drosk::ISensorInfo ----
    // A new name raises the manager's SensorRenamed; the same name nothing.
    void Rename(const QString& name) override;
    QString GetName() const override { return m_name; }
    QString GetLongName() const override;
    int GetId() const override { return m_id; }
    QUuid GetUuid() const override { return m_uuid; }
    QString GetIconPath() const override { return m_iconPath; }
    QString GetChannelText() const override { return GetMeasurementChannelText(nullptr); }
    QString GetModel() const override { return m_model; }
    // Neither internal nor constants.
    std::vector<Drosk::IMeasurement*> GetMeasurements() const override;
    // The constants whose macro is a constant and that are not hidden.
    std::vector<Drosk::IMeasurement*> GetConstantMeasurements() const override;
    QVector<Drosk::ISensor*> GetRateLinkedSensors() const override;
    int GetSampleIndex() const override { return m_sampleIndex; }
    // None in this system.
    QList<double> GetAuxiliaryList() const override { return {}; }
    bool GetGroup3Flag() const override { return m_group3; }
    double GetMinSampleRate() const override;
    double GetMaxSampleRate(bool limitByInterface, bool burst) const override;
    double GetSampleRate(bool actual) const override { return actual ? m_actualPeriod : m_requestedPeriod; }
    double GetDefaultSampleRate() const override { return m_defaultPeriod; }
    // 0 done; 1 refused (a period that is not finite and above 0, or while
    // connected and sampling outside frame mode), nothing changed.
    int SetSampleRate(double period) override;
    bool IsPrimarySensor() const override;
    // Not taken off by the user, and every channel it occupies connected
    // (a sensor without interface only when it is the computer's own, 21000).
    bool IsConnected() const override;
    bool IsDetached() const override { return m_detached; }
    bool IsPowerEnabled() const override { return m_powerEnabled; }
    bool IsUserTurnedOn() const override { return m_userTurnedOn; }
    // Powered, turned on by the user, and taking part in sampling.
    bool IsSwitchedOn() const override { return m_powerEnabled && m_userTurnedOn && m_active; }
    // Whether the sensor takes part in sampling; a new sensor does.
    void SetActive(bool active) override { m_active = active; }
    bool IsActive() const override { return m_active; }
    bool IsInterfaceReady() const override;
    // Some measurement has a calibration kind with a bit in 0x387, or 0x10.
    bool HasCalibratableMeasurement() const override { return m_hasCalibratable; }
    bool HasKind16Calibration() const override { return m_hasKind16Calibration; }
    // Not owned.
    const std::vector<Drosk::IInterfaceChannel*>& GetChannels() const override { return m_channels; }
    bool SupportsGain() const override { return m_gainSupported; }
    void SetGain(int gainIndex) override { m_gainIndex1 = gainIndex; }
    int GetGain() const override { return m_gainIndex1; }
    void SetGain2(int gainIndex) override { m_gainIndex2 = gainIndex; }
    int GetGain2() const override { return m_gainIndex2; }
    int GetMaxGain() const override { return m_maxGain; }
    int GetGainInputCount() const override { return m_gainInputCount; }
    bool SupportsResolution() const override { return m_resolutionSupported; }
    int GetSensorResolution() const override { return m_sensorResolution; }
    // A count that is not above 0 is refused.
    void SetSensorResolution(int countsPerRevolution) override;
    double GetDistanceForFullRotation() const override { return m_distanceForFullRotation; }
    void SetDistanceForFullRotation(double metres) override;
    int GetWheelIndex() const override;
    bool HasWheelChoices() const override { return m_wheelChoicesOffered; }
    int GetUKTimingConfigurationType() const override { return m_timingType; }
    int GetUKTimingConfigurationMeasMask() const override { return m_timingMeasMask; }
    // Shows the timing measurements of the type whose kind (1 time, 2 speed
    // or velocity, 4 acceleration) the mask selects and hides those that
    // belong to other types only; a type of 32 or above selects nothing.
    void SetUKTimingConfiguration(int type, int measMask) override;
    bool SupportsZeroOnStart() const override { return m_supportsZeroOnStart; }
    void SetZeroOnStart(bool zero) override { m_zeroOnStart = zero; }
    bool GetZeroOnStart() const override { return m_zeroOnStart; }
    bool CanChangeSign() const override;
    void SetSignChanged(bool changed) override;
    bool IsSignChanged() const override;
    bool ZeroByReading() override;
    bool Zero() override;
    bool ClearZero() override;
    bool IsDigitalSensor() const override;
    // Id 221; otherwise a group-6 sensor on a sensor-capable interface type
    // whose first channel is outside the second special port range.
    bool IsScopeCapable() const override;
    bool IsPhotogateTimer() const override { return m_isPhotogateTimer; }
    bool IsInSensorGroup6() const override;
    // The photogate timer, or a group-6 sensor that sits on an adapter's
    // channel rather than on an analog port.
    bool IsAdapterPlacedSensor() const;
    // The gain index of a gain factor: 10 is 1, 100 is 2, 1000 is 3, any
    // other factor 0.
    static int GainIndexOfFactor(int factor);
    bool IsInSensorGroup3() const override;
    bool IsInSensorGroup22() const override;
    bool IsPlainAnalogSensor() const override;
    int GetNumInputs() const override { return m_inputCount; }
    // -1 unless the interface orders its channels.
    int GetChannelOrder() const override;
    bool IsLeadSensor() const override;
    bool SupportsTrigger() const override { return m_supportsTrigger; }

    // ---- Drosk::ISensor ----
    Drosk::IInterface* GetInterface() const override;
    // Every sensor switched on samples on its interface's clock.
    bool SharesSampleRate(double /*period*/, bool /*flag*/) const override { return IsSwitchedOn(); }
    // Before a run: the measurements, frame and error flags, the macros and
    // the sample counting start afresh. Answers FirstSampleAtT1.
    bool ResetForStart() override;

    // ---- Drosk::IHardwareAsset ----
    unsigned AddRef() override { return ++m_useCount; }
    unsigned Release() override { return m_useCount > 0 ? --m_useCount : 0; }
    unsigned GetUseCount() const override { return m_useCount; }

    QuarvoInterface* GetQuarvoInterface() const { return m_interface; }
    // The hardware root the sensor raises its events on; null: none.
    Drosk::IDrosk* GetHardware() const { return m_environment.hardware; }
    // Links the sensor to its interface (null: none); a sensor of the
    // interface-coloured group takes the interface's colour on its public
    // measurements.
    void AttachToInterface(QuarvoInterface* interface);
    // Lets go of its interface and channels, so that nothing it holds points
    // into an interface that may be deleted.
    void UnlinkFromInterface();
    void SetName(const QString& name) { m_name = name; }
    void SetDetached(bool detached) { m_detached = detached; }
    // Marked by the manager when a connected sensor is removed.
    bool IsRemoved() const { return m_removed; }
    void SetRemoved(bool removed) { m_removed = removed; }
    // The sensor's interface belongs to the numbered interface group.
    bool IsInterfaceInGroup(int group) const;
    // Unless the manager samples, one value of the measurement read by the
    // interface; otherwise, and without an interface, a zero pair.
    MacroSamplePair ReadMeasurementValue(QuarvoMeasurement* measurement) const;
    // The first channel's index; -1 without channels.
    int FirstChannelIndex() const;
    // The first channel lies on a special port (either range), or in the
    // first range; false without channels.
    bool IsOnSpecialPort() const;
    bool IsOnFirstSpecialPortRange() const;
    // Connected, in sensor group 3 and on a sensor-capable interface type.
    bool IsInGroup3OnCapableInterface() const;
    Drosk::IHardwareAsset* GetHardwareAsset() { return this; }
    // A sensor keeps no private data: the bytes are dropped, 0.
    QByteArray GetPrivateData() const { return {}; }
    int SetPrivateData(const QByteArray& /*data*/) { return 0; }
    static QUuid GetNullUuid() { return {}; }

    // ---- Measurements ----
    // Takes ownership and makes this the measurement's sensor.
    QuarvoMeasurement* AddMeasurement(std::unique_ptr<QuarvoMeasurement> measurement);
    // Every measurement when all is set, else those that are not internal;
    // in datasheet order.
    std::vector<QuarvoMeasurement*> GetMeasurementList(bool all) const;
    // The same without building a list, for the sample path.
    int GetMeasurementCount() const { return static_cast<int>(m_measurements.size()); }
    QuarvoMeasurement* GetMeasurementAt(int index) const { return m_measurements[static_cast<size_t>(index)].get(); }
    // The first measurement with that id, or null.
    QuarvoMeasurement* FindMeasurementById(int id) const;
    QuarvoMeasurement* FindMeasurementByUuid(const QUuid& uuid) const;
    // Null for 0; else the first measurement of that constant type (see
    // QuarvoMeasurement::GetConstantType).
    QuarvoMeasurement* FindMeasurementByConstType(int constantType) const;
    // The k-th measurement standing for a channel (generic type 76) belongs
    // to the k-th channel; the one of this channel, or null.
    QuarvoMeasurement* FindMeasurementForChannel(const Drosk::IInterfaceChannel* channel) const;
    // Every measurement that is not internal, in place of what the vector
    // held.
    void GetPublicMeasurements(std::vector<QuarvoMeasurement*>& measurements) const;
    // The measurements marked ISE, default and preferred, in order.
    QVector<QuarvoMeasurement*> GetIsISEMeasurements() const;
    QVector<QuarvoMeasurement*> GetDefaultMeasurements() const;
    QVector<QuarvoMeasurement*> GetPreferredMeasurements() const;
    // The n-th (from 0) range measurement, or null; and how many there are.
    QuarvoMeasurement* GetRangeMeasurement(int n) const;
    int CountRangeMeasurements() const;
    // The measurement's position among those whose macro takes bytes of the
    // packet (the index interfaces give calibration data); -1 when it takes
    // none.
    int IndexAmongRawMeasurements(const QuarvoMeasurement* measurement) const;
    // No measurement has delivered data since.
    void ClearDeliveredFlags();
    // The first measurement whose channel-id tag (its datasheet ordinal, the
    // sensor channel it goes with) is the tag, or null.
    QuarvoMeasurement* FindMeasurementByChannelId(int tag) const;
    // Releases the pairs the measurements' macros hold for a frame: logged
    // data whose trigger block has been read.
    void DeliverBufferedSamples();
    // Every macro's delivery buffer holds that many pairs, direct or as a
    // frame's ring; emptied.
    void SetMacroTiming(int bufferSamples, bool direct);
    // The measurement's position among the range measurements; -1 when it
    // is none of them.
    int FindRangeMeasurementPosition(const QuarvoMeasurement* measurement) const;
    // A range or constant changed: every measurement's digit count follows.
    void OnRangeOrConstantChanged(QuarvoMeasurement* changed);
    // A value left its valid range: the first report of a run raises the
    // manager's HardwareError with the interface's error code.
    void ReportSensorError();

    // ---- Measurement events ----
    // Announces every measurement that is not internal as shown again.
    void RaiseMeasurementEvents();
    // Whether the sensor's timer inputs are free for it: sensor 221 on its
    // first channel; a digital sensor when no hub channel of its inputs
    // holds another sensor.
    bool GetTimerInputsFree() const;
    // Not locked, not in use, and no SensorQuery subscriber objects (preset
    // true; true without a hardware root); a photogate timer also needs its
    // special port.
    bool IsAvailableForUse() const;
    // Whether the sensor may be deleted: not locked, not in use, no
    // SensorDeleteQuery listener refuses (preset true; a listener refuses
    // while it holds recorded data of the sensor), and for a digital sensor
    // the hub frees its inputs. A sensor that may not be deleted is kept,
    // disconnected, with its data.
    bool CanBeDeleted() const override;
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    // The device's active-measurement mask: the measurements of the bits
    // cleared are announced unavailable, then those of the bits set
    // available; internal ones never.
    void UpdateMeasurementMask();
    // Announces every measurement a mask bit selects again.
    void ResetMeasurementMask();
    int GetStoredMeasurementMask() const { return m_measurementMask; }
    // Ready when every plug-detecting channel is plugged; every measurement
    // takes that as its availability, which is announced.
    void RaiseMeasurementAvailability();
    // Sets the measurement's flags and announces what became shown, added or
    // removed; false for an id without a measurement.
    bool SetMeasurementShown(int id, bool enabled, bool shown, bool announceShown, bool removalFlag);
    bool ShowMeasurement(QuarvoMeasurement* measurement);
    bool RemoveMeasurement(QuarvoMeasurement* measurement, bool hideOnly);

    // ---- Names and place ----
    // "NoChannelID" with the place in the unconnected list; the channel of
    // the measurement's ordinal; or all channel names joined.
    QString GetMeasurementChannelText(const QuarvoMeasurement* measurement) const;
    // Whether that channel's text came from its qualifier; false for a
    // sensor in the unconnected list.
    bool IsMeasurementChannelFlagged(const QuarvoMeasurement* measurement) const;
    // Parallel lists: entry j of the new list takes the place of entry j of
    // the old one; probe ids move along. False, with nothing changed, for
    // empty or unequal lists or channels of another kind.
    bool MoveChannels(const std::vector<Drosk::IInterfaceChannel*>& oldChannels,
                      const std::vector<Drosk::IInterfaceChannel*>& newChannels);
    void RemoveChannel(Drosk::IInterfaceChannel* channel);
    // A visible measurement of a custom timer, named by the text or "Custom
    // Timer #" with its id, computed by a custom-timer macro on the
    // manager's frame mode; with announce its arrival is raised.
    QuarvoMeasurement* AddCustomTimerMeasurement(const QString& text, bool announce);
    bool IsErrorReported() const { return m_errorReported; }
    // A wireless interface that stops lets the next run report again.
    void ClearErrorReported() { m_errorReported = false; }

    // Builds the macro list from the measurements and fixes the sample size;
    // false when the macros cannot be linked (logged for an input that names
    // no measurement and for inputs that come round again).
    bool LinkMacros();
    QuarvoMacroList& GetMacroList() { return m_macroList; }
    // Held, the macros keep their pairs; released, every buffer is flushed.
    void SetHoldDelivery(bool hold) { m_macroList.SetHoldDelivery(hold); }
    // The end of a run drains the derivatives.
    void FlushDerivatives() { m_macroList.FlushDerivatives(); }
    void BroadcastToEquations(double x);
    // Every selection macro tied to the range index reads that input; false
    // when none is (the wireless interface's range switching).
    bool SelectMacroInput(int input, int rangeIndex);
    int GetSampleSize() const { return m_sampleSize; }
    // A timer whose sample layout follows its set-up (the photogate timer's
    // frame grows with its counting inputs).
    void SetSampleSize(int bytes) { m_sampleSize = bytes; }

    void SetChannels(std::vector<Drosk::IInterfaceChannel*> channels) { m_channels = std::move(channels); }

    // The sensor's data of the current triggered frame are complete.
    bool IsFrameDone() const { return m_frameDone; }
    void SetFrameDone(bool done) { m_frameDone = done; }

    // ---- Sample rates (periods in seconds) ----
    // The datasheet's limits: default, longest (0 none), shortest and burst.
    void SetRateLimits(double defaultPeriod, double minRatePeriod, double maxRatePeriod, double maxBurstPeriod);
    // Connected while the manager samples.
    bool IsConnectedWhileSampling() const;
    void SetPowerEnabled(bool enabled) { m_powerEnabled = enabled; }
    // Seconds: where the first sample falls within a sample period, so that
    // the sensors of a run do not all sample at the same moment.
    double GetTimeOffset() const { return m_timeOffset; }
    void SetTimeOffset(double seconds) { m_timeOffset = seconds; }
    double GetMaxBurstPeriod() const { return m_maxBurstPeriod; }

    // Both flags worked out again from the measurements' kinds; true when
    // the sensor has measurements.
    bool RecomputeCalibrationFlags();
    int GetClass() const { return m_class; }
    int GetBurstSamples() const { return m_burstSamples; }
    int GetMaskReadSize() const { return m_maskReadSize; }
    bool HasMode65() const { return m_mode65; }
    // A sensor zeroed by reading one value ("ZeroOnRead") that is zeroed at
    // the start gives its first reading of a run for nothing: the interfaces
    // read and discard it once the sensor's sampling is set up.
    bool DiscardsFirstReadingAtStart() const { return m_zeroOnRead && m_zeroOnStart; }
    bool IsDigitalCounter() const { return m_isDigitalCounter; }
    bool SupportsRange() const { return m_supportsRange; }
    bool SendsResetCommand() const { return m_sendResetCommand; }

    // ---- Decoding ----
    double GetStartTime() const { return m_startTime; }
    void SetStartTime(double time) { m_startTime = time; }
    void SetSampleIndex(int index) { m_sampleIndex = index; }
    // Keep one sample in decimation; 0 keeps all.
    void SetDecimation(int decimation) { m_decimation = decimation; }
    int GetDecimationPhase() const { return m_decimationPhase; }
    void SetFirstSampleAtT1(bool atT1) { m_firstSampleAtT1 = atT1; }
    // Hands the whole samples of a raw buffer to the macros, each stamped
    // start time + sample index x period; a trailing partial sample is
    // dropped (and logged). False for a sensor without sample bytes.
    bool DecodeSamples(const quint8* data, int length, bool logged);
    // Hands a state change or count of a digital channel to the macros (the
    // timers and custom timers work out their values from it); true.
    bool ProcessTimerEvent(const CustomTimerEvent& event);
    // Bound to channels again: every timer test takes the channel its
    // number names among the sensor's channels.
    void ResolveTimerInputs();

    // ---- Attachment ----
    // Kept: each measurement is announced as taken away with kept set, once,
    // and stays; otherwise each is announced and deleted.
    void RemoveMeasurements(bool kept);
    bool AreMeasurementsKeptAway() const { return m_measurementsKeptAway; }
    // A change raises SensorTurnedOn or SensorTurnedOff.
    void SetTurnedOn(bool on);
    // The period in use and the one asked for both become the period.
    void ResetRatesTo(double period);
    // Measurements whose macro is a simple calibration marked as factory
    // calibrated.
    int CountFactoryCalibratedMeasurements() const;
    // Four values per factory-calibrated macro, in measurement order, while
    // four remain; true when count macros were served.
    bool ApplyFactoryCoefficients(int count, const std::vector<double>& values);

    // ---- Saved settings ----
    // Fills the sensor's settings element: period, name, identity, gain,
    // rotary options, timing configuration, zero-on-start, the on/off
    // choice and one Measurement child per measurement. True.
    bool SaveSettings(QDomElement& element) const;
    // Reads that element back into a sensor built from its datasheet. A
    // saved period that is not finite and above 0 keeps the period in use.
    // True.
    bool LoadSettings(const QDomElement& element);
    // A timer sensor of the digital channels: id, identity and name only.
    bool LoadTimerSettings(const QDomElement& element);

    // ---- Photogate timing configuration ----
    // No configuration: nothing is shown or hidden.
    static constexpr int NoTimingConfiguration = 32;

    // ---- Gains and rotary options ----
    // One entry of the wheel choices: a wheel and the distance it travels
    // per revolution, in metres; index 5 stands for the user's own.
    struct WheelChoice {
        int index;
        double distance;
    };
    // The gain factors offered (1, 10, 100, 1000 for gain indexes 0..3)
    // from the interface and the sensor's groups.
    void BuildGainList();
    const QList<int>& GetGainList() const { return m_gainList; }
    // After an attach or a restore: the gains, and the rotary sensors'
    // resolution, distance and wheel choices.
    void ApplyAttachDefaults();

    // ---- Zeroing ----
    void SetZeroOptions(bool zeroOnRead, bool supportsTareCommand, bool sendZeroImmediately);

    // ---- Probe commands and calibration data ----
    // What the calibration writers give back through their error argument.
    enum ProbeWriteError {
        ProbeWriteDone = 0,
        // No interface or driver, or the probe did not take or return the data.
        ProbeNotReached = -1,
        NotAnOdoSensor = -2,
        // Bad hexadecimal digits, or an ozone sensitivity out of range.
        InvalidProbeInput = -3,
        WrongBlockLength = -4,
        // The check value is wrong, or the ozone write reached another sensor.
        WrongCheckValue = -5,
        // A date or serial field out of range.
        FieldOutOfRange = -6,
        // The wrong number of items, or an item that is not a number.
        WrongItemCount = -7,
    };
    // One exchange with a wired optical dissolved-oxygen probe on the first
    // channel. With outLength the command reads: at most length response
    // bytes are copied into data and their count into outLength; without it
    // the length bytes of data are sent. At most 32 bytes either way; any
    // failure is logged and answers false.
    bool ExecuteODOWriteCmd(int commandCode, quint8* data, int length, int* outLength);
    // The ozone sensor's sensitivity record as "sensitivity datecode", for
    // example "-50.50 2105".
    bool ReadSensitivity(QString& text);
    // "sensitivity YYMM check" into the ozone sensor's record, read back and
    // compared; nothing is written before every item passed its check.
    bool WriteO3Calibration(const QString& text, int* error);
    // The cap coefficients of an optical dissolved-oxygen probe: ten items
    // of text for the wireless probe, 42 hexadecimal digits (or the 21 raw
    // bytes) for the wired ones; checked whole before the probe is touched.
    bool WriteCapCoefficients(const QByteArray& data, int* error);
    // Points the voltage measurement's macro at the range measurement the
    // gain selects (one per input for the dual-input sensors). True.
    bool UpdateVoltageRange();

private:
    // What an interface answers for a mask it could not read; also the
    // mask before any read (every measurement active).
    static constexpr int kUnreadMeasurementMask = -1;
    // The sensor's own rules for letting it go: not locked, not in use,
    // and a digital sensor's hub inputs free.
    bool MayBeReleased() const;
    // Announces what a mask read from the device changed and keeps it.
    void ApplyMeasurementMask(int mask);
    // LinkMacros, answering what linking found.
    MacroLinkFault LinkMacroListLogged();
    static constexpr int ClampedToMaxRateGroup = 3;
    static constexpr int VoltageRangeGroup = 6;

    bool IsInGroup(int group) const;
    // Two voltage inputs, each with its own gain.
    bool IsDualInputVoltageSensor() const;
    bool WriteWirelessCapCoefficients(const QByteArray& data, int* error);
    bool WriteWiredCapCoefficients(const QByteArray& data, int* error);
    // The first measurement at or after position whose name holds the text
    // and, when simpleCalOnly, whose macro is a simple calibration.
    QuarvoMeasurement* FindMeasurementNamed(const QString& text, int position = 0, bool simpleCalOnly = false) const;
    bool IsFrameModeActive() const;
    // Whether one of the digital hub's four inputs of this sensor holds a
    // rotary or motion sensor (ids 21130, 23012, 21131, 23013).
    bool HasRotaryOrMotionInput() const;
    // A digital sensor's period is fixed by its transport; none on another
    // digital interface's rotary sensors.
    bool HasFixedPeriod(double& period) const;
    void RaiseSamplePeriodChanged(QuarvoSensor& sensor);
    void Wait(int milliseconds) const;
    // Marks the default and the preferred measurement unless the datasheet
    // named them.
    void ChooseDefaultMeasurement(bool noDefault);
    void ChoosePreferredMeasurement();
    // Sets the calibration flags a measurement's kind calls for.
    void NoteCalibrationKind(const QuarvoMeasurement& measurement);
    // The datasheet's timing marks of its Measurement children.
    void ReadTimingMeasurements(const QDomElement& element);
    void ShowTimingMeasurement(QuarvoMeasurement& measurement);
    void HideTimingMeasurement(QuarvoMeasurement& measurement);
    bool IsRestoringSettings() const;

    // A datasheet Measurement with a UKTimingMask: the measurement at list
    // position ID, the types it belongs to and its kind bit.
    struct TimingMeasurement {
        int position;
        quint32 typeMask;
        int kind;
    };

    unsigned m_useCount = 0;
    int m_id;
    SensorEnvironment m_environment;
    QUuid m_uuid;
    QString m_name;
    QString m_model;
    QString m_iconPath;
    int m_class = 0;
    bool m_group3 = false;
    double m_actualPeriod = 0.5;
    double m_defaultPeriod = 0.5;
    double m_requestedPeriod = 0.5;
    double m_minRatePeriod = 0.0;
    double m_maxRatePeriod = 0.5;
    double m_maxBurstPeriod = 0.5;
    double m_startTime = 0.0;
    double m_timeOffset = 0.0;
    int m_sampleSize = 0;
    int m_sampleIndex = 0;
    int m_decimation = 0;
    int m_decimationPhase = 0;
    quint8 m_maskReadSize = 0;
    int m_inputCount = 1;
    int m_burstSamples = 0;
    QuarvoInterface* m_interface = nullptr;
    std::vector<std::unique_ptr<QuarvoMeasurement>> m_measurements;
    QuarvoMacroList m_macroList;
    std::vector<Drosk::IInterfaceChannel*> m_channels;
    bool m_isDigitalCounter = false;
    bool m_isPhotogateTimer = false;
    bool m_mode65 = false;
    bool m_supportsTrigger = false;
    bool m_supportsRange = false;
    bool m_supportsZeroOnStart = false;
    bool m_sendResetCommand = false;
    bool m_gainSupported = false;
    int m_gainIndex1 = 0;
    int m_gainIndex2 = 0;
    int m_gainInputCount = 0;
    int m_maxGain = 0;
    bool m_frameDone = false;
    bool m_supportsTareCommand = false;
    bool m_firstSampleAtT1 = false;
    bool m_zeroOnStart = true;
    bool m_powerEnabled = true;
    bool m_hasCalibratable = false;
    bool m_hasKind16Calibration = false;
    bool m_zeroOnRead = false;
    bool m_offsetZero = false;
    bool m_sendZeroImmediately = false;
    bool m_detached = false;
    bool m_active = true;
    bool m_removed = false;
    bool m_locked = false;
    int m_measurementMask = kUnreadMeasurementMask;
    bool m_userTurnedOn = true;
    bool m_errorReported = false;
    bool m_measurementsKeptAway = false;
    QList<int> m_gainList;
    bool m_resolutionSupported = false;
    int m_sensorResolution = 0;
    double m_distanceForFullRotation = 0.0;
    bool m_wheelChoicesOffered = false;
    QList<WheelChoice> m_wheelChoices;
    int m_timingType = NoTimingConfiguration;
    int m_timingMeasMask = 0;
    std::vector<TimingMeasurement> m_timingMeasurements;
};
