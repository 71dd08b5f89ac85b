#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/keyboard/SimulatedKeyboard.h"
#include "support/LogCapture.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/manager/StatusRecorder.h"
#include "updates/support/FirmwareFakes.h"
#include "updates/support/WirelessSensorRig.h"

namespace {

class FirmwareManagerTest : public ::testing::Test {
protected:
    // A device of the product with one component, registered.
    QuarvoFirmwareDevice* Register(FakeFirmwareUsb& usb, quint32 uniqueId = 0, int componentType = 1)
    {
        probe.Answer(&usb, {uniqueId, false, {MakeComponent(componentType, {1, 0, 0, 0})}});
        EXPECT_TRUE(manager.AddDevice(&usb, nullptr));
        return manager.FindDeviceByDriver(&usb);
    }

    FakeFirmwareProbe probe;
    FakeFirmwareFlows flows;
    QuarvoFirmwareManager manager{&probe, &flows};
    RecordingUsbListener listener;
};

// Ctrl held with F6 or U while a device registers forces its update; either
// key alone, or Ctrl alone, does not.
TEST_F(FirmwareManagerTest, HotKeysAtRegistrationForceTheUpdate)
{
    using Key = Platform::IKeyboardState::Key;
    struct Case {
        bool control;
        bool f6;
        bool u;
        bool forced;
    };
    const Case cases[] = {{false, false, false, false}, {true, false, false, false}, {false, true, true, false},
                          {true, true, false, true},    {true, false, true, true}};
    Platform::SimulatedKeyboard keyboard;
    std::vector<std::unique_ptr<FakeFirmwareUsb>> devices;
    for (const Case& c : cases) {
        keyboard.SetControlHeld(c.control);
        keyboard.SetKeyHeld(Key::F6, c.f6);
        keyboard.SetKeyHeld(Key::U, c.u);
        devices.push_back(std::make_unique<FakeFirmwareUsb>(2));
        QuarvoFirmwareDevice* device = Register(*devices.back());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->IsForced(), c.forced) << c.control << c.f6 << c.u;
    }
}

TEST_F(FirmwareManagerTest, AddDeviceRegistersWhatCanBeAsked)
{
    EXPECT_FALSE(manager.AddDevice(nullptr, nullptr));

    FakeFirmwareUsb bridge(1024, 2);
    probe.Answer(&bridge, {});
    EXPECT_FALSE(manager.AddDevice(&bridge, nullptr)) << "a wireless bridge comes with its BLE driver";
    EXPECT_TRUE(manager.GetDevices().isEmpty());

    FakeFirmwareUsb silent(2);
    EXPECT_TRUE(manager.AddDevice(&silent, nullptr)) << "a device object was made";
    EXPECT_EQ(manager.FindDeviceByDriver(&silent), nullptr) << "but it could not be asked";

    FakeFirmwareUsb cablet(2);
    QuarvoFirmwareDevice* device = Register(cablet);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetKindName(), QStringLiteral("Cablet"));
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceRegistered);
    EXPECT_EQ(device->GetTypeId(), 2u);
    EXPECT_EQ(device->Components()[0].label, QStringLiteral("Cablet firmware")) << "completed from the table";

    FakeFirmwareUsb unknown(263);
    EXPECT_EQ(Register(unknown)->GetKindName(), QStringLiteral("Interface 0x0107"));

    FakeFirmwareBle ble(1028);
    FakeFirmwareUsb wireless(1028, 2);
    probe.Answer(&wireless, {0, false, {MakeComponent(1028, {1, 0, 0, 0})}});
    EXPECT_TRUE(manager.AddDevice(&wireless, &ble));
    QuarvoFirmwareDevice* sensor = manager.FindDeviceByBleDriver(&ble);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetTypeId(), 1028u) << "the BLE device type replaces the product id";
    EXPECT_EQ(manager.FindDeviceByDriver(&wireless), sensor);
}

TEST_F(FirmwareManagerTest, WithRequestSubscribersDevicesWaitForConsent)
{
    StatusRecorder recorder(manager, true);
    FakeFirmwareUsb cablet(2);
    EXPECT_EQ(Register(cablet)->GetUpdateState(), FirmwareDeviceAwaitingConsent);
}

