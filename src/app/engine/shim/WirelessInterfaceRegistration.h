#pragma once

// Registers the maker of the wireless sensor interfaces (types 1024 to
// 1279) with the hardware manager; each is made with the process's manager
// and datasheets. Installs the maker of the matchers that tell a wireless
// device's saved interface first.
void RegisterWirelessInterfacesWithManager();
