#include <gtest/gtest.h>

#include "platform/keyboard/SimulatedKeyboard.h"
#include "platform/keyboard/UnheldKeyboard.h"

namespace {

TEST(Keyboard, NothingIsHeldWithoutASimulatedKeyboard)
{
    EXPECT_FALSE(Platform::CurrentKeyboard().IsShiftHeld());
    EXPECT_FALSE(Platform::CurrentKeyboard().IsControlHeld());
}

TEST(Keyboard, SimulatedKeysAreSeenWhileTheKeyboardLives)
{
    {
        Platform::SimulatedKeyboard keyboard;
        keyboard.SetShiftHeld(true);
        EXPECT_TRUE(Platform::CurrentKeyboard().IsShiftHeld());
        EXPECT_FALSE(Platform::CurrentKeyboard().IsControlHeld());
        keyboard.SetControlHeld(true);
        keyboard.SetShiftHeld(false);
        EXPECT_FALSE(Platform::CurrentKeyboard().IsShiftHeld());
        EXPECT_TRUE(Platform::CurrentKeyboard().IsControlHeld());
    }
    EXPECT_FALSE(Platform::CurrentKeyboard().IsControlHeld());
}

}  // namespace
