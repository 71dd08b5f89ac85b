/*
 * Turns a set of polynomial calibrations and four two-point values into a fixed little-endian
 * block and back. Encode starts from zeroed bytes, so whatever it skips reads back as an empty
 * record. Decode checks the pointer, length and signature before anything else, then takes over
 * only the records whose coefficient count is in range. Both directions share the offset
 * constants, so the layout must stay the same for both.
 */
#include "hardware/sensors/SensorCalibrationBlock.h"

#include "hardware/sensors/PolynomialCalibrationSet.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

constexpr int CalibrationRecordsOffset = 8;
// 80 bytes up to the name plus 16 two-byte units make 112. Four records after the 8-byte header
// end at 8 + 4 * 112 = 456, exactly where the two-point values start.
constexpr int CalibrationRecordSize = 112;
constexpr int RecordCountOffset = 4;
constexpr int RecordCoefficientsOffset = 8;
constexpr int RecordDateTimeOffset = 72;
constexpr int RecordNameOffset = 80;
constexpr int RecordNameUnits = 16;

// Copies the bit pattern into an integer because the byte order is swapped on integers; the double
// comes back bit for bit.
void PutCalibrationDouble(quint8* at, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, at);
}

double TakeCalibrationDouble(const quint8* at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Needs a zeroed record and at most eight coefficients: a ninth would land on offset 72, the date.
void EncodeCalibrationRecord(const PolynomialCalEntry& entry, quint8* record)
{
    qToLittleEndian(quint16(entry.independentUnit), record);
    qToLittleEndian(quint16(entry.dependentUnit), record + 2);
    qToLittleEndian(quint16(entry.coefficients.size()), record + RecordCountOffset);
    for (int k = 0; k < entry.coefficients.size(); ++k)
        PutCalibrationDouble(record + RecordCoefficientsOffset + 8 * k, entry.coefficients[k]);
    qToLittleEndian(qint64(entry.dateTime.isValid() ? entry.dateTime.toMSecsSinceEpoch() : 0),
                    record + RecordDateTimeOffset);
    // A longer name is cut to 16 units. One of exactly 16 has no terminating zero, so the reader
    // must also stop at the field's end.
    const int units = std::min<int>(entry.name.size(), RecordNameUnits);
    for (int i = 0; i < units; ++i)
        qToLittleEndian(entry.name.at(i).unicode(), record + RecordNameOffset + 2 * i);
}

PolynomialCalEntry DecodeCalibrationRecord(const quint8* record, int count)
{
    PolynomialCalEntry entry;
    entry.independentUnit = qFromLittleEndian<quint16>(record);
    entry.dependentUnit = qFromLittleEndian<quint16>(record + 2);
    for (int k = 0; k < count; ++k)
        entry.coefficients.append(TakeCalibrationDouble(record + RecordCoefficientsOffset + 8 * k));
    entry.dateTime = QDateTime::fromMSecsSinceEpoch(qFromLittleEndian<qint64>(record + RecordDateTimeOffset), Qt::UTC);
    for (int i = 0; i < RecordNameUnits; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(record + RecordNameOffset + 2 * i);
        if (unit == 0)
            break;
        entry.name.append(QChar(unit));
    }
    return entry;
}

}  // namespace

QByteArray SensorCalibrationBlock::Encode(const PolynomialCalibrationSet& calibrations, const double* twoPoint)
{
    QByteArray block(Size, '\0');
    auto* bytes = reinterpret_cast<quint8*>(block.data());
    qToLittleEndian(Signature, bytes);
    qToLittleEndian(quint16(Size), bytes + 2);
    for (int slot = 0; slot < SlotCount; ++slot) {
        const PolynomialCalEntry* entry = calibrations.Find(slot);
        // An entry with too many coefficients is left out whole, not shortened, since a truncated
        // polynomial would give other values.
        if (entry && entry->coefficients.size() <= MaxStoredCoefficients)
            EncodeCalibrationRecord(*entry, bytes + CalibrationRecordsOffset + slot * CalibrationRecordSize);
    }
    if (twoPoint)
        for (int i = 0; i < 4; ++i)
            PutCalibrationDouble(bytes + TwoPointOffset + 8 * i, twoPoint[i]);
    return block;
}

bool SensorCalibrationBlock::Decode(const quint8* bytes, int size, PolynomialCalibrationSet& calibrations,
                                    double* twoPoint)
{
    // The size test must come before the signature is read. Extra bytes after the block are
    // accepted and ignored.
    if (bytes == nullptr || size < Size || qFromLittleEndian<quint16>(bytes) != Signature)
        return false;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const quint8* record = bytes + CalibrationRecordsOffset + slot * CalibrationRecordSize;
        const int count = qFromLittleEndian<quint16>(record + RecordCountOffset);
        // The upper bound also keeps the coefficient reads inside the record.
        if (count >= 1 && count <= MaxStoredCoefficients)
            calibrations.Set(slot, DecodeCalibrationRecord(record, count));
    }
    if (twoPoint)
        for (int i = 0; i < 4; ++i)
            twoPoint[i] = TakeCalibrationDouble(bytes + TwoPointOffset + 8 * i);
    return true;
}
