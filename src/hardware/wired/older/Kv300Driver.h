#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>

class ISerialPort;

// The smaller older interface's serial protocol (big-endian). Its boot
// firmware answers an identify request and takes code downloads; every
// connection loads a RAM patch and then the main firmware "Kv300Ram.S28"
// unless identify reports that the main firmware runs already.
class Kv300Driver {
public:
    static constexpr int kIdentifyLength = 31;
    static constexpr int kRecordData = 240;
    static constexpr std::uint32_t kLoadAddress = 512;
    static constexpr int kFirmwareCapacity = 16384;
    static constexpr int kRamPatchSize = 118;
    static constexpr int kPatchValueOffset = 35;
    using RamPatch = std::array<std::uint8_t, kRamPatchSize>;

    // The port stays the manager's; null: every operation fails.
    explicit Kv300Driver(ISerialPort* port);
    ISerialPort* GetSerialPort() const { return m_port; }

    // Two tries, 500 ms each; true when the model is "Kv300i". The flag,
    // when given, tells whether the main firmware runs from RAM.
    bool Identify(bool* runsFromRam = nullptr);
    // Records of at most 240 bytes, each answered by the echo of its
    // checksum; false at the first record without its echo.
    bool WriteMemory(std::uint32_t address, const std::uint8_t* data, int length);
    bool Execute();
    // Brings the device up to its main firmware; true when it runs it.
    bool Connect();

    bool SetChannels(std::uint8_t analogBits, std::uint8_t digitalBits);
    bool SetTiming(std::uint32_t tick, std::uint32_t ticksPerSample, std::uint16_t pairedPeriod);
    bool SetTrigger(std::uint8_t entryIndex, std::uint8_t edge, std::int16_t level);
    bool SetRotaryResolution(std::uint8_t resolution);
    // Unread input is discarded first.
    bool StartSampling();
    bool StopSampling();
    bool RequestReading();
    // Without waiting.
    bool ReadSamples(std::uint8_t* buffer, int size, int* delivered);

    // The RAM patch with its fifth store's value set for the line: 3 over
    // the USB-serial bridge, 25 otherwise.
    static RamPatch BuildRamPatch(bool overBridge);
    // The bitwise complement of the 8-bit sum of the record's bytes 1 on.
    static std::uint8_t RecordChecksum(const std::uint8_t* record, int length);
    // The hardware manager's probe of a free port.
    static bool ConnectPort(ISerialPort& port);

private:
    bool Send(const std::uint8_t* bytes, int length);
    bool Command(std::uint8_t code) { return Send(&code, 1); }
    bool Configure(bool overBridge);
    bool ReadMainFirmware(QByteArray& image);

    ISerialPort* m_port;
    bool m_overBridge;
};
