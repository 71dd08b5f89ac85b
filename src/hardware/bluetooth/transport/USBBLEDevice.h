#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/wired/serial/JoinableThread.h"

class UsbDriver;

// A wireless sensor on its USB cable, as a BLE device: characteristic
// writes go out as [service][characteristic][payload, at most 62 bytes] on
// bulk endpoint 0x03, read requests as [0x80 | service][characteristic]
// [length], and a reader thread takes [service][characteristic][payload]
// packets (at most 64 bytes) from bulk endpoint 0x82 and delivers them
// through OnDataReceived. The sensor protocol driver makes one, attaches the
// cable's UsbDriver and owns it.
class USBBLEDevice final : public IBLEDevice {
public:
    static constexpr std::uint8_t OutEndpoint = 0x03;
    static constexpr std::uint8_t InEndpoint = 0x82;
    static constexpr int PacketSize = 64;
    static constexpr int AddressLength = 2;

    USBBLEDevice();
    // Detaches the cable connection (stopping the reader) first.
    ~USBBLEDevice() override;

    // The cable needs no connecting; these answer true.
    bool Connect(int timeoutMs) override;
    bool Disconnect() override;
    // A cable connection is attached.
    bool IsConnected() override;
    bool EnableNotifications(quint32 characteristicId, bool enable) override;
    // The address and the first 62 bytes; a failed write raises OnError
    // (id, -1).
    bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool reserved = false) override;
    bool RecvDataReq(quint32 characteristicId, int length) override;

    // Detaches the current connection (telling the cable it goes, aborting
    // the reader's transfer and joining the reader), then attaches the
    // given one (none for null): typeId becomes its product id, both pipes
    // are reset and a reader starts. The driver is not owned.
    void SetUsbDriver(UsbDriver* driver);

private:
    // Joined with its end published, so that ThreadSanitizer sees the
    // reader's last touch before the device goes.
    class Reader final : public JoinableThread {
    public:
        explicit Reader(USBBLEDevice& owner) : m_owner(owner) {}

    protected:
        void RunThread() override { m_owner.ReadPackets(); }

    private:
        USBBLEDevice& m_owner;
    };

    void Detach();
    void ReadPackets();
    // A pipe write that reports its failure to the receiver.
    bool Write(quint32 characteristicId, const quint8* packet, int length);

    // Serialises attaching and detaching.
    std::mutex m_attachMutex;
    std::atomic<UsbDriver*> m_usbDriver{nullptr};
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<Reader> m_reader;
};
