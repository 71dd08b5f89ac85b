#pragma once

#include "app/support/FakePage.h"
#include "data/storage/StagingFolder.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Drosk {
class IInterface;
}  // namespace Drosk

namespace SpectrometryTestSupport {

// The libraries the spectrometry module works on, made on the test's thread
// as the engine's start makes them: the program's own datasheets, the
// repository with its parameter manager, the name factory, the hardware
// manager over a simulated USB bus and the experiment control with its
// active settings set 1, an open experiment's staging folder, and a page
// that collects the events. Each test gets them fresh.
class SpectrometryRig : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plugs a simulated spectrometer of the product (reporting that product
    // string, if any) into the bus and lets the hardware manager find it;
    // its interface, or null.
    Drosk::IInterface* PlugSpectrometer(int productId, const std::string& productString = {});
    // The events of that name the page received so far, in order.
    std::vector<AppTestSupport::DecodedEvent> Events(const std::string& name) const;

    // The pauses the spectrometers waited through, in order (milliseconds
    // of the simulated clock, which moves only by them).
    std::vector<int> m_pauses;
    std::int64_t m_simulatedMs = 0;

    TestSupport::StagingFolder m_staging;
    Platform::SimulatedUsbBus m_bus;
    std::vector<std::unique_ptr<SimulatedDevices::SimulatedSpectrometer>> m_spectrometers;
    std::vector<std::uint64_t> m_plugged;
    std::unique_ptr<AppTestSupport::FakePage> m_page;
};

}  // namespace SpectrometryTestSupport
