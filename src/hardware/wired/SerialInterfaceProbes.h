#pragma once

#include <functional>

class ISerialPort;

// The probes of the two older serial interface models: Kv710SerialDriver's
// probe and Kv300Driver::Connect, each a yes or no for a device behind the
// port. The wired layer installs them; without one nothing is found. A probe
// blocks its caller while it waits for the device's answer.
struct SerialInterfaceProbes {
    using Probe = std::function<bool(ISerialPort& port)>;
    static Probe& Kv710SerialDriverProbe()
    {
        static Probe probe;
        return probe;
    }
    static Probe& Kv300DriverConnect()
    {
        static Probe probe;
        return probe;
    }
};
