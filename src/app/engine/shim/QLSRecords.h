#pragma once

#include "core/events/ZEventHandlerHost.h"

#include <string>

namespace Drosk {
class IMeasurement;
class ISensor;
}  // namespace Drosk

// The library shim's record of one sensor the hardware manager reported.
struct QLSSensor {
    Drosk::ISensor* sensor = nullptr;
    // UTF-8 display name.
    std::string name;
    // 0 none; no operation changes it.
    int timerType = 0;
    // False at creation for timer and gate sensors, until the page
    // configures or dismisses them.
    bool configured = true;
    // -1 none; 0 timer or gate not yet paired; 1 the gate that became the
    // combined sensor; 2 a gate linked to another's combined sensor; 3 a gate
    // left unlinked.
    int pairingState = -1;
    // The combined sensor's record this gate belongs to, or null.
    QLSSensor* partner = nullptr;
};

// The library shim's record of one hardware measurement that delivers data.
class QLSMeasurement : public ZEventHandlerHost {
public:
    explicit QLSMeasurement(Drosk::IMeasurement* subject) : measurement(subject) {}

    Drosk::IMeasurement* measurement;
    // UTF-8 display name.
    std::string name;
    // From the measurement's unit type to its default unit.
    double unitScale = 1.0;
    double unitOffset = 0.0;
};
