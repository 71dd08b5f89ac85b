#pragma once

// Registers the maker of the wireless sensor interfaces (types 1024 to
// 1279) with the hardware manager; each is made with the process's manager
// and datasheets.
void RegisterWirelessInterfacesWithManager();
