// Replies of a wired device to component detection: whatever it answers,
// detection stays inside the reply and builds at most the components the
// product table gives a product.
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/detection/IWiredDeviceQueries.h"
#include "updates/detection/WiredComponentDetection.h"
#include "updates/table/FirmwareTable.h"

namespace {

// Takes its answers from the input, one after the other; an exhausted input
// answers a failure.
class ReplayedDevice final : public IWiredDeviceQueries, public UsbDriver {
public:
    ReplayedDevice(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
    {
        m_vendor = Next() & 1 ? 0x0945 : 0x0547;
        m_product = Next() | Next() << 8;
        m_connection = Next() & 3;
    }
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
        const int length = std::min<int>(Next() % 64, static_cast<int>(m_size - m_position));
        info.text = QString::fromLatin1(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += static_cast<std::size_t>(length);
        return true;
    }
    int GetHardwareGeneration() override { return Next() % 4; }
    int GetCpldVersion(int) override { return Next(); }
    bool GetQvxVersions(std::array<quint32, 3>& words) override
    {
        for (quint32& word : words)
            word = static_cast<quint32>(Next() | Next() << 8 | Next() << 16 | Next() << 24);
        return m_position < m_size;
    }
    bool OpenFile(const QString&) override { return Next() & 1; }

private:
    int Next() { return m_position < m_size ? m_data[m_position++] : 0; }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    int m_vendor = 0;
    int m_product = 0;
    int m_connection = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static QuarvoFirmwareManager manager;
    static const FirmwareTable table;
    ReplayedDevice replies(data, size);
    QuarvoFirmwareDevice device(&manager, 1);
    device.SetUsbDriver(&replies);
    if (ReadWiredComponents(device, replies, table) && device.Components().size() > 4)
        std::abort();
    DetectWiredBootMode(device, replies);
    return 0;
}
