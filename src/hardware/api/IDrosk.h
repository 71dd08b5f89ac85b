#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "hardware/api/DeviceRecord.h"
#include "hardware/api/DroskEventArgs.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>

class IDerivativeSettings;
class QDomElement;

namespace Drosk {

// The other hardware faces are declared with the event records.
class IDigitalInterface;
class IFrameMode;

// A sensor with the channels it occupies.
using SensorChannelMap = QMap<ISensor*, QVector<IInterfaceChannel*>>;

// The hardware root: the one process-wide object through which the data
// library, the experiment controller, the library shim, the request handlers
// and the view models reach every interface, sensor, measurement and output,
// start and stop sampling, save and restore the hardware set-up, and
// subscribe to hardware events. The hardware manager implements it.
//
// Operations never throw: a missing object gives null, false, 0 or an empty
// list. Events are raised on the thread that does the work (the data-engine
// thread for requests, the polling thread for detection and data); their
// handler lists are not for changing while polling runs.
class IDrosk {
public:
    // The hardware manager, or null before it exists (or after it is gone).
    static IDrosk* Current() { return CurrentSlot().load(); }

    // ---- Sampling ----
    // 0.
    virtual int QueryReserved() = 0;
    // Starts every interface with one common start frame; 0, or 5 when the
    // hardware did not start.
    virtual int StartSampling(bool quiet) = 0;
    // Stops every interface; raises SamplingStopped when asked; 0.
    virtual int StopSampling(bool raise, bool quiet) = 0;
    virtual bool IsSampling() const = 0;
    virtual QDateTime GetSamplingStartTime() const = 0;

    // ---- Configuration identifiers ----
    // The EUID of a measurement whose first data the data poll reports
    // (InterfaceIdentified); true.
    virtual bool SetConfigurationId(const QUuid& id) = 0;
    // The null identifier; true.
    virtual bool ClearConfigurationId() = 0;
    virtual QUuid GetConfigurationId() const = 0;

    // ---- Interfaces and wireless devices ----
    // Each distinct interface of the sensors exports its logged data; false
    // at the first that fails.
    virtual bool ExportLoggedDataForSensors(const QVector<ISensor*>& sensors, bool flag) = 0;
    virtual bool HasMultipleWirelessInterfaces() = 0;
    // Raises InterfaceSupportQuery (preset: every type but 23) and answers it.
    virtual bool IsInterfaceTypeSupported(int type) = 0;
    // Registers an interface built elsewhere with its sensors; null when it
    // is not one of the manager's.
    virtual IInterface* AddInterface(IInterface* interface, const SensorChannelMap& sensors) = 0;
    // Creates, names and registers an interface; null when none is made.
    virtual IInterface* CreateInterface(int type, int subtype) = 0;
    virtual IInterface* ConnectWirelessDevice(int type, int subtype, const QString& deviceName, bool useMatcher,
                                              int mode) = 0;
    // A fan (7) or motor (12) accessory on a wireless cart; null otherwise.
    virtual IOutput* CreateAccessory(int type, IInterface* interface, int extra) = 0;
    virtual bool SetInterfaceMode(int mode, IInterface* interface, int extra) = 0;
    // Re-applies or sets the mode of a wireless cart; always false.
    virtual bool ApplyInterfaceMode(int mode, IInterface* interface, int extra) = 0;
    // Takes an interface out of service keeping its sensors, then removes it.
    virtual void DetachInterfaceSensors(IInterface* interface, SensorChannelMap sensors, bool keepDetached) = 0;
    virtual void RemoveInterface(IInterface* interface, bool reset, bool keepDetached) = 0;

    // ---- Unconnected, detached and removed sensors ----
    // A sensor without hardware from a saved "Sensor" element.
    virtual ISensor* AddUnconnectedSensorFromXml(const QDomElement& element) = 0;
    // As AddSensorById.
    virtual ISensor* AddUnconnectedSensorForward(int id) = 0;
    virtual bool RemoveConnectedSensor(ISensor* sensor, bool keep, int extra) = 0;
    virtual bool RemoveSensor(ISensor* sensor, bool keep, int extra) = 0;
    virtual bool RemoveSensorByUuid(const QUuid& id) = 0;
    virtual bool ReattachSensorToChannels(ISensor* sensor, IInterface* interface,
                                          QVector<IInterfaceChannel*> channels) = 0;
    virtual bool ReattachSensor(ISensor* sensor) = 0;

