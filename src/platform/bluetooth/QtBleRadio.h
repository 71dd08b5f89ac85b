#pragma once

#include <memory>

#include "platform/bluetooth/BleRadio.h"

namespace Platform {

// The system's radio over Qt Bluetooth (BlueZ on Linux). Qt's discovery
// agent, controllers and services live on a thread of the radio's own with
// an event loop, as they need one; every call is carried there and waited
// for, and the handlers run there. No Qt Bluetooth type shows beyond this
// file's source.
class QtBleRadio final : public BleRadio {
public:
    QtBleRadio();
    ~QtBleRadio() override;
    QtBleRadio(const QtBleRadio&) = delete;
    QtBleRadio& operator=(const QtBleRadio&) = delete;

    bool StartScan(AdvertisementHandler handler) override;
    void StopScan() override;
    std::unique_ptr<BleLink> OpenLink(std::uint64_t address, BleLinkHandlers handlers) override;

    // The radio's thread and what lives on it.
    class Thread;

private:
    std::unique_ptr<Thread> m_thread;
};

}  // namespace Platform
