#pragma once

#include <QtCore/QString>

#include <vector>

namespace Drosk {

class ICustomTimer;
class IInterface;
class IInterfaceChannel;
class ISensor;

// The hardware manager's digital timing service as the application sees
// it: the digital sensors and channels, the timing probes, and the custom
// timers built from events on digital channels.
class IDigitalInterface {
public:
    virtual ~IDigitalInterface() = default;
    // Counting sensors and photogate timers the manager knows, each once.
    virtual void GetDigitalSensors(std::vector<ISensor*>& sensors) const = 0;
    virtual void GetCustomTimers(std::vector<ICustomTimer*>& timers) const = 0;
    // Null when no custom timer can be made.
    virtual ICustomTimer* CreateCustomTimer(const QString& name) = 0;
    // With keep the timer's measurement is hidden and can come back,
    // without it the timer is deleted; false for a timer that is not one of
    // the custom timers.
    virtual bool RemoveCustomTimer(ICustomTimer* timer, bool keep) = 0;
    // Shows a hidden timer's measurement again; false for a timer that is
    // not one of the custom timers.
    virtual bool RestoreCustomTimer(ICustomTimer* timer) = 0;
    // Whether the sensor's digital timing on the interface is free of
    // conflicts; no conflict is known, so always true.
    virtual bool HasNoDigitalConflict(const IInterface* interface, const ISensor* sensor) const = 0;
    // Channels of kind 1 of every interface, in interface and channel order.
    virtual void GetDigitalChannels(std::vector<IInterfaceChannel*>& channels) const = 0;
    // Whether digital timing may be set up on the interface with the timer:
    // no other interface's timing inputs are in use.
    virtual bool CanUseDigitalTiming(const IInterface* interface, const ISensor* timer) const = 0;
    virtual bool HasTimingProbe() const = 0;
    virtual int CountTimingProbes() const = 0;
    // With includeTimers also the digital channels of the 1129 timers on the
    // interface.
    virtual int CountInterfaceTimingProbes(const IInterface* interface, bool includeTimers) const = 0;
};

}  // namespace Drosk
