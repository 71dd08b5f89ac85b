#pragma once

#include "hardware/sensors/virtual/VirtualInterfaces.h"

// Hands the manager's registry the makers of the two balance interfaces
// (types 18 and 29), in the form the virtual interfaces use, so one
// registration serves both.
void RegisterBalanceInterfaces(const RegisterInterfaceMaker& registerMaker);
