/*
 * Packs calibration records into a byte block with Append and reads such bytes back with Parse.
 * Both take a record's length from RecordBytes, so a new kind needs its size there and its fields
 * in both methods. A record stores no length of its own, which is why Parse can step past known
 * kinds only.
 */
#include "hardware/bluetooth/interface/UserCalibrationBlock.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace {

constexpr int RecordHeaderBytes = 2;

void AppendFloat(std::vector<quint8>& bytes, float value)
{
    // memcpy moves the bit pattern without breaking the aliasing rules; 1.0f, 0x3F800000, is
    // stored as 00 00 80 3F.
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    quint8 little[4];
    qToLittleEndian<quint32>(bits, little);
    bytes.insert(bytes.end(), little, little + 4);
}

float FloatAt(const quint8* bytes)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

int UserCalibrationBlock::RecordBytes(int kind)
{
    switch (kind) {
    case Points:
        return RecordHeaderBytes + 16;
    case Offset:
        return RecordHeaderBytes + 4;
    case Probe:
        return RecordHeaderBytes + 1;
    default:
        return 0;
    }
}

bool UserCalibrationBlock::Append(const Record& record)
{
    const int size = RecordBytes(record.kind);
    // Checked before the first push, so a refused record leaves the block unchanged. Thirteen
    // Points records of 18 bytes fill the 234 exactly; one more is refused.
    if (size == 0 || int(m_bytes.size()) + size > MaxBytes)
        return false;
    m_bytes.push_back(quint8(record.kind));
    m_bytes.push_back(quint8(record.measurementId));
    if (record.kind == Points)
        for (float value : record.points)
            AppendFloat(m_bytes, value);
    else if (record.kind == Offset)
        AppendFloat(m_bytes, record.offset);
    else
        m_bytes.push_back(quint8(record.probeId));
    return true;
}

UserCalibrationBlock::Parsed UserCalibrationBlock::Parse(const quint8* bytes, int length)
{
    Parsed parsed;
    int offset = 0;
    while (bytes != nullptr && offset < length) {
        const int kind = bytes[offset];
        const int size = RecordBytes(kind);
        parsed.stoppedKind = kind;
        parsed.stoppedOffset = offset;
        if (size == 0) {
            parsed.end = End::UnknownKind;
            return parsed;
        }
        // With 20 bytes, a Points record ends at 18 and an Offset record there has 2 of its 6
        // bytes: CutShort at offset 18, with one record kept.
        if (length - offset < size) {
            parsed.end = End::CutShort;
            return parsed;
        }
        const quint8* fields = bytes + offset + RecordHeaderBytes;
        Record record;
        record.kind = kind;
        record.measurementId = bytes[offset + 1];
        if (kind == Points)
            for (int i = 0; i < 4; ++i)
                record.points[size_t(i)] = FloatAt(fields + 4 * i);
        else if (kind == Offset)
            record.offset = FloatAt(fields);
        else
            record.probeId = fields[0];
        parsed.records.push_back(record);
        offset += size;
    }
    return parsed;
}
