/*
 * Turns plain structs into datasheet bytes: append helpers write little-endian numbers and
 * zero-terminated texts, the macro builders fill the part of a record that varies by type, and
 * Encode joins header, records, checksum and extension in that order. The struct defaults describe
 * a one-channel voltage probe, so a test sets just the fields it cares about. Values are cut to
 * their field's width without complaint. Encode fills in the length once the records are in place
 * and sums the block after that, because the checksum covers the length too.
 */
#pragma once

// A writer of the binary datasheet form, for tests, fuzz seeds and
// benchmarks only: the program itself never writes one. It follows the
// sensor's layout field by field, so that a test can change any field or
// byte and see the decoder's answer.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace DatasheetEncoding {

inline void AppendU8(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
}

// Low byte first: 0x1234 is written as 34 12. Higher bits are dropped, so 65537 is written as 01
// 00.
inline void AppendU16(QByteArray& out, int value)
{
    AppendU8(out, value);
    AppendU8(out, value >> 8);
}

inline void AppendU32(QByteArray& out, quint32 value)
{
    AppendU16(out, int(value & 0xFFFF));
    AppendU16(out, int(value >> 16));
}

inline void AppendText8(QByteArray& out, const QByteArray& text)
{
    out.append(text);
    out.append('\0');
}

inline void AppendText16(QByteArray& out, const QString& text)
{
    for (QChar c : text)
        AppendU16(out, c.unicode());
    AppendU16(out, 0);
}

inline bool IsFloatSensor(int sensorId)
{
    return (sensorId >= 20000 && sensorId <= 20999) || (sensorId >= 30000 && sensorId <= 30999);
}

// The sensor ID alone picks the number form; both forms take four bytes, so offsets do not depend
// on it.
inline void AppendNumber(QByteArray& out, int sensorId, double value)
{
    if (IsFloatSensor(sensorId)) {
        const float single = float(value);
        quint32 bits;
        std::memcpy(&bits, &single, sizeof bits);
        AppendU32(out, bits);
    } else {
        // Signed 16.16 fixed point, cut toward zero: 0.5 becomes 32768, and -10 becomes -655360.
        AppendU32(out, quint32(std::int32_t(value * 65536.0)));
    }
}

// The complement of the sum of the bytes: 01 02 sums to 3 and gives 0xFFFFFFFC. The quint8 cast
// matters where char is signed, as 0xFF would otherwise add -1.
inline quint32 BlockChecksum(const QByteArray& block)
{
    quint32 sum = 0;
    for (char byte : block)
        sum += quint8(byte);
    return ~sum;
}

// The macro record's bytes after the type and size: inputs, sub-kinds and
// texts as the type needs them; the params follow as numbers.
struct EncodedMacro {
    int type = 0;
    // Written as it stands and not checked against fields or params, so a test can claim a size
    // that does not fit.
    int size = 0;
    QByteArray fields;
    std::vector<double> params;
};

inline EncodedMacro DirectMacro()
{
    return {};
}

inline EncodedMacro RawMacro(int type, int dataSize)
{
    EncodedMacro macro{type, 1, {}, {}};
    AppendU8(macro.fields, dataSize);
    return macro;
}

// The size 2 counts the input's two bytes alone; params, and the byte that ConversionMacro or
// UserCalMacro adds, leave it unchanged.
inline EncodedMacro InputMacro(int type, int input, std::vector<double> params)
{
    EncodedMacro macro{type, 2, {}, std::move(params)};
    AppendU16(macro.fields, input);
    return macro;
}

inline EncodedMacro ConversionMacro(int input, int subKind, std::vector<double> params)
{
    EncodedMacro macro = InputMacro(4, input, std::move(params));
    AppendU8(macro.fields, subKind);
    return macro;
}

inline EncodedMacro PolynomialMacro(int input, std::vector<double> params)
{
    // The params are copied here, not moved, because the next line still needs their count: two
    // params give a size of 2 + 4 * 2 = 10.
    EncodedMacro macro = InputMacro(5, input, params);
    macro.size = 2 + 4 * int(params.size());
    return macro;
}

inline EncodedMacro UserCalMacro(int input, int calFlags)
{
    EncodedMacro macro = InputMacro(7, input, {1, 0, 0, 0});
    AppendU8(macro.fields, calFlags);
    return macro;
}

// The input count leads and the sub-kind closes the fields: inputs {1, 3} with sub-kind 8 give 02
// 01 00 03 00 08.
inline EncodedMacro CombinationMacro(const std::vector<int>& inputs, int subKind, std::vector<double> params)
{
    EncodedMacro macro{8, 0, {}, std::move(params)};
    AppendU8(macro.fields, int(inputs.size()));
    for (int input : inputs)
        AppendU16(macro.fields, input);
    AppendU8(macro.fields, subKind);
    return macro;
}

