#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hardware/wired/usb/UsbDriver.h"

namespace WiredTestSupport {

// A driver that records every vendor request sent and answers IN requests
// from a script: the bytes to give, or failure.
class RecordingUsbDriver : public UsbDriver {
public:
    struct Request {
        std::uint8_t request;
        std::uint16_t value;
        std::uint16_t index;
        QByteArray data;
    };

    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override
    {
        sent.push_back({request, value, index, {}});
        if (!inSucceeds)
            return false;
        const int delivered = std::min(length, int(inAnswer.size()));
        std::memcpy(buffer, inAnswer.constData(), std::size_t(delivered));
        if (actual)
            *actual = delivered;
        return true;
    }
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override
    {
        sent.push_back({request, value, index, QByteArray(static_cast<const char*>(data), length)});
        return int(sent.size()) != failOutRequestNumber;
    }

    std::vector<Request> sent;
    QByteArray inAnswer;
    bool inSucceeds = true;
    // The 1-based number of the request that fails; 0 for none.
    int failOutRequestNumber = 0;
};

}  // namespace WiredTestSupport
