/*
 * Registers a maker for each of two interface types; nothing is built until a maker is called, and
 * each call gives its caller a new object to own.
 */
#include "hardware/sensors/virtual/VirtualInterfaces.h"

#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "hardware/sensors/virtual/StressStrainInterface.h"
#include "platform/onboard/OnBoardDevices.h"

void RegisterVirtualInterfaces(const RegisterInterfaceMaker& registerMaker)
{
    registerMaker(OnBoardSensorInterface::InterfaceType, [](InterfaceEnvironment environment, bool) {
        return std::make_unique<OnBoardSensorInterface>(environment, Platform::CreateOnBoardDevices());
    });
    // This maker passes restoring on, because the pairing then takes its virtual sensor from the
    // saved settings.
    registerMaker(StressStrainInterface::InterfaceType, [](InterfaceEnvironment environment, bool restoring) {
        return std::make_unique<StressStrainInterface>(environment, restoring);
    });
}
