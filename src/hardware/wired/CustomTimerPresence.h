#pragma once

namespace Drosk {
class IDrosk;
}  // namespace Drosk

// Whether the hardware manager's digital interface has any custom timer
// defined; wired interfaces then report the edges of empty digital inputs
// too. False without a manager or digital interface.
bool AnyCustomTimerDefined(Drosk::IDrosk* hardware);
