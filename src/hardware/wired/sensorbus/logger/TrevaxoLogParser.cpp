/*
 * Walks a log file block by block and turns each known block into a call on the sink or into parse
 * state. A field reader bounds each access, once for the file and again for each payload. Sensor,
 * period and time carry over from one block to later ones, so block order matters: values,
 * calibrations and samples belong to the sensor selected last and are dropped while none is. The
 * run's name is collected on the way and returned at the end.
 */
#include "hardware/wired/sensorbus/logger/TrevaxoLogParser.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint16_t kRunNameBlock = 1;
constexpr std::uint16_t kTimeStampBlock = 2;
constexpr std::uint16_t kSensorSelectBlock = 3;
constexpr std::uint16_t kSamplePeriodBlock = 4;
constexpr std::uint16_t kValuesBlock = 5;
constexpr std::uint16_t kFirstCalibrationBlock = 6;
constexpr std::uint16_t kLastCalibrationBlock = 8;
// Kinds are compared with the flag bit included, so this is distinct from kRunNameBlock, and its
// length field is the 32-bit one.
constexpr std::uint16_t kRawSamplesBlock = 0x8001;
constexpr std::uint16_t kLongLengthFlag = 0x8000;
// A time stamp of this length carries signed hundredths; others milliseconds.
constexpr std::size_t kHundredthsStampLength = 5;
constexpr std::size_t kMillisecondsStampLength = 6;
// Kind (2), length (2), seconds (4) and milliseconds (2).
constexpr std::size_t kEndStampBlockBytes = 10;
constexpr int kSingleFloatValueForm = 1;
// The sink takes lengths as int, so longer payloads are cut to this.
constexpr std::size_t kLargestPayload = std::size_t(std::numeric_limits<int>::max());

// Little-endian fields of a byte range; a field that would pass its end
// reads 0 and moves nothing.
class TrevaxoFieldReader {
public:
    TrevaxoFieldReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_size - m_position; }
    // The position never passes the size, which keeps the subtraction in Remaining from wrapping.
    void Skip(std::size_t count) { m_position += std::min(count, Remaining()); }

    template <class Value>
    Value Read()
    {
        if (Remaining() < sizeof(Value))
            return Value{};
        Value value = qFromLittleEndian<Value>(m_data + m_position);
        m_position += sizeof(Value);
        return value;
    }
    float ReadFloat() { return BitsTo<float>(Read<quint32>()); }
    double ReadDouble() { return BitsTo<double>(Read<quint64>()); }

