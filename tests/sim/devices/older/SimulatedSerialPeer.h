#pragma once

#include <cstdint>
#include <vector>

namespace SimDevices {

// The far end of a serial line: it takes the bytes the host sends and
// answers with the bytes it sends back, at once.
class SimulatedSerialPeer {
public:
    virtual ~SimulatedSerialPeer() = default;
    virtual std::vector<std::uint8_t> Receive(const std::uint8_t* bytes, int length) = 0;
    // The host set the line to this rate.
    virtual void OnLineRate(int /*baud*/) {}
};

}  // namespace SimDevices
