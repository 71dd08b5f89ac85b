#pragma once

#include <array>
#include <cstdint>
#include <vector>

// What the stream of an older interface delivers, record by record.
class OlderStreamSink {
public:
    virtual ~OlderStreamSink() = default;
    // One or two scaled values of the sensor on the channel.
    virtual void OnAnalogSample(int channel, const double* values, int count) = 0;
    // A counter read on two inputs: this input's raw value minus the next.
    virtual void OnCountDifference(int channel, std::int32_t difference) = 0;
    virtual void OnDigitalValue(int channel, std::int16_t raw) = 0;
    // The inputs whose bit differs from the last state, the new state and
    // the record's time.
    virtual void OnInputsChanged(unsigned changed, unsigned state, double seconds) = 0;
    // The low nibble of a count record and its count.
    virtual void OnCount(unsigned selector, std::uint16_t count) = 0;
    // The device or the USB reader lost data; the rest of the buffer is
    // dropped after this.
    virtual void OnOverflowMarker() = 0;
};

// The sample stream of both older models (big-endian): records whose first
// byte's high nibble gives the kind and length. Bytes are read into the
// free part of a 2,048-byte buffer; whole records are handed to a sink and
// an incomplete one waits, moved to the front, for the next read. Every
// record is bounded by the bytes there. Allocation-free while parsing.
class OlderStreamParser {
public:
    static constexpr int kBufferSize = 2048;
    static constexpr double kCountsPerVolt = 3276.8;

    enum class EntryKind : std::uint8_t {
        Analog,
        // A sensor reading two entries: the first value doubled, the
        // second the raw over the counts per volt.
        AnalogDoubled,
        // A sensor reading two entries: the second value the raw x 0.05
        // over the counts per volt.
        AnalogWithCurrent,
        // A counter on two entries: the difference of their raw values.
        CountDifference,
        Digital,
    };
    struct Entry {
        EntryKind kind = EntryKind::Analog;
        int channel = 0;
        double divisor = 1.0;
    };

    // The entries of a value record; the pair kinds stand for two values.
    void SetEntries(const std::vector<Entry>& entries);
    int ValueCount() const { return m_valueCount; }
    // Before a run: the buffer empties and the inputs' last state is 0x0F.
    void Restart();

    std::uint8_t* FreeSpace() { return m_buffer.data() + m_held; }
    int FreeCount() const { return kBufferSize - m_held; }
    int Held() const { return m_held; }
    // Takes the bytes just read into the free space and parses them.
    void Accept(int count, OlderStreamSink& sink);

    // The length of the record that starts with the byte.
    static int RecordLength(std::uint8_t first, int valueCount);

private:
    // The bytes of one value record, entry by entry.
    void ParseValues(const std::uint8_t* values, OlderStreamSink& sink) const;

    std::array<std::uint8_t, kBufferSize> m_buffer{};
    int m_held = 0;
    unsigned m_lastInputs = 0x0F;
    std::vector<Entry> m_entries;
    int m_valueCount = 0;
};
