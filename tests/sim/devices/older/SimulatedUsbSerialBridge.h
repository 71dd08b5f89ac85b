#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/older/SimulatedSerialPeer.h"

namespace SimDevices {

// The maker's USB-serial bridge (product 256) on the simulated bus: it
// records its vendor requests, hands what arrives on bulk OUT endpoint 2
// to the serial peer behind it and delivers the peer's answers on bulk IN
// endpoint 0x82.
class SimulatedUsbSerialBridge final : public Platform::SimulatedUsbDevice {
public:
    struct Request {
        std::uint8_t request;
        std::uint16_t value;
    };

    // Null: nothing behind the bridge.
    explicit SimulatedUsbSerialBridge(SimulatedSerialPeer* peer = nullptr) : m_peer(peer) {}

    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

    // Bytes the line received unasked.
    void Deliver(const std::vector<std::uint8_t>& bytes);
    std::vector<Request> Requests() const;
    std::size_t Undelivered() const;
    // Status reads that report transmit data pending before the bridge
    // reports none.
    std::atomic<int> pendingStatusReads{0};
    // Bulk IN reads fail.
    std::atomic<bool> failReads{false};

private:
    SimulatedSerialPeer* m_peer;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::deque<std::uint8_t> m_toHost;
};

}  // namespace SimDevices
