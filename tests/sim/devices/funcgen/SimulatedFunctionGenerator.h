#pragma once

#include "platform/usb/SimulatedUsbBus.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <mutex>
#include <set>

namespace SimulatedDevices {

// The USB function generator at the far end of the simulated bus: it keeps
// the output requests it is sent (as "66 v=0x1f74 i=0x042c") and answers the
// overcurrent (96) and RMS (97) queries with the state the test sets.
class SimulatedFunctionGenerator final : public Platform::SimulatedUsbDevice {
public:
    static constexpr int VendorId = 0x0945;
    static constexpr int ProductId = 10;

    void SetOvercurrent(bool overcurrent);
    // In thousandths.
    void SetRms(std::int32_t rms);
    // Requests with this code stall.
    void FailRequest(int request);

    QStringList Requests() const;
    void ClearRequests();
    int StatusReads() const;

    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t, std::uint8_t*, int, int&) override { return false; }

private:
    mutable std::mutex m_mutex;
    bool m_overcurrent = false;
    std::int32_t m_rms = 0;
    std::set<int> m_failing;
    QStringList m_requests;
    int m_statusReads = 0;
};

}  // namespace SimulatedDevices