TEST_F(FirmwareManagerTest, RemoveDeviceKeepsDevicesThatWaitForTheirReturn)
{
    FakeFirmwareUsb idle(2), waiting(9), due(13);
    Register(idle);
    Register(waiting, 0x1234)->SetUpdateState(FirmwareDeviceAwaitingReturn);
    Register(due)->SetUpdateState(FirmwareDeviceUpdateDue);

    FakeFirmwareUsb stranger(2);
    manager.RemoveDevice(&stranger, nullptr);
    EXPECT_EQ(manager.GetDevices().size(), 3);

    manager.RemoveDevice(&idle, nullptr);
    manager.RemoveDevice(&waiting, nullptr);
    manager.RemoveDevice(&due, nullptr);
    const QVector<QuarvoFirmwareDevice*> left = manager.GetDevices();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0]->GetUpdateState(), FirmwareDeviceAwaitingReturn);
    EXPECT_EQ(left[0]->GetUsbDriver(), nullptr);
    EXPECT_EQ(left[1]->GetUpdateState(), FirmwareDeviceUpdateDue);
}

TEST_F(FirmwareManagerTest, AReturningDeviceIsRecognisedByItsUniqueId)
{
    FakeFirmwareUsb before(9);
    QuarvoFirmwareDevice* device = Register(before, 0xABCD01);
    device->SetUpdateState(FirmwareDeviceAwaitingReturn);
    manager.RemoveDevice(&before, nullptr);
    const int readsBefore = probe.componentReads;

    FakeFirmwareUsb inBootLoader(9);
    probe.Answer(&inBootLoader, {0xABCD01, true, {}});
    EXPECT_TRUE(manager.IsDeviceBusy(&inBootLoader));
    ASSERT_TRUE(manager.AddDevice(&inBootLoader, nullptr));
    EXPECT_EQ(manager.FindDeviceByDriver(&inBootLoader), device);
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceUpdateDue);
    EXPECT_TRUE(device->IsBootMode());
    EXPECT_EQ(device->GetName(), inBootLoader.GetDeviceName());
    EXPECT_EQ(probe.componentReads, readsBefore) << "components are not read again";
    EXPECT_EQ(device->Components().size(), 1);
}

// A cable's device learns the wireless driver that now reaches it; a cable
// without a device links nothing.
TEST_F(FirmwareManagerTest, TheCablesDeviceIsLinkedToTheNewWirelessDriver)
{
    WirelessSensorRig sensor(1030, QStringLiteral("Wireless Force 0K2011A5"));
    FakeFirmwareUsb cable(2), unknown(2);
    QuarvoFirmwareDevice* device = Register(cable);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(manager.LinkBleDriver(&unknown, &sensor.driver));
    EXPECT_EQ(device->GetBleDriver(), nullptr);
    EXPECT_TRUE(manager.LinkBleDriver(&cable, &sensor.driver));
    EXPECT_EQ(manager.FindDeviceByBleDriver(&sensor.driver), device);
}

// The version text an interface shows is read from the device at the
// question, by a device record of its own: nothing is registered, and a
// registered record of the same drivers is neither asked nor changed.
TEST_F(FirmwareManagerTest, TheVersionTextIsReadFromTheDeviceWithoutRegisteringIt)
{
    WirelessSensorRig sensor(1030, QStringLiteral("Wireless Force 0K2011A5"));
    FakeFirmwareUsb cable(1030), silent(1030);
    EXPECT_EQ(manager.ReadVersionText(&silent, nullptr), QString());
    EXPECT_EQ(manager.ReadVersionText(nullptr, nullptr), QString());
    EXPECT_TRUE(manager.GetDevices().isEmpty());

    QuarvoFirmwareDevice* registered = Register(cable);
    ASSERT_NE(registered, nullptr);
    const QVector<FirmwareComponent> before = registered->Components();
    probe.Answer(&cable, {0, true, {MakeComponent(1030, {1, 6, 0, 0}), MakeComponent(29, {2, 0, 0, 0})}});
    const int reads = probe.componentReads;

    const QString text = manager.ReadVersionText(&cable, &sensor.driver);

    EXPECT_EQ(probe.componentReads, reads + 1);
    // A line per component and the boot mode's.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2) << text.toStdString();
    EXPECT_EQ(manager.GetDevices().size(), 1);
    EXPECT_EQ(registered->Components().size(), before.size());
    EXPECT_EQ(registered->GetBleDriver(), nullptr);
    EXPECT_FALSE(registered->IsBootMode());
}

