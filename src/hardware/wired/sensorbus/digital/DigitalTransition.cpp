#include "hardware/wired/sensorbus/digital/DigitalTransition.h"

#include "hardware/api/IDigitalInterface.h"
#include "hardware/api/IDrosk.h"

IDigitalTimingService* FindDigitalTimingService(Drosk::IDrosk* hardware)
{
    return hardware ? dynamic_cast<IDigitalTimingService*>(hardware->GetDigitalInterface()) : nullptr;
}
