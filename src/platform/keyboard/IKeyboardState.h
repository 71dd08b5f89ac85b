#pragma once

namespace Platform {

// Which keys the user holds down, as seen by the calling thread: the
// modifiers, the function and letter keys that force a firmware update, and
// the letter keys of the spectrometer's diagnostics (outputs A, S, D, F;
// spectra K, R, I). Stands in for the key-state query of a windowed desktop.
class IKeyboardState {
public:
    enum class Key { F6, U, A, S, D, F, K, R, I };

    virtual ~IKeyboardState() = default;
    virtual bool IsShiftHeld() const = 0;
    virtual bool IsControlHeld() const = 0;
    virtual bool IsKeyHeld(Key key) const = 0;
};

// The keyboard the process reads: the unheld keyboard unless a test installed
// another.
const IKeyboardState& CurrentKeyboard();

// Installs a keyboard (null restores the unheld one). The keyboard must
// outlive its installation.
void InstallKeyboard(const IKeyboardState* keyboard);

}  // namespace Platform
