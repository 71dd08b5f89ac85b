#pragma once

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"

namespace WiredTestSupport {

// A device on the simulated bus with a given identity: it answers request
// 0xED with a scripted product id, records the OUT requests it is sent and
// echoes bulk reads from a scripted answer.
class ScriptedUsbDevice final : public Platform::SimulatedUsbDevice {
public:
    struct OutRequest {
        std::uint8_t request;
        std::uint16_t value;
        QByteArray data;
    };

    ScriptedUsbDevice(int vendorId, int productId, bool highSpeed = false)
        : m_vendorId(vendorId), m_productId(productId), m_highSpeed(highSpeed)
    {
    }

    std::array<std::uint8_t, 18> Descriptor() const override
    {
        std::array<std::uint8_t, 18> descriptor{18, 1};
        descriptor[8] = std::uint8_t(m_vendorId);
        descriptor[9] = std::uint8_t(m_vendorId >> 8);
        descriptor[10] = std::uint8_t(m_productId);
        descriptor[11] = std::uint8_t(m_productId >> 8);
        return descriptor;
    }
    bool IsHighSpeed() const override { return m_highSpeed; }
    bool OnControlIn(std::uint8_t request, std::uint16_t, std::uint16_t, std::uint8_t* buffer, int length,
                     int& actual) override
    {
        if (request != 0xED || !productAnswer)
            return false;
        const int given = std::min(length, int(productAnswer->size()));
        std::memcpy(buffer, productAnswer->constData(), std::size_t(given));
        actual = given;
        return true;
    }
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t, const std::uint8_t* data,
                      int length) override
    {
        received.push_back({request, value, QByteArray(reinterpret_cast<const char*>(data), length)});
        return true;
    }
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override
    {
        if (!(endpoint & 0x80)) {
            bulkWritten.append(reinterpret_cast<const char*>(buffer), length);
            actual = length;
            return true;
        }
        actual = std::min(length, int(bulkAnswer.size()));
        std::memcpy(buffer, bulkAnswer.constData(), std::size_t(actual));
        return true;
    }

    // The answer to request 0xED; none stalls it.
    std::optional<QByteArray> productAnswer;
    QByteArray bulkAnswer;
    QByteArray bulkWritten;
    std::vector<OutRequest> received;

private:
    int m_vendorId;
    int m_productId;
    bool m_highSpeed;
};

}  // namespace WiredTestSupport
