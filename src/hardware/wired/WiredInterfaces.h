#pragma once

#include "hardware/sensors/QuarvoInterface.h"

#include <functional>
#include <memory>

// Makes the wired interface of one type code in the given environment.
using WiredInterfaceMaker = std::function<std::unique_ptr<QuarvoInterface>(int type, InterfaceEnvironment environment)>;
using RegisterWiredInterfaceMaker = std::function<void(int type, const WiredInterfaceMaker& maker)>;

// Hands the manager's registry, type by type, the makers of the interfaces
// a USB device's arrival makes: the sensor bus (types 3, 4, 5, 7, 8, 16, 17,
// 21, 25, 26 and 28; its links get the link controller image of the
// installed cable platform), the handheld logger (6), the function
// generator (11), the spectrometers (12, 20 and 27) and the universal
// interface (13 and 22).
void RegisterWiredInterfaces(const RegisterWiredInterfaceMaker& registerMaker);
