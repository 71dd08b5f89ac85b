#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstdint>
#include <cstring>
#include <initializer_list>

// Builds Trevaxo log files block by block, little-endian, as the logger
// writes them.
namespace TrevaxoLogBuilder {

template <class Value>
QByteArray Le(Value value)
{
    QByteArray bytes(int(sizeof(Value)), '\0');
    qToLittleEndian<Value>(value, bytes.data());
    return bytes;
}

inline QByteArray F32(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Le<quint32>(bits);
}

inline QByteArray F64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Le<quint64>(bits);
}

// A block with the length its payload has (32-bit for kinds with bit 15).
inline QByteArray Block(std::uint16_t kind, const QByteArray& payload)
{
    const QByteArray length =
        (kind & 0x8000) ? Le<quint32>(quint32(payload.size())) : Le<quint16>(quint16(payload.size()));
    return Le<quint16>(kind) + length + payload;
}

inline QByteArray Name(const QByteArray& name)
{
    return Block(1, name + '\0');
}

inline QByteArray StampMs(quint32 seconds, quint16 milliseconds)
{
    return Block(2, Le<quint32>(seconds) + Le<quint16>(milliseconds));
}

inline QByteArray StampHundredths(quint32 seconds, qint8 hundredths)
{
    return Block(2, Le<quint32>(seconds) + Le<qint8>(hundredths));
}

inline QByteArray Select(quint16 sensorId)
{
    return Block(3, Le<quint16>(sensorId) + '\0');
}

inline QByteArray Period(float seconds)
{
    return Block(4, F32(seconds));
}

// Form 1: (measurement id, f32) entries.
inline QByteArray SingleValues(std::initializer_list<std::pair<quint16, float>> entries)
{
    QByteArray payload = Le<qint8>(1);
    for (const auto& entry : entries)
        payload += Le<quint16>(entry.first) + F32(entry.second);
    return Block(5, payload);
}

// Form 2: (measurement id, f64) entries.
inline QByteArray DoubleValues(std::initializer_list<std::pair<quint16, double>> entries)
{
    QByteArray payload = Le<qint8>(2);
    for (const auto& entry : entries)
        payload += Le<quint16>(entry.first) + F64(entry.second);
    return Block(5, payload);
}

// Values in 16.16 fixed point.
inline QByteArray Calibration(std::uint16_t kind, quint16 measurementId, int count, double first, double step)
{
    QByteArray payload = Le<quint16>(measurementId);
    for (int i = 0; i < count; ++i)
        payload += Le<qint32>(qint32((first + i * step) * 65536.0));
    return Block(kind, payload);
}

inline QByteArray RawSamples(const QByteArray& samples)
{
    return Block(0x8001, samples);
}

}  // namespace TrevaxoLogBuilder
