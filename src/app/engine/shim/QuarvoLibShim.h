#pragma once

#include "app/bridge/JsonValue.h"
#include "app/engine/shim/QLSRecords.h"
#include "app/engine/shim/QLSSigGenOutput.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <functional>
#include <memory>

struct JSONRPCResponse;
class QDomElement;
class QThread;
class QuarvoMeasurement;
class ZDatasheetDatabase;
class ZTimer;
struct ZTimerElapsedEventArgs;

namespace Drosk {
class AccessoryChangedEventArgs;
class ChannelEventArgs;
class ConnectAndHarvestDataQueryEventArgs;
class HarvestDataProgressEventArgs;
class IDrosk;
class IInterface;
class IInterfaceChannel;
class IMeasurement;
class IOutput;
class ISensor;
class InterfaceEventArgs;
class InterfaceRemovedEventArgs;
class MeasurementAddedEventArgs;
class MeasurementRemovedEventArgs;
class OutputChangedEventArgs;
class SensorEventArgs;
class SensorQueryEventArgs;
}  // namespace Drosk

// The one object through which the page's handlers and view models reach
// the hardware library. Its construction loads the datasheets, creates the
// hardware manager in its timer-driven mode and subscribes to 23 of its
// events; from then on it keeps records of the sensors and measurements the
// manager reports, the signal-generator output, and tells the page what
// needs the user's attention. Made, used and destroyed on the data-engine
// thread; a hardware event raised on another thread is handed to that
// thread before it is handled.
class QuarvoLibShim : public ZEventHandlerHost {
public:
    // Sensor ids the events treat apart.
    static constexpr int kPhotogateTimerId = 221;
    static constexpr int kDigitalTimerId = 1129;
    static constexpr int kFirstGateId = 266;
    static constexpr int kSecondGateId = 2055;
    static constexpr int kOutputVoltageSensorId = 20300;
    static constexpr int kOutputCurrentSensorId = 20305;
    // Interface types the events treat apart.
    static constexpr int kMultiPortInterfaceType = 22;
    static constexpr int kSignalGeneratorInterfaceType = 1051;
    static constexpr int kTrundleInterfaceType = 1029;
    static constexpr int kOnBoardInterfaceType = 23;
    // The page's port codes of the multi-port interface: its analog
    // channels at positions 2 and 3, and its digital ports.
    static constexpr int kFirstAnalogPortCode = 98;
    static constexpr int kSecondAnalogPortCode = 99;
    static constexpr int kDigitalPortCode = 198;
    static constexpr int kDisconnectRemovalDelayMs = 500;
    // Sensors shown as connected, which are taken off their interfaces when
    // their connection drops; and the channel type of digital ports.
    static constexpr int kShownAsConnectedSensorGroup = 6;
    static constexpr int kDigitalChannelType = 1;

    // Sets the display templates and number texts, then starts on the
    // process's hardware manager, which it creates (nothing more when one
    // runs already).
    QuarvoLibShim();
    // The same start on a hardware root made elsewhere, which the shim does
    // not own, and the datasheets it describes its sensors with (the
    // process's when null).
    explicit QuarvoLibShim(Drosk::IDrosk& hardware, const ZDatasheetDatabase* datasheets = nullptr);
    ~QuarvoLibShim() override;
    QuarvoLibShim(const QuarvoLibShim&) = delete;
    QuarvoLibShim& operator=(const QuarvoLibShim&) = delete;

    // Back to the state of a new workbook: the signal-generator record
    // unbound and at its defaults, the hardware reset (whose events remove
    // the records), the suppressed sensors and the remembered device states
    // forgotten.
    void Reset();

    // ---- State ----
    // Set at the end of the start and by the manager's reset notice; the
    // manager's SensorQuery is answered with its negation.
    bool IsStarted() const { return m_started; }
    // The hardware root the shim subscribed to; null when it started on none.
    Drosk::IDrosk* GetHardware() const { return m_hardware; }
    // Held by the start, the reset and the free-channel listing.
    QMutex& GetStartLock() { return m_startLock; }
    const QList<QLSSensor*>& GetSensorRecords() const { return m_sensors; }
    const QList<QLSMeasurement*>& GetMeasurementRecords() const { return m_measurements; }
    const QList<QLSSensor*>& GetChannelWaitList() const { return m_channelWaitList; }
    QLSSigGenOutput& GetSigGenOutput() { return *m_sigGenOutput; }
    int GetDigitalPortCount() const { return m_digitalPortCount; }
    bool AreSensorsLocked() const { return m_sensorsLocked; }
    void SetSensorsLocked(bool locked) { m_sensorsLocked = locked; }
    // Whether the 500 ms removal timer runs.
    bool IsRemovalPending() const;

