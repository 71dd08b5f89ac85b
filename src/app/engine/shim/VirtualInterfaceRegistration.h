#pragma once

// Registers the makers of the interfaces without a device of their own (the
// computer's sensors, type 23, the stress-strain pairing, type 30, and the
// digital adapter, type 1) with the hardware manager. Each makes its interface with the process's manager
// and datasheets, as restored while the manager loads saved settings.
void RegisterVirtualInterfacesWithManager();
