#pragma once

#include "core/threads/ZJoinableThread.h"
#include "hardware/wired/older/Kv710Driver.h"
#include "hardware/wired/usb/ByteRingBuffer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// The larger older interface's protocol over USB: blocks become vendor
// requests (value = bytes 1-2, index = bytes 3-4, little-endian pairs), and
// a reader thread of its own drains the stream from bulk pipe 0x82 into a
// 256 KiB ring while streaming runs.
class Kv710USBDriver final : public Kv710Driver {
public:
    static constexpr int kRingCapacity = 0x40000;
    // Room kept free in the ring; a transfer that would use it ends
    // streaming with the overflow marker instead.
    static constexpr int kRingReserve = 20;
    static constexpr int kOverflowMarkerCount = 15;
    static constexpr std::uint8_t kStreamPipe = 0x82;

    // The device stays its manager's; null: every command fails. Starts
    // the reader thread.
    explicit Kv710USBDriver(UsbDriver* device);
    // Stops the reader by ending its wait and its pending transfer, then
    // joins it.
    ~Kv710USBDriver() override;

    // The time-out and block byte 5 are not used.
    bool ExecuteCommand(const Cdb& cdb, bool toDevice, std::uint8_t* data, int length, int* received,
                        int timeoutMs) override;
    // From the ring; true while bytes came or streaming runs.
    bool ReadSamples(std::uint8_t* buffer, int size, int* delivered) override;
    bool Probe() override { return true; }
    UsbDriver* GetUsbDriver() const override { return m_device; }

    bool HasOverflowed() const { return m_overflow.load(); }
    bool HadReadError() const { return m_readError.load(); }

private:
    class ReaderThread final : public ZJoinableThread {
    public:
        explicit ReaderThread(Kv710USBDriver& owner) : m_owner(owner) {}

    private:
        void Work() override { m_owner.RunReader(); }
        Kv710USBDriver& m_owner;
    };

    void RunReader();
    void StoreTransfer(const std::uint8_t* bytes, int count);
    void WakeReader();

    UsbDriver* m_device;
    ReaderThread m_thread{*this};
    ByteRingBuffer m_ring;
    std::mutex m_ringMutex;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    // A wake-up given while the reader was not waiting (guarded by the
    // wake mutex).
    bool m_wakePending = false;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_readError{false};
};
