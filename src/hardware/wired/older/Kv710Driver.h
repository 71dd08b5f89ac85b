#pragma once

#include <QtCore/QString>

#include <array>
#include <atomic>
#include <cstdint>

class ISerialPort;
class UsbDriver;

// The command protocol of the larger older interface: every operation is a
// six-byte command block (multi-byte parameters big-endian), optionally
// followed by a data phase, and while sampling runs the device streams
// sample records unasked. Subclasses carry it over a serial line or USB.
class Kv710Driver {
public:
    using Cdb = std::array<std::uint8_t, 6>;

    enum Command : std::uint8_t {
        kStartStreaming = 0x02,
        kStopStreaming = 0x05,
        kReadData = 0x08,
        kWriteConfiguration = 0x0A,
        kSetOutputFrequency = 0x0D,
        kSetOutputAmplitude = 0x0E,
        kSetOutputWaveform = 0x0F,
        kOutputOff = 0x10,
        kSetOutputDCLevel = 0x11,
        kInquiry = 0x12,
    };
    static constexpr int kInquiryLength = 36;

    Kv710Driver() = default;
    virtual ~Kv710Driver() = default;
    Kv710Driver(const Kv710Driver&) = delete;
    Kv710Driver& operator=(const Kv710Driver&) = delete;

    // Sends the block and runs its data phase: toDevice sends length bytes
    // of data, otherwise up to length bytes are read into data (received,
    // may be null, counts them). True when the command went through.
    virtual bool ExecuteCommand(const Cdb& cdb, bool toDevice, std::uint8_t* data, int length, int* received,
                                int timeoutMs) = 0;
    // Stream bytes, up to size; the caller keeps reading while it answers
    // true.
    virtual bool ReadSamples(std::uint8_t* buffer, int size, int* delivered) = 0;
    // Whether the link answers like this interface.
    virtual bool Probe() = 0;
    virtual UsbDriver* GetUsbDriver() const { return nullptr; }
    virtual ISerialPort* GetSerialPort() const { return nullptr; }

    // Valid only when byte 32 of the reply is "U" or "D".
    bool Inquiry(QString& vendor, QString& product, QString& revision);

    bool SetOutputFrequency(double hertz);
    bool SetOutputAmplitude(double volts);
    bool SetOutputWaveform(int code);
    bool OutputOff();
    bool SetOutputDCLevel(double volts);

    // The output commands' parameter codes. Frequency: Hz x 1000 truncated,
    // within 32 bits unsigned. Amplitude: volts / 5 x 4095 truncated, within
    // 0..4095 (a negative amplitude is no amplitude). DC level: -volts x
    // 32767 / 5 truncated, within -32767..32767. Not-a-number gives 0.
    static std::uint32_t FrequencyCode(double hertz);
    static std::uint16_t AmplitudeCode(double volts);
    static std::int16_t DCLevelCode(double volts);

    bool IsStreaming() const { return m_streaming.load(); }

protected:
    bool SendOutputCommand(const Cdb& cdb);
    void SetStreaming(bool streaming) { m_streaming.store(streaming); }

private:
    std::atomic<bool> m_streaming{false};
};
