#include "hardware/bluetooth/IBLEScanner.h"

#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"

IBLEScanner* BLEScanners::Windows()
{
    IBLEScanner* standIn = WindowsStandIn();
    return standIn != nullptr ? standIn : &WinBLEScanner::Instance();
}

IBLEScanner* BLEScanners::Dongle()
{
    IBLEScanner* standIn = DongleStandIn();
    return standIn != nullptr ? standIn : &BLEDScanner::Instance();
}

IBLEScanner*& BLEScanners::WindowsStandIn()
{
    static IBLEScanner* scanner = nullptr;
    return scanner;
}

IBLEScanner*& BLEScanners::DongleStandIn()
{
    static IBLEScanner* scanner = nullptr;
    return scanner;
}