    // ---- The process-wide default configuration identifier ----
    virtual QUuid GetDefaultConfigurationId() const = 0;
    // Answers the identifier now set.
    virtual QUuid SetDefaultConfigurationId(const QUuid& id) = 0;

    // ---- Accessories (fans and motors of wireless carts) ----
    virtual bool DetachAccessory(IOutput* accessory, bool keep, int extra) = 0;
    virtual bool RemoveAccessoryByUuid(const QUuid& id) = 0;
    // 0 when it was never detached, 1 when its interface is gone.
    virtual int ReattachAccessory(IOutput* accessory) = 0;

    // ---- Lists and look-ups ----
    virtual QVector<IInterface*> GetInterfaces() const = 0;
    // Created on first use.
    virtual IDigitalInterface* GetDigitalInterface() = 0;
    // Every sensor: unconnected ones, then each interface's in channel order.
    virtual QVector<ISensor*> GetSensors() const = 0;
    // True when the user turned no sensor on.
    virtual bool AreAllSensorsOff() const = 0;
    // Found by its identifier as exactly this sensor, or detached as it.
    virtual bool IsSensorKnown(const QUuid& id, ISensor* sensor) const = 0;
    virtual QVector<ISensor*> GetInterfaceSensors() const = 0;
    virtual QVector<ISensor*> GetSwitchedOnInterfaceSensors() const = 0;
    virtual QVector<ISensor*> GetNonDigitalInterfaceSensors() const = 0;
    virtual QVector<ISensor*> GetNonDigitalSensors() const = 0;
    virtual QVector<ISensor*> GetPlainAnalogSensors() const = 0;
    virtual QVector<ISensor*> GetUnconnectedSensors() const = 0;
    virtual ISensor* FindSensorById(int id) const = 0;
    // The first sensor of the manager's list with that id, or null.
    virtual ISensor* FindSensorByUuid(const QUuid& id) const = 0;
    virtual IMeasurement* FindMeasurementByUuid(const QUuid& id) const = 0;
    virtual IOutput* FindOutputByUuid(const QUuid& id) const = 0;
    virtual IInterface* FindInterfaceByUuid(const QUuid& id) const = 0;
    virtual IInterface* FindInterfaceByConnectionId(const QString& connectionId) const = 0;
    // Three lists kept for their places; always empty.
    virtual QVector<ISensor*> GetReservedListA() const = 0;
    virtual QVector<ISensor*> GetReservedListB() const = 0;
    virtual QVector<ISensor*> GetReservedListC() const = 0;
    // Every public measurement of every sensor.
    virtual QVector<IMeasurement*> GetMeasurements() const = 0;
    // The frame mode; never null while the manager exists.
    virtual IFrameMode* GetFrameMode() const = 0;
    // The delivery suppression every measurement copies when a run starts.
    virtual void SetAuxiliaryFlag(bool flag) = 0;

    // ---- Detection and settings ----
    virtual void ProbeSerialPorts() = 0;
    virtual void PauseDetection(bool paused, bool removeRestored) = 0;
    virtual void SetRemoveRestoredSensors(bool remove) = 0;
    virtual void ResumeDetection() = 0;
    // Reads the hardware settings element; 0.
    virtual int LoadSettings(const QDomElement& element) = 0;
    virtual int SaveSettings(QDomElement& element) = 0;
    // Drops all hardware and starts detection afresh.
    virtual void RestoreHardware() = 0;
    virtual bool IsRestoredSensorName(const QString& name) const = 0;
    // At least two interface sensors of the id or its twin.
    virtual bool HasTwinSensors(int& id) const = 0;
    virtual bool TwinSensorsOnDifferentInterfaces(int& id) const = 0;
    // The current hardware type is a wired sensor-bus or wireless type.
    virtual bool IsStandardHardwareType() const = 0;

