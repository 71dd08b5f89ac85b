#pragma once

#include <functional>

// The pauses the older interfaces' protocols make between steps (a device
// digesting a command, booting new firmware). They run on the platform
// clock; a test installs its own pause that advances a simulated clock, so
// nothing sleeps for real.
namespace LinkPause {

using Pause = std::function<void(int milliseconds)>;

// Blocks until the platform clock has moved on by the time; nothing for 0
// or less.
void For(int milliseconds);

// Installs a pause in place of the clock's (an empty one restores it) and
// answers the one it replaces.
Pause Install(Pause pause);

}  // namespace LinkPause
