#pragma once

#include "core/threads/ZJoinableThread.h"
#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/usb/ByteRingBuffer.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// The serial line of the maker's USB-serial bridge (product 256): line
// settings go as vendor requests, transmit data to bulk OUT endpoint 2, and
// a reader thread of its own drains bulk IN endpoint 0x82 into a 64 KiB
// ring from which ReadData serves. Made by the hardware manager when the
// bridge arrives, deleted when it leaves.
class USBToSerialDriver final : public ISerialPort {
public:
    static constexpr int kReceiveCapacity = 65536;
    // Room kept free in the ring; a transfer that would use it is lost and
    // reported once.
    static constexpr int kReceiveReserve = 10;

    // Vendor requests of the bridge.
    enum Request : std::uint8_t {
        kApplyLine = 0x10,
        kStandardBaud = 0x11,
        kBaudDivisor = 0x12,
        kFlowControlSecond = 0x13,
        kFlowControlFirst = 0x16,
        kStatus = 0x17,
        kDiscard = 0x19,
    };

    // Nothing attached yet (the null driver).
    explicit USBToSerialDriver(bool startReader);
    // The bridge as the manager makes it: reader started, device attached.
    explicit USBToSerialDriver(UsbDriver& device);
    // Stops the reader and joins it.
    ~USBToSerialDriver() override;
    USBToSerialDriver(const USBToSerialDriver&) = delete;
    USBToSerialDriver& operator=(const USBToSerialDriver&) = delete;

    // The device's name.
    QString GetDeviceIdentifier() const override { return GetUsbDevice().GetDeviceName(); }

    // ---- ISerialPort ----
    // Only the baud rate is used: 9,600, 19,200 and 38,400 directly, any
    // other through the rate generator's divisor 0xB71B0 / baud.
    bool Configure(int baud, int parity, int dataBits, int stopBits) override;
    // Waits (up to 10 status reads) while the bridge still holds transmit
    // data.
    void Flush() override;
    void PurgeReceive() override;
    void PurgeTransmit() override;
    // Waits up to the time-out, on the platform clock, for length bytes,
    // then takes what is there. Once data were lost, the bytes before the
    // loss are still delivered, then one read fails.
    bool ReadData(char* buffer, unsigned length, int* bytesRead, int timeoutMs) override;
    bool WriteData(const char* buffer, unsigned length) override;

    bool AttachDevice(UsbDriver* driver);
    // Null before a device is attached and for the null driver.
    UsbDriver* GetUsbDriver() const;
    // The attached device, the null driver when none.
    UsbDriver& GetUsbDevice() const { return *m_device.load(); }
    // Ends the reader (its wait and its pending transfer) and joins it;
    // true once it has ended.
    bool StopReader();

private:
    class ReaderThread final : public ZJoinableThread {
    public:
        explicit ReaderThread(USBToSerialDriver& owner) : m_owner(owner) {}

    private:
        void Work() override { m_owner.RunReader(); }
        USBToSerialDriver& m_owner;
    };

    void RunReader();
    void StoreTransfer(const std::uint8_t* bytes, int count);
    void WakeReader();
    bool SendRequest(std::uint8_t request, std::uint16_t value);

    std::atomic<UsbDriver*> m_device;
    std::atomic<UsbDriver*> m_readerDevice;
    ReaderThread m_thread{*this};
    ByteRingBuffer m_received;
    // Guards the ring and the overflow flag; ReadData waits on it.
    std::mutex m_receiveMutex;
    std::condition_variable m_dataArrived;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_wakePending = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_attached{false};
    std::atomic<bool> m_overflow{false};
};
