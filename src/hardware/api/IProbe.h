#pragma once

namespace Drosk {

class IInterfaceChannel;

// An object that interface code attaches to a channel's probe list. It
// follows the channel's probes when they move to another channel, and the
// hardware manager finds the channels that list it.
class IProbe {
public:
    virtual ~IProbe() = default;
    virtual void MoveChannel(int oldIndex, IInterfaceChannel* newChannel) = 0;
};

}  // namespace Drosk
