#pragma once

// Registers the makers of the interfaces without a device of their own (the
// computer's sensors, type 23, and the stress-strain pairing, type 30) with
// the hardware manager. Each makes its interface with the process's manager
// and datasheets, as restored while the manager loads saved settings.
void RegisterVirtualInterfacesWithManager();
