#pragma once

// Puts the serial and classic Bluetooth layer behind the faces the hardware
// manager calls: its serial-port manager list, the serial port names and the
// classic Bluetooth scanner. Call once before the hardware manager is made;
// RemoveSerialLayer undoes it after the manager is gone and ends the
// scanner's thread.
void InstallSerialLayer();
void RemoveSerialLayer();