struct EncodedMeasurement {
    int id = 1;
    QByteArray name = "Voltage";
    QByteArray units = "V";
    EncodedMacro macro = RawMacro(1, 2);
    int flags = 0x01;
    double accuracy = 0.5;
    int precision = 2;
    int display = 1;
    double minimum = -10;
    double maximum = 10;
    double typicalMin = -5;
    double typicalMax = 5;
};

struct EncodedDatasheet {
    int sensorId = 2101;
    int maxDatasheet = 4096;
    int classId = 3;
    QByteArray version = "2.01";
    QByteArray model = "KV-100";
    QByteArray icon = QByteArray(32, '\x11');
    QByteArray name = "Voltage Probe";
    // The top bit marks a period in seconds instead of a rate in hertz, so this is one sample in
    // 3600 s.
    quint32 minRate = 0x80000000u | 3600;
    quint32 maxRate = 1000;
    quint32 defaultRate = 20;
    quint32 latency = 0;
    quint32 warmup = 0;
    std::vector<EncodedMeasurement> measurements{EncodedMeasurement{}};
    // The sub-blocks of the extension block; empty for none.
    QByteArray extension;
    // Overrides of what the encoder would otherwise work out.
    int lengthField = -1;
    // Negative means unset for both overrides, which leaves 0 free as a real value to write.
    int countField = -1;
};

// A sub-block of the extension: kind, length of what follows, content.
inline QByteArray SubBlock(int kind, const QByteArray& content)
{
    QByteArray block;
    AppendU8(block, kind);
    // The length leaves out the three bytes of kind and length: kind 9 with "xy" gives 09 02 00 78
    // 79.
    AppendU16(block, int(content.size()));
    return block + content;
}

inline QByteArray SupportedCommandsBlock(const std::vector<std::pair<int, int>>& commands)
{
    QByteArray content;
    for (const auto& [id, size] : commands) {
        AppendU8(content, id);
        AppendU8(content, size);
        content.append(QByteArray(16, '\0'));
    }
    return SubBlock(1, content);
}

inline QByteArray EncodeMeasurement(int sensorId, const EncodedMeasurement& m)
{
    QByteArray out;
    AppendU16(out, m.id);
    AppendText8(out, m.name);
    AppendText8(out, m.units);
    AppendU8(out, m.macro.type);
    AppendU8(out, m.macro.size);
    out.append(m.macro.fields);
    for (double param : m.macro.params)
        AppendNumber(out, sensorId, param);
    AppendU8(out, m.flags);
    AppendNumber(out, sensorId, m.accuracy);
    AppendU8(out, m.precision);
    AppendU8(out, m.display);
    for (double value : {m.minimum, m.maximum, m.typicalMin, m.typicalMax})
        AppendNumber(out, sensorId, value);
    return out;
}

// Offsets of header fields a test may want to change after encoding.
constexpr int kLengthOffset = 4;
// Five 16-bit fields, 4 bytes of version and 10 of model come before it: 10 + 4 + 10 = 24.
constexpr int kCountOffset = 24;
constexpr int kNameOffset = 58;

inline QByteArray Encode(const EncodedDatasheet& d)
{
    QByteArray main;
    AppendU16(main, d.sensorId);
    AppendU16(main, d.maxDatasheet);
    // Holds the place of the length, which is patched in below.
    AppendU16(main, 0);
    AppendU16(main, d.extension.isEmpty() ? 0 : d.extension.size() + 4);
    AppendU16(main, d.classId);
    // Padded or cut to the exact width, which keeps the fixed offsets above true.
    main.append(d.version.leftJustified(4, '\0', true));
    main.append(d.model.leftJustified(10, '\0', true));
    AppendU16(main, d.countField >= 0 ? d.countField : int(d.measurements.size()));
    main.append(d.icon.leftJustified(32, '\0', true));
    AppendText8(main, d.name);
    for (quint32 value : {d.minRate, d.maxRate, d.defaultRate, d.latency, d.warmup})
        AppendU32(main, value);
    for (const EncodedMeasurement& m : d.measurements)
        main.append(EncodeMeasurement(d.sensorId, m));
    const int length = d.lengthField >= 0 ? d.lengthField : main.size() + 4;
    main[kLengthOffset] = char(length & 0xFF);
    main[kLengthOffset + 1] = char((length >> 8) & 0xFF);
    // The sum is taken before its own four bytes are appended. An overridden length is summed as
    // well, so it fails on its own and not through the checksum.
    AppendU32(main, BlockChecksum(main));
    if (!d.extension.isEmpty()) {
        QByteArray extension = d.extension;
        AppendU32(extension, BlockChecksum(extension));
        main.append(extension);
    }
    return main;
}

}  // namespace DatasheetEncoding
