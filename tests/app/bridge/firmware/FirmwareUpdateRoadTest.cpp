// Firmware updates from the page's requests to the flashed image on a
// simulated device: the device switched into its boot loader, recognised on
// its return by its unique ID, written, and the outcome told to the page.
#include "app/bridge/firmware/FirmwareUpdateRoad.h"

#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "sim/devices/bluetooth/SimulatedCabledSensor.h"
#include "sim/devices/firmware/SimulatedBridgedSensor.h"
#include "sim/devices/firmware/SimulatedCC26xxBootLoader.h"
#include "sim/devices/firmware/SimulatedFirmwareDevice.h"
#include "support/LogCapture.h"
#include "updates/support/WirelessSensorRig.h"
#include "updates/table/FirmwareTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Space = FirmwareSim::SimulatedFirmwareDevice::Space;

// The second-generation sensor-bus interface: firmware type 20, its unique
// ID in device memory at 0x7FD00000.
constexpr int kBusInterfaceProduct = 11;
constexpr quint32 kBusUniqueIdAddress = 0x7FD00000;
constexpr quint32 kBootImageBase = 0x3000;
const QString kBusImageFile = QStringLiteral("tarvex2_main.hex");

// The versions the program ships with, for every test of the suite (the
// table is filled once per process).
void ShipFirmwareVersions()
{
    FirmwareFolder shipped;
    const QByteArray versions = "tarvex2_main.hex 2.5\n"
                                "wireless1_6.hex 2.9\n"
                                "wireless_bridge2.hex 1.5\n";
    FirmwareTable::Instance().LoadVersions(shipped.Write(QStringLiteral("versions.txt"), versions));
}

// The two ways a transfer is cut: the device goes away (pulled out, its
// link lost) once the write's progress reaches 40, or one of its blocks is
// refused.
struct CutTransfer {
    const char* what;
    bool deviceGoes;
};
const CutTransfer kCutTransfers[] = {{"the device gone mid-write", true}, {"a block refused", false}};
constexpr int kCutAtProgress = 40;
// Beyond any progress: the device stays.
constexpr int kNoCut = 101;

// A sensor-bus interface running firmware 2.1, on its cable.
class PluggedBusInterface {
public:
    PluggedBusInterface()
    {
        device.SetDeviceInfo(0, 2, 1, QStringLiteral("N Mar 05 2021 09:30:15"));
    }

    // Plugged in under a fresh handle, as after every restart of the device.
    UsbDriver* Plug(Platform::SimulatedUsbBus& bus)
    {
        m_key = bus.Plug(device);
        usb = std::make_unique<WinUsbDriver>(bus.Open(m_key), FirmwareSim::SimulatedFirmwareDevice::kVendorId,
                                             kBusInterfaceProduct, false);
        return usb.get();
    }
    void Unplug(Platform::SimulatedUsbBus& bus) { bus.Unplug(m_key); }

    quint32 StoredUniqueId() const
    {
        const QByteArray word = device.Bytes(Space::Memory, kBusUniqueIdAddress, 4);
        return quint8(word[0]) | quint32(quint8(word[1])) << 8 | quint32(quint8(word[2])) << 16
               | quint32(quint8(word[3])) << 24;
    }

    FirmwareSim::SimulatedFirmwareDevice device{kBusInterfaceProduct};
    std::unique_ptr<WinUsbDriver> usb;

private:
    std::uint64_t m_key = 0;
};

class SensorBusFirmwareRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ShipFirmwareVersions(); }

    SensorBusFirmwareRoad() { road.WriteHex(kBusImageFile, kBootImageBase, image); }

    // The device arrives, the page offers its update and the user starts
    // it; the first poll step sends the device into its boot loader.
    void StartUpdate()
    {
        ASSERT_TRUE(road.manager.AddDevice(hardware.Plug(bus)));
        ASSERT_TRUE(road.OfferAndStart(false));
        ASSERT_TRUE(road.PollAndWait());
        ASSERT_TRUE(hardware.device.IsInBootLoader());
    }

    // The device leaves the bus and comes back in its boot loader, as the
    // hardware manager tells the firmware manager.
    void ReturnInBootLoader()
    {
        hardware.Unplug(bus);
        road.manager.RemoveDevice(hardware.usb.get());
        ASSERT_TRUE(road.manager.AddDevice(hardware.Plug(bus)));
    }

    TestSupport::LogCapture log;
    Platform::SimulatedClock clock{1'000'000'000};
    Platform::SimulatedUsbBus bus;
    PluggedBusInterface hardware;
    FirmwareUpdateRoad road{clock};
    const QByteArray image = FirmwareUpdateRoad::Pattern(0x1800, 13);
};

TEST_F(SensorBusFirmwareRoad, TheUpdateGoesThroughTheBootLoaderAndTheImageIsFlashed)
{
    StartUpdate();
    ASSERT_EQ(road.manager.GetDevices().size(), 1);
    const QuarvoFirmwareDevice* device = road.manager.GetDevices().front();
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceAwaitingReturn);
    // The ID the device is known by on its return is the one it holds.
    EXPECT_NE(device->GetUniqueId(), 0u);
    EXPECT_EQ(hardware.StoredUniqueId(), device->GetUniqueId());
    EXPECT_EQ(FirmwareUpdateRoad::Field(road.Page("getUpdateFirmwareProgress"), "status"), "\"RUNNING\"");

    ReturnInBootLoader();
    // Taken back, not registered anew.
    ASSERT_EQ(road.manager.GetDevices().size(), 1);
    EXPECT_EQ(road.manager.GetDevices().front(), device);
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceUpdateDue);
    EXPECT_TRUE(device->IsBootMode());
    ASSERT_TRUE(road.PollAndWait());

    const std::optional<JsonValue> progress = road.Page("getUpdateFirmwareProgress");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "status"), "\"FINISHED\"");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "currentProgress"), "100");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "error"), "<absent>");
    // The boot loader's two stamped words aside, the flash holds the file.
    const QByteArray flashed = hardware.device.Bytes(Space::Flash, kBootImageBase, image.size());
    EXPECT_EQ(flashed.left(0x40), image.left(0x40));
    EXPECT_EQ(flashed.mid(0x48), image.mid(0x48));
    // The device starts only an image whose stamp is right.
    EXPECT_FALSE(hardware.device.IsInBootLoader());
    EXPECT_EQ(road.recorder.Statuses().back().finished, true);
    EXPECT_EQ(road.recorder.Statuses().back().failed, false);
}

TEST_F(SensorBusFirmwareRoad, ACutTransferIsToldToThePageAsAFailure)
{
    for (const CutTransfer& test : kCutTransfers) {
        SCOPED_TRACE(test.what);
        PluggedBusInterface pluggedHere;
        FirmwareUpdateRoad here(clock);
        here.WriteHex(kBusImageFile, kBootImageBase, image);
        ASSERT_TRUE(here.manager.AddDevice(pluggedHere.Plug(bus)));
        ASSERT_TRUE(here.OfferAndStart(true));
        ASSERT_TRUE(here.PollAndWait());
        pluggedHere.Unplug(bus);
        here.manager.RemoveDevice(pluggedHere.usb.get());
        ASSERT_TRUE(here.manager.AddDevice(pluggedHere.Plug(bus)));
        AtFirmwareProgress pullOut(here.manager, test.deviceGoes ? kCutAtProgress : kNoCut,
                                   [&] { pluggedHere.Unplug(bus); });
        if (!test.deviceGoes)
            pluggedHere.device.FailRequestNumber(40);

        ASSERT_TRUE(here.PollAndWait());
        EXPECT_EQ(pullOut.Happened(), test.deviceGoes);
        // The hardware manager learns that the device has gone before the
        // page asks again.
        if (test.deviceGoes)
            here.manager.RemoveDevice(pluggedHere.usb.get());

        const std::optional<JsonValue> progress = here.Page("getUpdateFirmwareProgress");
        EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "status"), "\"FINISHED\"");
        EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "error"), "1");
        EXPECT_TRUE(pluggedHere.device.IsInBootLoader()) << "an unfinished image is not started";
        // Told once; then there is no update to report.
        const std::optional<JsonValue> after = here.Page("getUpdateFirmwareProgress");
        EXPECT_EQ(FirmwareUpdateRoad::Field(after, "status"), "\"FINISHED\"");
        EXPECT_EQ(FirmwareUpdateRoad::Field(after, "error"), "<absent>");
        if (!test.deviceGoes)
            pluggedHere.Unplug(bus);
    }
}

