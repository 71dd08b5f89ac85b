/*
 * Puts recording fakes in place of the USB, serial, firmware and Bluetooth detectors and checks
 * which of them the hardware manager calls, and in what order. Each fake appends a short text to
 * one list owned by the fixture, so a test can compare a whole sequence across detectors. SetUp
 * installs the fakes through static hooks before the test body makes its QuarvoHardware, and
 * TearDown empties the hooks again.
 */
#include <gtest/gtest.h>

#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/wired/ISerialportManagerList.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "updates/IFirmwareQueries.h"

namespace {

using HardwareTestSupport::HardwareEventLog;

// Each detector records what the manager asked of it, in one shared list.
class RecordingUsbManager final : public UsbDriverMgr {
public:
    explicit RecordingUsbManager(QStringList& calls) : m_calls(calls) {}
    void ScanForDevices(UsbDriverEventHandler& listener) override
    {
        m_calls.append(QStringLiteral("usb scan"));
        // The scan is noted before the arrival is reported, so whatever the manager does in answer
        // lands after "usb scan" in the list.
        if (arriveOnScan)
            listener.OnUsbDeviceArrived(nullptr);
    }
    void ReleaseDevices(UsbDriverEventHandler&, UsbDriver* driver) override
    {
        // A null driver means every device is released, which the list keeps apart from the
        // release of a single one.
        m_calls.append(driver == nullptr ? QStringLiteral("usb release all") : QStringLiteral("usb release"));
    }
    // Stays set until the test clears it, so each scan in between reports an arrival.
    bool arriveOnScan = false;

private:
    QStringList& m_calls;
};

class RecordingSerialPorts final : public ISerialportManagerList {
public:
    explicit RecordingSerialPorts(QStringList& calls) : m_calls(calls) {}
    void Scan(ISerialPortEventHandler&) override { m_calls.append(QStringLiteral("serial scan")); }
    void ReleaseAll(ISerialPortEventHandler&) override { m_calls.append(QStringLiteral("serial release")); }

private:
    QStringList& m_calls;
};

class RecordingFirmware final : public IFirmwareQueries {
public:
    explicit RecordingFirmware(QStringList& calls) : m_calls(calls) {}
    IFirmwareDevice* FindDeviceByDriver(const UsbDriver*) const override { return nullptr; }
    IFirmwareDevice* FindDeviceByInterface(const QuarvoBLEDriver*) const override { return nullptr; }
    void PollDevices(UsbDriverEventHandler&) override { m_calls.append(QStringLiteral("firmware poll")); }

private:
    QStringList& m_calls;
};

class RecordingScanner final : public IBLEScanner {
public:
    RecordingScanner(QStringList& calls, const QString& name) : m_calls(calls), m_name(name) {}
    bool StartScan() override
    {
        Note("start");
        return true;
    }
    bool StopScan() override
    {
        Note("stop");
        return true;
    }
    bool IsScanning() override { return false; }
    bool Advertise(const QString&) override { return true; }
    void GetDeviceList(QVector<BLEDeviceSummary>&) override {}
    IBLEDevice* FindDevice(const QString&) override { return nullptr; }
    void DetachConnectedDevices() override {}
    void Sleep() override { Note("sleep"); }
    void Resume() override { Note("resume"); }

private:
    // The name in front lets two scanners share one list: "windows" and "sleep" become "windows
    // sleep".
    void Note(const char* call) { m_calls.append(m_name + QLatin1Char(' ') + QLatin1String(call)); }
    QStringList& m_calls;
    QString m_name;
};

// Installs the recording detectors while it lives.
class QuarvoHardwareDetectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsbDriverMgr::Managers() = {&usb};
        // The maker builds a new object for each call and gives it to the caller; only the list
        // behind it is shared.
        ISerialportManagerList::InstalledMaker() = [this] { return std::make_unique<RecordingSerialPorts>(calls); };
        IFirmwareQueries::Install(&firmware);
        BLEScanners::WindowsStandIn() = &windows;
        BLEScanners::DongleStandIn() = &dongle;
    }
    void TearDown() override
    {
        // The hooks outlive the fixture and hold pointers to its members, so one left in place
        // would dangle in the next test.
        UsbDriverMgr::Managers().clear();
        ISerialportManagerList::InstalledMaker() = nullptr;
        IFirmwareQueries::Install(nullptr);
        BLEScanners::WindowsStandIn() = nullptr;
        BLEScanners::DongleStandIn() = nullptr;
    }

    // Has to be declared before the fakes: members are initialised in this order and each fake
    // binds a reference to the list.
    QStringList calls;
    RecordingUsbManager usb{calls};
    RecordingFirmware firmware{calls};
    RecordingScanner windows{calls, QStringLiteral("windows")};
    RecordingScanner dongle{calls, QStringLiteral("dongle")};
};

TEST_F(QuarvoHardwareDetectors, TheConnectionPollScansUsbSerialPortsAndFirmwareDevicesInOrder)
{
    QuarvoHardware hardware;
    hardware.PollForConnections();
    EXPECT_EQ(calls, (QStringList{"usb scan", "serial scan", "firmware poll"}));
    EXPECT_TRUE(hardware.ReleaseAllUsbDevices());
    EXPECT_EQ(calls.last(), QStringLiteral("usb release all"));
}

TEST_F(QuarvoHardwareDetectors, AnArrivalDuringThePollPutsOffTheResetAnnouncement)
{
    QuarvoHardware hardware;
    HardwareEventLog log(hardware);
    hardware.PollForConnections();
    hardware.PollForConnections();
    usb.arriveOnScan = true;
    hardware.PollForConnections();
    usb.arriveOnScan = false;
    // Two quiet polls and one with an arrival have not brought the announcement. The three quiet
    // polls below bring it exactly once; the test does not look in between, so it does not fix
    // which of them does.
    EXPECT_EQ(log.Count("HardwareResetComplete"), 0);
    hardware.PollForConnections();
    hardware.PollForConnections();
    hardware.PollForConnections();
    EXPECT_EQ(log.Count("HardwareResetComplete"), 1);
}

TEST_F(QuarvoHardwareDetectors, IdleSuspensionPausesAndResumesBothScanners)
{
    QuarvoHardware hardware;
    // Drops anything recorded while the manager was constructed, so the exact comparison below
    // sees only the suspend and resume calls.
    calls.clear();
    hardware.SuspendIdlePolling();
    hardware.ResumeIdlePolling();
    EXPECT_EQ(calls, (QStringList{"windows sleep", "dongle sleep", "windows resume", "dongle resume"}));
}

}  // namespace
