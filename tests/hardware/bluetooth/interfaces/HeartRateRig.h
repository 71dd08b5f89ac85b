#pragma once

#include <QtCore/QString>

#include <memory>

#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/radio/HeartRatePeripheral.h"

namespace HeartRateTestSupport {

constexpr std::uint64_t BeltAddress = 0xA0B1C2D3E4F5;
constexpr int HeartRateSensorId = 2400;
inline const QString BeltName = QStringLiteral("Polar H10 1A2B3C4D");

// Puts the rig's scanners in the place of the process-wide ones while it
// lives.
class ScannerStandIns {
public:
    ScannerStandIns(IBLEScanner& windows, IBLEScanner& dongle);
    ~ScannerStandIns();
    ScannerStandIns(const ScannerStandIns&) = delete;
    ScannerStandIns& operator=(const ScannerStandIns&) = delete;
};

// Appends the manager's interface connection events to its log, beside the
// sensor events the fake manager logs itself.
class InterfaceEventLog : public ZEventHandlerHost {
public:
    explicit InterfaceEventLog(InterfaceTestSupport::FakeManager& manager);

private:
    void OnConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs&);
    void OnDisconnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs&);
    InterfaceTestSupport::FakeManager& m_manager;
};

// A belt advertising on a simulated radio that the system scanner hears, a
// dongle scanner that finds nothing, datasheets with the belt's interface
// (one channel, the heart-rate sensor with 2-byte samples), a recording
// manager and the simulated clock. The interface is torn down first.
class HeartRateRig {
public:
    HeartRateRig();
    ~HeartRateRig();

    StandardBLEInterface& Make();
    // Made, connected to the belt and polled once, so its sensor exists.
    StandardBLEInterface& Connected();
    QuarvoSensor* Sensor() const;
    QuarvoMeasurement* HeartRate() const;
    // The belt notifies each measurement and every one is heard.
    void BeltSends(std::vector<std::uint8_t> measurement);
    // Waits, in real time but only until it happens, for the sampling
    // thread to have queued that many readings.
    bool WaitForQueuedReadings(int count) const;

    Platform::SimulatedClock clock{7'000'000'000};
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
    InterfaceEventLog interfaceEvents{manager};
    Platform::SimulatedBleRadio radio;
    SimDevices::HeartRatePeripheral belt{radio, BeltAddress};
    WinBLEScanner systemScanner{&radio};
    BLEDScanner dongleScanner;
    ScannerStandIns standIns{systemScanner, dongleScanner};
    std::unique_ptr<StandardBLEInterface> interface;
};

}  // namespace HeartRateTestSupport
