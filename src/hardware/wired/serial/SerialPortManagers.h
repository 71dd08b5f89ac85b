#pragma once

#include <memory>
#include <vector>

#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/serial/ISerialPortManager.h"

// The serial-port managers of the computer, scanned in order: for now only
// the balance cables' manager.
class SerialPortManagers final : public ISerialportManagerList {
public:
    SerialPortManagers();
    ~SerialPortManagers() override;

    void Scan(ISerialPortEventHandler& listener) override;
    void ReleaseAll(ISerialPortEventHandler& listener) override;

private:
    std::vector<std::unique_ptr<ISerialPortManager>> m_managers;
};
