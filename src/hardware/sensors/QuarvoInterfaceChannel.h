#pragma once

#include "hardware/api/IInterfaceChannel.h"

// One port or input of an interface, as far as the custom timers use it: the
// index the interface numbers it by. The full channel (its sensor, output,
// probes and texts) builds on this class.
class QuarvoInterfaceChannel : public Drosk::IInterfaceChannel {
public:
    explicit QuarvoInterfaceChannel(int index) : m_index(index) {}
    virtual ~QuarvoInterfaceChannel() = default;

    int GetIndex() const override { return m_index; }

private:
    int m_index;
};
