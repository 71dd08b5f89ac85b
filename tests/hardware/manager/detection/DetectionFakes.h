/*
 * Stands in for serial ports, USB devices, wireless drivers, scanners and the firmware side, so
 * that detection code can run without hardware. Most of the classes put themselves or a maker
 * function into a global hook when constructed and clear it when destroyed, so an object's
 * lifetime decides when the code under test sees it. Tests set public fields to script the answers
 * and read counters and vectors to learn what was called. Pointers held in those fields are
 * borrowed, so the test must keep the objects alive as long as they can be used.
 */
#pragma once

#include <QtCore/QString>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/SerialInterfaceProbes.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "updates/IFirmwareQueries.h"

namespace HardwareTestSupport {

// A serial port that is only its identifier.
class FakeSerialPort final : public ISerialPort {
public:
    explicit FakeSerialPort(QString identifier) : m_identifier(std::move(identifier)) {}
    QString GetDeviceIdentifier() const override { return m_identifier; }

private:
    QString m_identifier;
};

// A USB device as its driver describes it.
class FakeUsbDevice final : public UsbDriver {
public:
    // The defaults serve tests that care only about the vendor and product ids. A test that looks
    // devices up by name needs distinct names, since FindStashedDriver below returns the first
    // match.
    FakeUsbDevice(int vendor, int product, QString name = QStringLiteral("USB:1"), int connection = 1)
        : vendorId(vendor), productId(product), deviceName(std::move(name)), connectionType(connection)
    {
    }
    int GetVendorId() const override { return vendorId; }
    int GetProductId() const override { return productId; }
    QString GetDeviceName() const override { return deviceName; }
    int GetConnectionType() const override { return connectionType; }

    // The getters read these fields at the time of the call, so a test can change a device after
    // handing it out.
    int vendorId;
    int productId;
    QString deviceName;
    int connectionType;
};

// The two older models' probes, answering by the port's identifier text,
// installed while the object lives. Each probe calls onProbe first, where a
// test advances its simulated clock by the probe's wait.
class ScriptedSerialProbes {
public:
    // The installed functions capture this and read the identifier lists on each probe, so a test
    // can fill or change the lists after construction.
    ScriptedSerialProbes()
    {
        SerialInterfaceProbes::Kv710SerialDriverProbe() = [this](ISerialPort& port) {
            return Answer(port, kv710Identifiers, true);
        };
        SerialInterfaceProbes::Kv300DriverConnect() = [this](ISerialPort& port) {
            return Answer(port, kv300Identifiers, false);
        };
    }
    // The hooks are set to null, not back to an earlier value. Two of these objects alive at once
    // would therefore disturb each other: the first to be destroyed removes the hooks of both.
    ~ScriptedSerialProbes()
    {
        SerialInterfaceProbes::Kv710SerialDriverProbe() = nullptr;
        SerialInterfaceProbes::Kv300DriverConnect() = nullptr;
    }
    // A copy would clear the hooks in its destructor while the original still relies on them.
    ScriptedSerialProbes(const ScriptedSerialProbes&) = delete;
    ScriptedSerialProbes& operator=(const ScriptedSerialProbes&) = delete;

    std::vector<QString> kv710Identifiers;
    std::vector<QString> kv300Identifiers;
    std::function<void(bool kv710)> onProbe;
    // Counts probes of both models, including those that find nothing.
    int probes = 0;

private:
    // Both probes end here. The count and the callback come before the comparison, so a refused
    // probe also costs simulated time. The match is on the exact identifier, and an empty list
    // answers false for every port.
    bool Answer(ISerialPort& port, const std::vector<QString>& answering, bool kv710)
    {
        ++probes;
        if (onProbe)
            onProbe(kv710);
        for (const QString& identifier : answering)
            if (identifier == port.GetDeviceIdentifier())
                return true;
        return false;
    }
};

// A wireless device's driver over a USB cable, scripted.
class ScriptedBLEDriver final : public QuarvoBLEDriver {
public:
    // The default script describes a device that is not connected, has no subtype record, sends no
    // sensor ids and refuses the accessory command.
    struct Script {
        bool bleConnected = false;
        int modeByte = 0;
        bool hasSubTypeRecord = false;
        int subTypeRecord = 0;
        int reportedType = 0;
        // Sent to the listeners when the ids are asked for.
        std::vector<std::pair<int, int>> sensorIds;
        BLELogStatus logStatus;
        // Byte 1 of the accessory command's answer; 0 refuses the command.
        int reportedAccessory = 0;
    };
    // The driver keeps its own copy of the script, so later changes to a maker's script reach only
    // the drivers made after them.
    explicit ScriptedBLEDriver(Script script) : m_script(std::move(script)) {}

