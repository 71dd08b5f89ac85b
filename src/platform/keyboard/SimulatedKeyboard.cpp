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

void SimulatedKeyboard::SetShiftHeld(bool held)
{
    m_shift.store(held);
}

void SimulatedKeyboard::SetControlHeld(bool held)
{
    m_control.store(held);
}

}  // namespace Platform
