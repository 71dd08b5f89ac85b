#pragma once

#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "hardware/wired/serial/JoinableThread.h"
#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/tarvex/IapLinkReceiver.h"

class ISerialPort;

// A sensor-bus adapter reached through the wireless link adapter: the USB
// requests of its cable relatives, each sent as one request packet in an
// iAP frame over a classic Bluetooth serial link named by the adapter's
// device name, and answered by a response packet that the receive thread
// hands over. Stream data the adapter sends on its own are buffered
// (65,536 bytes) for ReadPipe. Every failure of the link (a failed read or
// write, a bad checksum, a response not come within 10 s) closes the port;
// the manager's next scan then removes the driver.
class TarvexUsbDriver final : public UsbDriver {
public:
    static constexpr int AdapterVendorId = 0x0945;
    // The kind of adapter that answers only request 0xF2.
    static constexpr int OnlyF2ProductId = 11;
    static constexpr int ResponseTimeoutMs = 10000;
    static constexpr int ReadChunkBytes = 8192;
    static constexpr int IdleSleepMs = 10;

    // Starts the receive thread, which idles until a port is open.
    TarvexUsbDriver();
    // Closes and deletes the port, then joins the receive thread.
    ~TarvexUsbDriver() override;
    TarvexUsbDriver(const TarvexUsbDriver&) = delete;
    TarvexUsbDriver& operator=(const TarvexUsbDriver&) = delete;

    // Opens the link to the classic device of that name (the link from the
    // installed classic scanner, made once) and learns the product id;
    // true when the port is open afterwards.
    bool Connect(const QString& deviceName);
    bool IsPortOpen() const;

    int GetVendorId() const override { return AdapterVendorId; }
    // 0 before the first connection, negative when the adapter named none.
    int GetProductId() const override { return m_productId; }
    // The device name while the port is open, else empty.
    QString GetDeviceName() const override;
    int GetConnectionType() const override { return 2; }
    int GetCurrentFrameNumber() const override { return 0; }

    bool VendorRequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                         int* actual) override;
    bool VendorRequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data,
                          int length) override;
    // Product 11 is polled with request 0x08; the others read the stream
    // buffer: true when bytes came or the port is open.
    bool ReadPipe(std::uint8_t endpoint, void* buffer, int length, int* actual) override;

private:
    class TarvexRecvThread final : public JoinableThread {
    public:
        explicit TarvexRecvThread(TarvexUsbDriver& driver) : m_driver(driver) {}

    protected:
        void RunThread() override { m_driver.ReceiveLoop(); }

    private:
        TarvexUsbDriver& m_driver;
    };

    bool SendRequestPacket(bool in, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           const void* data, int length);
    // The pending request's response (bytes copied) or -1 after logging the
    // time-out and closing the port.
    int AwaitResponse(const QString& timeoutMessage);
    void ClosePort();
    void ReceiveLoop();

    std::atomic<int> m_productId{0};
    // Held by the receive thread around each read and by whoever closes,
    // makes or deletes the port.
    mutable std::mutex m_portMutex;
    std::unique_ptr<ISerialPort> m_port;
    // One request at a time; one frame written at a time.
    std::mutex m_requestMutex;
    std::mutex m_writeMutex;
    std::vector<std::uint8_t> m_frame;
    IapLinkReceiver m_receiver;
    std::atomic<bool> m_stop{false};
    TarvexRecvThread m_thread;
};
