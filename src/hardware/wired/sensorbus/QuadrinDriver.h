#pragma once

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QWaitCondition>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "hardware/wired/sensorbus/QuadrinStreamDemux.h"

class ByteRingBuffer;
class QDomElement;
class QuadrinThread;
class UsbDriver;
class ZDatasheetDatabase;

// The protocol object of the wired sensor-bus family (the sensor adapter,
// interfaces with bus channels, the handheld logger in its USB mode). It
// speaks the family's vendor requests over a borrowed UsbDriver, as control
// transfers or tunnelled through two bulk endpoints, and optionally runs a
// reader thread that sorts the multiplexed sample stream of endpoint 0x82
// into one FIFO per channel.
//
// Every request answers whether it succeeded and fails at once without a
// device; none throws. The owner's threads issue requests while the reader
// reads the stream endpoint; control transfers run side by side, tunnelled
// exchanges one at a time.
class QuadrinDriver {
public:
    static constexpr int kStreamChannels = 16;
    static constexpr int kFileRecordBytes = 540;
    static constexpr int kMaxFileNameCharacters = 255;
    // Waits the given milliseconds between sensor-id readings.
    using Waiter = std::function<void(int milliseconds)>;

    // With `startReader` the stream reader thread runs until destruction.
    explicit QuadrinDriver(UsbDriver* device = nullptr, bool startReader = false);
    // Stops the reader (its blocked read is aborted) and joins it.
    ~QuadrinDriver();
    QuadrinDriver(const QuadrinDriver&) = delete;
    QuadrinDriver& operator=(const QuadrinDriver&) = delete;

    void SetUsbDriver(UsbDriver* device);
    UsbDriver* GetUsbDriver() const { return m_device.load(); }
    // Sleeps for real unless a test installs a waiter.
    void SetWaiter(Waiter waiter);

    // ---- Routes ----
    // A vendor request from the device; `actual` (may be null) gets the
    // bytes that arrived.
    bool VendorIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                  int* actual = nullptr);
    bool VendorOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data = nullptr,
                   int length = 0);
    // Asks the device for its tunnel endpoints; when it names them every
    // later request is tunnelled.
    bool QueryTunnelEndpoints();
    bool IsTunnelled() const { return m_tunnelIn != 0 && m_tunnelOut != 0; }
    // Product 8 takes a one-byte stop payload and, from program version 2,
    // a drain of the stream after a stop. Always true.
    bool ConfigureForProduct();
    // Replaces the channel FIFOs by `count` empty ones of 256 KiB.
    bool CreateChannelFifos(int count);
    int GetFifoCount() const;

    // ---- Identity and status ----
    bool GetDeviceInfo(int& major, int& minor, char* text, int textLength, int selector);
    // 1 when the request fails.
    int GetHardwareGeneration();
    bool ReadComponentVersions(int& first, int& second, int& third);
    bool ReadVersionWord(int selector, int& version);
    bool ReadBatteryStatus(int& level, bool& flag1, bool& flag2);
    bool SetDeviceMode(int mode);
    bool ReadTransferDone();
    int GetStreamError() const { return m_streamError.load(); }
    bool IsStreaming() const { return m_streaming.load(); }

    // ---- Streaming ----
    bool ConfigureChannelSampling(int channel, int period, int size, bool flag4, bool flag5, bool millisecondUnits,
                                  int extra);
    // One entry per channel, -1 for a channel not sampled.
    bool StartStreaming(const std::array<std::int16_t, kStreamChannels>* startValues);
    bool StopStreaming(int channel, int value);
    // Whole granules from the channel's FIFO. False when the channel has no
    // FIFO, or nothing came and the stream has stopped (then see
    // GetStreamError).
    bool ReadChannelFifo(int channel, std::uint8_t* buffer, int capacity, int granule, int& count);
    // One pass of the reader: honours a stop request, then reads the stream
    // endpoint once into `buffer` and sorts what came. The reader thread
    // calls it in its loop.
    void ServiceStreamOnce(std::uint8_t* buffer, int capacity);

    // ---- Sensor bus, per channel ----
    // The id a sensor answers alike four times running; 0 when none.
    int ReadSensorId(int channel);
    // Reads the sensor's datasheet and builds `element` from it.
    bool ReadSensorDatasheet(int channel, const ZDatasheetDatabase& datasheets, QDomElement& element);
    bool ReadChannelData(int channel, void* buffer, int length, int* actual = nullptr);
    bool ReadSensorPresence(std::uint32_t& mask);
    struct ChannelStatus {
        int state = 0;
        bool flag1 = false;
        int word2 = 0;
        int word4 = 0;
        int word6 = 0;
        int word8 = 0;
        bool present = false;
        bool flag11 = false;
        bool flag12 = false;
        bool flag13 = false;
        int byte14 = 0;
    };
    // The status is filled from zeros when the request fails.
    bool ReadChannelStatus(int channel, ChannelStatus& status);
    bool IsSensorPresent(int channel, bool* flag = nullptr);
    bool ReadSensorStatus(int channel, int length, std::uint32_t& word);
    bool SensorCommandIn(int channel, int command, void* buffer, int length);
    bool ReadSensorData(int channel, void* buffer, int length);
    bool SendSensorCommand(int channel, int command);
    bool SensorCommandOut(int channel, int command, const void* data, int length);
    bool WriteSensorData(int channel, const void* data, int length);
    bool SensorCommandWord(int channel, int command, int argument, const void* data = nullptr, int length = 0);
    bool SensorCommandWordEx(int channel, int command, int a, int b, const void* data = nullptr, int length = 0);
    bool ReadSensorMemory(int channel, int region, void* buffer, int length, int* actual = nullptr);
    bool WriteSensorMemory(int channel, int region, const void* data, int length);

    // ---- Logger file system and logged-data files ----
    // The handle of the opened file, 0 on any failure (a name over 255
    // characters included).
    int OpenFile(const QString& name, std::uint32_t attributeA, std::uint32_t attributeB, std::uint32_t create);
    bool CloseFile(int handle);
    bool DeleteFile(const QString& name);
    // `record` holds kFileRecordBytes bytes.
    bool ReadFileInfo(int handle, std::uint8_t* record, bool alternative1, bool alternative2);
    int GetNextEntry(int handle);
    bool ReadFile(int handle, void* buffer, int length, int* actual = nullptr);
    bool WriteFile(int handle, const void* data, int length);
    bool ReadLoggedFileCounts(std::uint16_t* buffer, int words);
    bool GetLoggedFileSize(int file, std::uint32_t& size);
    bool SetLoggedFilePosition(int file, std::uint32_t position, int index = 0);
    bool ReadLoggedFile(int file, void* buffer, int length, int* actual = nullptr);
    bool SetLoggerMode(bool on);
    bool SendLoggerCommand(int value, int sub, const void* data = nullptr, int length = 0);
    bool ReadPowerManagerData(int* word, void* buffer, int length, int* actual = nullptr);

    // ---- Memory and programming ----
    bool WriteMemory(int length, std::uint32_t address, const void* data);
    bool WriteMemoryAt(const void* data, std::uint32_t address, int length);
    bool ReadMemory(int length, std::uint32_t address, void* buffer);
    bool ReadMemoryAt(void* buffer, std::uint32_t address, int length, int* actual = nullptr);
    bool SetControllerReset(bool hold);
    bool SetMemorySelect(int selector);
    bool EraseFlash(std::uint32_t address);
    bool EraseAllFlash();
    bool ProgramFlash(const void* data, std::uint32_t address, int length);
    bool ReadFlash(void* buffer, std::uint32_t address, int length, int* actual = nullptr);
    bool WriteExtMemory(const void* data, std::uint32_t address, int length);
    bool ReadExtMemory(void* buffer, std::uint32_t address, int length, int* actual = nullptr);
    bool ReadCodeMemory(void* buffer, std::uint32_t address, int length, int* actual = nullptr);
    bool SetTransferWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3);
    bool SetLogicTransferWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3);
    bool SetPowerManagerTransferWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t word3);
    bool ReadStatusWord(std::int32_t& word);
    bool SetProgrammingControl(std::uint32_t word);
    bool WriteParameterBlock(int block, int value, int length, const void* data);
    // With `length` 0 the text up to its terminator; the terminator is not
    // sent.
    bool ShowText(int position, const char* text, int length = 0);
    bool SendStatusCode(int code);
    // Request 0 with no data: the updaters' empty request between blocks.
    bool SendEmptyRequest();

    // ---- Bluetooth-module pass-through and programmable logic ----
    bool WritePassThrough(const void* data, int length);
    bool ReadPassThrough(void* buffer, int length, int* actual = nullptr);
    bool ResetBleModule();
    bool SetPassThroughParity(int mode);
    bool SetBleBootPin(int level);
    bool SetJtagControl(bool flag1, bool flag2, bool* answer = nullptr);
    // Shifts `count` bits of both strings out, 128 at a time, and collects
    // the captured bits when `captured` is given (least significant first).
    bool ShiftJtagBits(int count, const std::uint8_t* bits1, const std::uint8_t* bits2, std::uint8_t* captured);
    // One block on bulk endpoint 3 between the start and end markers.
    bool WriteDfuBlock(int word1, int word2, int length, const void* data);

