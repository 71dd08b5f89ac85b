/*
 * Checks that the current keyboard holds no modifier by default and that a simulated one takes its
 * place while it lives, with modifiers and single keys tracked apart.
 */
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
    // Control was still held when the simulated keyboard was destroyed, so false here shows that
    // it is no longer the one asked.
    EXPECT_FALSE(Platform::CurrentKeyboard().IsControlHeld());
}

TEST(Keyboard, EachSimulatedKeyIsHeldAndReleasedOnItsOwn)
{
    using Key = Platform::IKeyboardState::Key;
    const Key keys[] = {Key::F6, Key::U, Key::A, Key::S, Key::D, Key::F, Key::K, Key::R, Key::I};
    Platform::SimulatedKeyboard keyboard;
    for (Key held : keys) {
        keyboard.SetKeyHeld(held, true);
        // All nine keys are asked for each one held, so two keys sharing a state would fail.
        for (Key key : keys)
            EXPECT_EQ(Platform::CurrentKeyboard().IsKeyHeld(key), key == held) << int(held) << " " << int(key);
        keyboard.SetKeyHeld(held, false);
        EXPECT_FALSE(Platform::CurrentKeyboard().IsKeyHeld(held));
    }
    keyboard.SetKeyHeld(Key::A, true);
    keyboard.SetKeyHeld(Key::I, true);
    // Releasing one of two held keys must leave the other down.
    keyboard.SetKeyHeld(Key::A, false);
    EXPECT_TRUE(Platform::CurrentKeyboard().IsKeyHeld(Key::I));
}

}  // namespace
