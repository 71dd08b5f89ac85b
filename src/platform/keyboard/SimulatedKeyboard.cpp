#include "platform/keyboard/SimulatedKeyboard.h"

namespace Platform {

SimulatedKeyboard::SimulatedKeyboard()
{
    InstallKeyboard(this);
}

SimulatedKeyboard::~SimulatedKeyboard()
{
    InstallKeyboard(nullptr);
}

bool SimulatedKeyboard::IsShiftHeld() const
{
    return m_shift.load();
}

bool SimulatedKeyboard::IsControlHeld() const
{
    return m_control.load();
}

namespace {
unsigned SimulatedKeyBit(IKeyboardState::Key key)
{
    return 1u << static_cast<unsigned>(key);
}
}  // namespace

bool SimulatedKeyboard::IsKeyHeld(Key key) const
{
    return (m_keys.load() & SimulatedKeyBit(key)) != 0;
}

void SimulatedKeyboard::SetShiftHeld(bool held)
{
    m_shift.store(held);
}

void SimulatedKeyboard::SetControlHeld(bool held)
{
    m_control.store(held);
}

void SimulatedKeyboard::SetKeyHeld(Key key, bool held)
{
    if (held)
        m_keys.fetch_or(SimulatedKeyBit(key));
    else
        m_keys.fetch_and(~SimulatedKeyBit(key));
}

}  // namespace Platform
