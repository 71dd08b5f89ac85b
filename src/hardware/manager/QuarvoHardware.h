#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/events/ZEventHandlerHost.h"
#include "data/repository/ISummaryHardware.h"
#include "experiment/ZDerivativeSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/HardwareSettingsLoad.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/usb/UsbDriverMgr.h"

class QDomDocument;
class HardwareIdleThread;
class ISensorChannelIDAcquirer;
class USBToSerialDriver;
class IDigitalHub;
class QuarvoDigitalInterface;
class QuarvoInterface;
class QuarvoInterfaceChannel;
class QuarvoMeasurement;
class QuarvoOutput;
class QuarvoSensor;
class ZDatasheetDatabase;
class ZTimer;
struct ZTimerElapsedEventArgs;

// The hardware manager: the only implementation of the hardware root. It
// registers interfaces as they are found, keeps sensors without hardware,
// polls for connections and samples, starts and stops sampling on all
// interfaces together, raises the hardware events, and saves and restores
// the hardware set-up of a workbook. Lives on the data-engine thread.
//
// Polling runs either from three collection timers on the event loop of the
// thread that starts them (the data-engine thread in production), or on the
// manager's own idle thread. The main mutex guards the interface list during
// the polls; the registries are used only on the polling and data-engine
// threads.
//
// Detection (USB, serial and wireless arrivals, serial probing, matching)
// lives in detection/; the device layers install the driver managers,
// scanners and probes it asks.
class QuarvoHardware final : public Drosk::IDrosk,
                             public IInterfaceHost,
                             public UsbDriverEventHandler,
                             public ISerialPortEventHandler,
                             public ZEventHandlerHost,
                             public ISummaryHardware {
public:
    // Without the idle thread (noIdleThread true) nothing is polled until
    // StartCollectionTimers.
    explicit QuarvoHardware(bool noIdleThread = true);
    ~QuarvoHardware() override;

    // ---- The one instance ----
    // Creates the instance unless one exists, and binds an existing data
    // repository to it.
    static void CreateInstance(bool noIdleThread);
    // Null before CreateInstance and after DestroyInstance.
    static QuarvoHardware* Instance();
    // Unbinds the repository, then deletes the instance.
    static void DestroyInstance();
    static bool IsRunning();

    // ---- Interface classes ----
    // Makes a disconnected interface object of a type (and sub-type); the
    // layers that own the interface classes register their makers.
    using InterfaceMaker = std::function<QuarvoInterface*(int type, int subtype)>;
    // For every type from firstType to lastType; a later registration
    // replaces an earlier one.
    static void RegisterInterfaceMaker(int firstType, int lastType, InterfaceMaker maker);
    static void ClearInterfaceMakers();

    // The standard hardware types: the wired sensor-bus and wireless families
    // (3-8, 13, 16, 17, 18, 21, 22, 25, 26, 28, 29, 30 and 1024-1279).
    static bool IsStandardType(int type);

    // Raises SensorSupportQuery (preset true) and answers it; interfaces ask
    // before they build a sensor.
    bool IsSensorSupported(int sensorId) override;
    // What SetAuxiliaryFlag stored; every measurement copies it when a run
    // starts.
    bool GetAuxiliaryFlag() const { return m_auxiliaryFlag; }

    // ---- The operations of the hardware root the manager answers itself ----
    int QueryReserved() override;
    bool SetConfigurationId(const QUuid& id) override;
    bool ClearConfigurationId() override;
    QUuid GetConfigurationId() const override;
    bool IsInterfaceTypeSupported(int type) override;
    QUuid GetDefaultConfigurationId() const override;
    QUuid SetDefaultConfigurationId(const QUuid& id) override;
    QVector<Drosk::ISensor*> GetReservedListA() const override;
    QVector<Drosk::ISensor*> GetReservedListB() const override;
    QVector<Drosk::ISensor*> GetReservedListC() const override;
    void SetAuxiliaryFlag(bool flag) override;
    bool IsStandardHardwareType() const override;
    QString SetLabelTextD(const QString& text) override;
    QString SetLabelTextE(const QString& text) override;
    // The name of an empty sensor slot, "%1" standing for the slot; empty
    // until the host sets it.
    static QString GetLabelTextD();
    static QString GetLabelTextE();
    QString SetLabelTextA(const QString& text) override;
    QString SetLabelTextB(const QString& text) override;
    QString SetLabelTextC(const QString& text) override;
    QString GetLabelTextA() const override;
    QString GetLabelTextB() const override;
    QString GetLabelTextC() const override;
    void GetBuiltInSensorIds(QVector<int>& ids) override;
    void ReservedOperationA() override;
    bool RestoreStashedUsbDevices() override;
    bool RememberName(const QString& name) override;
    bool ForgetName(const QString& name) override;
    bool HasName(const QString& name) const override;
    int ReservedOperationB() override;
    void ReservedOperationC() override;

    // ---- Operations that reach hardware objects; they give the empty answer
    // until interfaces, sensors and drivers exist ----
    int StartSampling(bool quiet) override;
    int StopSampling(bool raise, bool quiet) override;
    bool IsSampling() const override;
    QDateTime GetSamplingStartTime() const override;
    bool ExportLoggedDataForSensors(const QVector<Drosk::ISensor*>& sensors, bool flag) override;
    bool HasMultipleWirelessInterfaces() override;
    Drosk::IInterface* AddInterface(Drosk::IInterface* interface, const Drosk::SensorChannelMap& sensors) override;
    Drosk::IInterface* CreateInterface(int type, int subtype) override;
    Drosk::IInterface* ConnectWirelessDevice(int type, int subtype, const QString& deviceName, bool useMatcher,
                                             int mode) override;
    Drosk::IOutput* CreateAccessory(int type, Drosk::IInterface* interface, int extra) override;
    bool SetInterfaceMode(int mode, Drosk::IInterface* interface, int extra) override;
    bool ApplyInterfaceMode(int mode, Drosk::IInterface* interface, int extra) override;
    void DetachInterfaceSensors(Drosk::IInterface* interface, Drosk::SensorChannelMap sensors,
                                bool keepDetached) override;
    void RemoveInterface(Drosk::IInterface* interface, bool reset, bool keepDetached) override;
    Drosk::ISensor* AddUnconnectedSensorFromXml(const QDomElement& element) override;
    Drosk::ISensor* AddUnconnectedSensorForward(int id) override;
    bool RemoveConnectedSensor(Drosk::ISensor* sensor, bool keep, int extra) override;
    bool RemoveSensor(Drosk::ISensor* sensor, bool keep, int extra) override;
    bool RemoveSensorByUuid(const QUuid& id) override;
    bool ReattachSensorToChannels(Drosk::ISensor* sensor, Drosk::IInterface* interface,
                                  QVector<Drosk::IInterfaceChannel*> channels) override;
    bool ReattachSensor(Drosk::ISensor* sensor) override;
    bool DetachAccessory(Drosk::IOutput* accessory, bool keep, int extra) override;
    bool RemoveAccessoryByUuid(const QUuid& id) override;
    int ReattachAccessory(Drosk::IOutput* accessory) override;
    QVector<Drosk::IInterface*> GetInterfaces() const override;
    Drosk::IDigitalInterface* GetDigitalInterface() override;
    QVector<Drosk::ISensor*> GetSensors() const override;
    bool AreAllSensorsOff() const override;
    bool IsSensorKnown(const QUuid& id, Drosk::ISensor* sensor) const override;
    QVector<Drosk::ISensor*> GetInterfaceSensors() const override;
    QVector<Drosk::ISensor*> GetSwitchedOnInterfaceSensors() const override;
    QVector<Drosk::ISensor*> GetNonDigitalInterfaceSensors() const override;
    QVector<Drosk::ISensor*> GetNonDigitalSensors() const override;
    QVector<Drosk::ISensor*> GetPlainAnalogSensors() const override;
    QVector<Drosk::ISensor*> GetUnconnectedSensors() const override;
    Drosk::ISensor* FindSensorById(int id) const override;
    Drosk::ISensor* FindSensorByUuid(const QUuid& id) const override;
    Drosk::IMeasurement* FindMeasurementByUuid(const QUuid& id) const override;
    Drosk::IOutput* FindOutputByUuid(const QUuid& id) const override;
    Drosk::IInterface* FindInterfaceByUuid(const QUuid& id) const override;
    Drosk::IInterface* FindInterfaceByConnectionId(const QString& connectionId) const override;
    QVector<Drosk::IMeasurement*> GetMeasurements() const override;
    Drosk::IFrameMode* GetFrameMode() const override;
    void ProbeSerialPorts() override;
    void PauseDetection(bool paused, bool removeRestored) override;
    void SetRemoveRestoredSensors(bool remove) override;
    void ResumeDetection() override;
    int LoadSettings(const QDomElement& element) override;
    int SaveSettings(QDomElement& element) override;
    void RestoreHardware() override;
    bool IsRestoredSensorName(const QString& name) const override;
    bool HasTwinSensors(int& id) const override;
    bool TwinSensorsOnDifferentInterfaces(int& id) const override;
    Drosk::IInterfaceChannel* FindFreeChannel(int kind) const override;
    Drosk::IInterfaceChannel* FindFreeDigitalChannel() const override;
    QVector<Drosk::IInterfaceChannel*> GetChannelsWithSensorId(int id) const override;
    QVector<Drosk::IInterfaceChannel*> GetChannelsOfSensor(Drosk::ISensor* sensor) const override;
    bool AnyInterfaceBusy() const override;
    void SetOutputLevel(Drosk::IInterface* interface, double level) override;
    bool NeedsPhotogateSpacing(const QVector<Drosk::IInterfaceChannel*>& channels, int sensorId, int measurementId,
                               double* spacing) override;
    QVector<Drosk::IInterfaceChannel*> GetChannelsWithProbe(Drosk::IProbe* probe) const override;
    QVector<Drosk::IInterfaceChannel*> FindChannelOfOutput(Drosk::IOutput* output) const override;
    QVector<Drosk::IOutput*> GetOutputsOfType(int type, QVector<Drosk::IInterface*>& interfaces) const override;
    void DeleteDigitalInterface() override;
    void GetDeviceList(Drosk::IInterface* filter, QVector<Drosk::DeviceRecord>& devices) override;
    bool HasWirelessDongle() override;
    int StartWirelessDiscovery() override;
    int StopWirelessDiscovery() override;
    int GetWirelessScanResult() override;
    bool ReleaseAllUsbDevices() override;
    bool HasInterfaceType24() const override;
    bool ResyncWirelessTime() override;
    bool IsOutputType5On() const override;
    void PollForConnections() override;
    void StartCollectionTimers() override;
    void StopCollectionTimers() override;
    bool AreCollectionTimersActive() const override;
    bool DetachSensor(Drosk::ISensor* sensor, bool keep) override;
    bool AddDigitalSensor(Drosk::IInterfaceChannel* channel) override;
    Drosk::ISensor* AddSensorById(int id) override;
    void ReletterWirelessInterfaces(Drosk::IInterface* interface, bool relabel) override;
    void SuspendIdlePolling() override;
    void ResumeIdlePolling() override;
    IDerivativeSettings* GetDerivativeSettings() override;
    int CopyDerivativeSettings(IDerivativeSettings& settings) override;

    // ---- IInterfaceHost: what the interfaces ask besides ----
    // Recomputes the sensor time offsets, then hands both sensors to every
    // interface.
    void OnSensorsChanged(QuarvoSensor* attached, QuarvoSensor* detached) override;
    QuarvoSensor* FindUnconnectedSensorById(int sensorId) const override;
    // The digital hub; without create null while there is none.
    IDigitalAdapterPorts* GetDigitalAdapter(bool create) override;
    void CopyInterfaceList(std::vector<QuarvoInterface*>& interfaces) const override;
    // The manager keeps no list of USB drivers yet: none is unused, none is
    // stashed.
    void GetUnusedDrivers(std::vector<UsbDriver*>& drivers) const override;
    // Every driver manager is asked to release it, the manager listening.
    bool ReleaseUsbDriver(UsbDriver* driver) override;
    bool FindStashedDriver(const QString& deviceName) override;
    void SetInterfaceBeingConnected(QuarvoInterface* interface) override;
    bool IsConnectingInterface() const override { return m_interfaceBeingConnected != nullptr; }
    bool RunsWithoutIdleThread() const override { return m_noIdleThread; }
    // The second detection flag: set while a workbook is written, so
    // interfaces leave placeholder sensors out of their settings.
    bool IsWorkbookSaveFlagSet() const override { return m_removeRestoredSensors; }
    // Label texts A and B.
    QString GetDirectUsbAddressText() const override;
    QString GetNoDeviceAddressText() const override;

    // ---- Operations the manager adds ----
    // Staggers the first sample times of the sensors within a sample period.
    void UpdateSensorTimeOffsets();
    bool SetAllSamplePeriods(double seconds);
    // The data poll: interfaces deliver their samples, frames are released
    // and ended.
    void PollForData();

    // ---- UsbDriverEventHandler, ISerialPortEventHandler ----
    // Every arrival restarts a running count to HardwareResetComplete. A USB
    // device is classified into an interface type, a wireless sensor on a
    // cable identified, and the device attached to the interface being
    // connected, a matched or free one of its type, or a new one.
    void OnUsbDeviceArrived(UsbDriver* driver) override;
    // Interfaces on the device lose it; those that do not stay registered
    // when disconnected are deleted with their sensors.
    void OnUsbDeviceRemoved(UsbDriver* driver) override;
    // A USB-serial bridge's port goes to a disconnected bridge interface or
    // a new one; its removal only disconnects.
    void OnSerialPortArrived(ISerialPort* port) override;
    void OnSerialPortRemoved(ISerialPort* port) override;
    // 12 and 27 by vendor, the product table for the own vendor, else 0.
    static int InterfaceTypeOfUsbDevice(const UsbDriver& device);
    // Whether the device may connect: true without logged data to ask
    // about (asked false), else the answer of ConnectAndHarvestDataQuery.
    // Holding Shift counts as stored data.
    bool AskConnectAndHarvest(Drosk::IInterface* interface, bool poll, bool* asked);
    // The serial lines of the USB-serial bridge devices present, which
    // ProbeSerialPorts probes.
    const QVector<ISerialPort*>& GetSerialPortList() const { return m_serialPortList; }

    // ---- Wireless devices ----
    // The interface type a classic Bluetooth device's name stands for; 0
    // for a device that is not listed.
    static int InterfaceTypeFromDeviceName(const QString& name);
    // The registered cart with this address, else the best scoring
    // disconnected one (10 for the reported accessory, 7 for holding one of
    // that kind, 5 more for the sub-type); null when none scores.
    QuarvoInterface* ChooseCartInterface(int subtype, const QString& deviceName, int accessory);
    // The interface a wireless device arriving over the USB link is; failed
    // when the match found none.
    QuarvoInterface* ConnectOverBleLink(int type, int subtype, const QString& deviceName, int accessoryType,
                                        const ISensorChannelIDAcquirer* acquirer, bool& failed);
    // Walks the advertised devices that are connected but have no driver,
    // finding or making their interfaces and connecting them; at most two
    // per call (the connection poll calls it).
    void ReconnectWirelessDevices();
    // A USB device of a product some interface type maps to, present and
    // held by no interface, is released so that the next scan reports it
    // again and it attaches to the new interface.
    bool ReofferUsbDevice(QuarvoInterface& interface);

    // ---- ISummaryHardware ----
    int GetSensorId(const Drosk::ISensor* sensor) const override;
    bool IsSensorEnabled(const Drosk::ISensor* sensor) const override;
    bool IsFirstChannelInUse(const Drosk::ISensor* sensor) const override;
    // The manager has no cameras.
    QVector<Drosk::IVideoSensor*> GetKindFiveItems() const override { return {}; }

    // The frame mode every measurement's delivery buffer shares.
    QuarvoTriggerState& GetTriggerState() { return m_triggerState; }

    // ---- The interface registry ----
    // Makes the object of a type and applies the hardware-type filter unless
    // bypassed; does not register it.
    QuarvoInterface* CreateInterfaceOfType(int type, int subtype, bool bypassFilter);
    QuarvoInterface* CreateAndRegisterInterface(int type, int subtype, bool bypassFilter, bool placeholderName);
    // Drops every registered interface that is disconnected, does not ask to
    // stay and is not the digital hub.
    void RemoveUnusedInterfaces() override;
    void DiscardInterface(QuarvoInterface* interface, bool disconnect) override;
    // Made on first use (null while no maker for type 1 is registered);
    // with registerHub also appended to the interface list.
    IDigitalHub* GetDigitalHub(bool registerHub);
    // The digital timing service's sensor of custom timers; null without
    // one.
    QuarvoSensor* CustomTimerSensor() const;
    // The custom timers' readiness follows a device that came or went; the
    // service is made when missing.
    void RefreshDigitalChannels();
    bool HasDigitalHub() const { return m_digitalHub != nullptr; }
    void DeleteDigitalHub();
    int GetCurrentHardwareType() const { return m_currentHardwareType; }
    void SetCurrentHardwareType(int type) { m_currentHardwareType = type; }
    // A created interface of the type becomes the current hardware type;
    // types 1, 2, 11 and 14 never do.
    void NoteHardwareFamily(int type);
    // Wireless sensor interfaces: types 1024 to 1279.
    static bool IsWirelessSensorInterfaceType(int type) { return type >= 1024 && type <= 1279; }
    // The Version of the hardware settings last loaded; 0 when they had none.
    int GetLoadedSettingsVersion() const { return m_settingsLoad.version; }
    int GetVirtualWirelessSensorIndex() const { return m_virtualWirelessSensorIndex; }
    void SetVirtualWirelessSensorIndex(int index) { m_virtualWirelessSensorIndex = index; }
    QVector<QuarvoInterface*> GetInterfacesOfType(int type, bool onlyDisconnected) const;
    QVector<QuarvoInterface*> GetMatchableInterfaces(int type, bool skipConnected) const;

    // ---- Labels ----
    // Mode 1 after an interface was dropped, 2 after a wireless interface
    // connected, disconnected or was renamed, 0 otherwise.
    void AssignInterfaceLetters(int mode, bool force);
    void ApplyTrundleQualifiers(const QVector<QuarvoInterface*>& carts, bool several);
    void RefreshTrundleQualifiers();
    // Colours the carts red and blue when both kinds are present; false.
    bool AssignTrundleColours(QuarvoInterface* interface);
    // Gives the interface the label and announces its sensors' new names.
    void RenameInterface(QuarvoInterface* interface, const QString& label);

    // ---- Sensors ----
    QuarvoSensor* CreateSensorFromElement(const QDomElement& element) override;
    QuarvoSensor* CreateSensorById(int id);
    void AddUnconnectedSensor(QuarvoSensor* sensor) override;
    QuarvoSensor* TakeUnconnectedSensorById(int id) override;
    QuarvoSensor* TakeUnconnectedSensorByUuid(int id, const QUuid& uuid) override;
    QuarvoSensor* TakeUnconnectedSensorForChannel(int id);
    bool RemoveUnconnectedSensor(QuarvoSensor* sensor);
    QuarvoSensor* FindDisconnectedSensor(int id, int& interfaceIndex, int& channelIndex) const override;
    void ClearChannelSensor(int interfaceIndex, int channelIndex) override;
    void SetDetachedSensorChannels(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels) override;
    void ForgetDetachedSensor(QuarvoSensor* sensor) override;
    // Off the detached map, the unconnected list, the hub's remembered
    // ports and its timer records, and no longer the special sensor.
    void ForgetDeletedSensor(QuarvoSensor* sensor) override;
    // In the unconnected list or the detached map.
    bool IsListedSensor(const QuarvoSensor& sensor) const override;
    bool IsDetachedSensor(const QuarvoSensor* sensor) const { return m_detachedSensors.contains(const_cast<QuarvoSensor*>(sensor)); }
    bool RemoveDigitalSensor(Drosk::ISensor* sensor) override;
    QVector<double> GetAuxiliaryValues() const;
    // Raises the sensor's added events; a digital sensor or one with id 221
    // then asks to be configured, or waits for the end of a settings load.
    void RaiseSensorAdded(QuarvoSensor* sensor) override;
    // The unconnected sensors, then each interface's sensors in channel
    // order; the lists are filled in place so that the polls do not
    // allocate.
    void CollectAllSensors(std::vector<QuarvoSensor*>& sensors) const;
    void CollectInterfaceSensors(std::vector<QuarvoSensor*>& sensors) const;
    // The public measurements of the unconnected and interface sensors.
    void CollectAllMeasurements(std::vector<QuarvoMeasurement*>& measurements) const;
    // The same with the caller's working lists, which keep their storage
    // from poll to poll.
    void CollectAllSensors(std::vector<QuarvoSensor*>& sensors, std::vector<QuarvoSensor*>& channelSensors) const;
    void CollectAllMeasurements(std::vector<QuarvoMeasurement*>& measurements, std::vector<QuarvoSensor*>& sensors,
                                std::vector<QuarvoSensor*>& channelSensors) const;
    QuarvoSensor* GetSpecialSensor() const { return m_specialSensor; }
    // The datasheets sensors are made from; the process-wide database
    // unless another is given.
    void SetDatasheetDatabase(const ZDatasheetDatabase* database) { m_datasheets = database; }
    bool IsLoading() const { return m_loading; }
    bool IsIdleSuspended() const;

    // ---- Timing ----
    // The idle suspension ends this long after it began.
    static constexpr std::int64_t kIdleSuspensionMs = 3300000;
    static constexpr int kSuspendedKeepAliveMs = 240000;
    static constexpr int kKeepAliveMs = 15000;

private:
    friend class HardwareIdleThread;

    // The idle thread's loop; see HardwareIdleThread.
    void RunIdleLoop(HardwareIdleThread& thread);
    void OnConnectionTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void OnDataTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void OnStartupTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void SubscribeTimers(bool subscribe);
    bool IsTimerMode() const { return m_noIdleThread; }
    // Under the idle mutex: whether the interfaces' keep-alive is due now;
    // sets the next tick.
    bool RunKeepAliveTick(std::int64_t now);
    void SendKeepAlives();
    // Under the idle mutex: ends a timed suspension; true when one ended.
    bool ClearTimedSuspension();
    // Outside the idle mutex: IdleSuspendEnded, and in timer mode the timers
    // stop.
    void AnnounceSuspensionEnded();
    // The wireless clocks: raises WirelessTimeSyncComplete, resyncs when due.
    void CheckWirelessTimeSync();
    void RaiseFrameEvent(const std::vector<QuarvoMeasurement*>& measurements, bool started);
    void ReleaseFrame(const std::vector<QuarvoMeasurement*>& measurements);
    void EndFrameWhenComplete(const std::vector<QuarvoMeasurement*>& measurements);
    void ReportIdentifiedInterface(const std::vector<QuarvoMeasurement*>& measurements);
    // Held while the list of interfaces is walked: an interface removed
    // meanwhile (one may ask for its own removal inside its poll) is
    // deleted when the outermost walk ends.
    class InterfaceWalk {
    public:
        explicit InterfaceWalk(QuarvoHardware& hardware);
        ~InterfaceWalk();
        InterfaceWalk(const InterfaceWalk&) = delete;
        InterfaceWalk& operator=(const InterfaceWalk&) = delete;

    private:
        QuarvoHardware& m_hardware;
    };
    // Deletes an interface the manager let go, now or, during a walk of
    // the list, at its end. Its sensors whose data are still wanted go to
    // the unconnected list first.
    void DeleteInterface(QuarvoInterface* interface);
    // The kept sensors and accessories of an interface about to be deleted
    // let go of it and of its channels: they come back unconnected.
    void UnlinkKeptFrom(const QuarvoInterface& gone);
    // An interface removed and not kept detached: deleted at the end of the
    // next walk of the list (the remover may still be running inside it).
    void DeferInterfaceDeletion(QuarvoInterface* interface);
    void DeletePendingInterfaces();
    // Deletes the sensor once nothing of the manager's holds it
    // (ForgetDeletedSensor).
    void DestroySensor(QuarvoSensor* sensor);
    bool IsRegistered(const QuarvoInterface* interface) const { return m_interfaces.contains(const_cast<QuarvoInterface*>(interface)); }
    bool IsRejectedByFilter(int type) const;
    void RegisterCreatedInterface(QuarvoInterface* interface);
    void RemoveAllUnconnectedSensors();
    // Those whose data nobody still wants; the others stay unconnected.
    void RemoveDeletableUnconnectedSensors();
    // Whether one of the digital hub's channels of the sensor (the hub
    // made when missing) holds a sensor, a probe id or probes.
    bool HoldsUsedHubChannel(const QuarvoSensor& sensor);
    // In the unconnected list, the detached map, on the digital hub, or on
    // a channel of a registered interface.
    bool IsHeldElsewhere(const QuarvoSensor& sensor) const;
    void DeleteUnconnectedSensor(QuarvoSensor* sensor);
    // Takes the first unconnected sensor that matches out of the list.
    QuarvoSensor* TakeUnconnectedSensorWhere(const std::function<bool(const QuarvoSensor&)>& matches);
    // The one body of RemoveSensor and RemoveConnectedSensor.
    bool RemoveSensorBody(Drosk::ISensor* sensor, bool keep, bool connected);
    // Not keeping a remembered sensor deletes it; true when it did.
    bool ForgetRememberedSensor(QuarvoSensor* sensor, bool keep);
    // A digital sensor leaves the hub remembering its place, and comes back
    // to that place or the first free one.
    void TakeOffDigitalHub(QuarvoSensor& sensor);
    void PutBackOnDigitalHub(QuarvoSensor& sensor);
    void PlaceDigitalSensorOnHub(QuarvoSensor& sensor);
    // A new unconnected sensor of the id, announced added; it takes its
    // attach defaults first when asked, and reads its saved settings from
    // the element when one is given. Null for an id the datasheets do not
    // know.
    QuarvoSensor* AddUnconnectedSensorOfId(int id, const QDomElement* saved, bool attachDefaults);
    void TearDownInterfaces();
    // ---- Outputs and accessories ----
    // The outputs the interface's output channels hold, in channel order.
    static QVector<QuarvoOutput*> OutputsOf(const QuarvoInterface& interface);
    // OutputAttached {interface, false} for each of them.
    void AnnounceAttachedOutputs(QuarvoInterface& interface);
    // The registered interface one of whose channels is this one; the
    // channel itself is not read, as its interface may be gone.
    QuarvoInterface* FindRegisteredOwnerOfChannel(const Drosk::IInterfaceChannel* channel) const;
    void ReattachAccessoriesOf(const QuarvoInterface& interface);
    // Fans and motors leave as accessories; with keepDetached every other
    // output stays on the detached interface, which alone can hold it.
    void DropOutputsOfRemovedInterface(QuarvoInterface& interface, bool keepDetached);
    // "xxx-000" ending in the virtual wireless index, which then advances,
    // wrapping from 999 to 1.
    QString TakePlaceholderDeviceName();
    // ---- Settings load ----
    // Every interface's channel sensors leave, announced removed; the caller
    // keeps them alive until the load ends.
    void TakeAllChannelSensors(std::vector<std::unique_ptr<QuarvoSensor>>& taken);
    // The serial ports, the USB devices and the BLE scanners' devices no
    // driver holds.
    void ReleaseAllDevices();
    // Deletes the detached sensors and accessories (kept for a return that
    // will not come now) and the special sensor.
    void DeleteKeptSensorsAndAccessories();
    void LoadUnconnectedSensors(const QDomElement& holder);
    // LoadSettings without the computer's own interface made again.
    void LoadSettingsElement(const QDomElement& element);
    // The interface the element made; null when none was kept.
    QuarvoInterface* LoadInterfaceElement(const QDomElement& element);
    // The start-up check, run again after every load and restore: a
    // missing on-board interface (type 23) is made again, from the settings
    // it was last loaded with (its sensors, their identifiers) when there
    // are any, else empty; then every channel left without a sensor takes
    // the one of the first settings loaded (the program's default set-up).
    void MakeOnBoardInterfaceIfMissing();
    void RememberOnBoardSettings(const QDomElement& element);
    QuarvoInterface* FindOnBoardInterface() const;
    // An interface's element kept beyond the load that read it, with the
    // settings version of that load.
    struct RememberedInterfaceElement {
        RememberedInterfaceElement() = default;
        RememberedInterfaceElement(const QDomElement& element, int loadedVersion);
        std::unique_ptr<QDomDocument> document;
        int version = 0;
    };
    // Loads the remembered element as a load would, at its version.
    void LoadRememberedElement(const RememberedInterfaceElement& remembered,
                               const std::function<void(const QDomElement&)>& load);
    void NameRestoredWirelessInterface(QuarvoInterface& interface);
    void ConfigureRestoredSensors();
    const ZDatasheetDatabase& Datasheets() const;
    // The sensor's datasheet marks the measurement as a gate spacing.
    bool DatasheetMarksPhotogateSpacing(int sensorId, int measurementId) const;
    void AppendInterfaceSensors(std::vector<QuarvoSensor*>& sensors, std::vector<QuarvoSensor*>& channelSensors) const;
    // ---- Detection ----
    // An arrival restarts a running count to HardwareResetComplete.
    void NoteDeviceArrival();
    // Raised only when it has subscribers.
    void RaiseInterfaceEvent(ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&>& event, QuarvoInterface* interface);
    // Appended to the list and lettered; announcing it is the caller's.
    void AppendDetectedInterface(QuarvoInterface* interface);
    // For each channel with a sensor or a probe: the sensor's event, then
    // the channel's.
    void AnnounceInterfaceChannels(QuarvoInterface& interface, bool connected);
    // Serial interfaces whose device stopped answering lose their port and
    // stay registered.
    void DropSilentSerialInterfaces();
    QuarvoInterface* FindInterfaceOnSerialPort(const ISerialPort* port) const;
    // Gives the port to a registered interface of the type that has none, or
    // to a new one; false when the type filter refuses it.
    bool AttachProbedPort(ISerialPort& port, int type);
    void AddUsbSerialBridge(UsbDriver& device);
    // The bridge's serial line made for the device, out of the list; null
    // for another device.
    std::unique_ptr<USBToSerialDriver> TakeUsbSerialBridge(const UsbDriver& device);
    // A registered interface of the type without a USB driver (and, for
    // wireless sensors, without a Bluetooth driver).
    QuarvoInterface* FindInterfaceWithoutDriver(int type) const;
    // Attaches the device, registers it for a firmware check unless the
    // device is logging, and stops the interface's sampling.
    void AttachUsbDeviceForConnection(QuarvoInterface& interface, UsbDriver& driver);
    void ReuseInterfaceForUsbDevice(QuarvoInterface& interface, UsbDriver& driver);
    void CreateInterfaceForUsbDevice(int type, UsbDriver& driver);
    // SensorRemoved for each, then deleted.
    void DeleteChannelSensors(QuarvoInterface& interface);
    // A wireless interface matcher for a device of which several
    // disconnected interfaces could be the one; false when none was started.
    bool StartInterfaceMatcher(int type, int subtype, const QString& deviceName, int mode);
    // The first USB device no interface holds whose product is of the type,
    // as a record named with label text A.
    void AppendUnclaimedUsbDevice(int type, QVector<Drosk::DeviceRecord>& devices) const;
    // ConnectOverBleLink with the matcher's result.
    int MatchOverBleLink(int type, int subtype, const QString& deviceName, int accessoryType,
                         const ISensorChannelIDAcquirer* acquirer, QuarvoInterface*& matched);

    const ZDatasheetDatabase* m_datasheets = nullptr;
    QuarvoTriggerState m_triggerState{this};
    // What the sensors see of a settings load in progress.
    HardwareSettingsLoad m_settingsLoad;
    // Registry; the manager owns the interfaces and sensors.
    QVector<QuarvoInterface*> m_interfaces;
    QVector<QuarvoInterface*> m_detachedInterfaces;
    QVector<QuarvoSensor*> m_unconnectedSensors;
    QMap<QuarvoSensor*, QVector<Drosk::IInterfaceChannel*>> m_detachedSensors;
    QMap<QuarvoSensor*, int> m_digitalIndexes;
    // Detached accessories, each with the channel it left (null when it sat
    // on none); the manager owns them until they go back.
    QMap<QuarvoOutput*, Drosk::IInterfaceChannel*> m_detachedAccessories;
    QVector<QuarvoSensor*> m_restoredSensors;
    QuarvoSensor* m_specialSensor = nullptr;
    IDigitalHub* m_digitalHub = nullptr;
    // Made on first request; the hub hands it its transitions.
    std::unique_ptr<QuarvoDigitalInterface> m_digitalInterface;
    // Marked by an interface while it handles a connection request.
    QuarvoInterface* m_interfaceBeingConnected = nullptr;
    std::unique_ptr<ISerialportManagerList> m_serialPorts;
    // Whether this manager made the process-wide USB driver managers.
    bool m_ownsUsbDriverManagers = false;
    // The ports probed for the older serial models: the serial lines of the
    // USB-serial bridge devices present; entries may be null.
    QVector<ISerialPort*> m_serialPortList;
    std::vector<std::unique_ptr<USBToSerialDriver>> m_usbSerialBridges;
    // Interfaces removed while a poll walked the list; deleted after it.
    QVector<QuarvoInterface*> m_pendingDeletes;
    int m_walkDepth = 0;
    // Reused by every data poll, so that the poll does not allocate.
    std::vector<QuarvoMeasurement*> m_pollMeasurements;
    std::vector<QuarvoSensor*> m_pollSensors;
    std::vector<QuarvoSensor*> m_pollChannelSensors;

    // Flags.
    bool m_running = false;
    bool m_removingInterfaces = false;
    // Read by the idle thread.
    std::atomic<bool> m_sampling{false};
    bool m_timerCallbackBusy = false;
    bool m_noIdleThread = true;
    bool m_loading = false;
    std::atomic<bool> m_detectionPaused{false};
    std::atomic<bool> m_removeRestoredSensors{false};
    int m_virtualWirelessSensorIndex = 1;
    int m_connectionPollCount = 0;
    bool m_timeSyncPending = false;
    QDateTime m_samplingStartTime;

    // The main mutex: the polls hold it while they touch interfaces, and
    // interfaces they call may come back to the manager on the same thread.
    mutable std::recursive_mutex m_mainMutex;
    // The idle mutex guards the suspension state and the stop flag of the
    // idle thread; the wake condition is waited on with it held.
    mutable std::mutex m_idleMutex;
    std::condition_variable m_wake;
    bool m_idleSuspended = false;
    bool m_timedSuspension = false;
    std::int64_t m_suspensionDeadlineMs = 0;
    std::int64_t m_nextKeepAliveMs = 0;

    std::unique_ptr<HardwareIdleThread> m_idleThread;
    std::unique_ptr<ZTimer> m_connectionTimer;
    std::unique_ptr<ZTimer> m_dataTimer;
    std::unique_ptr<ZTimer> m_startupTimer;

    QUuid m_configurationId;
    bool m_auxiliaryFlag = false;
    // The type of the last interface that decided the hardware family.
    int m_currentHardwareType = 0;
    QStringList m_names;
    // The on-board interface's element of the last set-up that held one,
    // and of the first.
    RememberedInterfaceElement m_onBoardSettings;
    RememberedInterfaceElement m_onBoardDefaults;
    // The one set of derivative settings of the system, read by the derivative
    // measurement macros.
    ZDerivativeSettings m_derivativeSettings;
};
