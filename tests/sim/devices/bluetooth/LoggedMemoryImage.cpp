/*
 * Builds a byte image of tagged blocks by appending to one vector. The typed calls assemble a
 * payload and hand it to Block, which writes tag, length and payload and returns the object, so
 * calls chain and the bytes keep the order of the calls.
 */
#include "sim/devices/bluetooth/LoggedMemoryImage.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace Sim {
namespace {

enum LoggedBlockTag { StartTimeTag = 2, StopTag = 3, PeriodTag = 4, StartOffsetTag = 5, SamplesTag = 64 };
constexpr size_t LargestBlockPayload = 255;

template <typename T>
void AppendLittleEndian(std::vector<quint8>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    qToLittleEndian<T>(value, bytes.data() + at);
}

}  // namespace

LoggedMemoryImage& LoggedMemoryImage::Block(int tag, const std::vector<quint8>& payload)
{
    m_bytes.push_back(quint8(tag));
    // The length field is one byte, hence the limit of 255: a payload of 256 bytes would be
    // announced as 0.
    m_bytes.push_back(quint8(payload.size()));
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

LoggedMemoryImage& LoggedMemoryImage::StartTime(quint64 millisecondsSinceEpoch)
{
    std::vector<quint8> payload;
    AppendLittleEndian<quint64>(payload, millisecondsSinceEpoch);
    return Block(StartTimeTag, payload);
}

LoggedMemoryImage& LoggedMemoryImage::Period(int channel, quint32 microseconds)
{
    std::vector<quint8> payload{quint8(channel)};
    AppendLittleEndian<quint32>(payload, microseconds);
    return Block(PeriodTag, payload);
}

LoggedMemoryImage& LoggedMemoryImage::StartOffset(quint32 milliseconds)
{
    std::vector<quint8> payload;
    AppendLittleEndian<quint32>(payload, milliseconds);
    return Block(StartOffsetTag, payload);
}

LoggedMemoryImage& LoggedMemoryImage::Samples(int channel, const std::vector<quint8>& bytes)
{
    // The channel is part of the tag here, 66 for channel 2, while Period carries it in the first
    // payload byte.
    return Block(SamplesTag + channel, bytes);
}

LoggedMemoryImage& LoggedMemoryImage::TwoByteSamples(int channel, const std::vector<quint16>& values)
{
    // Integer division gives 127 values, 254 bytes, so no value is split between blocks: 300
    // values become blocks of 127, 127 and 46. An empty list appends nothing.
    constexpr size_t perBlock = LargestBlockPayload / 2;
    for (size_t first = 0; first < values.size(); first += perBlock) {
        std::vector<quint8> payload;
        for (size_t i = first; i < std::min(values.size(), first + perBlock); ++i)
            AppendLittleEndian<quint16>(payload, values[i]);
        Samples(channel, payload);
    }
    return *this;
}

LoggedMemoryImage& LoggedMemoryImage::Stop()
{
    return Block(StopTag, {0});
}

}  // namespace Sim
