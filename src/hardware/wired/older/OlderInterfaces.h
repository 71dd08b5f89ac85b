#pragma once

#include "hardware/sensors/virtual/VirtualInterfaces.h"

// Hands the hardware manager what it needs of the two older interfaces: the
// makers of types 9 and 10 and the probes its serial-port search runs on a
// free port (the larger model's inquiry first, then the smaller model's
// connection).
void RegisterOlderInterfaces(const RegisterInterfaceMaker& registerMaker);
