#include "hardware/sensors/virtual/VirtualInterfaces.h"

#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "platform/onboard/OnBoardDevices.h"

void RegisterVirtualInterfaces(const RegisterInterfaceMaker& registerMaker)
{
    registerMaker(OnBoardSensorInterface::InterfaceType, [](InterfaceEnvironment environment) {
        return std::make_unique<OnBoardSensorInterface>(environment, Platform::CreateOnBoardDevices());
    });
}