    // Sets only the connected field and leaves the rest of info as the caller passed it. The call
    // succeeds even for a disconnected device, so the caller has to look at the field and not at
    // the result alone.
    bool GetConnectionInfo(BLEConnectionInfo& info) override
    {
        ++connectionReads;
        info.connected = m_script.bleConnected;
        return true;
    }
    bool Query(int request, quint8* answer, int length) override
    {
        // Only this one request with a four-byte answer is known. Just the first byte is written,
        // so the other three keep what the caller put there.
        if (request != 165 || length != 4)
            return false;
        answer[0] = quint8(m_script.modeByte);
        return true;
    }
    bool ReadNvr(int tag, quint8* buffer, int maxBytes, int* count) override
    {
        // A refused read leaves buffer and count untouched. A script with hasSubTypeRecord set and
        // subTypeRecord 2 gives one byte of value 2 and a count of 1.
        if (tag != 10 || !m_script.hasSubTypeRecord || maxBytes < 1)
            return false;
        *buffer = quint8(m_script.subTypeRecord);
        *count = 1;
        return true;
    }
    int GetDeviceTypeId() override { return m_script.reportedType; }
    void SetEventHandler(IQuarvoBLEDriverEvents* handler) override { m_listener = handler; }
    // The ids are delivered before the call returns, in the order of the script, so the listener
    // must be ready for calls from inside its own request. The listener is tested again before
    // each id, which lets a handler detach itself halfway. Without a listener the ids are lost,
    // yet the answer is still true.
    bool RequestSensorIdQuick(int, int) override
    {
        for (const auto& [index, id] : m_script.sensorIds)
            if (m_listener)
                m_listener->OnSensorID(index, id);
        return true;
    }
    BLELogStatus GetLogStatus() override { return m_script.logStatus; }
    bool SendAccessoryCommand(quint8* buffer, int length) override
    {
        // The length is tested first, so a shorter buffer is not read. A reportedAccessory of 5
        // leaves the command byte in place and puts 5 into buffer[1].
        if (length != 4 || buffer[0] != 0xA5 || m_script.reportedAccessory == 0)
            return false;
        buffer[1] = quint8(m_script.reportedAccessory);
        return true;
    }

    // Lets a test check how often the connection state was asked for.
    int connectionReads = 0;

private:
    Script m_script;
    IQuarvoBLEDriverEvents* m_listener = nullptr;
};

// Makes a scripted driver for every USB device while it lives.
class ScriptedBLEDriverMaker {
public:
    ScriptedBLEDriverMaker()
    {
        // The script is read when a driver is made, not when the hook is installed, so a test can
        // set it after constructing the maker. The new driver belongs to the caller.
        QuarvoBLEDriver::InstalledUsbMaker() = [this](UsbDriver&) {
            ++made;
            return std::make_unique<ScriptedBLEDriver>(script);
        };
    }
    ~ScriptedBLEDriverMaker() { QuarvoBLEDriver::InstalledUsbMaker() = nullptr; }
    // The installed function holds this object's address, so the object must stay where it is and
    // be the only one to clear the hook.
    ScriptedBLEDriverMaker(const ScriptedBLEDriverMaker&) = delete;
    ScriptedBLEDriverMaker& operator=(const ScriptedBLEDriverMaker&) = delete;