TEST_F(FirmwareManagerTest, ADeviceBeingUpdatedIsNotAskedForItsVersionText)
{
    FakeFirmwareUsb cable(2);
    QuarvoFirmwareDevice* device = Register(cable);
    ASSERT_NE(device, nullptr);
    device->SetForced(true);
    device->SetUpdateState(FirmwareDeviceUpdateDue);
    const QString recorded = device->GetVersionText();
    QSemaphore entered, release;
    flows.script = [&](QuarvoFirmwareDevice&) {
        entered.release();
        release.acquire();
        return true;
    };
    manager.PollDevices(listener);
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    probe.Answer(&cable, {0, true, {MakeComponent(1, {2, 0, 0, 0}), MakeComponent(3, {1, 5, 0, 0})}});
    const int reads = probe.componentReads;

    EXPECT_EQ(manager.ReadVersionText(&cable, nullptr), recorded);
    EXPECT_EQ(probe.componentReads, reads) << "not asked mid-transfer";
    release.release();
    while (manager.IsBusy())
        QThread::yieldCurrentThread();
    EXPECT_NE(manager.ReadVersionText(&cable, nullptr), recorded) << "asked once the step ended";
    EXPECT_EQ(probe.componentReads, reads + 1);
}

// New or returning, a device with a BLE driver goes by the BLE name.
TEST_F(FirmwareManagerTest, AWirelessSensorGoesByItsBleName)
{
    const QString name = QStringLiteral("Wireless Force 0K2011A5");
    WirelessSensorRig sensor(1030, name);
    ASSERT_TRUE(sensor.ConnectByName());
    FakeFirmwareUsb cable(1030);
    probe.Answer(&cable, {0x5150, false, {MakeComponent(1030, {1, 0, 0, 0})}});
    ASSERT_TRUE(manager.AddDevice(&cable, &sensor.driver));
    QuarvoFirmwareDevice* device = manager.FindDeviceByDriver(&cable);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetName(), name);
    EXPECT_EQ(device->GetDisplayName(), name);

    device->SetUpdateState(FirmwareDeviceAwaitingReturn);
    manager.RemoveDevice(&cable, &sensor.driver);
    device->SetName(QString());
    device->SetDisplayName(QString());
    FakeFirmwareUsb inBootLoader(1030);
    probe.Answer(&inBootLoader, {0x5150, true, {}});
    ASSERT_TRUE(manager.AddDevice(&inBootLoader, &sensor.driver));
    ASSERT_EQ(manager.FindDeviceByDriver(&inBootLoader), device);
    EXPECT_EQ(device->GetName(), name) << "the USB name first, then the BLE name";
    EXPECT_EQ(device->GetDisplayName(), name);
}

TEST_F(FirmwareManagerTest, TrevaxoBootControllerTakesBackTheTrevaxo)
{
    FakeFirmwareUsb trevaxo(3);
    QuarvoFirmwareDevice* device = Register(trevaxo, 0, 4);
    FakeFirmwareUsb controller(0x2131, 1, 0x0547);
    ASSERT_TRUE(manager.AddDevice(&controller, nullptr));
    EXPECT_EQ(manager.GetDevices().size(), 1);
    EXPECT_EQ(device->GetUsbDriver(), &controller);
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceUpdateDue);
}

TEST_F(FirmwareManagerTest, IsDeviceBusyAsksTheBootMode)
{
    FakeFirmwareUsb normal(2), boot(2);
    probe.Answer(&normal, {});
    probe.Answer(&boot, {0, true, {}});
    EXPECT_FALSE(manager.IsDeviceBusy(&normal));
    EXPECT_TRUE(manager.IsDeviceBusy(&boot));
    EXPECT_TRUE(manager.HoldsDevice(&boot));
}

TEST_F(FirmwareManagerTest, StepsPickTheDeviceInAnUpdateFirst)
{
    FakeFirmwareUsb first(2), second(13);
    QuarvoFirmwareDevice* idle = Register(first);
    QuarvoFirmwareDevice* due = Register(second);
    EXPECT_EQ(manager.FindNextDevice(), idle);
    due->SetUpdateState(FirmwareDeviceUpdateDue);
    EXPECT_EQ(manager.FindNextDevice(), due);
    due->SetUpdateState(FirmwareDeviceFailed);
    idle->SetUpdateState(FirmwareDeviceFinished);
    EXPECT_EQ(manager.FindNextDevice(), nullptr);
}

