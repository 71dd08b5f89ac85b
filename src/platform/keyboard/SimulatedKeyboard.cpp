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

bool SimulatedKeyboard::IsKeyHeld(Key key) const
{
    return key == Key::F6 ? m_f6.load() : m_u.load();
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
    (key == Key::F6 ? m_f6 : m_u).store(held);
}

}  // namespace Platform
