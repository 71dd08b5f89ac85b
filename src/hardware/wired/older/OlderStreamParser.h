#pragma once

#include <array>
#include <cstdint>
#include <vector>

// What the stream of an older interface delivers. Values come in blocks:
// the samples of one entry from a run of consecutive value records, in
// record order. A run ends at any other record and at the end of a read,
// and its blocks are all handed on before that record's own call, so the
// order of a channel's samples and their order against the other calls is
// the stream's. A sink must not reconfigure or restart the parser from
// within these calls.
class OlderStreamSink {
public:
    virtual ~OlderStreamSink() = default;
    // Scaled values of the sensor on the channel: one or two a sample,
    // the samples back to back.
    virtual void OnAnalogSamples(int channel, const double* values, int valuesPerSample, int samples) = 0;
    // Counter reads on two inputs: this input's raw value minus the next.
    virtual void OnCountDifferences(int channel, const std::int32_t* differences, int samples) = 0;
    virtual void OnDigitalValues(int channel, const std::int16_t* raws, int samples) = 0;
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
// record is bounded by the bytes there; a value record longer than the
// buffer is dropped, logged, as its bytes arrive. Allocation-free while parsing: the
// blocks of a run are built in fixed buffers sized for the most value
// records one buffer can hold.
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
    // An entry as the blocks are cut: where its first word sits in a
    // record, and the scale of its first value (raw x factor, then over
    // the divisor unless that is folded into the factor).
    struct Column {
        Entry entry;
        int offset = 1;
        double factor = 1.0;
        bool divides = false;
    };

    // The shortest value record is three bytes (one entry).
    static constexpr int kMostRunRecords = kBufferSize / 3;

    // Hands on the blocks of `records` value records from `first`, entry
    // by entry.
    void DeliverRun(const std::uint8_t* first, int records, OlderStreamSink& sink);
    // The first (or only) value of a column for each record of the run.
    void ScaleFirstValues(const Column& column, const std::uint8_t* first, int records, int stride);

    std::array<std::uint8_t, kBufferSize> m_buffer{};
    int m_held = 0;
    // Bytes of a dropped record still to come.
    int m_discarding = 0;
    unsigned m_lastInputs = 0x0F;
    std::vector<Column> m_columns;
    int m_valueCount = 0;
    std::array<double, 2 * kMostRunRecords> m_values{};
    std::array<std::int32_t, kMostRunRecords> m_differences{};
    std::array<std::int16_t, kMostRunRecords> m_raws{};
};
