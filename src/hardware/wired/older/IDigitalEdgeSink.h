#pragma once

// Where an older interface reports the transitions of its digital inputs
// when they are not to go to the hardware manager's digital interface
// service.
class IDigitalEdgeSink {
public:
    virtual ~IDigitalEdgeSink() = default;
    // Whether any custom timer is defined (empty inputs then report edges).
    virtual bool HasCustomTimers() const = 0;
    // state 2 the input went high, 1 it went low.
    virtual void OnEdge(double seconds, int channel, int state) = 0;
};
