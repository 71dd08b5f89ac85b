/*
 * Checks the services the hardware manager gives its interfaces: detached and unconnected sensors,
 * the drivers nobody holds, USB arrivals for an interface being connected, and the flag that
 * shapes a save. A minimal interface with one channel and an open driver pointer stands on the
 * other side. Interfaces on the stack are known to the manager only through
 * SetInterfaceBeingConnected and must be withdrawn before they go out of scope; those passed to
 * AddInterface stay with the manager.
 */
#include <gtest/gtest.h>

#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/detection/DetectionFakes.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtXml/QDomDocument>

#include <memory>

namespace {

using HardwareTestSupport::FakeUsbDevice;
using HardwareTestSupport::FakeUsbDriverManager;
using HardwareTestSupport::ManagerSensors;

// A USB device of a product, with the bus frame counter the test sets.
class ProductUsbDriver final : public UsbDriver {
public:
    // The default of -1 is also what an interface without a driver reports as its frame number.
    explicit ProductUsbDriver(int productId, int frame = -1) : m_productId(productId), m_frame(frame) {}
    int GetVendorId() const override { return 0x0945; }
    int GetProductId() const override { return m_productId; }
    int GetCurrentFrameNumber() const override { return m_frame; }

private:
    int m_productId;
    int m_frame;
};

// An interface of the manager whose base does the work, keeping the USB
// driver it is given.
class HostedInterface final : public QuarvoInterface {
public:
    HostedInterface(int type, QuarvoHardware& hardware) : QuarvoInterface(type, {&hardware, nullptr})
    {
        // The base takes ownership of the channel; the member is only a shortcut to it.
        channel = AppendChannel(std::make_unique<QuarvoInterfaceChannel>(1, this, &hardware));
    }
    UsbDriver* GetUsbDriver() const override { return driver; }
    // Accepts whatever it is offered, so when a device of another type is not attached, that was
    // decided before this call.
    bool AttachUsbDriver(UsbDriver* attached) override
    {
        driver = attached;
        return true;
    }