    ScriptedBLEDriver::Script script;
    int made = 0;
};

// The firmware side, recording the devices it is given; installed while it
// lives.
class RecordingFirmwareSide final : public IFirmwareQueries {
public:
    // Registers this object as the one firmware side; the destructor leaves none installed.
    RecordingFirmwareSide() { Install(this); }
    ~RecordingFirmwareSide() override { Install(nullptr); }
    IFirmwareDevice* FindDeviceByDriver(const UsbDriver*) const override { return nullptr; }
    IFirmwareDevice* FindDeviceByBleDriver(const QuarvoBLEDriver*) const override { return nullptr; }
    // The event handler is not used. An empty polled does nothing, while a test can set it to act
    // in the middle of a poll.
    void PollDevices(UsbDriverEventHandler&) override
    {
        if (polled)
            polled();
    }
    // Compares addresses only. While held is null, a null driver compares equal and counts as
    // held.
    bool HoldsDevice(const UsbDriver* driver) const override { return driver == held; }
    // Both vectors grow together, so addedWireless[i] belongs to added[i]; a device without a
    // wireless driver is recorded with null.
    bool AddDevice(UsbDriver* driver, QuarvoBLEDriver* wireless) override
    {
        added.push_back(driver);
        addedWireless.push_back(wireless);
        return true;
    }
    // Records the cable's driver only; the wireless driver passed with it is not kept.
    void RemoveDevice(UsbDriver* driver, QuarvoBLEDriver*) override { removed.push_back(driver); }
    bool LinkBleDriver(const UsbDriver* driver, QuarvoBLEDriver* wireless) override
    {
        linked.emplace_back(driver, wireless);
        return true;
    }

    // The one driver HoldsDevice answers true for; a test sets it to make a device look taken by
    // the firmware side.
    const UsbDriver* held = nullptr;
    // Called from each poll of the devices.
    std::function<void()> polled;
    std::vector<UsbDriver*> added;
    // The wireless driver given with each of them.
    std::vector<QuarvoBLEDriver*> addedWireless;
    std::vector<UsbDriver*> removed;
    // Each cable with the wireless driver it was linked to (null: unlinked).
    std::vector<std::pair<const UsbDriver*, const QuarvoBLEDriver*>> linked;
};

// A USB driver manager holding a few devices, installed while it lives.
class FakeUsbDriverManager final : public UsbDriverMgr {
public:
    // Joins the shared list of managers instead of replacing it, so others already there remain in
    // use.
    FakeUsbDriverManager() { Managers().push_back(this); }
    // Takes only itself off the list: the hardware manager deletes its own.
    ~FakeUsbDriverManager() override
    {
        // Moves the entries other than this one to the front and cuts off the rest, which keeps
        // their order and does nothing if this manager is no longer listed.
        Managers().erase(std::remove(Managers().begin(), Managers().end(), this), Managers().end());
    }
    // Scanning finds nothing by itself: devices appear only when a test edits the vector or
    // reports an arrival.
    void ScanForDevices(UsbDriverEventHandler&) override {}
    // The release is only noted. The driver stays in devices and is neither deleted nor hidden
    // from GetDrivers.
    void ReleaseDevices(UsbDriverEventHandler&, UsbDriver* driver) override { released.push_back(driver); }
    // Appends to the caller's vector without clearing it. A productId of -1 selects every device;
    // otherwise the product must match, and the vendor is not looked at.
    void GetDrivers(std::vector<UsbDriver*>& drivers, int productId) const override
    {
        for (UsbDriver* device : devices)
            if (productId == -1 || device->GetProductId() == productId)
                drivers.push_back(device);
    }
    // Returns the first device of that name, or null without telling the listener anything.
    // Without a listener it is a plain lookup.
    UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName) override
    {
        for (UsbDriver* device : devices) {
            if (device->GetDeviceName() != deviceName)
                continue;
            // The listener hears of the arrival before the caller gets the pointer, so its
            // reaction has already happened when this method returns.
            if (listener != nullptr)
                listener->OnUsbDeviceArrived(device);
            return device;
        }
        return nullptr;
    }

    std::vector<UsbDriver*> devices;
    std::vector<UsbDriver*> released;
};

}  // namespace HardwareTestSupport

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/wired/WinBTScanner.h"

