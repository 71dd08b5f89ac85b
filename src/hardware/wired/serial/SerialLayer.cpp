/*
 * Connects the serial managers, port names and Bluetooth scanner to the hooks the hardware manager
 * uses, and disconnects them again. Installing creates the scanner but does not start its thread.
 */
#include "hardware/wired/serial/SerialLayer.h"

#include "hardware/wired/ComPortNames.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/WinBTScanner.h"
#include "hardware/wired/serial/ClassicBTScanner.h"
#include "hardware/wired/serial/SerialPort.h"
#include "hardware/wired/serial/SerialPortManagers.h"

void InstallSerialLayer()
{
    ISerialportManagerList::InstalledMaker() = [] { return std::make_unique<SerialPortManagers>(); };
    ComPortNames::Installed() = [] {
        QStringList names;
        SerialPort::EnumeratePorts(names);
        return names;
    };
    WinBTScanner::Instance() = &ClassicBTScanner::GetInstance();
}

void RemoveSerialLayer()
{
    ISerialportManagerList::InstalledMaker() = nullptr;
    ComPortNames::Installed() = nullptr;
    // Cleared before the scanner is deleted, so the hook never holds a pointer to a deleted
    // object.
    WinBTScanner::Instance() = nullptr;
    ClassicBTScanner::DestroyInstance();
}
