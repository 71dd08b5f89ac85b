#include "hardware/wired/spectrometer/SpectrometerCacheFile.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace SpectrometerCacheFile {

namespace {

constexpr qint64 HeaderSize = 8;

void AppendDoubles(QByteArray& bytes, const QVector<double>& values)
{
    for (double value : values) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        char little[sizeof bits];
        qToLittleEndian<quint64>(bits, little);
        bytes.append(little, sizeof little);
    }
}

QVector<double> DoublesAt(const QByteArray& bytes, qint64 offset, int count)
{
    QVector<double> values(count);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    for (int i = 0; i < count; ++i) {
        const quint64 bits = qFromLittleEndian<quint64>(data + 8 * i);
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    return values;
}

}  // namespace

bool Write(const QString& path, const QVector<double>& reference, const QVector<double>& dark,
           const QVector<double>& wavelengths)
{
    const int n = int(reference.size());
    QByteArray bytes;
    bytes.reserve(int(HeaderSize) + 24 * n);
    char header[HeaderSize];
    qToLittleEndian<quint32>(Magic, header);
    qToLittleEndian<quint32>(static_cast<quint32>(n), header + 4);
    bytes.append(header, sizeof header);
    AppendDoubles(bytes, reference);
    AppendDoubles(bytes, dark);
    AppendDoubles(bytes, wavelengths);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}

bool Parse(const QByteArray& bytes, QVector<double>& reference, QVector<double>& dark)
{
    if (bytes.size() < HeaderSize)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 n = qFromLittleEndian<quint32>(data + 4);
    if (qFromLittleEndian<quint32>(data) != Magic || n < MinimumPixels || n > MaximumPixels)
        return false;
    // A whole file has 24·n + 8 bytes; one of 24·n or fewer is damaged.
    const qint64 pixels = n;
    if (qint64(bytes.size()) <= 24 * pixels)
        return false;
    reference = DoublesAt(bytes, HeaderSize, int(n));
    dark = DoublesAt(bytes, HeaderSize + 8 * pixels, int(n));
    return true;
}

bool Read(const QString& path, QVector<double>& reference, QVector<double>& dark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Never more than the largest valid file.
    const QByteArray bytes = file.read(HeaderSize + 24 * qint64(MaximumPixels));
    return Parse(bytes, reference, dark);
}

}  // namespace SpectrometerCacheFile
