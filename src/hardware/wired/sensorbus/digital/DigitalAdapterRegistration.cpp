#include "hardware/wired/sensorbus/digital/DigitalAdapterRegistration.h"

#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

void RegisterDigitalAdapter(const RegisterInterfaceMaker& registerMaker)
{
    registerMaker(1, [](InterfaceEnvironment environment, bool) {
        return std::make_unique<QuadrinDigitalInterface>(environment);
    });
}