    // ---- Channels ----
    virtual IInterfaceChannel* FindFreeChannel(int kind) const = 0;
    virtual IInterfaceChannel* FindFreeDigitalChannel() const = 0;
    virtual QVector<IInterfaceChannel*> GetChannelsWithSensorId(int id) const = 0;
    virtual QVector<IInterfaceChannel*> GetChannelsOfSensor(ISensor* sensor) const = 0;
    // Takes a digital sensor off the digital adapter; false when it is not
    // there.
    virtual bool RemoveDigitalSensor(ISensor* sensor)
    {
        static_cast<void>(sensor);
        return false;
    }
    // Some interface reports itself busy.
    virtual bool AnyInterfaceBusy() const = 0;
    // Every output of the interface that is on and not at level 0 takes the
    // level.
    virtual void SetOutputLevel(IInterface* interface, double level) = 0;
    // False, with the spacing read from the photogate, when the first two
    // channels hold a photogate's two inputs and the measurement asks for a
    // spacing; true otherwise.
    virtual bool NeedsPhotogateSpacing(const QVector<IInterfaceChannel*>& channels, int sensorId,
                                       int measurementId, double* spacing) = 0;
    virtual QVector<IInterfaceChannel*> GetChannelsWithProbe(IProbe* probe) const = 0;
    virtual QVector<IInterfaceChannel*> FindChannelOfOutput(IOutput* output) const = 0;
    // The outputs of that type, with the interface of each appended in step.
    virtual QVector<IOutput*> GetOutputsOfType(int type, QVector<IInterface*>& interfaces) const = 0;
    virtual void DeleteDigitalInterface() = 0;

    // ---- Process-wide label texts (all start empty) ----
    // Each setter answers the text now set. D is the measurements' default
    // text, E their number format with one argument.
    virtual QString SetLabelTextD(const QString& text) = 0;
    virtual QString SetLabelTextE(const QString& text) = 0;
    virtual QString SetLabelTextA(const QString& text) = 0;
    virtual QString SetLabelTextB(const QString& text) = 0;
    virtual QString SetLabelTextC(const QString& text) = 0;
    virtual QString GetLabelTextA() const = 0;
    virtual QString GetLabelTextB() const = 0;
    virtual QString GetLabelTextC() const = 0;

    // ---- Wireless discovery and USB ----
    // Empties the vector.
    virtual void GetBuiltInSensorIds(QVector<int>& ids) = 0;
    // Appends the devices offered for connection; filter may be null.
    virtual void GetDeviceList(IInterface* filter, QVector<DeviceRecord>& devices) = 0;
    virtual bool HasWirelessDongle() = 0;
    virtual int StartWirelessDiscovery() = 0;
    virtual int StopWirelessDiscovery() = 0;
    virtual int GetWirelessScanResult() = 0;
    // Does nothing.
    virtual void ReservedOperationA() = 0;
    // False: no USB device names are stashed.
    virtual bool RestoreStashedUsbDevices() = 0;
    virtual bool ReleaseAllUsbDevices() = 0;
    virtual bool HasInterfaceType24() const = 0;
    virtual bool ResyncWirelessTime() = 0;
    virtual bool IsOutputType5On() const = 0;

    // ---- The name list (exact, case-sensitive) ----
    // True when the name was listed already; otherwise lists it.
    virtual bool RememberName(const QString& name) = 0;
    // Removes the first occurrence; false when it is not listed.
    virtual bool ForgetName(const QString& name) = 0;
    virtual bool HasName(const QString& name) const = 0;

    // ---- Polling ----
    virtual void PollForConnections() = 0;
    // Timer-driven polling when there is no idle thread.
    virtual void StartCollectionTimers() = 0;
    virtual void StopCollectionTimers() = 0;
    virtual bool AreCollectionTimersActive() const = 0;

    // ---- Sensors on channels ----
    virtual bool DetachSensor(ISensor* sensor, bool keep) = 0;
    // Puts a digital sensor onto the digital hub.
    virtual bool AddDigitalSensor(IInterfaceChannel* channel) = 0;
    virtual ISensor* AddSensorById(int id) = 0;
    // Re-letters the interfaces when asked and the interface is wireless.
    virtual void ReletterWirelessInterfaces(IInterface* interface, bool relabel) = 0;
    // 0.
    virtual int ReservedOperationB() = 0;
    // Does nothing.
    virtual void ReservedOperationC() = 0;
    virtual void SuspendIdlePolling() = 0;
    virtual void ResumeIdlePolling() = 0;