// ---- The wireless sensor over the radio ----

const QString kWirelessImageFile = QStringLiteral("wireless1_6.hex");
// The module's flash holds a 16-byte header before the image.
constexpr quint32 kWirelessImageOffset = 16;

// A wireless sensor (firmware 2.7 on a third-generation chip) connected by
// name and offered to the firmware manager as its interface offers it.
class WirelessSensorFirmwareRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ShipFirmwareVersions(); }

    WirelessSensorFirmwareRoad() { road.WriteHex(kWirelessImageFile, 0, image); }

    void ConnectAndStart()
    {
        ASSERT_TRUE(rig.ConnectByName());
        ASSERT_TRUE(road.manager.AddDevice(nullptr, &rig.driver));
        ASSERT_TRUE(road.OfferAndStart(false));
    }

    QByteArray Flashed(int length)
    {
        std::vector<quint8> bytes;
        rig.sensor.WithMemory(
            [&](Sim::SimulatedDeviceMemory& memory) { bytes = memory.FlashBytes(kWirelessImageOffset, length); });
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    }

    TestSupport::LogCapture log;
    WirelessSensorRig rig{1030, QStringLiteral("Wireless Force 0K2011A5")};
    FirmwareUpdateRoad road{rig.clock};
    const QByteArray image = FirmwareUpdateRoad::Pattern(0x2400, 29);
};

TEST_F(WirelessSensorFirmwareRoad, TheChipsImageIsWrittenOverTheRadioAndReadBack)
{
    ConnectAndStart();
    ASSERT_TRUE(road.PollAndWait());
    rig.sensor.WaitUntilIdle();

    const std::optional<JsonValue> progress = road.Page("getUpdateFirmwareProgress");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "status"), "\"FINISHED\"");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "currentProgress"), "100");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "error"), "<absent>");
    EXPECT_EQ(Flashed(image.size()), image);
    EXPECT_TRUE(rig.WasAsked(SensorCommand::DoFirmwareUpgrade));
}

// One wireless sensor a case, each with its clock.
class WirelessSensorFirmwareCut : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ShipFirmwareVersions(); }

    TestSupport::LogCapture log;
    const QByteArray image = FirmwareUpdateRoad::Pattern(0x2400, 29);
};

TEST_F(WirelessSensorFirmwareCut, ACutTransferIsToldToThePageAsAFailure)
{
    for (const CutTransfer& test : kCutTransfers) {
        SCOPED_TRACE(test.what);
        WirelessSensorRig here{1030, QStringLiteral("Wireless Force 0K2011A5")};
        FirmwareUpdateRoad cut(here.clock);
        cut.WriteHex(kWirelessImageFile, 0, image);
        if (!test.deviceGoes)
            here.sensor.SetReply(SensorCommand::XferBurstRam, {1, {}});
        ASSERT_TRUE(here.ConnectByName());
        ASSERT_TRUE(cut.manager.AddDevice(nullptr, &here.driver));
        ASSERT_TRUE(cut.OfferAndStart(true));
        AtFirmwareProgress loseLink(cut.manager, test.deviceGoes ? kCutAtProgress : kNoCut, [&] { here.link.Lose(); });

        ASSERT_TRUE(cut.PollAndWait());
        here.sensor.WaitUntilIdle();
        EXPECT_EQ(loseLink.Happened(), test.deviceGoes);
        // A lost link makes the interface forget its driver before the page
        // asks again.
        if (test.deviceGoes)
            cut.manager.RemoveDevice(nullptr, &here.driver);

        const std::optional<JsonValue> progress = cut.Page("getUpdateFirmwareProgress");
        EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "status"), "\"FINISHED\"");
        EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "error"), "1");
        EXPECT_FALSE(here.WasAsked(SensorCommand::DoFirmwareUpgrade)) << "an unfinished image is not started";
    }
}