private:
    friend class QuadrinThread;

    bool TunnelIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, void* buffer, int length,
                  int* actual);
    bool TunnelOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const void* data, int length);
    bool SetTransferWindowAt(std::uint16_t index, std::uint32_t word1, std::uint32_t word2, std::uint32_t word3);
    bool SendNameRequest(std::uint16_t value, std::uint16_t index, const QString& name,
                         std::vector<std::uint8_t>& record, int nameOffset);
    ByteRingBuffer* FifoOf(int channel) const;
    void Wait(int milliseconds) const;
    void DeleteFifos();
    void WakeReader();

    // The reader thread's body.
    void RunReaderLoop();
    void PaceReader();
    void StopStreamWithError(int error);
    void StopReader();

    std::atomic<UsbDriver*> m_device;
    // One tunnelled exchange at a time: the reader's status request and the
    // owner's requests would otherwise interleave on the two endpoints.
    QMutex m_tunnelMutex;
    std::uint8_t m_tunnelOut = 0;
    std::uint8_t m_tunnelIn = 0;
    bool m_oneByteStopPayload = false;
    bool m_drainAfterStop = false;
    Waiter m_waiter;

    // Written by the owner's threads and the reader.
    std::atomic<bool> m_streaming{false};
    std::atomic<int> m_streamError{QuadrinStreamError::kNone};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_stopRequest{false};
    std::atomic<int> m_busyPasses{0};

    // A standard mutex, so ThreadSanitizer sees the hand-over of the FIFOs
    // between the reader and the poll.
    mutable std::mutex m_fifoMutex;
    std::vector<std::unique_ptr<ByteRingBuffer>> m_fifos;
    // The same FIFOs as the demultiplexer takes them.
    std::vector<ByteRingBuffer*> m_fifoViews;
    QuadrinStreamDemux m_demux;

    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    std::unique_ptr<QuadrinThread> m_reader;
};