TEST_F(FirmwareManagerTest, EveryIdleStepRaisesANotice)
{
    StatusRecorder recorder(manager);
    FakeFirmwareUsb cablet(2);
    Register(cablet);
    manager.ProcessPendingDevice(listener);
    manager.ProcessPendingDevice(listener);
    const auto statuses = recorder.Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].progress, -1);
    EXPECT_EQ(statuses[0].typeId, 2u);
    EXPECT_TRUE(flows.runs.empty()) << "nothing is due";
}

TEST_F(FirmwareManagerTest, ADropRequestedAtTheNoticeRemovesTheDevice)
{
    StatusRecorder recorder(manager);
    recorder.dropOnNotice = true;
    FakeFirmwareUsb cablet(2);
    Register(cablet);
    manager.ProcessPendingDevice(listener);
    EXPECT_TRUE(manager.GetDevices().isEmpty());
    const auto statuses = recorder.Statuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(statuses[1].finished);
    EXPECT_TRUE(statuses[1].failed);
}

TEST_F(FirmwareManagerTest, TheStepSetsTheStateFromTheFlowsAnswer)
{
    const struct {
        const char* name;
        bool flowAnswer;
        int expected;
    } cases[] = {{"waits for the return", false, FirmwareDeviceAwaitingReturn},
                 {"done", true, FirmwareDeviceFinished}};
    for (const auto& c : cases) {
        FakeFirmwareUsb nx(12);
        QuarvoFirmwareDevice* device = Register(nx);
        device->SetForced(true);
        device->SetUpdateState(FirmwareDeviceUpdateDue);
        flows.script = [&c](QuarvoFirmwareDevice&) { return c.flowAnswer; };
        manager.ProcessPendingDevice(listener);
        ASSERT_FALSE(flows.runs.empty()) << c.name;
        EXPECT_EQ(flows.runs.back().first, FirmwareUpdateFlow::NxInterface) << c.name;
        EXPECT_EQ(device->GetUpdateState(), c.expected) << c.name;
        device->SetUpdateState(FirmwareDeviceRegistered);
        manager.RemoveDevice(&nx, nullptr);
    }
}

TEST_F(FirmwareManagerTest, ThePendingArrivalIsAnnouncedOnce)
{
    FakeFirmwareUsb cablet(2), serial(256);
    Register(cablet)->SetUpdateState(FirmwareDeviceUpdateDue);
    manager.GetDevices()[0]->SetForced(true);
    flows.script = [this, &serial](QuarvoFirmwareDevice&) {
        manager.SetPendingArrival(&serial);
        return true;
    };
    manager.ProcessPendingDevice(listener);
    manager.ProcessPendingDevice(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    EXPECT_EQ(listener.arrived[0], &serial);
}

TEST_F(FirmwareManagerTest, ARemovedDriverIsNotAnnounced)
{
    FakeFirmwareUsb serial(256);
    manager.SetPendingArrival(&serial);
    manager.RemoveDevice(&serial, nullptr);
    manager.ProcessPendingDevice(listener);
    EXPECT_TRUE(listener.arrived.empty());
}

TEST_F(FirmwareManagerTest, ThePollRunsTheStepOnTheManagersThread)
{
    StatusRecorder recorder(manager);
    FakeFirmwareUsb cablet(2), serial(256);
    QuarvoFirmwareDevice* device = Register(cablet);
    device->SetForced(true);
    device->SetUpdateState(FirmwareDeviceUpdateDue);
    flows.script = [this, &serial](QuarvoFirmwareDevice&) {
        manager.SetPendingArrival(&serial);
        return false;
    };
    manager.PollDevices(listener);
    // The notice and the start of the update.
    ASSERT_TRUE(recorder.raised.tryAcquire(2, 10000));
    while (manager.IsBusy())
        QThread::yieldCurrentThread();
    ASSERT_EQ(flows.runs.size(), 1u);
    EXPECT_NE(flows.thread, QThread::currentThread());
    EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceAwaitingReturn);
    EXPECT_TRUE(listener.arrived.empty()) << "announced on the poll's own thread";
    manager.PollDevices(listener);
    ASSERT_EQ(listener.arrived.size(), 1u);
    EXPECT_EQ(listener.arrived[0], &serial);
    // The second step raises its notice to the recorder, which goes first.
    ASSERT_TRUE(recorder.raised.tryAcquire(1, 10000));
    while (manager.IsBusy())
        QThread::yieldCurrentThread();
}

