// Decoding of the binary datasheet: the main block, its records and checksum,
// then the extension block.
#include "hardware/manager/datasheets/BinaryDatasheet.h"

#include <algorithm>

#include "hardware/manager/datasheets/ByteStreamReader.h"

namespace {

// Version 2.0 as ParseVersion packs it: major 2 in the upper 16 bits, minor 0 in the lower.
constexpr int kVersionTwo = 0x20000;
constexpr int kChecksumBytes = 4;
constexpr int kCommandEntryBytes = 18;
constexpr int kCommandUnusedBytes = 16;

// The bitwise NOT of the 32-bit sum of the bytes.
quint32 DatasheetBlockChecksum(const std::uint8_t* first, const std::uint8_t* last)
{
    // The sum wraps at 32 bits. Bytes 1, 2 and 3 add up to 6 and give 0xFFFFFFF9; an empty range
    // gives 0xFFFFFFFF.
    quint32 sum = 0;
    for (const std::uint8_t* byte = first; byte != last; ++byte)
        sum += *byte;
    return ~sum;
}

bool IsVersionDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Params of a type-4 macro by its sub-kind.
int ConversionParamCount(int subKind)
{
    // ReadMacro takes this many four-byte numbers, so a wrong count shifts every later field of
    // the record. Sub-kind 15 takes four numbers, 16 bytes; a sub-kind not listed takes none.
    switch (subKind) {
    case 1: case 3: case 5: case 13: case 14: return 1;
    case 2: case 4: case 7: return 2;
    case 15: return 4;
    default: return 0;
    }
}

}  // namespace

// The text has no terminator; exactly four characters are looked at. Digits go to the major number
// until a dot is seen and to the minor after it; other characters are skipped. "2.01" gives major
// 2 and minor 1, so 0x20001, while "2.10" gives minor 10, so 0x2000A.
quint32 BinaryDatasheet::ParseVersion(const char text[4])
{
    quint32 major = 0;
    quint32 minor = 0;
    bool dot = false;
    const auto append = [&](char c) {
        quint32& part = dot ? minor : major;
        part = part * 10 + quint32(c - '0');
    };
    if (IsVersionDigit(text[0]))
        major = quint32(text[0] - '0');
    else if (text[0] == '.')
        dot = true;
    for (int i = 1; i < 3; ++i) {
        if (IsVersionDigit(text[i]))
            append(text[i]);
        else if (text[i] == '.')
            dot = true;
    }
    if (IsVersionDigit(text[3]))
        append(text[3]);
    return ((major & 0xFFFFu) << 16) + minor;
}

bool BinaryDatasheet::UsesFloatNumbers(int sensorId)
{
    return (sensorId >= 20000 && sensorId <= 20999) || (sensorId >= 30000 && sensorId <= 30999);
}

// Assigning a fresh object resets each field to its default from the header, the last error
// included, so a new field with an initializer needs no line here.
void BinaryDatasheet::Clear()
{
    *this = BinaryDatasheet();
}

// Both forms take four bytes, so the choice changes the value but not the layout. The fixed form
// counts in 1/65536: the bits 0x00018000 read as 1.5.
double BinaryDatasheet::ReadNumber(ByteStreamReader& reader) const
{
    return m_floatNumbers ? reader.ReadFloat() : reader.ReadFixed();
}