    // ---- Derivative settings ----
    // The manager's own settings.
    virtual IDerivativeSettings* GetDerivativeSettings() = 0;
    // Copies algorithm, span and adaptive flag into the manager's settings.
    virtual int CopyDerivativeSettings(IDerivativeSettings& settings) = 0;

    virtual ~IDrosk()
    {
        IDrosk* self = this;
        CurrentSlot().compare_exchange_strong(self, nullptr);
    }
    IDrosk(const IDrosk&) = delete;
    IDrosk& operator=(const IDrosk&) = delete;

protected:
    // A new hardware root is the current one until it is destroyed.
    IDrosk() { CurrentSlot().store(this); }

private:
    // Written on the data-engine thread, read by the data library's workers.
    static std::atomic<IDrosk*>& CurrentSlot()
    {
        static std::atomic<IDrosk*> current{nullptr};
        return current;
    }

public:
    // ---- Events, in this order; the output events are sent by the output,
    // the three integer events carry only their value ----
    ZEvent<IDrosk&, ZEventArgs&> SamplingStopped;
    ZEvent<IDrosk&, ErrorEventArgs&> HardwareError;
    ZEvent<IDrosk&, ZNullTypelist> HardwareRestored;
    // Once, on the third connection poll after start, restore, arrival or
    // wireless connection.
    ZEvent<IDrosk&, ZNullTypelist> HardwareResetComplete;
    ZEvent<IDrosk&, ZNullTypelist> SettingsLoaded;
    ZEvent<IDrosk&, ZNullTypelist> IdleSuspendEnded;
    ZEvent<IDrosk&, InterfaceSupportQueryEventArgs&> InterfaceSupportQuery;
    ZEvent<IDrosk&, SensorSupportQueryEventArgs&> SensorSupportQuery;
    ZEvent<IDrosk&, InterfaceEventArgs&> InterfaceAdded;
    ZEvent<IDrosk&, InterfaceRemovedEventArgs&> InterfaceRemoved;
    ZEvent<IDrosk&, InterfaceEventArgs&> InterfaceConnected;
    ZEvent<IDrosk&, InterfaceEventArgs&> InterfaceDisconnected;
    ZEvent<IDrosk&, InterfaceSubtypeChangedEventArgs&> InterfaceSubtypeChanged;
    // A wireless interface took a new device name.
    ZEvent<IDrosk&, InterfaceEventArgs&> InterfaceUpdated;
    ZEvent<IDrosk&, InterfaceMatchQueryEventArgs&> InterfaceMatchQuery;
    ZEvent<IDrosk&, InterfaceMatchCompleteEventArgs&> InterfaceMatchComplete;
    ZEvent<IDrosk&, InterfaceMatchFailedEventArgs&> InterfaceMatchFailed;
    ZEvent<IDrosk&, GlyphetStatusChangedEventArgs&> GlyphetStatusChanged;
    ZEvent<IDrosk&, SensorEventArgs&> SensorAdded;
    ZEvent<IDrosk&, SensorEventArgs&> SensorConfigurationRequested;
    ZEvent<IDrosk&, SensorEventArgs&> SensorRemoved;
    // A detached sensor was put back.
    ZEvent<IDrosk&, SensorEventArgs&> SensorReattached;
    ZEvent<IDrosk&, SensorEventArgs&> SensorConnected;
    ZEvent<IDrosk&, SensorEventArgs&> SensorDisconnected;
    ZEvent<IDrosk&, SensorEventArgs&> SensorTurnedOn;
    ZEvent<IDrosk&, SensorEventArgs&> SensorTurnedOff;
    ZEvent<IDrosk&, SensorEventArgs&> SensorRenamed;
    // A sensor's identifying name, and with it its channel text, changed.
    ZEvent<IDrosk&, SensorEventArgs&> SensorNameChanged;
    // An interface set the sample period while adding or moving the sensor.
    ZEvent<IDrosk&, SensorEventArgs&> SensorPeriodAssigned;
    ZEvent<IDrosk&, SensorEventArgs&> SensorSamplePeriodChanged;
    ZEvent<IDrosk&, SensorConstantEventArgs&> SensorConstantChanging;
    ZEvent<IDrosk&, SensorConstantEventArgs&> SensorConstantChanged;
    ZEvent<IDrosk&, ProbeEventArgs&> ProbeChanged;
    ZEvent<IDrosk&, SensorQueryEventArgs&> SensorQuery;
    // Raised before a sensor is deleted; a listener that still holds
    // recorded data of the sensor clears the answer.
    ZEvent<IDrosk&, SensorQueryEventArgs&> SensorDeleteQuery;
    // Never raised: the manager does not ask.
    ZEvent<IDrosk&, SensorQueryEventArgs&> SensorAcceptQuery;
    ZEvent<IDrosk&, InterfaceQueryEventArgs&> InterfaceQuery;
    ZEvent<IDrosk&, InterfaceQueryEventArgs&> InterfaceKeepQuery;
    ZEvent<IDrosk&, OutputQueryEventArgs&> OutputQuery;
    ZEvent<IDrosk&, AccessoryQueryEventArgs&> AccessoryQuery;
    // Cameras: no camera support exists, so nothing raises these.
    ZEvent<IDrosk&, VideoSensorEventArgs&> VideoSensorAdded;
    ZEvent<IDrosk&, VideoSensorRemovedEventArgs&> VideoSensorRemoved;
    ZEvent<IDrosk&, VideoSensorEventArgs&> VideoSensorChanged;
    ZEvent<IDrosk&, VideoSensorQueryEventArgs&> VideoSensorQuery;
    ZEvent<IDrosk&, VideoSensorConnectionEventArgs&> VideoSensorConnected;
    ZEvent<IDrosk&, VideoSensorConnectionEventArgs&> VideoSensorDisconnected;
    ZEvent<IDrosk&, VideoSensorEventArgs&> VideoSensorStarted;
    ZEvent<IDrosk&, VideoSensorEventArgs&> VideoSensorStopped;
    ZEvent<IDrosk&, VideoSensorEventArgs&> VideoSensorUpdated;
    ZEvent<IDrosk&, MeasurementAddedEventArgs&> MeasurementAdded;
    ZEvent<IDrosk&, MeasurementRemovedEventArgs&> MeasurementRemoved;
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementShown;
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementNoticeA;
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementNoticeB;
    // A measurement became available, or unavailable.
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementMaskChanged;
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementAvailabilityChanged;
    // The one of those two that tells of the state given.
    ZEvent<IDrosk&, MeasurementEventArgs&>& MeasurementReadinessEvent(bool available)
    {
        return available ? MeasurementMaskChanged : MeasurementAvailabilityChanged;
    }
    // A measurement got a new name.
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementSettingChanged;
    ZEvent<IDrosk&, MeasurementQueryEventArgs&> MeasurementQuery;
    // Bracket the announcements of one sensor's measurements.
    ZEvent<IDrosk&, SensorEventArgs&> SensorMeasurementsAdding;
    ZEvent<IDrosk&, SensorEventArgs&> SensorMeasurementsAdded;
    // A second such bracket; nothing raises it.
    ZEvent<IDrosk&, SensorEventArgs&> SensorNoticeA;
    ZEvent<IDrosk&, SensorEventArgs&> SensorNoticeB;
    // Cameras' measurements: a new one, one taken away (kept or for good),
    // a kept one shown again.
    ZEvent<IDrosk&, VideoMeasurementEventArgs&> VideoMeasurementAdded;
    ZEvent<IDrosk&, VideoMeasurementRemovedEventArgs&> VideoMeasurementRemoved;
    ZEvent<IDrosk&, VideoMeasurementEventArgs&> VideoMeasurementChanged;
    ZEvent<IDrosk&, ChannelEventArgs&> ChannelConnected;
    ZEvent<IDrosk&, ChannelEventArgs&> ChannelDisconnected;
    ZEvent<IDrosk&, DigitalEventArgs&> DigitalInputEvent;
    ZEvent<IDrosk&, DownloadLoggedDataQueryArgs&> DownloadLoggedDataQuery;
    ZEvent<IDrosk&, StartLoggedDataRunArgs&> LoggedDataRunStarted;
    ZEvent<IDrosk&, EndLoggedDataRunArgs&> LoggedDataRunEnded;
    // Sampling started with a frame source set (0).
    ZEvent<int, ZNullTypelist> FrameSamplingStarted;
    // A wireless device reported that its own trigger fired (0).
    ZEvent<int, ZNullTypelist> HardwareTriggered;
    ZEvent<int, ZNullTypelist> InterfaceDataNotice;
    // Every sensor finished its frame.
    ZEvent<int, ZNullTypelist> FrameComplete;
    ZEvent<IDrosk&, BLETimeSynceEventArgs&> WirelessTimeSyncComplete;
    ZEvent<IDrosk&, ComputerInterfaceRemovedEventArgs&> ComputerInterfaceRemoved;
    ZEvent<IDrosk&, CustomerTimerEventArgs&> CustomTimerAdded;
    ZEvent<IDrosk&, CustomerTimerEventArgs&> CustomTimerRemoved;
    ZEvent<IDrosk&, CustomerTimerEventArgs&> CustomTimerChanged;
    ZEvent<IDrosk&, ExpansionPortActivatedEventArgs&> ExpansionPortActivated;
    ZEvent<IDrosk&, ExpansionPortActivatedEventArgs&> ExpansionPortChanged;
    ZEvent<IOutput&, OutputChangedEventArgs&> OutputAttached;
    ZEvent<IOutput&, OutputChangedEventArgs&> OutputDetached;
    ZEvent<IOutput&, OutputChangedEventArgs&> OutputConnected;
    ZEvent<IOutput&, OutputChangedEventArgs&> OutputDisconnected;
    // The flag is the new on state.
    ZEvent<IOutput&, OutputChangedEventArgs&> OutputSwitched;
    ZEvent<IOutput&, OutputNameChangedEventArgs&> OutputNameChanged;
    ZEvent<IOutput&, OutputChangedEventArgs&> OutputAnnounced;
    ZEvent<IDrosk&, AccessoryChangedEventArgs&> AccessoryAdded;
    ZEvent<IDrosk&, AccessoryChangedEventArgs&> AccessoryRemoved;
    ZEvent<IDrosk&, AccessoryChangedEventArgs&> AccessoryConnected;
    ZEvent<IDrosk&, AccessoryChangedEventArgs&> AccessoryDisconnected;
    ZEvent<IDrosk&, AccessoryChangedEventArgs&> AccessoryModeAnnounced;
    ZEvent<IDrosk&, MeltTempCommandEventArgs&> MeltTempCommand;
    ZEvent<IDrosk&, StressStrainUsageChangedEventArgs&> StressStrainUsageChanged;
    ZEvent<IDrosk&, InterfaceEventArgs&> InterfaceIdentified;
    ZEvent<IDrosk&, InterfaceStateChangedEventArgs&> InterfaceStateChanged;
    ZEvent<IDrosk&, SensorClearedEventArgs&> SensorCleared;
    ZEvent<IDrosk&, CustomerTimerEventArgs&> CustomTimerReset;
    ZEvent<IDrosk&, ChannelSwappedEventArgs&> ChannelSwapped;
    ZEvent<IDrosk&, PolynomialCalibrationChangedEventArgs&> PolynomialCalibrationChanged;
    ZEvent<IDrosk&, BatteryStatusChangedEventArgs&> BatteryStatusChanged;
    ZEvent<IDrosk&, ConnectAndHarvestDataQueryEventArgs&> ConnectAndHarvestDataQuery;
    ZEvent<IDrosk&, HarvestDataProgressEventArgs&> HarvestDataProgress;
    // After a sensor was attached to, detached from or replaced on channels,
    // or joined the unconnected sensors.
    ZEvent<IDrosk&, SensorEventArgs&> SensorsChanged;
};

}  // namespace Drosk