// ---- The wireless sensor on its cable, behind its USB bridge ----

constexpr int kCabledSensorProduct = 1030;
const QString kBridgeImageFile = QStringLiteral("wireless_bridge2.hex");
constexpr quint32 kBridgeImageBase = 0xC000;
// The second-generation bridge's stamped words, from the image's start.
constexpr int kBridgeStampOffset = 0x1F80;

// A wireless sensor (chip firmware 2.7) on its cable, behind a
// second-generation USB bridge running 1.0 with the chip's ROM boot loader
// behind it; met at every arrival as the hardware manager meets it.
class CabledWirelessSensor {
public:
    CabledWirelessSensor()
    {
        bridge.SetHardwareGeneration(2);
        bridge.SetDeviceInfo(0, 1, 0, QStringLiteral("N Mar 05 2021 09:30:15"));
        bridge.AttachBleChip(&chip);
    }
    ~CabledWirelessSensor() { bridge.AttachBleChip(nullptr); }

    // Plugged in: the interface makes its wireless driver on the cable and
    // binds the firmware device known for the cable to it; then the cable
    // and the driver are offered for firmware checks.
    bool Arrive(Platform::SimulatedUsbBus& bus, QuarvoFirmwareManager& manager)
    {
        m_key = bus.Plug(device);
        usb = std::make_unique<WinUsbDriver>(bus.Open(m_key), FirmwareSim::SimulatedFirmwareDevice::kVendorId,
                                             kCabledSensorProduct, false);
        ble = std::make_unique<QuarvoBLEDriver>();
        ble->AttachUsbDriver(usb.get(), false);
        manager.LinkBleDriver(usb.get(), ble.get());
        return manager.AddDevice(usb.get(), ble.get());
    }
    // Pulled out, and then forgotten: the hardware manager forgets the
    // cable, the interface lets go of its driver.
    void Leave(Platform::SimulatedUsbBus& bus, QuarvoFirmwareManager& manager)
    {
        PullOut(bus);
        Forget(manager);
    }
    void PullOut(Platform::SimulatedUsbBus& bus) { bus.Unplug(m_key); }
    void Forget(QuarvoFirmwareManager& manager)
    {
        manager.RemoveDevice(usb.get(), nullptr);
        ble->AttachUsbDriver(nullptr, false);
        ble.reset();
        usb.reset();
    }

    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedCabledSensor cable{sensor, kCabledSensorProduct};
    FirmwareSim::SimulatedFirmwareDevice bridge{kCabledSensorProduct};
    FirmwareSim::SimulatedCC26xxBootLoader chip;
    FirmwareSim::SimulatedBridgedSensor device{bridge, cable};
    std::unique_ptr<WinUsbDriver> usb;
    std::unique_ptr<QuarvoBLEDriver> ble;

private:
    std::uint64_t m_key = 0;
};

class CabledWirelessSensorFirmwareRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ShipFirmwareVersions(); }

    CabledWirelessSensorFirmwareRoad()
    {
        road.WriteHex(kBridgeImageFile, kBridgeImageBase, bridgeImage);
        road.WriteHex(kWirelessImageFile, 0, chipImage);
    }
    ~CabledWirelessSensorFirmwareRoad() override
    {
        if (sensor.usb)
            sensor.Leave(bus, road.manager);
    }

    int State() const
    {
        const QVector<QuarvoFirmwareDevice*> devices = road.manager.GetDevices();
        return devices.size() == 1 ? devices.front()->GetUpdateState() : -devices.size();
    }

    // Registered, started, sent into the bridge's boot loader, known again
    // there, the bridge written, and back from its restart for the chip.
    void WriteBridge()
    {
        ASSERT_TRUE(sensor.Arrive(bus, road.manager));
        ASSERT_EQ(State(), FirmwareDeviceRegistered);
        const QVector<FirmwareComponent> components = road.manager.GetDevices().front()->Components();
        ASSERT_EQ(components.size(), 2);
        EXPECT_EQ(components[0].type, 1030);
        EXPECT_EQ(components[1].type, 40);
        ASSERT_TRUE(road.OfferAndStart(false));

        // Into the bridge's boot loader.
        ASSERT_TRUE(road.PollAndWait());
        EXPECT_TRUE(sensor.bridge.IsInBootLoader());
        ASSERT_EQ(State(), FirmwareDeviceAwaitingReturn);
        sensor.Leave(bus, road.manager);
        ASSERT_TRUE(sensor.Arrive(bus, road.manager));
        ASSERT_EQ(State(), FirmwareDeviceUpdateDue) << "known again by its unique ID";

        // The bridge written; the sensor restarts for its chip.
        ASSERT_TRUE(road.PollAndWait());
        ASSERT_EQ(State(), FirmwareDeviceAwaitingReturn);
        const QByteArray flashed = sensor.bridge.Bytes(Space::Memory, kBridgeImageBase, bridgeImage.size());
        EXPECT_EQ(flashed.left(kBridgeStampOffset), bridgeImage.left(kBridgeStampOffset));
        EXPECT_EQ(flashed.mid(kBridgeStampOffset + 8), bridgeImage.mid(kBridgeStampOffset + 8));
        sensor.Leave(bus, road.manager);
        sensor.bridge.StartFirmware();
        ASSERT_TRUE(sensor.Arrive(bus, road.manager));
        ASSERT_EQ(State(), FirmwareDeviceUpdateDue);
    }

    TestSupport::LogCapture log;
    Platform::SimulatedUsbBus bus;
    CabledWirelessSensor sensor;
    FirmwareUpdateRoad road{sensor.clock};
    const QByteArray bridgeImage = FirmwareUpdateRoad::Pattern(0x2000, 17);
    const QByteArray chipImage = FirmwareUpdateRoad::Pattern(0x1800, 23);
};

TEST_F(CabledWirelessSensorFirmwareRoad, TheBridgeIsWrittenInItsBootLoaderThenTheChipThroughTheBridge)
{
    WriteBridge();
    if (HasFatalFailure())
        return;

    // The chip through its ROM boot loader.
    ASSERT_TRUE(road.PollAndWait());
    EXPECT_EQ(State(), FirmwareDeviceFinished);
    EXPECT_EQ(sensor.chip.Flash(0, chipImage.size()), chipImage);
    const std::optional<JsonValue> progress = road.Page("getUpdateFirmwareProgress");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "status"), "\"FINISHED\"");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "error"), "<absent>");
    // The next poll announces the device again.
    ASSERT_TRUE(road.PollAndWait());
    EXPECT_EQ(road.listener.arrived, std::vector<UsbDriver*>{sensor.usb.get()});
}

TEST_F(CabledWirelessSensorFirmwareRoad, ASensorPulledOutWhileItsChipIsWrittenIsToldToThePageAsAFailure)
{
    WriteBridge();
    if (HasFatalFailure())
        return;
    AtFirmwareProgress pullOut(road.manager, kCutAtProgress, [this] { sensor.PullOut(bus); });
    ASSERT_TRUE(road.PollAndWait());
    ASSERT_TRUE(pullOut.Happened());
    sensor.Forget(road.manager);

    EXPECT_TRUE(road.manager.GetDevices().isEmpty());
    const std::optional<JsonValue> progress = road.Page("getUpdateFirmwareProgress");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "status"), "\"FINISHED\"");
    EXPECT_EQ(FirmwareUpdateRoad::Field(progress, "error"), "1");
}

}  // namespace