bool BinaryDatasheet::Decode(const QByteArray& bytes)
{
    return Decode(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

// The parts follow each other without offsets, so the read order is the format. ReadHeader yields
// the version, number form and record count that the later steps depend on; records, checksum and
// extension then go through the same reader.
bool BinaryDatasheet::Decode(const std::uint8_t* data, std::size_t length)
{
    Clear();
    ByteStreamReader reader(data, length);
    ReadHeader(reader);
    if (m_length > MaxLength || m_length > m_maxDatasheet) {
        m_lastError = TooLong;
        return false;
    }
    if (m_measurementCount > MaxMeasurements) {
        m_lastError = TooManyMeasurements;
        return false;
    }
    if (!reader.HasFailed()) {
        m_measurements.reserve(m_measurementCount);
        for (int i = 0; i < m_measurementCount; ++i) {
            m_measurements.append(ReadMeasurement(reader));
            if (reader.HasFailed()) {
                m_lastError = Truncated;
                return false;
            }
        }
    }
    // Stable, so records with the same ID keep their stored order and FindMeasurement returns the
    // one stored first.
    std::stable_sort(m_measurements.begin(), m_measurements.end(),
                     [](const Measurement& a, const Measurement& b) { return a.id < b.id; });
    if (!reader.HasFailed()) {
        if (!CheckChecksum(reader, data))
            return false;
        // The position is already past the checksum, so the declared length counts those four
        // bytes too.
        if ((reader.Position() & 0xFFFFu) != std::size_t(m_length)) {
            m_lastError = LengthMismatch;
            return false;
        }
    }
    // An extension length of 4 or less leaves no room for content beside the checksum and is
    // passed over without an error.
    if (m_version >= quint32(kVersionTwo) && m_extensionLength > kChecksumBytes)
        ReadExtension(reader);
    if (m_lastError == NoError && !reader.HasFailed())
        return true;
    if (m_lastError == NoError)
        m_lastError = Truncated;
    return false;
}

void BinaryDatasheet::ReadHeader(ByteStreamReader& reader)
{
    m_sensorId = reader.ReadU16();
    // Set before any number is read, since ReadNumber depends on it.
    m_floatNumbers = UsesFloatNumbers(m_sensorId);
    m_maxDatasheet = reader.ReadU16();
    m_length = reader.ReadU16();
    m_extensionLength = reader.ReadU16();
    m_class = reader.ReadU16();
    char version[4] = {};
    if (reader.ReadBytes(version, sizeof version))
        m_version = ParseVersion(version);
    char model[ModelBytes] = {};
    // A model of the full ten characters has no zero byte; the search then stops at the end of the
    // array.
    if (reader.ReadBytes(model, sizeof model))
        m_model = QString::fromUtf8(model, int(std::find(model, model + ModelBytes, '\0') - model)).trimmed();
    m_measurementCount = reader.ReadU16();
    reader.ReadBytes(m_icon.data(), m_icon.size());
    m_name = reader.ReadText8();
    m_minRate = reader.ReadU32();
    m_maxRate = reader.ReadU32();
    m_defaultRate = reader.ReadU32();
    m_latency = reader.ReadU32();
    m_warmup = reader.ReadU32();
}

BinaryDatasheet::Measurement BinaryDatasheet::ReadMeasurement(ByteStreamReader& reader) const
{
    Measurement measurement;
    measurement.id = reader.ReadU16();
    measurement.name = reader.ReadText8();
    measurement.units = reader.ReadText8();
    ReadMacro(reader, measurement);
    ReadFlags(reader.ReadI8(), measurement);
    measurement.accuracy = ReadNumber(reader);
    // ReadI8 is signed; the mask turns a byte such as 0xFF, read as -1, back into 255.
    measurement.precision = reader.ReadI8() & 0xFF;
    measurement.display = reader.ReadI8() & 0xFF;
    measurement.minimum = ReadNumber(reader);
    measurement.maximum = ReadNumber(reader);
    measurement.typicalMin = ReadNumber(reader);
    measurement.typicalMax = ReadNumber(reader);
    return measurement;
}

void BinaryDatasheet::ReadMacro(ByteStreamReader& reader, Measurement& measurement) const
{
    measurement.macroType = reader.ReadI8();
    const int size = reader.ReadI8();
    int params = 0;
    switch (measurement.macroType) {
    case MacroDirect:
        measurement.dataSize = 4;
        break;
    case MacroRawAnalog:
    case MacroRawDigital:
        measurement.dataSize = reader.ReadI8();
        break;
    case MacroFactoryCal:
        measurement.inputs.append(reader.ReadU16());
        params = 4;
        break;
    case MacroConversion:
        measurement.inputs.append(reader.ReadU16());
        measurement.subKind = reader.ReadI8();
        params = ConversionParamCount(measurement.subKind);
        break;
    case MacroPolynomial:
        measurement.inputs.append(reader.ReadU16());
        // Two bytes of the size are the input ID and each number takes four: a size of 26 gives
        // six numbers, a size below 6 none.
        params = std::max(0, (size - 2) / 4);
        break;
    case MacroText:
        measurement.macroText = reader.ReadText8();
        break;
    case MacroUserCal:
        measurement.inputs.append(reader.ReadU16());
        measurement.calFlags = reader.ReadI8() & 0x0F;
        params = 4;
        break;
    case MacroCombination: {
        const int count = std::min(reader.ReadI8(), int(MaxInputs));
        for (int i = 0; i < count && !reader.HasFailed(); ++i)
            measurement.inputs.append(reader.ReadU16());
        measurement.subKind = reader.ReadI8();
        params = measurement.subKind == 8 ? 4 : 0;
        break;
    }
    default:
        break;
    }
    // A failed reader stops the loop: a huge count costs nothing.
    for (int i = 0; i < params && !reader.HasFailed(); ++i)
        measurement.params.append(ReadNumber(reader));
}

void BinaryDatasheet::ReadFlags(int flags, Measurement& measurement) const
{
    // Version 0, which a text without digits gives, is read like 2.0 and later. Here each bit
    // stands alone: 0x45 sets visibleSds, trevaxoDefault and zeroOnRead.
    if (m_version == 0 || m_version >= quint32(kVersionTwo)) {
        measurement.visibleSds = flags & 0x01;
        measurement.internal = flags & 0x02;
        measurement.trevaxoDefault = flags & 0x04;
        measurement.trevaxoDisplay = flags & 0x08;
        measurement.zeroOnRead = flags & 0x40;
        measurement.offsetZero = flags & 0x80;
        return;
    }
    // Sensors before 2.0 had one visibility flag.
    measurement.visibleSds = flags != 0;
    measurement.trevaxoDefault = flags != 0;
    measurement.trevaxoDisplay = true;
}

bool BinaryDatasheet::CheckChecksum(ByteStreamReader& reader, const std::uint8_t* blockStart)
{
    // Taken before the checksum is read, which moves the cursor; the sum must cover the block
    // without its checksum.
    const std::uint8_t* const blockEnd = reader.Cursor();
    m_checksum = reader.ReadU32();
    if (reader.HasFailed()) {
        m_lastError = MissingChecksum;
        return false;
    }
    if (m_checksum != DatasheetBlockChecksum(blockStart, blockEnd)) {
        m_lastError = ChecksumMismatch;
        return false;
    }
    return true;
}

void BinaryDatasheet::ReadExtension(ByteStreamReader& reader)
{
    const std::uint8_t* const blockStart = reader.Cursor();
    // The extension length counts its own checksum: a length of 40 means 36 bytes of sub-blocks.
    const std::size_t contentEnd = reader.Position() + std::size_t(m_extensionLength - kChecksumBytes);
    bool subBlockFailed = false;
    while (reader.Position() < contentEnd && !reader.HasFailed()) {
        // A sub-block that ends in the wrong place does not stop the loop. Each pass takes at
        // least the three bytes of kind and length or fails the reader, so the loop comes to an
        // end.
        if (!ReadSubBlock(reader)) {
            m_lastError = Truncated;
            subBlockFailed = true;
        }
    }
    if (reader.HasFailed() || subBlockFailed)
        return;
    if (reader.Position() != contentEnd) {
        // The last sub-block ran past the block's end.
        m_lastError = Truncated;
        return;
    }
    CheckChecksum(reader, blockStart);
}

bool BinaryDatasheet::ReadSubBlock(ByteStreamReader& reader)
{
    const int kind = reader.ReadI8();
    const int length = reader.ReadU16();
    const std::size_t end = reader.Position() + std::size_t(length);
    const auto inside = [&] { return reader.Position() < end && !reader.HasFailed(); };
    switch (kind) {
    case 1:
        // The declared length sets the number of entries: 40 bytes hold two, and the four left
        // over make the final check answer false.
        for (int read = 0; inside() && read < length / kCommandEntryBytes; ++read) {
            SupportedCommand command;
            command.id = reader.ReadI8();
            command.size = reader.ReadI8();
            reader.Skip(kCommandUnusedBytes);
            m_commands.append(command);
        }
        break;
    case 2:
        m_sensorNumber = reader.ReadU16();
        m_sensorWideText = reader.ReadText16();
        while (inside()) {
            Measurement* measurement = FindMeasurement(reader.ReadU16());
            if (!measurement)
                continue;
            measurement->wideTexts.clear();
            for (int i = 0; i < 3; ++i)
                measurement->wideTexts.append(reader.ReadText16());
        }
        break;
    case 3:
        while (inside()) {
            Measurement* measurement = FindMeasurement(reader.ReadU16());
            if (measurement)
                measurement->extraText = reader.ReadText8();
        }
        break;
    default:
        // An unknown kind is passed over by its declared length, so the sub-blocks after it can
        // still be read.
        reader.Skip(std::size_t(length));
        break;
    }
    // Texts are read to their own terminator, not to the declared end, so one can run past it;
    // only an exact match counts.
    return !reader.HasFailed() && reader.Position() == end;
}

// Null when no record has the ID. The pointer goes into the vector and holds only until the vector
// changes.
BinaryDatasheet::Measurement* BinaryDatasheet::FindMeasurement(int id)
{
    for (Measurement& measurement : m_measurements) {
        if (measurement.id == id)
            return &measurement;
    }
    return nullptr;
}
