#pragma once

#include <memory>

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"

namespace DigitalTestSupport {

// A connected interface with four digital channels of its own (indexes 0
// to 3), which detect plugs when asked.
class DigitalPortsInterface final : public QuarvoInterface {
public:
    explicit DigitalPortsInterface(bool plugDetect = true) : QuarvoInterface(5)
    {
        for (int n = 0; n < 4; ++n) {
            auto channel = std::make_unique<QuarvoInterfaceChannel>(n, this);
            channel->SetKind(QuarvoInterfaceChannel::JxDigitalKind);
            channel->SetPlugDetect(plugDetect);
            AppendChannel(std::move(channel));
        }
    }
    bool IsConnected() const override { return true; }
};

}  // namespace DigitalTestSupport