    // ---- Page events ----
    // "SensorsAreZeroable": 1 when a recorded sensor supports zero-on-start
    // and is connected and turned on.
    void NotifySensorsZeroable();
    // "OutputIgnored" naming the output.
    void NotifyOutputIgnored(Drosk::IOutput& output);
    // "./images/" and the file name of the interface's image; empty when it
    // has none.
    static QString GetInterfaceIconPath(int interfaceType, int subtype);

    // ---- Look-ups ----
    // The first record of the sensor whose partner is null: a gate that
    // joined a combined sensor is never found.
    QLSSensor* FindSensorRecord(const QUuid& sensorId) const;
    QLSMeasurement* FindMeasurementRecord(const QUuid& sensorId, const QUuid& measurementId) const;
    QLSMeasurement* FindMeasurementRecordById(const QUuid& sensorId, int measurementId) const;
    // True when at least one sensor that supports zero-on-start zeroed.
    bool ZeroAllSensors();
    // The first connected, turned-on calibratable sensor (on the interface
    // unless its uuid is null) not yet recommended on its interface type.
    bool FindSensorRecommendedForCalibration(const QUuid& interfaceId, QUuid& sensorId, int& id);
    // False when the manager has no sensor of that uuid.
    bool RememberSensorCalibrated(const QUuid& sensorId);
    // No adapter-configuration request is raised for the sensor until the
    // next reset.
    void SuppressConfigurationRequest(const QUuid& sensorId);
    bool HasSensorOnInterfaceType(int interfaceType) const;
    // A recorded turned-on sensor of that id on an interface of that type,
    // or on any interface for kAnyInterfaceType.
    bool HasSensorOfType(int sensorId, int interfaceType) const;
    static constexpr int kAnyInterfaceType = -1701;
    // The value of the measurement's two-point calibration line at x; 0
    // without a calibration or when a point is missing.
    static double EvaluateTwoPointLine(const QuarvoMeasurement* calibration, double x);
    // The line through (input1, value1) and (input2, value2) at x; NaN when
    // the two inputs are equal, as no line passes through them.
    static double ValueOnTwoPointLine(double value1, double input1, double value2, double input2, double x);

