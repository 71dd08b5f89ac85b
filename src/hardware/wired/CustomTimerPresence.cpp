/*
 * Asks the digital interface for its custom timers and tests whether it listed one; the answer is
 * not cached, so each call asks again.
 */
#include "hardware/wired/CustomTimerPresence.h"

#include <vector>

#include "hardware/api/IDigitalInterface.h"
#include "hardware/api/IDrosk.h"

bool AnyCustomTimerDefined(Drosk::IDrosk* hardware)
{
    Drosk::IDigitalInterface* digital = hardware != nullptr ? hardware->GetDigitalInterface() : nullptr;
    std::vector<Drosk::ICustomTimer*> timers;
    if (digital != nullptr)
        digital->GetCustomTimers(timers);
    return !timers.empty();
}
