#pragma once

namespace Drosk {

class IInterface;
class ISensor;

// One port or input of an interface. The interface channel completes the
// face.
class IInterfaceChannel {
public:
    // The channel's datasheet ID: the number the interface uses for it.
    virtual int GetIndex() const = 0;
    // The interface the channel belongs to, the sensor it holds (null when
    // free) and its kind (1 digital); the interface channel overrides them.
    virtual IInterface* GetChannelInterface() const { return nullptr; }
    virtual ISensor* GetChannelSensor() const { return nullptr; }
    virtual int GetChannelType() const { return 0; }

protected:
    ~IInterfaceChannel() = default;
};

}  // namespace Drosk
