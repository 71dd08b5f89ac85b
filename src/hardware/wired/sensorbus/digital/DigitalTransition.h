#pragma once

#include <cstdint>

namespace Drosk {
class IDrosk;
}  // namespace Drosk

class QuarvoInterfaceChannel;

// A time-stamped change of a digital input's state. Which level kind 1 and
// kind 2 stand for differs by timer.
struct DigitalTransition {
    double time = 0.0;
    std::int32_t value = 0;
    QuarvoInterfaceChannel* channel = nullptr;
    std::int32_t kind = 0;
};

// What the digital adapter asks of the hardware manager's digital timing
// service: it takes the decoded transitions, knows the custom timers'
// channels and follows the plug changes of digital channels.
class IDigitalTimingService {
public:
    virtual ~IDigitalTimingService() = default;
    virtual bool DispatchTransition(const DigitalTransition& transition) = 0;
    virtual bool IsChannelInCustomTimer(const QuarvoInterfaceChannel* channel) const = 0;
    virtual void UpdateDigitalChannels() = 0;
};

// The hardware manager's digital timing service, made on first request;
// null without a manager or when its digital interface is no such service.
IDigitalTimingService* FindDigitalTimingService(Drosk::IDrosk* hardware);
