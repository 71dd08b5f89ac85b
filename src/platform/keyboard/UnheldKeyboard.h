#pragma once

#include "platform/keyboard/IKeyboardState.h"

namespace Platform {

// The back end runs without a window of its own, so there is no key state
// to read: no key is ever held.
class UnheldKeyboard final : public IKeyboardState {
public:
    bool IsShiftHeld() const override { return false; }
    bool IsControlHeld() const override { return false; }
    bool IsKeyHeld(Key) const override { return false; }
};

}  // namespace Platform
