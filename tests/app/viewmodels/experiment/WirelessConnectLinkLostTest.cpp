// The link to a wireless device drops while the page's connect is still
// asking the device, at the firmware side's check of its version: the
// transport reports the loss on its own thread, and the report reaches the
// firmware side, whose own check is under way on the engine's thread. No
// thread may then wait for a lock the other holds: the engine answers, the
// device is not connected, and the firmware side keeps no record of the
// driver that went. Run under ThreadSanitizer, a lock taken in the wrong
// order shows as well.
#include "app/viewmodels/experiment/WirelessLoggerFixture.h"

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "updates/QuarvoFirmwareManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

class WirelessConnectLinkLostTest : public ExperimentTestSupport::WirelessLoggerFixture {};

TEST_F(WirelessConnectLinkLostTest, ALinkLostDuringTheFirmwareCheckLeavesTheEngineAnsweringAndNoDriverHeld)
{
    std::atomic<int> asked{0};
    Sim::SimulatedWirelessSensor::Reply lost;
    lost.silent = true;
    lost.first = [this, &asked] {
        if (asked++ == 0)
            m_logger.link.Lose();
    };
    m_logger.sensor.SetReply(SensorCommand::GetFirmwareVersion, lost);

    EXPECT_FALSE(ConnectLogger().has_value()) << "the device went during the connect";
    EXPECT_GE(asked.load(), 1) << "the firmware side asked the device";
    // The engine still answers the page.
    EXPECT_TRUE(ListedLogger().has_value());
    bool driverHeld = true;
    OnEngine([&driverHeld] {
        const QVector<QuarvoFirmwareDevice*> devices = QuarvoFirmwareManager::Instance().GetDevices();
        driverHeld = std::any_of(devices.begin(), devices.end(),
                                 [](const QuarvoFirmwareDevice* device) { return device->GetBleDriver() != nullptr; });
    });
    EXPECT_FALSE(driverHeld);
}

}  // namespace
