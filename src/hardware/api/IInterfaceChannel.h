#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

struct DigitalTimerRecord;

namespace Drosk {

class IInterface;
class IOutput;
class IProbe;
class ISensor;

// One port or input of an interface: the sensor plugged into it, its
// output, probe and probe objects, the texts the user sees it under, and
// the port queries the interface answers for it. Without an interface the
// forwarded queries give false, -1, null or no change.
class IInterfaceChannel {
public:
    // The interface the channel belongs to.
    virtual IInterface* GetInterface() const = 0;
    // The sensor plugged in; null when free.
    virtual ISensor* GetSensor() const = 0;
    virtual void SetSensor(ISensor* sensor) = 0;
    // On the digital hub: the record of the timer that serves this channel,
    // with the channel's position in it filled in; null elsewhere.
    virtual const DigitalTimerRecord* GetDigitalRecord(int* position) const = 0;
    // The channel's signal-generator output; null when none.
    virtual IOutput* GetOutput() const = 0;
    // Switches the output off, then announces it detached; false without.
    virtual bool DisableOutput() = 0;
    // Announces the output attached, then switches it on; false without.
    virtual bool EnableOutput() = 0;
    // The interface's label and the channel text as the user sees them.
    virtual QString GetDisplayName() const = 0;
    // The probe label while a probe is assigned, else empty.
    virtual QString GetName() const = 0;
    // 3 Quadrin, 2 analog, 1 digital, 4 output, 0 other.
    virtual int GetKind() const = 0;
    // The sensor id of the probe the user assigned; 0 none.
    virtual int GetProbeId() const = 0;
    // The channel's datasheet ID: the number the interface uses for it.
    virtual int GetIndex() const = 0;
    // The place the interface's datasheet gives the channel's sensor; -1.
    virtual int GetDisplayOrder() const = 0;
    // Whether the interface can measure on this channel now.
    virtual bool IsServed() const = 0;
    // Appends the ids and names of the sensors a user may choose here.
    virtual bool GetSelectableSensors(QVector<int>& ids, QStringList& names, bool flag) const = 0;
    // Builds a sensor of that id on the channel.
    virtual ISensor* AddSensorById(int sensorId) = 0;
    // A new id names the channel after the probe's sensor and raises
    // ProbeChanged; 0 clears the name; the same id does nothing.
    virtual void SetProbe(int probeId) = 0;
    virtual bool IsPlugged() const = 0;
    virtual void SetPlugged(bool plugged) = 0;
    // The first argument is not the interface's to know.
    virtual bool CanSetPortValue(int ignored, int a, int b) const = 0;
    virtual int GetPortValue() const = 0;
    virtual bool SetPortValue(int value) = 0;
    // Appends the probe unless it is listed; true.
    virtual bool AddProbe(IProbe* probe) = 0;
    virtual const QVector<IProbe*>& GetProbes() const = 0;
    // Removes its first occurrence; false when it was not listed.
    virtual bool RemoveProbe(IProbe* probe) = 0;
    virtual void ClearProbes() = 0;
    virtual bool HasProbes() const = 0;
    // In either special port range.
    virtual bool IsOnSpecialPort() const = 0;
    virtual bool IsInSecondSpecialPortRange() const = 0;
    virtual bool IsInFirstSpecialPortRange() const = 0;
    // The other channel's probe id and probe objects move here; each moved
    // object raises ChannelSwapped.
    virtual void TakeProbesFrom(IInterfaceChannel& other) = 0;
    // Indexes 41 to 44.
    virtual bool IsOutputChannel() const = 0;
    virtual bool IsAnalogInputPort() const = 0;
    virtual ~IInterfaceChannel() = default;

protected:
    IInterfaceChannel() = default;
};

}  // namespace Drosk
