// What a wireless sensor sends up its USB cable is outside input: the bytes
// are cut into bulk IN transfers that the cable device reads and hands to a
// protocol driver while commands run. A transfer may claim more bytes than
// the read asked for. A ticker moves the simulated clock on, so commands
// nobody answers time out.
//
// Input: records [claimed length][length][bytes].
#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "hardware/bluetooth/transport/USBBLEDevice.h"
#include "hardware/wired/usb/UsbDriver.h"

#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/TaggedRecords.h"
#include "fuzz/support/ClockTicker.h"

#include <QtCore/QThread>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// A cable whose IN pipe gives the records, then blocks until aborted.
class RecordedCable final : public UsbDriver {
public:
    RecordedCable(const std::uint8_t* data, std::size_t size) : m_records(data, size) {}

    int GetProductId() const override { return 1034; }
    bool VendorRequestOut(std::uint8_t, std::uint16_t, std::uint16_t, const void*, int) override { return true; }
    bool ResetPipe(std::uint8_t) override { return true; }
    bool WritePipe(std::uint8_t endpoint, const void* data, int length, int* actual) override
    {
        if (endpoint != USBBLEDevice::OutEndpoint || data == nullptr || length < 2 ||
            length > USBBLEDevice::PacketSize)
            std::abort();
        *actual = length;
        return true;
    }
    bool ReadPipe(std::uint8_t, void* buffer, int length, int* actual) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        FuzzSupport::TaggedRecords::Record record;
        if (!m_records.Next(record)) {
            m_aborted.wait(lock, [this] { return m_abort; });
            return false;
        }
        // An empty record has no bytes, and perhaps no storage, to copy.
        const std::size_t copied = std::min(record.bytes.size(), std::size_t(std::max(length, 0)));
        if (copied > 0)
            std::memcpy(buffer, record.bytes.data(), copied);
        *actual = record.tag;
        return true;
    }
    bool AbortPipe(std::uint8_t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abort = true;
        m_aborted.notify_all();
        return true;
    }
    bool Drained()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records.Done();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_aborted;
    bool m_abort = false;
    FuzzSupport::TaggedRecords m_records;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    FuzzSupport::ClockTicker ticker;
    {
        RecordedCable cable(data, size);
        QuarvoBLEDriver driver;
        driver.AttachUsbDriver(&cable, true);
        BLEConnectionInfo info;
        driver.GetConnectionInfo(info);
        quint8 buffer[32] = {};
        driver.UsbVendorRequestIn(0x21, 0, 0, buffer, int(sizeof buffer), nullptr);
        driver.ReadSamples(0, buffer, int(sizeof buffer), 2);
        // The reader takes the rest at its own pace; bounded, so an input
        // it stops reading cannot hang the run.
        for (int turn = 0; turn < 1000 && !cable.Drained(); ++turn)
            QThread::usleep(100);
        driver.AttachUsbDriver(nullptr, false);
    }
    return 0;
}
