#pragma once

#include <QtCore/QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

namespace Sim {

// A simulated wireless sensor on its USB cable: bulk OUT 0x03 carries
// [service][characteristic][payload] writes to the sensor (and
// [0x80 | service][characteristic][length] read requests, recorded), the
// sensor's notifications come back as [service][characteristic][payload]
// on bulk IN 0x82. A read of 0x82 waits for a notification (answering an
// empty packet after a quiet while); the cable's detach request (OUT 0xFB,
// index 0x3300) fails the reads that are waiting, as the device's firmware
// ends them. A notification returns once the host has taken it in, as
// over the radio.
class SimulatedCabledSensor final : public Platform::SimulatedUsbDevice, public ISensorRadio {
public:
    struct VendorOut {
        int request;
        int value;
        int index;
        bool operator==(const VendorOut& other) const
        {
            return std::tie(request, value, index) == std::tie(other.request, other.value, other.index);
        }
    };

    SimulatedCabledSensor(SimulatedWirelessSensor& sensor, int productId);
    ~SimulatedCabledSensor() override;

    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

    void Notify(quint32 characteristicId, const quint8* bytes, int length) override;

    std::vector<VendorOut> VendorRequests() const;
    // Every packet written to 0x03, as sent.
    std::vector<std::vector<quint8>> OutPackets() const;

private:
    SimulatedWirelessSensor& m_sensor;
    int m_productId;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::vector<quint8>> m_inPackets;
    // Moves on with each detach request: reads waiting before it end.
    int m_detachCount = 0;
    bool m_closing = false;
    // Host reads waiting in the IN pipe.
    int m_readersWaiting = 0;
    std::vector<VendorOut> m_vendorRequests;
    std::vector<std::vector<quint8>> m_outPackets;
};

}  // namespace Sim
