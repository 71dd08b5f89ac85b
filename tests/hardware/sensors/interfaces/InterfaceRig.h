/*
 * Lets tests run QuarvoInterface against fakes instead of devices. An InterfaceRig holds the
 * datasheet database, a FakeManager that refers to it and the ScriptedInterfaces built on that
 * manager. A test sets public fields on these fakes to choose what the driver, the digital adapter
 * or the manager answers, then calls the interface, which comes back to the manager through
 * IInterfaceHost. The string lists log and calls show afterwards what was asked and raised, so
 * answers must be set before the call under test, and the log cleared first when earlier setup
 * should not count.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/IOutput.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace InterfaceTestSupport {

// The datasheets every interface test reads: interfaces, outputs, sensors
// and the groups the attachment rules ask about.
inline const char* const InterfaceDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="10" Tag="Thermo" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="11" Tag="Light" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="12" Tag="Cart" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="1"/>
      <Measurement ID="1" Type="RawDigital" DataSize="1" Internal="1"/>
    </Sensor>
    <Sensor ID="20" Tag="Gate" NumInputs="2"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="30" Tag="Counter" NumInputs="1">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="4" Type="RawAnalog" DataSize="2" Inputs="0"/>
    </Sensor>
    <Sensor ID="50" Tag="Calibrated" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="1"/>
      <Measurement ID="1" Type="FactoryCal" Inputs="0"/>
      <Measurement ID="2" Type="FactoryCal" Inputs="0"/>
    </Sensor>
    <Sensor ID="60" Tag="Masked" NumInputs="1">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2" UserCalType="Polynomial:2"/>
      <SupportedCmd ID="64" Size="1"/>
    </Sensor>
    <Sensor ID="20129" Tag="HighVoltage" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="5" NameTag="BoxName">
      <Channel ID="0" Type="Quadrin" NameTag="Port" Ordinal="1"/>
      <Channel ID="1" Type="JxDigital" NameTag="Port" Ordinal="2"/>
      <Channel ID="2" Type="JxDigital" NameTag="Port" Ordinal="3" PlugDetect="1"/>
      <Channel ID="3" Type="JxDigital" NameTag="Port" Ordinal="4"/>
    </Interface>
    <Interface ID="1" NameTag="Adapter">
      <Channel ID="0" Type="JxDigital"/>
      <Channel ID="1" Type="JxDigital"/>
      <Channel ID="2" Type="JxDigital"/>
      <Channel ID="3" Type="JxDigital"/>
    </Interface>
    <Interface ID="9" NameTag="OldBox">
      <Channel ID="0" Type="JxAnalog"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Quadrin"/>
    </Interface>
    <Interface ID="6" NameTag="Ordered" HasSensorDisplayOrder="1">
      <Channel ID="0" Type="Quadrin" SensorDisplayOrder="2"/>
      <Channel ID="1" Type="Quadrin" SensorDisplayOrder="0"/>
      <Channel ID="2" Type="Quadrin" SensorDisplayOrder="1"/>
    </Interface>
    <Interface ID="7" NameTag="Exclusive" MutuallyExclusive="1">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
    <Interface ID="11" NameTag="Generator">
      <Channel ID="0" Type="Quadrin" ChannelIDTag="" ChannelQualifier=""/>
      <Channel ID="1" Type="Output" NameTag="Port" Ordinal="2" ChannelQualifier="Qual"/>
      <Channel ID="2" Type="Output" NameTag="Port" OrdinalPos="3" OutputType="4" ChannelIDTag="CH"/>
      <Channel ID="3" Type="Elsewhere"/>
    </Interface>
  </Interfaces>
  <Outputs>
    <Output ID="4" NameTag="OutA">
      <Waveform Waveforms="Sine,Square,Triangle" Default="Square"/>
      <Frequency Min="0" Max="1000" Step="0.002" Default="250"/>
      <Amplitude Min="0" Max="10" Step="0.05"/>
      <Offset Min="-10" Max="10"/>
      <VoltageLimit Min="0.5" Max="8" Step="5"/>
      <CurrentLimit Min="0" Max="3"/>
    </Output>
    <Output ID="5" NameTag="Power"/>
  </Outputs>
  <SensorGroups>
    <Group ID="6" SensorIDs="30"/>
    <Group ID="7" SensorIDs="700"/>
    <Group ID="16" SensorIDs="99"/>
    <Group ID="25" SensorIDs="12"/>
  </SensorGroups>
</Datasheets>
)";

// Texts for the name tags in the datasheets, one section per kind of tag: Port, OutA and Power
// name channels and outputs, BoxName names interface 5, and Qual is a ChannelQualifier. Other
// interface tags, such as Adapter or OldBox, have no entry here.
inline const char* const InterfaceStrings = "[SensorStrings]\nPort=Port %1\nOutA=Out A\nPower=Power\n"
                                            "[InterfaceStrings]\nBoxName=Lab Box\n"
                                            "[MeasurementStrings]\nQual=Volts\n";

// A USB driver whose identity the test sets.
class FakeUsbDriver final : public UsbDriver {
public:
    // The getters read the public fields at each call, so a test can still change the identity
    // after construction. The product id is 0 unless given.
    FakeUsbDriver(const QString& name, int connection, int product = 0)
        : deviceName(name),
          connectionType(connection),
          productId(product)
    {
    }
    int GetProductId() const override { return productId; }
    QString GetDeviceName() const override { return deviceName; }
    int GetConnectionType() const override { return connectionType; }

    QString deviceName;
    int connectionType;
    int productId;
};

// The digital adapter's ports, recording what the interfaces ask.
class FakeDigitalAdapter final : public IDigitalAdapterPorts {
public:
    // Accepts any sensor on any port. The port goes into the call text only and is not kept with
    // the sensor. Adding the same sensor twice leaves one entry in held but two in calls.
    bool AddDigitalSensor(QuarvoSensor* sensor, int port) override
    {
        held.insert(sensor);
        calls.append(QStringLiteral("Add %1").arg(port));
        return true;
    }
    void ApplyPortValues() override { calls.append(QStringLiteral("ApplyPortValues")); }
    // True only when the sensor was held: the set's erase returns 1 for a removed entry and 0 for
    // an unknown one, so a second detach of the same sensor answers false.
    bool DetachSensor(QuarvoSensor* sensor) override { return held.erase(sensor) != 0; }
    bool HoldsSensor(const QuarvoSensor* sensor) const override { return held.count(sensor) != 0; }
    bool HoldsAnySensor() const override { return !held.empty(); }
    QuarvoInterface* GetInterface() override { return hub; }

    // Pointers used as keys for membership; the adapter does not own the sensors. The set has no
    // order of insertion, so the order of additions can be read from calls alone.
    std::set<const QuarvoSensor*> held;
    // A real digital adapter behind the ports, when a test gives one.
    QuarvoInterface* hub = nullptr;
    // One text per logged call, oldest first, for example "Add 2" for a sensor added at port 2.
    // Detaching and the Holds queries leave no entry.
    QStringList calls;
};

// A hardware manager that records the events and host calls in order,
// keeps the unconnected and detached sensors, can refuse to let sensors be
// deleted, and samples when asked.
class FakeManager final : public TestSupport::FakeDrosk, public IInterfaceHost, public ZEventHandlerHost {
public:
    explicit FakeManager(const ZDatasheetDatabase& database);
    ~FakeManager() override;

    // ---- Drosk::IDrosk ----
    int StartSampling(bool) override;
    int StopSampling(bool, bool) override;
    // Answers from the plain field, so a test can put the manager into the sampling state without
    // starting anything.
    bool IsSampling() const override { return sampling; }
    // The interface wants a non-const pointer from a const method, while trigger is const in here;
    // the cast bridges that. The object is a member, so the pointer is good only as long as the
    // manager lives.
    Drosk::IFrameMode* GetFrameMode() const override { return const_cast<QuarvoTriggerState*>(&trigger); }
    QVector<Drosk::IInterfaceChannel*> GetChannelsOfSensor(Drosk::ISensor* sensor) const override;
    Drosk::IDigitalInterface* GetDigitalInterface() override { return digitalInterface; }
    // Among the sensors of the listed interfaces.
    Drosk::ISensor* FindSensorByUuid(const QUuid& id) const override;
    // The sensors of the listed interfaces, in order.
    QVector<Drosk::ISensor*> GetSensors() const override;
    // Made from the datasheets, listed as unconnected and announced.
    Drosk::ISensor* AddSensorById(int id) override;

    // ---- IInterfaceHost ----
    QuarvoSensor* CreateSensorFromElement(const QDomElement& element) override;
    void AddUnconnectedSensor(QuarvoSensor* sensor) override;
    // Const, so the sensor it finds stays in the unconnected list; the Take methods are not const.
    QuarvoSensor* FindUnconnectedSensorById(int sensorId) const override;
    QuarvoSensor* TakeUnconnectedSensorById(int sensorId) override;
    QuarvoSensor* TakeUnconnectedSensorByUuid(int sensorId, const QUuid& uuid) override;
    QuarvoSensor* FindDisconnectedSensor(int sensorId, int& interfaceIndex, int& channelIndex) const override;
    void ClearChannelSensor(int interfaceIndex, int channelIndex) override;
    void SetDetachedSensorChannels(QuarvoSensor* sensor, const QVector<Drosk::IInterfaceChannel*>& channels) override;
    // Drops the remembered channels only. The sensor itself is not deleted, and a sensor without
    // an entry is ignored.
    void ForgetDetachedSensor(QuarvoSensor* sensor) override { detached.erase(sensor); }
    void RaiseSensorAdded(QuarvoSensor* sensor) override;
    // Every id is supported until a test puts it into unsupported; an empty set refuses nothing.
    bool IsSensorSupported(int sensorId) override { return unsupported.count(sensorId) == 0; }
    void OnSensorsChanged(QuarvoSensor* attached, QuarvoSensor* detachedSensor) override;
    IDigitalAdapterPorts* GetDigitalAdapter(bool create) override;
    // Hands out a copy of the pointers, replacing what the caller's list held. The caller can go
    // through its list while the manager's own one changes, but the interfaces behind both are the
    // same objects.
    void CopyInterfaceList(std::vector<QuarvoInterface*>& list) const override { list = interfaces; }
    // Leaves a log entry and removes nothing, so the interfaces a test still refers to stay in
    // place.
    void RemoveUnusedInterfaces() override { log.append(QStringLiteral("RemoveUnusedInterfaces")); }
    void GetUnusedDrivers(std::vector<UsbDriver*>& drivers) const override { drivers = unusedDrivers; }
    bool ReleaseUsbDriver(UsbDriver* driver) override;
    bool FindStashedDriver(const QString& deviceName) override;
    void SetInterfaceBeingConnected(QuarvoInterface* interface) override;
    // Derived from the pointer rather than from a flag of its own, so the two cannot disagree:
    // null means no connection is in progress.
    bool IsConnectingInterface() const override { return beingConnected != nullptr; }
    bool RunsWithoutIdleThread() const override { return withoutIdleThread; }
    bool IsWorkbookSaveFlagSet() const override { return workbookSave; }
    QString GetDirectUsbAddressText() const override { return QStringLiteral("USB cable"); }
    QString GetNoDeviceAddressText() const override { return QStringLiteral("No device"); }

    // Log entries that start with the prefix, in order.
    QStringList Entries(const QString& prefix) const;
    // Null gives 0, so callers can pass on a sensor that may be missing without a check of their
    // own.
    static int IdOf(const Drosk::ISensor* sensor) { return sensor ? sensor->GetId() : 0; }

    // A reference, not a copy: the database must be built before the manager and outlive it.
    const ZDatasheetDatabase& database;
    // Gets this while the members declared below it are not constructed yet, since members are
    // initialised in declaration order. Its constructor may keep the pointer but must not call
    // back into the manager.
    QuarvoTriggerState trigger{this};
    QStringList log;
    bool sampling = false;
    // Null until a test supplies one, and GetDigitalInterface then returns null as well.
    Drosk::IDigitalInterface* digitalInterface = nullptr;
    bool refuseDeletion = false;
    bool refuseAcceptance = false;
    bool withoutIdleThread = false;
    // While set, saving an interface leaves out placeholder sensors but still writes their
    // channels.
    bool workbookSave = false;
    std::set<int> unsupported;
    // Plain pointers without ownership. The rig's unique_ptrs own its ScriptedInterfaces, so an
    // entry must not be used once its interface is gone.
    std::vector<QuarvoInterface*> interfaces;
    std::vector<QuarvoSensor*> unconnected;
    std::map<QuarvoSensor*, QVector<Drosk::IInterfaceChannel*>> detached;
    std::vector<UsbDriver*> unusedDrivers;
    // Drivers FindStashedDriver brings back, by device name.
    std::map<QString, UsbDriver*> stash;
    QuarvoInterface* beingConnected = nullptr;
    // Owned here, so pointers to the adapter end with the manager.
    std::unique_ptr<FakeDigitalAdapter> adapter;
    // The Sensor elements CreateSensorFromElement was given.
    QList<QDomDocument> createdFrom;

private:
    void LogSensor(const char* name, Drosk::SensorEventArgs& args);
    // Fits the handlers that take SensorEventArgs. The query and output handlers have other
    // argument types and cannot be passed through this signature.
    void Subscribe(ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>& event,
                   void (FakeManager::*handler)(Drosk::IDrosk&, Drosk::SensorEventArgs&));
    // This handler and the ones like it below differ only in the event name they hand to
    // LogSensor. Tests look entries up by that name and compare whole texts such as "SensorAdded
    // 20", so changing a name here breaks their expectations.
    void OnAdded(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorAdded", args); }
    void OnRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorRemoved", args); }
    void OnConnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorConnected", args); }
    void OnDisconnected(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorDisconnected", args); }
    void OnChanged(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorsChanged", args); }
    void OnPeriod(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorPeriodAssigned", args); }
    void OnTurnedOff(Drosk::IDrosk&, Drosk::SensorEventArgs& args) { LogSensor("SensorTurnedOff", args); }
    void OnQuery(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& args);
    void OnAccept(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& args);
    void OnAttached(Drosk::IOutput&, Drosk::OutputChangedEventArgs& args);
    void OnDetached(Drosk::IOutput&, Drosk::OutputChangedEventArgs& args);
    void OnSwitched(Drosk::IOutput&, Drosk::OutputChangedEventArgs& args);
    void OnRenamed(Drosk::IOutput&, Drosk::OutputNameChangedEventArgs& args);
};

// An interface with a device behind it that the test scripts: a USB driver,
// answers of the output operations (each call logged), factory
// calibration values, a datasheet the sensor sends itself, rate-sharing
// sensors.
class ScriptedInterface final : public QuarvoInterface {
public:
    ScriptedInterface(int type, FakeManager& manager);
    ~ScriptedInterface() override;

    UsbDriver* GetUsbDriver() const override { return usbDriver; }
    bool AttachUsbDriver(UsbDriver* driver) override;
    // The one-line output operations pass Record a short word for the operation, not the method's
    // name, and return its result as the device's answer.
    bool SetOutputEnabled(QuarvoOutput* output) override { return Record("Enabled", output); }
    bool SetOutputAmplitude(QuarvoOutput* output) override;
    bool SetOutputFrequency(QuarvoOutput* output) override { return Record("Frequency", output); }
    bool SetOutputWaveType(QuarvoOutput* output) override { return Record("WaveType", output); }
    bool CanAddOutputChannels() const override { return addsOutputChannels; }
    bool ReadFactoryCalibration(int channelIndex, int count, std::vector<double>& values) override;
    bool FetchDatasheetFromSensor(int channelIndex, QDomElement& element) override;
    // Ignores which sensor is asked about: each one gets the same list, as a copy.
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor*) override { return rateLinked; }
    // The same mask serves whichever sensor is asked about. The default of -1 has all bits set,
    // which makes every measurement active; a mask of 1 would leave only measurement 0. The call
    // is logged so that a test can tell whether the interface asked at all.
    int GetMeasurementMask(const QuarvoSensor*) override
    {
        calls.append(QStringLiteral("GetMeasurementMask"));
        return measurementMask;
    }
    // Always a failed read: the buffer is left untouched and must not be used by the caller. The
    // log entry still shows which channel was tried.
    bool ReadUserCalibrationBytes(int channelIndex, int, quint8*) override
    {
        calls.append(QStringLiteral("ReadUserCalibrationBytes %1").arg(channelIndex));
        return false;
    }

    using QuarvoInterface::ReleaseChannels;
    using QuarvoInterface::SetSpareFlags;

    UsbDriver* usbDriver = nullptr;
    bool deviceAnswer = true;
    // Must be set before LoadSettings to take effect there. For interface 5, which has channels 0
    // to 3, a saved output at index 4 brings the count to 5 when this is on; when it is off the
    // output is skipped and 4 remain.
    bool addsOutputChannels = false;
    // Empty: the read fails.
    std::vector<double> factoryValues;
    // Empty: the sensor sends none.
    QString sensorDatasheet;
    std::vector<Drosk::ISensor*> rateLinked;
    // Bit n: the sensor's measurement n is active.
    int measurementMask = -1;
    QStringList calls;

private:
    bool Record(const char* what, QuarvoOutput* output);
    // A reference, so the manager must outlive every interface built on it.
    FakeManager& m_manager;
};

// Datasheets in a resource folder, the manager and its interfaces, torn
// down interfaces first.
class InterfaceRig {
public:
    InterfaceRig();
    ~InterfaceRig();

    // The type is the ID of an Interface in the datasheets: Add(5) gives a box with four channels.
    // The rig owns the result. Further calls leave earlier references valid, because a growing
    // vector moves the unique_ptrs and not the interfaces they point to.
    ScriptedInterface& Add(int type);
    // Attaches a new sensor of the id to the channel of the interface.
    QuarvoSensor* Attach(ScriptedInterface& interface, int channelIndex, int sensorId);

    // The order of the members from here on matters. They are built from top to bottom and
    // destroyed in reverse, so the manager finds a constructed database to refer to, and the
    // folder goes last.
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    FakeManager manager{database};
    // Clearing this destroys the interfaces while the manager is still alive, which lets a test
    // watch the events raised as they go.
    std::vector<std::unique_ptr<ScriptedInterface>> interfaces;
};

}  // namespace InterfaceTestSupport
