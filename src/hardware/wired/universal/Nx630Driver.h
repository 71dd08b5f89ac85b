#pragma once

#include "hardware/wired/usb/ByteRingBuffer.h"
#include "hardware/wired/universal/Nx630Pause.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Nx630Thread;
class UsbDriver;

// The protocol of the universal interface: every operation is a vendor
// request (data little-endian; a 32-bit address goes as value = low half,
// index = high half), parameter writes can be batched, and a reader thread
// drains the bulk stream pipe into a ring buffer that the interface parses.
// Requests may come from any thread; the USB driver serialises them.
class Nx630Driver {
public:
    static constexpr int RingCapacity = 262144;
    static constexpr int TransferSize = 16384;
    static constexpr std::uint8_t StreamPipe = 0x82;
    static constexpr int StatusBlockSize = 104;
    static constexpr int CalibrationRecordSize = 48;
    static constexpr std::uint32_t CalibrationMagic = 0xC0EDBABE;
    static constexpr int RearPanelRetries = 10;

    // The pause must outlive the driver.
    explicit Nx630Driver(Nx630Pause& pause = Nx630Pause::Real());
    // Stops the reader: aborts the transfer it may block in, then joins it.
    ~Nx630Driver();
    Nx630Driver(const Nx630Driver&) = delete;
    Nx630Driver& operator=(const Nx630Driver&) = delete;

    // ---- Device ----
    // Null attaches the built-in null driver. Waits until the reader has
    // left a transfer on the previous device.
    void SetUsbDriver(UsbDriver* driver);
    // Null while the null driver is attached.
    UsbDriver* GetUsbDriver() const;

    // ---- Stream ----
    bool StartStream(int mode);
    bool StopStream();
    // Takes up to size bytes; true when bytes came or the stream runs.
    bool ReadSamples(std::uint8_t* buffer, int size, int& count);
    int BytesWaiting() const;
    bool IsStreaming() const { return m_streaming.load(); }
    bool HasOverflow() const { return m_overflow.load(); }
    bool HasReadError() const { return m_readError.load(); }
    // The reader's wait between reads while streaming.
    void SetPollInterval(int milliseconds) { m_pollInterval.store(milliseconds); }
    int GetPollInterval() const { return m_pollInterval.load(); }

    // ---- Parameters ----
    // While batching, parameter writes only collect; the next write without
    // batching (or a flush) sends the batch first, as request 0x62.
    void SetBatching(bool batching) { m_batching = batching; }
    bool IsBatching() const { return m_batching; }
    bool SetParameter(int channel, int parameter, std::uint32_t value);
    bool FlushParameters();
    bool ReadParameter(int channel, int parameter, std::uint32_t& value);
    bool SetPeriod(int channel, double seconds);
    // Presence bits of the ports; 0 on failure.
    std::uint32_t GetPortStates();
    // Non-zero is high.
    std::uint32_t GetDigitalInputState(int channel);
    std::uint32_t GetDigitalInputStates();
    bool GetOvercurrent();

    // ---- Requests ----
    bool ResetSampling();
    bool SetScanList(const std::uint8_t* bytes, int count);
    bool ReadStatusBlock(std::array<std::uint8_t, StatusBlockSize>& block);
    // Four equal readings in a row; 0 when they do not come.
    int ReadRearPanelID();
    // One exchange; -1 after logging a failure.
    int ReadRearPanelIDOnce();
    int ReadSensorId(int port);
    bool ReadDatasheet(int port, std::uint8_t* buffer, int length);
    bool ReadChannel(int channel, std::uint8_t* buffer, int length, int& count);
    bool SensorCommand(int port, const std::uint8_t* bytes, int length);
    bool SensorResponse(int port, std::uint8_t* buffer, int length);
    bool SendRequest02(int value, const std::uint8_t* bytes, int length);
    bool ReadMemory(std::uint32_t address, std::uint8_t* buffer, int length);
    bool WriteMemory(std::uint32_t address, const std::uint8_t* bytes, int length);
    // Cleared first; valid when it starts with the magic word and its size.
    bool ReadCalibrationBlock(std::array<std::uint8_t, CalibrationRecordSize>& record);
    bool SendRequestA2(const std::array<std::uint32_t, 4>& words);
    // 0 on failure.
    std::uint32_t QueryA3(std::uint32_t byteCount);
    bool SendRequestA3(int value);
    bool SendRequestA5(int value);
    bool SendRequestA5Zero();
    bool EraseBlock(std::uint32_t address, std::uint32_t length);
    bool GetFirmwareVersion(int& major, int& minor, int& build);

private:
    friend class Nx630Thread;

    UsbDriver& Device() const;
    bool RequestIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                   int* actual = nullptr);
    bool RequestOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data, int length);
    bool RequestInWhole(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length);
    bool SendBatch();
    std::uint32_t ReadParameterOrZero(int channel, int parameter);
    int StableRead(const std::function<bool(int&)>& readOnce);
    void WakeReader();
    void ClearRing();

    // ---- Reader side ----
    // One transfer into the buffer; false when the device failed it.
    bool ReadStreamOnce(std::uint8_t* buffer, int& got);
    void StoreStreamBytes(const std::uint8_t* bytes, int count);
    void ConfirmStop();

    Nx630Pause& m_pause;
    std::atomic<UsbDriver*> m_device;
    std::vector<std::uint32_t> m_batch;
    bool m_batching = false;
    std::unique_ptr<Nx630Thread> m_thread;
    ByteRingBuffer m_ring;
    // Standard locks rather than Qt's, so the sanitizer sees the hand-overs.
    mutable std::mutex m_ringMutex;
    // Held by the reader during a transfer, so a detach can wait it out.
    std::mutex m_transferMutex;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::condition_variable m_stopConfirmed;
    std::atomic<int> m_pollInterval{10};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_stopPending{false};
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_readError{false};
};
