#pragma once

// Registers with the hardware manager the makers of the interfaces the
// manager cannot make from a device's answers alone: those without a device
// of their own (the computer's sensors, type 23, and the stress-strain
// pairing, type 30), the balances (types 18 and 29), the older interfaces
// (types 9 and 10, with their serial-port probes), the heart-rate belts'
// interface (type 24) and the sensor bus's digital adapter (type 1). Each makes its
// interface with the process's manager and datasheets, as restored while
// the manager loads saved settings.
void RegisterInterfaceMakersWithManager();
