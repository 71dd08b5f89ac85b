#pragma once

namespace Platform {

// Which modifier keys the user holds down, as seen by the calling thread.
// Stands in for the key-state query of a windowed desktop.
class IKeyboardState {
public:
    virtual ~IKeyboardState() = default;
    virtual bool IsShiftHeld() const = 0;
    virtual bool IsControlHeld() const = 0;
};

// The keyboard the process reads: the unheld keyboard unless a test installed
// another.
const IKeyboardState& CurrentKeyboard();

// Installs a keyboard (null restores the unheld one). The keyboard must
// outlive its installation.
void InstallKeyboard(const IKeyboardState* keyboard);

}  // namespace Platform
