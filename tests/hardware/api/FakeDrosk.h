#pragma once

#include "hardware/api/IDrosk.h"

namespace TestSupport {

// A hardware root whose events the tests raise, from any thread; it finds
// no sensor and has no frame mode.
class FakeDrosk final : public Drosk::IDrosk {
public:
    Drosk::ISensor* FindSensorByUuid(const QUuid&) const override { return nullptr; }
    Drosk::IFrameMode* GetFrameMode() const override { return nullptr; }
};

}  // namespace TestSupport
