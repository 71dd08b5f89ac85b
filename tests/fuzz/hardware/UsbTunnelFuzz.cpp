// The tunnelled USB packets a wireless sensor sends are outside input: the
// bytes are cut into notifications and fed to a protocol driver while it
// runs IN and OUT vendor requests into buffers of exactly their length.
// Each packet the driver writes is answered by the next notification; a
// ticker moves the simulated clock on, so requests nobody completes time out.
//
// Input: records [selector][length][bytes]. Selector bit 0 makes byte 0 an
// IN data packet (0x53), bit 1 a STATUS (0x54), neither leaves it as given
// (the packet-size negotiation reads those); bits 2..4 are the service.
#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/TaggedRecords.h"
#include "fuzz/support/ClockTicker.h"


#include <cstdlib>
#include <vector>

namespace {

class RecordedTunnelDevice final : public IBLEDevice {
public:
    RecordedTunnelDevice(const std::uint8_t* data, std::size_t size) : m_records(data, size) {}

    bool SendData(quint32, const quint8* bytes, int length, bool) override
    {
        if (length <= 0 || bytes == nullptr || length > 140)
            std::abort();
        // A RESEND written from inside a delivered STATUS is answered after
        // it, not from inside it.
        ++m_owed;
        if (m_delivering)
            return true;
        m_delivering = true;
        for (; m_owed > 0; --m_owed)
            DeliverNext();
        m_delivering = false;
        return true;
    }

    // All on the driver's calling thread: the device answers synchronously.
    bool DeliverNext()
    {
        FuzzSupport::TaggedRecords::Record record;
        if (!m_records.Next(record))
            return false;
        // Exactly the packet's length, so a read past it is caught.
        std::vector<quint8>& packet = record.bytes;
        if (!packet.empty() && (record.tag & 3) != 0)
            packet[0] = (record.tag & 1) ? 0x53 : 0x54;
        const quint32 id = 0x4A000003u | quint32((record.tag >> 2) & 7) << 8;
        RaiseDataReceived(id, packet.empty() ? nullptr : packet.data(), int(packet.size()));
        return true;
    }

private:
    FuzzSupport::TaggedRecords m_records;
    int m_owed = 0;
    bool m_delivering = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    FuzzSupport::ClockTicker ticker;
    {
        RecordedTunnelDevice device(data, size);
        QuarvoBLEDriver driver;
        driver.AttachDevice(&device);
        for (int length : {40, 0, 300, 5000}) {
            std::vector<quint8> buffer(static_cast<size_t>(length));
            int actual = -1;
            driver.UsbVendorRequestIn(0x21, 1, 2, buffer.empty() ? nullptr : buffer.data(), length, &actual);
            if (actual < 0 || actual > length)
                std::abort();
            driver.UsbVendorRequestOut(0x22, 3, 4, buffer.empty() ? nullptr : buffer.data(), length);
        }
        while (device.DeliverNext()) {
        }
    }
    return 0;
}
