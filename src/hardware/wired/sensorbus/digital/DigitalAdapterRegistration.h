#pragma once

#include "hardware/sensors/virtual/VirtualInterfaces.h"

// Hands the manager's registry the maker of the digital adapter (type 1).
void RegisterDigitalAdapter(const RegisterInterfaceMaker& registerMaker);
