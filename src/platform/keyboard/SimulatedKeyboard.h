#pragma once

#include <atomic>

#include "platform/keyboard/IKeyboardState.h"

namespace Platform {

// A keyboard whose keys a test presses and releases. Installs itself for its
// lifetime.
class SimulatedKeyboard final : public IKeyboardState {
public:
    SimulatedKeyboard();
    ~SimulatedKeyboard() override;
    SimulatedKeyboard(const SimulatedKeyboard&) = delete;
    SimulatedKeyboard& operator=(const SimulatedKeyboard&) = delete;

    bool IsShiftHeld() const override;
    bool IsControlHeld() const override;
    bool IsKeyHeld(Key key) const override;
    void SetShiftHeld(bool held);
    void SetControlHeld(bool held);
    void SetKeyHeld(Key key, bool held);

private:
    std::atomic<bool> m_shift{false};
    std::atomic<bool> m_control{false};
    // One bit per key, by its place in the enumeration.
    std::atomic<unsigned> m_keys{0};
};

}  // namespace Platform
