#pragma once

namespace Drosk {

// One port or input of an interface. The interface channel completes the
// face.
class IInterfaceChannel {
public:
    // The channel's datasheet ID: the number the interface uses for it.
    virtual int GetIndex() const = 0;

protected:
    ~IInterfaceChannel() = default;
};

}  // namespace Drosk