namespace HardwareTestSupport {

// A BLE scanner with a scripted list of advertisements, installed in one of
// the two slots while it lives.
class ScriptedBLEScanner final : public IBLEScanner {
public:
    // Takes the slot by reference, because it must write its own address there now and clear the
    // same slot later. The slot must outlive the scanner.
    explicit ScriptedBLEScanner(IBLEScanner*& slot) : m_slot(slot) { m_slot = this; }
    ~ScriptedBLEScanner() override { m_slot = nullptr; }
    ScriptedBLEScanner(const ScriptedBLEScanner&) = delete;
    ScriptedBLEScanner& operator=(const ScriptedBLEScanner&) = delete;

    // Refused starts are counted too. Starting does not change scanning, which a test sets by
    // hand.
    bool StartScan() override
    {
        ++starts;
        return startAnswer;
    }
    bool StopScan() override
    {
        ++stops;
        return true;
    }
    bool IsScanning() override { return scanning; }
    bool Advertise(const QString&) override { return true; }
    // Adds to the list, so results from several scanners can gather in one list in the order they
    // are asked.
    void GetDeviceList(QVector<BLEDeviceSummary>& list) override { list += advertised; }
    void DetachConnectedDevices() override {}
    void Sleep() override {}
    void Resume() override {}
    bool HasOpenPort() const override { return openPort; }
    // Lookup is by exact name in devices and is independent of advertised: a device can be
    // advertised without being found here, and the other way round.
    IBLEDevice* FindDevice(const QString& name) override
    {
        const auto found = devices.find(name);
        return found == devices.end() ? nullptr : found->second;
    }
    void ReleaseDevices() override { ++releases; }

    QVector<BLEDeviceSummary> advertised;
    std::map<QString, IBLEDevice*> devices;
    bool startAnswer = true;
    bool openPort = false;
    bool scanning = false;
    int starts = 0;
    int stops = 0;
    int releases = 0;

private:
    IBLEScanner*& m_slot;
};

// The classic scanner with its paired devices, installed while it lives.
class ScriptedClassicScanner final : public WinBTScanner {
public:
    // There is one instance slot for the classic scanner, so only one of these should live at a
    // time.
    ScriptedClassicScanner() { Instance() = this; }
    ~ScriptedClassicScanner() override { Instance() = nullptr; }
    ScriptedClassicScanner(const ScriptedClassicScanner&) = delete;
    ScriptedClassicScanner& operator=(const ScriptedClassicScanner&) = delete;

    bool Start() override
    {
        ++starts;
        return true;
    }
    void Stop() override { ++stops; }
    // Appends the paired devices whether or not Start was called.
    void GetDevices(std::vector<ClassicBluetoothDevice>& devices) const override
    {
        devices.insert(devices.end(), paired.begin(), paired.end());
    }

    std::vector<ClassicBluetoothDevice> paired;
    int starts = 0;
    int stops = 0;
};

// A found device that connects or not, and makes scripted drivers over
// itself while it lives.
class ScriptedBLEDevice final : public IBLEDevice {
public:
    ScriptedBLEDevice()
    {
        // The device passed in is ignored: whichever device asks, the driver gets this object's
        // current script.
        QuarvoBLEDriver::InstalledDeviceMaker() = [this](IBLEDevice&) {
            return std::make_unique<ScriptedBLEDriver>(script);
        };
    }
    ~ScriptedBLEDevice() override { QuarvoBLEDriver::InstalledDeviceMaker() = nullptr; }
    ScriptedBLEDevice(const ScriptedBLEDevice&) = delete;
    ScriptedBLEDevice& operator=(const ScriptedBLEDevice&) = delete;

    // The wait is recorded before the answer, so failed attempts show up in connectWaits as well.
    // Nothing actually waits.
    bool Connect(int timeoutMs) override
    {
        connectWaits.push_back(timeoutMs);
        return connects;
    }

    bool connects = true;
    std::vector<int> connectWaits;
    ScriptedBLEDriver::Script script;
};

// Fills in the name, type and connected state only; a test that needs signal strength or the
// in-use mark sets it on the result.
inline BLEDeviceSummary Advertised(const QString& name, int type, bool connected = false)
{
    BLEDeviceSummary device;
    device.name = name;
    device.typeId = type;
    device.connected = connected;
    return device;
}

}  // namespace HardwareTestSupport
