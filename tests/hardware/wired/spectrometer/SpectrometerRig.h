#pragma once

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"

#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

namespace SpectrometerTestSupport {

// The interface type of each product id's family.
int InterfaceTypeOf(int productId);

// Wavelengths 400 nm + 0.25 nm per pixel, the calibration every simulated
// spectrometer of the rig carries (in its own form).
constexpr double FirstWavelength = 400.0;
constexpr double WavelengthStep = 0.25;

// A simulated spectrometer on the simulated bus and the USB driver that
// reaches it; wireless drivers report connection type 2.
struct SpectrometerOnBus {
    SpectrometerOnBus(int productId, bool highSpeed = false, bool wireless = false);
    ~SpectrometerOnBus();

    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedSpectrometer device;
    std::uint64_t key = 0;
    std::unique_ptr<UsbDriver> driver;
};

// The datasheets with the spectrometer sensor (ten measurements, 2 Hz), a
// manager that records its events, a simulated clock that the
// interfaces' pauses move, a staging folder for the cache files, and one
// spectrometer interface over a simulated device.
class SpectrometerRig {
public:
    explicit SpectrometerRig(int productId = SpectrometerModels::OwnProductId, bool highSpeed = false,
                             bool wireless = false);
    ~SpectrometerRig();

    // A new interface of the device's type (not attached).
    std::unique_ptr<OOInterface> MakeInterface(int type = 0);
    // Attaches the rig's interface and adds its sensor.
    bool AttachAndAddSensor();

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
    Platform::SimulatedClock clock;
    std::vector<int> pauses;
    QTemporaryDir staging;
    std::unique_ptr<SpectrometerOnBus> spectrometer;
    std::unique_ptr<OOInterface> interface;
};

}  // namespace SpectrometerTestSupport
