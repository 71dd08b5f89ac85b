/*
 * Holds the serial-port managers and passes each scan or release on to them in the order they were
 * added.
 */
#include "hardware/wired/serial/SerialPortManagers.h"

#include "hardware/wired/balance/OhausBalanceManager.h"

SerialPortManagers::SerialPortManagers()
{
    m_managers.push_back(std::make_unique<OhausBalanceManager>());
}

SerialPortManagers::~SerialPortManagers() = default;

void SerialPortManagers::Scan(ISerialPortEventHandler& listener)
{
    for (const std::unique_ptr<ISerialPortManager>& manager : m_managers)
        manager->ScanPorts(listener);
}

void SerialPortManagers::ReleaseAll(ISerialPortEventHandler& listener)
{
    // The null port asks for the removal of every port. The managers themselves stay in the list,
    // so a later Scan still reaches them.
    for (const std::unique_ptr<ISerialPortManager>& manager : m_managers)
        manager->RemovePorts(listener, nullptr);
}
