#pragma once

// Registers with the hardware manager the makers of the interfaces without a
// device of their own (the computer's sensors, type 23, and the stress-strain
// pairing, type 30) and of the heart-rate belts' interface (type 24). Each
// makes its interface with the process's manager and datasheets, as restored
// while the manager loads saved settings.
void RegisterVirtualInterfacesWithManager();
