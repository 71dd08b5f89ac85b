#pragma once

namespace Platform {
class UsbBus;
}  // namespace Platform

// The start of the program, which kelvane and kelvane-sim share: with
// --stdio the headless host, else the window over the front end. A cable bus
// given takes the place of the machine's USB bus for every device the
// program looks for; it must outlive the program's run. Returns the exit
// code.
int RunKelvaneProgram(int argc, char** argv, Platform::UsbBus* cableBus = nullptr);