private:
    template <class Real, class Bits>
    static Real BitsTo(Bits bits)
    {
        static_assert(sizeof(Real) == sizeof(Bits));
        Real real;
        // Copying the bytes reinterprets them without breaking the aliasing rules.
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Turns an infinity into the largest finite double of the same sign.
double LimitedToFinite(double value)
{
    constexpr double largest = std::numeric_limits<double>::max();
    return value > largest ? largest : value < -largest ? -largest : value;
}

// The payload's length picks the form. With 100 whole seconds, five bytes ending in -25 give
// 99.75, and six bytes ending in 250 give 100.25. A four-byte payload has no fraction field, which
// then reads 0.
double TimeStampSeconds(TrevaxoFieldReader& payload, std::size_t length)
{
    const double seconds = payload.Read<quint32>();
    if (length == kHundredthsStampLength)
        return seconds + payload.Read<qint8>() / 100.0;
    return seconds + payload.Read<quint16>() / 1000.0;
}

// The run's end: the file's last ten bytes when they are a millisecond time
// stamp no earlier than the start and less than the longest run after it.
double RunEndSeconds(const std::uint8_t* data, std::size_t size, double startSeconds)
{
    if (size < kEndStampBlockBytes)
        return startSeconds;
    // Looks straight at the tail without walking the blocks, so the end is known before the run's
    // contents are replayed.
    TrevaxoFieldReader last(data + size - kEndStampBlockBytes, kEndStampBlockBytes);
    if (last.Read<quint16>() != kTimeStampBlock || last.Read<quint16>() != kMillisecondsStampLength)
        return startSeconds;
    const double endSeconds = TimeStampSeconds(last, kMillisecondsStampLength);
    const double span = endSeconds - startSeconds;
    // With a start of 1000, an end of 1600 is taken, while 900 falls back to 1000. A span of
    // exactly kMaxRunSeconds still counts.
    return span < 0 || span > TrevaxoLogParser::kMaxRunSeconds ? startSeconds : endSeconds;
}

// The state of one file's parse.
class TrevaxoRunParse {
public:
    TrevaxoRunParse(const std::uint8_t* data, std::size_t size, ITrevaxoLogSink& sink)
        : m_data(data), m_size(size), m_sink(sink)
    {
    }

    QString Run()
    {
        TrevaxoFieldReader file(m_data, m_size);
        // Each pass uses up at least the two bytes of the kind, so the loop ends even when lengths
        // are 0.
        while (file.Remaining() > 1) {
            const std::uint16_t kind = file.Read<quint16>();
            const std::size_t declared =
                (kind & kLongLengthFlag) ? file.Read<quint32>() : file.Read<quint16>();
            std::size_t length = declared;
            if (length > file.Remaining()) {
                qDebug() << "RetrieveLoggedTrevaxoData: Block count too large.";
                length = file.Remaining();
            }
            const std::uint8_t* payload = m_data + file.Position();
            Block(kind, payload, length);
            // Moves on by the block's length, however much the handler read, so unknown or partly
            // read blocks do not shift the next one.
            file.Skip(length);
        }
        return m_runName;
    }

private:
    // Holding back sensor data until a select succeeds lets the sink use its current sensor
    // unchecked. Kinds not listed here are ignored.
    void Block(std::uint16_t kind, const std::uint8_t* bytes, std::size_t length)
    {
        TrevaxoFieldReader payload(bytes, length);
        switch (kind) {
        case kRunNameBlock:
            // The name stops at the first 0 byte or at the block's end, so a name without a
            // terminator is not read beyond its payload. A later name block replaces an earlier
            // one.
            m_runName = QString::fromUtf8(reinterpret_cast<const char*>(bytes),
                                          int(std::find(bytes, bytes + length, 0) - bytes));
            break;
        case kTimeStampBlock:
            TimeStamp(TimeStampSeconds(payload, length), length);
            break;
        case kSensorSelectBlock:
            m_hasSensor = m_sink.OnSensorSelect(payload.Read<quint16>());
            break;
        case kSamplePeriodBlock:
            m_period = payload.ReadFloat();
            break;
        case kValuesBlock:
            if (m_hasSensor)
                Values(payload, length);
            break;
        case kRawSamplesBlock:
            // The period is the one read last, or 0 before any period block; selecting another
            // sensor does not reset it.
            if (m_hasSensor)
                m_sink.OnRawSamples(m_period, bytes, int(std::min<std::size_t>(length, kLargestPayload)));
            break;
        default:
            if (kind >= kFirstCalibrationBlock && kind <= kLastCalibrationBlock && m_hasSensor)
                Calibration(payload, length);
            break;
        }
    }

    void TimeStamp(double seconds, std::size_t length)
    {
        // A flag rather than a zero origin: a first stamp at the epoch itself
        // must not start the run a second time.
        if (!m_started) {
            // Only a first stamp in the millisecond form looks for an end stamp; otherwise the run
            // is announced with its end equal to its start.
            const double endSeconds =
                length == kMillisecondsStampLength ? RunEndSeconds(m_data, m_size, seconds) : seconds;
            m_sink.OnRunStart(seconds, endSeconds);
            m_origin = seconds;
            m_started = true;
        }
        // With an origin of 1000.5, a stamp of 1002.0 puts the values after it at 1.5.
        m_time = seconds - m_origin;
    }

    void Values(TrevaxoFieldReader& payload, std::size_t length)
    {
        const int form = payload.Read<qint8>();
        // An entry is a 16-bit id and a 4-byte float, or an 8-byte double for each form other than
        // 1.
        const std::size_t entryBytes = form == kSingleFloatValueForm ? 6 : 10;
        // The form byte is taken off first: 14 bytes of floats give 13 / 6 = 2 entries and one
        // byte left unused. The length check keeps the unsigned subtraction from wrapping.
        const std::size_t entries = length >= 1 ? (length - 1) / entryBytes : 0;
        for (std::size_t i = 0; i < entries; ++i) {
            const int measurementId = payload.Read<quint16>();
            const double value = form == kSingleFloatValueForm ? payload.ReadFloat() : payload.ReadDouble();
            m_sink.OnValue(measurementId, LimitedToFinite(m_time), LimitedToFinite(value));
        }
    }

    void Calibration(TrevaxoFieldReader& payload, std::size_t length)
    {
        const int measurementId = payload.Read<quint16>();
        // 22 bytes give (22 - 2) / 4 = 5 values. The cap keeps the count within the array below.
        const int count = int(std::min<std::size_t>(length >= 2 ? (length - 2) / 4 : 0,
                                                    TrevaxoLogParser::kMaxCalibrationValues));
        double values[TrevaxoLogParser::kMaxCalibrationValues];
        // Signed fixed point with 16 fraction bits: 98304 becomes 1.5.
        for (int i = 0; i < count; ++i)
            values[i] = payload.Read<qint32>() / 65536.0;
        // The array is gone after this call, and only its first `count` elements are set, so the
        // sink must copy what it keeps.
        m_sink.OnCalibration(measurementId, values, count);
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    ITrevaxoLogSink& m_sink;
    QString m_runName;
    bool m_hasSensor = false;
    double m_period = 0.0;
    double m_time = 0.0;
    double m_origin = 0.0;
    bool m_started = false;
};

}  // namespace

QString TrevaxoLogParser::Parse(const std::uint8_t* data, std::size_t size, ITrevaxoLogSink& sink)
{
    // Without data the sink is not called at all.
    if (!data)
        return {};
    // The state is made new for each file, so no sensor, period or origin carries over between
    // files.
    return TrevaxoRunParse(data, size, sink).Run();
}

QString TrevaxoLogParser::Parse(const QByteArray& file, ITrevaxoLogSink& sink)
{
    return Parse(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()), sink);
}