    // ---- Sensor requests of the page ----
    // The operations with a reply write its result themselves; a params
    // object without the keys an operation reads, of their kinds, leaves the
    // result null and changes nothing.
    static bool IsTimerSensorId(int sensorId);
    void GetOneSample(bool qualifyNames, bool withCalibration, JSONRPCResponse& reply);
    void EnumerateISEMeasurements(const QLSSensor& record, JSONRPCResponse& reply);
    void GetMeasurementSamples(const JsonObject& params, JSONRPCResponse& reply);
    bool AppendMeasurementEntries(Drosk::ISensor& sensor, bool calibratableOnly, JsonArray& entries) const;
    void GetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply);
    void SetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply);
    void SetSensorsLocked(const JsonObject& params, JSONRPCResponse& reply);
    bool SetSensorGain(Drosk::ISensor* sensor, int gainValue);
    bool SetSpeedOfSound(Drosk::ISensor* sensor, double value);
    bool DismissDatasheetSelection(const QUuid& sensorId);
    bool DismissAdapterChannel(int channelCode, bool fromHomeScreen);
    bool IsAdapterDismissed() const { return m_adapterDismissed; }
    bool ConfigureISEMeasurement(const QLSSensor& record, int disableId, int enableId);
    bool GetTimerProperties(const QUuid& sensorId, QVector<double>& values) const;
    bool SetTimerProperties(int sensorId, const QUuid& sensorUuid, const QVector<double>& values);
    // Refuses a row or column outside the 3 x 5 table, setting nothing.
    bool SetTimingConfiguration(const QUuid& sensorId, int row, int column, int mode);
    bool HasSensorWithMeasurement(int interfaceType, int measurementId) const;
    // The first present constant of the sensor (for 2033 and 2090 only
    // measurement 102): its value and name.
    static bool GetSensorConstantValue(const Drosk::ISensor& sensor, double& value, QString& name);
    // Whether the sensor offers that constant for editing: sensors 2033 and
    // 2090 offer only their constant 102.
    static bool OffersConstant(int sensorId, int measurementId);
    // The constant kind of the speed of sound.
    static constexpr int kSpeedOfSoundConstant = 1;

    // ---- Sensor and channel lists ----
    static bool IsCalibratableSensor(int sensorId);
    static bool IsConfigurableSensor(const Drosk::ISensor& sensor);
    void GetSensorAndChannelList(bool allMeasurements, bool calibratableMeasurements, bool getConfigInfo,
                                 const QUuid& interfaceId, JSONRPCResponse& reply);
    void GetHardwareChannels(bool checkDigital, bool checkAnalog, JSONRPCResponse& reply);
    void AddFreeChannelLists(bool checkDigital, bool checkAnalog, JsonObject& out);
    bool HasSensors(bool connectedOnly, const QUuid& ignoreInterface) const;
    void GetAssociatedSensorList(JsonArray& out) const;
    void GetUnconfiguredTimerSensors(JSONRPCResponse& reply) const;

    // ---- Sensor configuration object ----
    void GetSensorConfigInfo(const QUuid& sensorId, const QString& rateFormat, JSONRPCResponse& reply);
    static int GetCapCoefficientGroup(const Drosk::ISensor& sensor);

    // ---- Adapters and channels configured as sensors ----
    // A channel with its position in its interface's channel list.
    struct PlacedChannel {
        Drosk::IInterfaceChannel* channel = nullptr;
        int position = 0;
    };
    using PlacedChannels = QVector<PlacedChannel>;
    // The first interface of type 1 and the first of type 22.
    Drosk::IInterface* FindDigitalAdapter() const;
    Drosk::IInterface* FindMultiPortInterface() const;
    // The datasheet's "NumInputs" of the sensor id; 1 without one.
    int GetSensorInputCount(int sensorId) const;
    bool ConfigureAdapterAsSensor(QLSSensor& record, int sensorId, int gainValue, bool useLaserSwitch,
                                  QUuid& created);
    // Port codes: 98 and 99 the analog channels at positions 2 and 3 of the
    // multi-port interface, 198 its digital ports.
    bool ConfigureChannelAsSensor(int portCode, int sensorId, int gainValue, QUuid& created);
    bool CreateSensorOnChannels(Drosk::IInterface& interface, QLSSensor* record, int sensorId,
                                const PlacedChannels& candidates, int start, bool useLaserSwitch, QUuid& created);
    bool SelectGateChannels(const Drosk::ISensor& gate, const QDomElement& element, const PlacedChannels& candidates,
                            int inputCount, QVector<Drosk::IInterfaceChannel*>& chosen, Drosk::ISensor*& otherGate);
    static PlacedChannels CollectSensorChannels(const Drosk::IInterface& interface, const Drosk::ISensor* sensor,
                                                bool all);
    bool PlacePendingSensor(Drosk::IInterfaceChannel& channel);
    bool LinkGateSensors(QLSSensor& gate, QLSSensor& partner);
    void RestoreOutputSensor(Drosk::IOutput& output, int sensorId, int channelIndex, bool on);

    // ---- Sensor stashes: where hand-configured sensors sat before a
    // workbook change, to be re-created when their hardware reports back ----
    struct SensorStash {
        int sensorId = 0;
        bool digital = false;
        bool adapterPlacement = false;
        bool laserSwitch = false;
        int channelIndex = 0;
        int channelCount = 1;
        QVector<double> constantValues;
        int gainIndex0 = 0;
        int gainIndex1 = 0;
        int channelKind = 0;
    };
    struct ChannelMapEntry {
        int interfaceType = 0;
        QList<SensorStash> stashes;
    };
    // Keyed by the interface's uuid: the interfaces are gone after the
    // reset, and matching is by the stored type alone.
    using ChannelMap = QMap<QUuid, ChannelMapEntry>;
    const ChannelMap& GetChannelMap() const { return m_channelMap; }
    void RebuildChannelMap();
    void AddChannelMapEntry(Drosk::ISensor& sensor, bool digital, int channelKind, int channelIndex, int channelCount,
                            bool adapterPlacement);
    void PruneChannelMap();
    bool RestoreAnalogSensors(Drosk::IInterface& interface);
    bool RestoreDigitalSensor(QLSSensor& record);
    bool RestoreSensorOnChannel(Drosk::IInterfaceChannel& channel);

    // Reads part 0 or 1 of a wireless device's name (waiting for the device
    // as long as it takes); empty on failure. The interface's BLE driver
    // answers unless another reader is set.
    using DeviceNameReader = std::function<QString(Drosk::IInterface& interface, int part)>;
    void SetDeviceNameReader(DeviceNameReader reader)
    {
        m_readDeviceName = reader ? std::move(reader) : DeviceNameReader(ReadDeviceNameFromDriver);
    }

    // ---- Sensor handler's settings and device commands ----
    // Nothing in the program writes samples to a file while it records.
    static bool IsWritingDataToFile() { return false; }
    // No rule moves a position sensor's zero: false, so that its
    // calibration reports failure rather than success.
    bool SetPositionOffset(Drosk::ISensor* sensor, double offset);
    // The counter's beeps on the sensor's interface; with the null uuid on
    // the interface of every counter sensor, true when one took it.
    bool SetCounterBeepsEnabled(const QUuid& sensorId, bool enabled);
    static constexpr int kCounterSensorId = 2079;

    // ---- Delegate targets ----
    void OnMeasurementAdded(Drosk::IDrosk& sender, Drosk::MeasurementAddedEventArgs& args);
    void OnMeasurementRemoved(Drosk::IDrosk& sender, Drosk::MeasurementRemovedEventArgs& args);
    void OnSensorAdded(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorRemoved(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorConnected(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorDisconnected(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorTurnedOnOrOff(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnSensorConfigurationRequested(Drosk::IDrosk& sender, Drosk::SensorEventArgs& args);
    void OnInterfaceAdded(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args);
    void OnInterfaceRemoved(Drosk::IDrosk& sender, Drosk::InterfaceRemovedEventArgs& args);
    void OnInterfaceConnected(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args);
    void OnInterfaceDisconnected(Drosk::IDrosk& sender, Drosk::InterfaceEventArgs& args);
    void OnOutputEnabled(Drosk::IOutput& sender, Drosk::OutputChangedEventArgs& args);
    void OnOutputDisabled(Drosk::IOutput& sender, Drosk::OutputChangedEventArgs& args);
    void OnAccessoryChanged(Drosk::IDrosk& sender, Drosk::AccessoryChangedEventArgs& args);
    void OnSensorQuery(Drosk::IDrosk& sender, Drosk::SensorQueryEventArgs& args);
    void OnChannelConnected(Drosk::IDrosk& sender, Drosk::ChannelEventArgs& args);
    void OnChannelDisconnected(Drosk::IDrosk& sender, Drosk::ChannelEventArgs& args);
    void OnHardwareReset(Drosk::IDrosk& sender);
    void OnHardwareRestored(Drosk::IDrosk& sender);
    void OnConnectAndHarvestDataQuery(Drosk::IDrosk& sender, Drosk::ConnectAndHarvestDataQueryEventArgs& args);
    void OnHarvestDataProgress(Drosk::IDrosk& sender, Drosk::HarvestDataProgressEventArgs& args);
    void OnTimerElapsed(ZTimer& timer, ZTimerElapsedEventArgs& args);

private:
    void Construct();
    void StartHardware(Drosk::IDrosk* hardware);

    // The records and the timer belong to the shim's thread. An event raised
    // on another thread is posted there with a copy of its record (the
    // raiser's own is gone by then); answers whether it was handed on.
    template <class Sender, class Args>
    bool HandOnToHomeThread(void (QuarvoLibShim::*handler)(Sender&, Args&), Sender& sender, Args& args)
    {
        if (IsOnHomeThread())
            return false;
        PostToHomeThread([this, handler, &sender, copy = Args(args)]() mutable { (this->*handler)(sender, copy); });
        return true;
    }
    bool IsOnHomeThread() const;
    // Runs the work on the shim's thread if the shim still exists then;
    // without a message queue there the work is dropped with a log line,
    // never run on the wrong thread.
    void PostToHomeThread(std::function<void()> work);

    // The first measurement record that matches and belongs to a record of
    // the sensor.
    QLSMeasurement* FindMeasurementRecordWhere(const QUuid& sensorId,
                                               const std::function<bool(const Drosk::IMeasurement&)>& matches) const;
    QLSSensor* FindRecordOfSensor(const Drosk::ISensor* sensor) const;
    QLSSensor* FindRecordByUuid(const QUuid& sensorId) const;
    void AddSensorRecord(Drosk::ISensor& sensor, bool fromAddition);
    void DeleteSensorRecord(QLSSensor* record);
    bool QualifiesForDelayedRemoval(const Drosk::ISensor& sensor) const;
    void SetOutputSensorsActive(bool active);
    QString ReadHarvestName(Drosk::IInterface& interface);
    QLSSensor* FindPartneredGate(const Drosk::ISensor& other) const;
    static Drosk::IOutput* FirstCartAccessory(const Drosk::IInterface& interface);
    // What the shim needs of a removed or disconnected interface, read while
    // the interface exists: an event raised on another thread is handled
    // later, when the manager may have deleted the interface and its
    // sensors.
    struct RemovedInterface {
        // Compared with the bound generator, never followed.
        QVector<const Drosk::IOutput*> outputs;
        // A cart's fan or motor; null otherwise.
        QUuid cartAccessoryId;
        int cartAccessoryType = 0;
    };
    // A sensor a disconnection takes off, as its channel held it.
    struct DisconnectedSensor {
        QUuid sensorId;
        // Compared with the sensor's channels then, never followed.
        const Drosk::IInterfaceChannel* channel = nullptr;
        // Leaves the digital adapter rather than its channel.
        bool digital = false;
    };
    struct DisconnectedInterface {
        QUuid interfaceId;
        int type = 0;
        RemovedInterface gone;
        QVector<DisconnectedSensor> sensors;
    };
    static RemovedInterface DescribeRemovedInterface(const Drosk::IInterface& interface);
    DisconnectedInterface DescribeDisconnectedInterface(const Drosk::IInterface& interface) const;
    void ForgetRemovedInterface(const RemovedInterface& removed);
    void ForgetDisconnectedInterface(const DisconnectedInterface& disconnected);
    void ClearDisconnectedSensors(const DisconnectedInterface& disconnected);
    void ReportCartAccessoryGone(const RemovedInterface& cart);
    // At once on the shim's thread, else posted there.
    void RunOnHomeThread(std::function<void()> work);

    QMutex m_startLock;
    QList<QLSMeasurement*> m_measurements;
    QList<QLSSensor*> m_sensors;
    QList<QLSSensor*> m_channelWaitList;
    ChannelMap m_channelMap;
    QList<QUuid> m_suppressedSensors;
    std::unique_ptr<QLSSigGenOutput> m_sigGenOutput;
    int m_digitalPortCount = 0;
    std::atomic<bool> m_sensorsLocked{false};
    bool m_adapterDismissed = false;
    std::atomic<bool> m_started{false};
    // Recursive: a device-name read that waits may let a further offer in
    // on the same thread.
    QMutex m_harvestLock{QMutex::Recursive};
    QMap<QString, QVector<int>> m_calibratedIds;
    QList<QUuid> m_removalQueue;
    // Recursive: removing a sensor may raise its disconnection inside the timer.
    QMutex m_removalLock{QMutex::Recursive};
    std::unique_ptr<ZTimer> m_timer;

    Drosk::IDrosk* m_hardware = nullptr;
    const ZDatasheetDatabase* m_datasheets = nullptr;
    QThread* m_homeThread = nullptr;
    static QString ReadDeviceNameFromDriver(Drosk::IInterface& interface, int part);
    DeviceNameReader m_readDeviceName = ReadDeviceNameFromDriver;
};

// The qualifier view models put after a sensor's or measurement's name: its
// channel text, or its wireless device id, after a comma; empty without a
// sensor.
QString GetMeasurementLabelWithUnits(const Drosk::ISensor* sensor);
