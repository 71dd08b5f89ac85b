/*
 * Builds the simulated spectrometer setups that the tests share. SpectrometerOnBus calibrates a
 * device, plugs it into a simulated bus and opens a driver on it, wrapped when a wireless link is
 * wanted. SpectrometerRig adds the datasheets, staging folder, clock and an OOInterface, which
 * stays unattached until AttachAndAddSensor. Objects are taken down in reverse order of use:
 * interface, driver, then the bus connection.
 */
#include "hardware/wired/spectrometer/SpectrometerRig.h"

#include "core/files/ApplicationFolders.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <gtest/gtest.h>

namespace SpectrometerTestSupport {

namespace {

// The XML declaration must be the very first characters of the document, so no line break may
// follow the opening of the raw string. Interfaces can stay empty because MakeInterface passes the
// type number directly.
const char* const SpectrometerDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="3001" Tag="Spectrometer" NumInputs="1" DefaultRate="2Hz" MaxRate="100Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawDigital" DataSize="8"/>
      <Measurement ID="1" Type="RawDigital" DataSize="8"/>
      <Measurement ID="2" Type="RawDigital" DataSize="8"/>
      <Measurement ID="3" Type="RawDigital" DataSize="8"/>
      <Measurement ID="4" Type="RawDigital" DataSize="8"/>
      <Measurement ID="5" Type="RawDigital" DataSize="8"/>
      <Measurement ID="6" Type="RawDigital" DataSize="8"/>
      <Measurement ID="7" Type="RawDigital" DataSize="8"/>
      <Measurement ID="8" Type="RawDigital" DataSize="8"/>
      <Measurement ID="9" Type="RawDigital" DataSize="8"/>
    </Sensor>
  </Sensors>
  <Interfaces/>
</Datasheets>
)";

const char* const SpectrometerStrings = "[InterfaceStrings]\n";

// Hands every transfer to the cable driver but reports a wireless link.
class WirelessLinkDriver final : public UsbDriver {
public:
    // Takes ownership of the cable driver, which lives as long as this wrapper.
    explicit WirelessLinkDriver(std::unique_ptr<UsbDriver> inner) : m_inner(std::move(inner)) {}
    int GetVendorId() const override { return m_inner->GetVendorId(); }
    int GetProductId() const override { return m_inner->GetProductId(); }
    int GetConnectionType() const override { return 2; }
    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override
    {
        return m_inner->VendorRequestIn(request, value, index, buffer, length, actual);
    }
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override
    {
        return m_inner->VendorRequestOut(request, value, index, data, length);
    }

private:
    std::unique_ptr<UsbDriver> m_inner;
};

std::vector<double> RigCoefficients()
{
    // Constant term first: pixel 100 lies at 400 + 0.25 * 100 = 425 nm.
    return {FirstWavelength, WavelengthStep};
}

void Calibrate(SimulatedDevices::SimulatedSpectrometer& device)
{
    // The same coefficients are stored as a block, as one text and as single numbers, so a model
    // finds them in whichever form it reads. QByteArray::number keeps six significant digits by
    // default, so a finer constant would be rounded in the strings.
    device.SetCalibrationBlock(SimulatedDevices::SpectrometerCalibrations::MakerBlock(RigCoefficients()));
    device.SetInfoString(0, SimulatedDevices::SpectrometerCalibrations::VexilumeText(RigCoefficients()));
    device.SetInfoString(1, QByteArray::number(FirstWavelength));
    device.SetInfoString(2, QByteArray::number(WavelengthStep));
    device.SetInfoString(3, "0");
    device.SetInfoString(4, "0");
}

}  // namespace

int InterfaceTypeOf(int productId)
{
    if (productId == SpectrometerModels::OwnProductId)
        return 20;
    // Any id other than the two named ones gets 12, even one that no model has.
    return productId == SpectrometerModels::VexilumeProductId ? 27 : 12;
}

SpectrometerOnBus::SpectrometerOnBus(int productId, bool highSpeed, bool wireless) : device(productId, highSpeed)
{
    Calibrate(device);
    // Plugging yields the key that Open needs. The same highSpeed goes to the device and the
    // driver so that both agree on the layout.
    key = bus.Plug(device);
    auto cable = std::make_unique<WinUsbDriver>(bus.Open(key), SimulatedDevices::SimulatedSpectrometer::VendorId,
                                                productId, highSpeed);
    if (wireless)
        driver = std::make_unique<WirelessLinkDriver>(std::move(cable));
    else
        driver = std::move(cable);
}

SpectrometerOnBus::~SpectrometerOnBus()
{
    // The driver was made from what the bus opened, so it goes before the device is unplugged;
    // member destruction alone would come after Unplug.
    driver.reset();
    bus.Unplug(key);
}

SpectrometerRig::SpectrometerRig(int productId, bool highSpeed, bool wireless)
{
    folder.Write(QStringLiteral("Sensors/datasheets.xml"), SpectrometerDatasheets);
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), SpectrometerStrings);
    // An ASSERT cannot be used in a constructor, so a failed load marks the test as failed but the
    // setup goes on.
    EXPECT_GT(database.Load(), 0);
    SetExperimentStagingPath(QDir(staging.path()));
    CreateStagingSubfolders();
    spectrometer = std::make_unique<SpectrometerOnBus>(productId, highSpeed, wireless);
    interface = MakeInterface();
}

SpectrometerRig::~SpectrometerRig()
{
    // The interface was given a raw pointer to the driver, so it must go first.
    interface.reset();
    spectrometer.reset();
}

std::unique_ptr<OOInterface> SpectrometerRig::MakeInterface(int type)
{
    // Type 0 means the type that fits the rig's device; another number forces that type. The pause
    // callback captures this, so a returned interface must not outlive the rig.
    const int interfaceType = type != 0 ? type : InterfaceTypeOf(spectrometer->device.GetProductId());
    return std::make_unique<OOInterface>(interfaceType, InterfaceEnvironment{&manager, &database},
                                         [this](int milliseconds) {
                                             // No real time passes: a pause of 50 is recorded as
                                             // 50 and moves the clock by 50 ms.
                                             pauses.push_back(milliseconds);
                                             clock.AdvanceMilliseconds(milliseconds);
                                         });
}

bool SpectrometerRig::AttachAndAddSensor()
{
    if (!interface->AttachUsbDriver(spectrometer->driver.get()))
        return false;
    // The channel is looked up after polling, and a missing channel or sensor makes the result
    // false.
    interface->PollForConnections();
    QuarvoInterfaceChannel* channel = interface->GetChannel(0);
    return channel && channel->GetSensor();
}

}  // namespace SpectrometerTestSupport
