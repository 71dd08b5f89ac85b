// Replies of a device to component detection: whatever a wired device or a
// wireless sensor's BLE chip answers, detection stays inside the reply and
// builds at most the components its product table gives a product.
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/BleComponentDetection.h"
#include "updates/detection/IBleDeviceQueries.h"
#include "updates/detection/IWiredDeviceQueries.h"
#include "updates/detection/WiredComponentDetection.h"
#include "updates/programmer/FirmwarePause.h"
#include "updates/table/FirmwareTable.h"

namespace {

// Takes its answers from the input, one after the other; an exhausted input
// answers a failure. The first bytes choose the device: its USB ids and
// transport, and whether it has a BLE driver and a USB driver.
class ReplayedDevice final : public IWiredDeviceQueries, public IBleDeviceQueries, public UsbDriver {
public:
    ReplayedDevice(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
    {
        const int kind = Next();
        m_vendor = kind & 1 ? 0x0945 : 0x0547;
        m_overBle = kind & 2;
        m_overUsb = !m_overBle || kind & 4;
        m_product = Next() | Next() << 8;
        m_connection = Next() & 3;
    }
    bool IsOverBle() const { return m_overBle; }
    bool IsOverUsb() const { return m_overUsb; }

    int GetVendorId() const override { return m_vendor; }
    int GetProductId() const override { return m_product; }
    int GetConnectionType() const override { return m_connection; }

    bool GetDeviceInfo(int, DeviceInfo& info) override
    {
        if (m_position + 3 > m_size)
            return false;
        info.major = Next();
        info.minor = Next();
        // The device-information text: at most 63 bytes, as far as it arrived.
        info.text = Text(63);
        return true;
    }
    int GetHardwareGeneration() override { return Next() % 4; }
    int GetCpldVersion(int) override { return Next(); }
    bool GetQvxVersions(std::array<quint32, 3>& words) override
    {
        for (quint32& word : words)
            word = Word();
        return m_position < m_size;
    }
    bool OpenFile(const QString&) override { return Next() & 1; }
    quint32 GetBleChipId() override { return Word(); }

    bool GetFirmwareVersion(int& major, int& minor, QString& text) override
    {
        if (m_position + 3 > m_size)
            return false;
        major = Next();
        minor = Next();
        // The rest of a BLE response: at most 139 bytes.
        text = Text(139);
        return true;
    }
    int GetChipGeneration() override { return Next(); }
    int GetDeviceTypeId() override { return Next() | Next() << 8; }

private:
    int Next() { return m_position < m_size ? m_data[m_position++] : 0; }
    quint32 Word() { return static_cast<quint32>(Next() | Next() << 8 | Next() << 16 | Next() << 24); }
    QString Text(int most)
    {
        const int length = std::min<int>(Next() % (most + 1), static_cast<int>(m_size - m_position));
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += static_cast<std::size_t>(length);
        return text;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    int m_vendor = 0;
    int m_product = 0;
    int m_connection = 0;
    bool m_overBle = false;
    bool m_overUsb = true;
};

// The blank chip's restart is not waited for.
class NoFirmwarePause final : public FirmwarePause {
public:
    void Pause(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static QuarvoFirmwareManager manager;
    static const FirmwareTable table;
    static NoFirmwarePause pause;
    ReplayedDevice replies(data, size);
    QuarvoFirmwareDevice device(&manager, 1);
    device.SetUsbDriver(replies.IsOverUsb() ? &replies : nullptr);
    if (!replies.IsOverBle()) {
        if (ReadWiredComponents(device, replies, table) && device.Components().size() > 4)
            std::abort();
    } else {
        IWiredDeviceQueries* wired = replies.IsOverUsb() ? &replies : nullptr;
        // The chip, the bridge, and at most four of the product's own.
        if (ReadBleComponents(device, replies, wired, table, pause) && device.Components().size() > 6)
            std::abort();
    }
    if (replies.IsOverUsb())
        DetectWiredBootMode(device, replies);
    return 0;
}