// The drivers a step talks to stay until it ended, whether the device is
// removed or its interface lets go of the wireless driver on the cable.
TEST_F(FirmwareManagerTest, TakingTheDriversOfARunningStepAwayWaitsForIt)
{
    struct Case {
        const char* what;
        std::function<void(QuarvoFirmwareManager&, FakeFirmwareUsb&)> takeAway;
        bool forgotten;
    };
    const Case cases[] = {
        {"removed", [](QuarvoFirmwareManager& m, FakeFirmwareUsb& usb) { m.RemoveDevice(&usb, nullptr); }, true},
        {"wireless driver unlinked",
         [](QuarvoFirmwareManager& m, FakeFirmwareUsb& usb) { EXPECT_TRUE(m.LinkBleDriver(&usb, nullptr)); }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        FakeFirmwareUsb cablet(2);
        FakeFirmwareBle wireless(1030);
        QuarvoFirmwareDevice* device = Register(cablet);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(manager.LinkBleDriver(&cablet, &wireless));
        device->SetForced(true);
        device->SetUpdateState(FirmwareDeviceUpdateDue);
        QSemaphore entered, release;
        flows.script = [&](QuarvoFirmwareDevice& updating) {
            entered.release();
            release.acquire();
            // The drivers are still there while the flow talks to the device.
            return updating.GetUsbDriver() == &cablet && updating.GetBleDriver() == &wireless;
        };
        manager.PollDevices(listener);
        ASSERT_TRUE(entered.tryAcquire(1, 10000));
        std::atomic<bool> started{false};
        std::atomic<bool> takenAway{false};
        std::thread other([&] {
            started = true;
            test.takeAway(manager, cablet);
            takenAway = true;
        });
        // Time for a call that does not wait to get through; it only makes
        // the test slower where the call waits.
        while (!started)
            QThread::yieldCurrentThread();
        for (int i = 0; i < 200 && !takenAway; ++i)
            QThread::msleep(1);
        EXPECT_FALSE(takenAway) << "it waits for the step";
        release.release();
        other.join();
        while (manager.IsBusy())
            QThread::yieldCurrentThread();
        if (test.forgotten) {
            EXPECT_TRUE(manager.GetDevices().isEmpty()) << "finished, so forgotten once the step ended";
        } else {
            ASSERT_EQ(manager.FindDeviceByDriver(&cablet), device);
            EXPECT_EQ(device->GetBleDriver(), nullptr);
            EXPECT_EQ(device->GetUpdateState(), FirmwareDeviceFinished);
            manager.RemoveDevice(&cablet, nullptr);
        }
    }
}

// A step that hangs never holds the data-engine thread for long: adding the
// returning device and removing it give up after the limit, logged.
TEST_F(FirmwareManagerTest, AddingAndRemovingWaitForAHangingStepOnlyUpToTheLimit)
{
    manager.SetStepWaitLimit(std::chrono::milliseconds(50));
    FakeFirmwareUsb cablet(2), returned(2);
    QuarvoFirmwareDevice* device = Register(cablet, 77);
    device->SetForced(true);
    device->SetUpdateState(FirmwareDeviceUpdateDue);
    QSemaphore entered, release;
    flows.script = [&](QuarvoFirmwareDevice& updating) {
        updating.SetUpdateState(FirmwareDeviceAwaitingReturn);
        entered.release();
        release.acquire();
        return false;
    };
    manager.PollDevices(listener);
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    TestSupport::LogCapture log;
    probe.Answer(&returned, {77, false, {MakeComponent(1, {1, 0, 0, 0})}});
    EXPECT_FALSE(manager.AddDevice(&returned, nullptr));
    manager.RemoveDevice(&cablet, nullptr);
    // Both gave up on the limit set, not on the default one.
    EXPECT_EQ(log.Count(QStringLiteral("QuarvoFirmwareManager::AddDevice: the step of device 1 did not end within "
                                       "50 ms; not waiting longer")),
              1);
    EXPECT_EQ(log.Count(QStringLiteral("QuarvoFirmwareManager::RemoveDevice: the step of device 1 did not end "
                                       "within 50 ms; not waiting longer")),
              1);
    // The leaving cable is no longer reachable through the device.
    EXPECT_EQ(device->GetUsbDriver(), nullptr);
    release.release();
    while (manager.IsBusy())
        QThread::yieldCurrentThread();
}

}  // namespace