    QuarvoInterfaceChannel* channel = nullptr;
    UsbDriver* driver = nullptr;
};

class QuarvoHardwareInterfaceHost : public ::testing::Test {
protected:
    QuarvoHardware hardware;
    // Declared after the manager, because its constructor already uses it to install the empty
    // database.
    ManagerSensors sensors{hardware};
};

TEST_F(QuarvoHardwareInterfaceHost, TheFrameModeIsTheManagersTriggerState)
{
    // Compares addresses: both calls must give the same object, not two with equal contents.
    EXPECT_EQ(hardware.GetFrameMode(), &hardware.GetTriggerState());
}

TEST_F(QuarvoHardwareInterfaceHost, AnInterfaceBaseForgetsTheDetachedEntryInTheManager)
{
    HostedInterface interface(5, hardware);
    QuarvoSensor* sensor = sensors.Make(7);
    sensor->AttachToInterface(&interface);
    const QVector<Drosk::IInterfaceChannel*> channels{interface.channel};
    hardware.SetDetachedSensorChannels(sensor, channels);
    ASSERT_TRUE(hardware.IsDetachedSensor(sensor));

    // Reattaching has to do two things: put the sensor on the channel and clear the manager's
    // entry. If the entry stayed, the sensor would count as detached while it is in use.
    ASSERT_TRUE(interface.ReattachSensor(sensor, channels));
    EXPECT_FALSE(hardware.IsDetachedSensor(sensor));
    EXPECT_EQ(interface.channel->GetSensor(), sensor);
}

TEST_F(QuarvoHardwareInterfaceHost, AnUnconnectedSensorFoundByIdStaysListed)
{
    QuarvoSensor* sensor = sensors.Make(7);
    hardware.AddUnconnectedSensor(sensor);
    EXPECT_EQ(hardware.FindUnconnectedSensorById(7), sensor);
    EXPECT_EQ(hardware.FindUnconnectedSensorById(8), nullptr);
    EXPECT_EQ(hardware.GetUnconnectedSensors(), QVector<Drosk::ISensor*>{sensor});
    // Without a hub nothing is made when the adapter is only looked up.
    EXPECT_EQ(hardware.GetDigitalAdapter(false), nullptr);
    EXPECT_FALSE(hardware.HasDigitalHub());
}

TEST_F(QuarvoHardwareInterfaceHost, AUsbArrivalOfTheTypeBeingConnectedAttachesToIt)
{
    // Product 2 is interface type 3, product 5 type 4.
    HostedInterface interface(3, hardware);
    ProductUsbDriver otherType(5);
    ProductUsbDriver ownType(2, 0x123);
    // The interface matches this device by type, but the manager has not been told about it yet,
    // so nothing is attached.
    hardware.OnUsbDeviceArrived(&ownType);
    EXPECT_EQ(interface.driver, nullptr);

    hardware.SetInterfaceBeingConnected(&interface);
    // Product 5 is type 4 and the waiting interface is type 3, so this arrival passes it by.
    hardware.OnUsbDeviceArrived(&otherType);
    EXPECT_EQ(interface.driver, nullptr);
    EXPECT_EQ(interface.GetUsbFrameNumber(), -1);
    hardware.OnUsbDeviceArrived(&ownType);
    EXPECT_EQ(interface.driver, &ownType);
    EXPECT_EQ(interface.GetUsbFrameNumber(), 0x123);

    hardware.SetInterfaceBeingConnected(nullptr);
    // Cleared by hand so that the last check can show a new attachment; the pointer would
    // otherwise still be the one from above.
    interface.driver = nullptr;
    hardware.OnUsbDeviceArrived(&ownType);
    EXPECT_EQ(interface.driver, nullptr);
}

TEST_F(QuarvoHardwareInterfaceHost, TheUnusedDriversAreThoseNoInterfaceHoldsAndAStashedOneArrivesForTheInterfaceBeingConnected)
{
    FakeUsbDriverManager usb;
    FakeUsbDevice held(0x0945, 2, QStringLiteral("USB:a1"));
    FakeUsbDevice free(0x0945, 2, QStringLiteral("USB:b2"));
    usb.devices = {&held, &free};
    auto* holder = new HostedInterface(3, hardware);
    // Set directly and not through an arrival. Both devices have the same vendor and product, so
    // only the driver the interface reports tells the held one from the free one.
    holder->driver = &held;
    ASSERT_NE(hardware.AddInterface(holder, {}), nullptr);

    std::vector<UsbDriver*> unused;
    hardware.GetUnusedDrivers(unused);
    EXPECT_EQ(unused, std::vector<UsbDriver*>{&free});

    HostedInterface connecting(3, hardware);
    hardware.SetInterfaceBeingConnected(&connecting);
    EXPECT_TRUE(hardware.FindStashedDriver(QStringLiteral("USB:b2")));
    EXPECT_EQ(connecting.driver, &free) << "reported as arrived, so offered to the interface being connected";
    EXPECT_FALSE(hardware.FindStashedDriver(QStringLiteral("USB:c3")));
    hardware.SetInterfaceBeingConnected(nullptr);
    // The devices are locals of this test while the holder lives on in the manager, so it must not
    // keep a pointer to one.
    holder->driver = nullptr;
    connecting.driver = nullptr;
}

// The second detection flag marks a workbook being written: an interface
// then leaves its placeholder sensors (id 221 on a channel) out of the saved
// set-up, and keeps every other sensor.
TEST_F(QuarvoHardwareInterfaceHost, WhileAWorkbookIsWrittenPlaceholderSensorsAreLeftOutOfTheSavedSetUp)
{
    auto* interface = new HostedInterface(5, hardware);
    ASSERT_NE(hardware.AddInterface(interface, {}), nullptr);
    // Both PauseDetection with a true second argument and SetRemoveRestoredSensors raise the
    // workbook flag; pausing alone does not, and resuming lowers it. The last case has the flag
    // set with sensor 7, which is saved all the same.
    const struct {
        const char* flags;
        int sensorId;
        void (*setFlags)(QuarvoHardware&);
        bool workbook;
        bool saved;
    } cases[] = {
        {"none", 221, [](QuarvoHardware&) {}, false, true},
        {"paused, workbook", 221, [](QuarvoHardware& h) { h.PauseDetection(true, true); }, true, false},
        {"workbook alone", 221, [](QuarvoHardware& h) { h.SetRemoveRestoredSensors(true); }, true, false},
        {"paused only", 221, [](QuarvoHardware& h) { h.PauseDetection(true, false); }, false, true},
        {"resumed",
         221,
         [](QuarvoHardware& h) {
             h.PauseDetection(true, true);
             h.ResumeDetection();
         },
         false,
         true},
        {"workbook, real sensor", 7, [](QuarvoHardware& h) { h.SetRemoveRestoredSensors(true); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Belongs to this pass alone and is deleted at its end, so the channel has to be emptied
        // before that.
        std::unique_ptr<QuarvoSensor> sensor(sensors.Make(c.sensorId));
        ASSERT_NE(sensor, nullptr);
        interface->channel->SetSensor(sensor.get());
        sensor->SetChannels({interface->channel});
        c.setFlags(hardware);
        EXPECT_EQ(hardware.IsWorkbookSaveFlagSet(), c.workbook);

        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Hardware"));
        document.appendChild(element);
        hardware.SaveSettings(element);
        const QDomElement channel =
            element.firstChildElement(QStringLiteral("Interface")).firstChildElement(QStringLiteral("Channel"));
        // The channel is written even when its sensor is left out. Without this check a missing
        // Channel element would look just like a skipped sensor.
        ASSERT_FALSE(channel.isNull());
        EXPECT_EQ(!channel.firstChildElement(QStringLiteral("Sensor")).isNull(), c.saved);

        // Lowers the flag again, as the "resumed" case shows, so that the next case starts without
        // it.
        hardware.ResumeDetection();
        interface->channel->SetSensor(nullptr);
    }
}

}  // namespace
