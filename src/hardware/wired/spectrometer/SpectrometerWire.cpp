#include "hardware/wired/spectrometer/SpectrometerWire.h"

#include "hardware/bluetooth/Crc16Modbus.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The oldest models send 128-byte blocks: 64 low bytes, then the 64 high
// bytes of the same pixels.
constexpr int SpectrumBlockSize = 128;
constexpr int SpectrumBlockPixels = 64;

double ScaleOfProduct(int productId)
{
    if (SpectrometerModels::IsMillisecondModel(productId))
        return 40.96;
    if (productId == SpectrometerModels::Hr4000ProductId)
        return 163.83;
    if (productId == SpectrometerModels::OwnProductId || productId == SpectrometerModels::VexilumeProductId)
        return 40.95;
    return 327.67;
}

}  // namespace

namespace SpectrometerWire {

SpectrometerStatus ParseStatus(int productId, const std::uint8_t* bytes)
{
    SpectrometerStatus status;
    status.pixelCount = qFromLittleEndian<quint16>(bytes);
    if (SpectrometerModels::IsMillisecondModel(productId)) {
        status.integrationTimeUs = qFromLittleEndian<quint16>(bytes + 2) * 1000;
        status.lampEnabled = bytes[4] != 0;
        status.triggerMode = bytes[5];
        status.acquisitionStatus = bytes[8] != 0 ? 2 : (bytes[6] != 0 ? 1 : 0);
        status.requestPending = bytes[7] != 0;
        return status;
    }
    status.integrationTimeUs = qFromLittleEndian<qint32>(bytes + 2);
    status.lampEnabled = bytes[6] != 0;
    status.triggerMode = bytes[7];
    status.acquisitionStatus = bytes[8];
    status.packetsPerSpectrum = bytes[9];
    status.packetCount = bytes[11];
    status.highSpeed = bytes[14] != 0;
    return status;
}

int BuildFrame(std::uint8_t packetType, const std::uint8_t* payload, int n, std::uint8_t* out)
{
    const int total = n + FrameOverhead;
    out[0] = FrameStart;
    out[1] = 0x00;
    qToBigEndian<quint16>(static_cast<quint16>(total), out + 2);
    out[4] = packetType;
    if (n > 0)
        std::memcpy(out + 5, payload, static_cast<size_t>(n));
    const quint16 crc = Crc16Modbus(out, 5 + n);
    out[5 + n] = static_cast<std::uint8_t>(crc & 0xFF);
    out[6 + n] = static_cast<std::uint8_t>(crc >> 8);
    out[7 + n] = FrameEnd;
    return total;
}

QByteArray BuildFrame(std::uint8_t packetType, const QByteArray& payload)
{
    QByteArray frame(payload.size() + FrameOverhead, '\0');
    BuildFrame(packetType, reinterpret_cast<const std::uint8_t*>(payload.constData()), payload.size(),
               reinterpret_cast<std::uint8_t*>(frame.data()));
    return frame;
}

QByteArray FramePayload(const std::uint8_t* frame, int length)
{
    if (length < FrameOverhead)
        return {};
    return QByteArray(reinterpret_cast<const char*>(frame + 5), length - FrameOverhead);
}

std::array<std::uint8_t, 5> IntegrationTimePayload(int microseconds)
{
    const int t = std::clamp(microseconds, 4000, 1000000);
    return {static_cast<std::uint8_t>((t >> 16) | 0x80), static_cast<std::uint8_t>((t >> 8) & 0xFF),
            static_cast<std::uint8_t>(t & 0xFE), 0x01, 0x11};
}

int IntegrationTimeFromPayload(const std::uint8_t* payload)
{
    return ((payload[0] & 0x7F) << 16) | (payload[1] << 8) | payload[2];
}

QString AsciiText(const std::uint8_t* bytes, int length)
{
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, static_cast<size_t>(length)));
    const int size = end ? static_cast<int>(end - bytes) : length;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), size);
}

QString SerialNumberFromText(const QByteArray& answer)
{
    const int start = answer.indexOf("SN:");
    if (start < 0)
        return {};
    const int end = answer.indexOf('\r', start + 3);
    if (end < 0)
        return {};
    const QByteArray between = answer.mid(start + 3, end - start - 3);
    return AsciiText(reinterpret_cast<const std::uint8_t*>(between.constData()), between.size());
}

bool ScaleSpectrum(int productId, const std::uint8_t* bytes, int byteCount, QVector<double>& values)
{
    if (byteCount < 2)
        return false;
    const int count = byteCount / 2;
    values.resize(count);
    const double scale = ScaleOfProduct(productId);
    if (SpectrometerModels::IsMillisecondModel(productId)) {
        // Values the whole blocks fill; the rest of the list stays 0.
        std::fill(values.begin(), values.end(), 0.0);
        const int blocks = byteCount / SpectrumBlockSize;
        for (int block = 0; block < blocks; ++block) {
            const std::uint8_t* data = bytes + block * SpectrumBlockSize;
            for (int k = 0; k < SpectrumBlockPixels; ++k)
                values[block * SpectrumBlockPixels + k] = (data[k + SpectrumBlockPixels] * 256 + data[k]) / scale;
        }
        return true;
    }
    const bool hr4000 = productId == SpectrometerModels::Hr4000ProductId;
    for (int i = 0; i < count; ++i) {
        const int raw = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        values[i] = (hr4000 ? ((raw + 8192) & 0x3FFF) : raw) / scale;
    }
    return true;
}

std::uint16_t RawWordForPercent(int productId, double percent)
{
    const int scaled = static_cast<int>(std::lround(std::clamp(percent, 0.0, 200.0) * ScaleOfProduct(productId)));
    if (productId == SpectrometerModels::Hr4000ProductId)
        return static_cast<std::uint16_t>((std::min(scaled, 0x3FFF) - 8192) & 0x3FFF);
    return static_cast<std::uint16_t>(std::min(scaled, 0xFFFF));
}

}  // namespace SpectrometerWire
