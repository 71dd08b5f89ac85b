#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/older/SimulatedSerialPeer.h"

namespace SimDevices {

// The larger older interface at the far end of a serial line or a USB
// cable: it takes command blocks (the single byte 0x01 as the serial
// inquiry), answers the inquiry and the data phases, keeps the last
// configuration block and streams the records a test queues while
// streaming runs.
class SimulatedKv710 final : public SimulatedSerialPeer, public Platform::SimulatedUsbDevice {
public:
    struct Command {
        std::vector<std::uint8_t> cdb;
        std::vector<std::uint8_t> data;
    };

    // ---- SimulatedSerialPeer ----
    std::vector<std::uint8_t> Receive(const std::uint8_t* bytes, int length) override;

    // ---- Platform::SimulatedUsbDevice (vendor 0x0945) ----
    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

    // Stream bytes sent while streaming runs (over USB in transfers of at
    // most the host's length, over serial after the next command).
    void QueueStream(const std::vector<std::uint8_t>& bytes);
    std::vector<Command> Commands() const;
    bool IsStreaming() const;
    // Queued stream bytes not sent yet.
    std::size_t StreamLeft() const;

    // The inquiry reply's byte 32 ("U" by default).
    std::uint8_t inquiryMarker = 'U';
    // The status byte after a data phase.
    std::uint8_t status = 0;
    // The reply of the single reading (read data with byte 1 = 0x20).
    std::vector<std::uint8_t> singleReading;
    // Bulk reads fail (the cable is pulled).
    std::atomic<bool> failBulk{false};
    // USB vendor requests as (request, value, index).
    struct Request {
        std::uint8_t request;
        std::uint16_t value;
        std::uint16_t index;
    };
    std::vector<Request> Requests() const;

private:
    std::vector<std::uint8_t> InquiryReply() const;
    void Execute(const Command& command);

    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_pending;
    std::vector<Command> m_commands;
    std::vector<Request> m_requests;
    std::deque<std::uint8_t> m_stream;
    bool m_streaming = false;
};

}  // namespace SimDevices
