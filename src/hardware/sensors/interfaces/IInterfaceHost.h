#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <vector>

namespace Drosk {
class IInterfaceChannel;
}  // namespace Drosk

class QDomElement;
class QuarvoInterface;
class QuarvoSensor;
class UsbDriver;

// The digital adapter: the one interface that holds the digital-bus timer
// sensors on its ports, as the other interfaces reach it.
class IDigitalAdapterPorts {
public:
    virtual ~IDigitalAdapterPorts() = default;
    // port -1: the next free one.
    virtual bool AddDigitalSensor(QuarvoSensor* sensor, int port) = 0;
    virtual void ApplyPortValues() = 0;
    // The sensor leaves its ports.
    virtual bool DetachSensor(QuarvoSensor* sensor) = 0;
    virtual bool HoldsSensor(const QuarvoSensor* sensor) const = 0;
    virtual bool HoldsAnySensor() const = 0;
    // The adapter as an interface of the manager.
    virtual QuarvoInterface* GetInterface() = 0;
};

// What an interface asks of the hardware manager that owns it, besides the
// hardware root's own operations and events: the sensor bookkeeping (the
// unconnected list, the detached sensors' channels, the sensors still on a
// channel while unplugged), the digital adapter, the USB driver lists and a
// few of the manager's flags. The hardware manager implements it.
class IInterfaceHost {
public:
    virtual ~IInterfaceHost() = default;

    // ---- Sensors ----
    // A new sensor loaded from its Sensor element, not yet attached or
    // announced; null when loading fails. The caller owns it.
    virtual QuarvoSensor* CreateSensorFromElement(const QDomElement& element) = 0;
    // Lists the sensor unless it is listed, then raises SensorsChanged.
    virtual void AddUnconnectedSensor(QuarvoSensor* sensor) = 0;
    // The first unconnected sensor with the id; it stays in the list.
    virtual QuarvoSensor* FindUnconnectedSensorById(int sensorId) const = 0;
    // Removes and answers the first unconnected sensor with the id (for 221
    // the first one of group 6).
    virtual QuarvoSensor* TakeUnconnectedSensorById(int sensorId) = 0;
    // Removes and answers the unconnected sensor with the id and the EUID;
    // null for the null EUID.
    virtual QuarvoSensor* TakeUnconnectedSensorByUuid(int sensorId, const QUuid& uuid) = 0;
    // A sensor still on some interface's channel that does not report
    // connected, with where it is.
    virtual QuarvoSensor* FindDisconnectedSensor(int sensorId, int& interfaceIndex, int& channelIndex) const = 0;
    virtual void ClearChannelSensor(int interfaceIndex, int channelIndex) = 0;
    // The channels a sensor taken off with its data kept goes back to.
    virtual void SetDetachedSensorChannels(QuarvoSensor* sensor,
                                           const QVector<Drosk::IInterfaceChannel*>& channels) = 0;
    virtual void ForgetDetachedSensor(QuarvoSensor* sensor) = 0;
    // The sensor is about to be deleted: no list of the host, nor the
    // digital adapter, may hold it any more. Every deletion of a sensor an
    // interface made goes through here.
    virtual void ForgetDeletedSensor(QuarvoSensor* sensor) { ForgetDetachedSensor(sensor); }
    // The host took the sensor over (unconnected or detached), though a
    // channel may still point at it: it is no interface's to delete.
    virtual bool IsListedSensor(const QuarvoSensor& sensor) const
    {
        (void)sensor;
        return false;
    }
    // SensorAdded and the manager's further sensor- and measurement-added
    // events.
    virtual void RaiseSensorAdded(QuarvoSensor* sensor) = 0;
    // SensorSupportQuery, preset true.
    virtual bool IsSensorSupported(int sensorId) = 0;
    // The manager's own bookkeeping, then OnSensorSetChanged on every
    // interface.
    virtual void OnSensorsChanged(QuarvoSensor* attached, QuarvoSensor* detached) = 0;
    // Created on first use; with create set also listed among the
    // interfaces. Null only when it does not exist and create is clear.
    virtual IDigitalAdapterPorts* GetDigitalAdapter(bool create) = 0;

    // ---- Interfaces and drivers ----
    virtual void CopyInterfaceList(std::vector<QuarvoInterface*>& interfaces) const = 0;
    // Removes every interface that is neither connected nor in use.
    virtual void RemoveUnusedInterfaces() = 0;
    // An interface that asks to go (a wireless matcher whose work is done,
    // often from inside its own poll): RemoveInterface with the disconnect
    // flag as given, then deletion once no walk of the interface list is
    // under way, so that the caller may go on running until it returns. An
    // interface not in the list is left alone. A host without a list of
    // its own does nothing.
    virtual void DiscardInterface(QuarvoInterface* interface, bool disconnect)
    {
        (void)interface;
        (void)disconnect;
    }
    // Drivers no interface holds.
    virtual void GetUnusedDrivers(std::vector<UsbDriver*>& drivers) const = 0;
    // Gives the driver back to its driver manager, the manager listening.
    virtual bool ReleaseUsbDriver(UsbDriver* driver) = 0;
    // Brings a released driver back; its arrival pairs it with the
    // interface being connected.
    virtual bool FindStashedDriver(const QString& deviceName) = 0;
    // Null clears the mark.
    virtual void SetInterfaceBeingConnected(QuarvoInterface* interface) = 0;
    // Whether some interface is being connected (its driver may come and
    // go meanwhile). A host that connects nothing answers false.
    virtual bool IsConnectingInterface() const { return false; }

    // ---- Flags and texts ----
    virtual bool RunsWithoutIdleThread() const = 0;
    // Set while a workbook is written: placeholder sensors are not saved.
    virtual bool IsWorkbookSaveFlagSet() const = 0;
    virtual QString GetDirectUsbAddressText() const = 0;
    virtual QString GetNoDeviceAddressText() const = 0;
};
