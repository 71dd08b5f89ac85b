#pragma once

#include <QtCore/QtGlobal>

#include <vector>

namespace Sim {

// The bytes a wireless sensor writes to its logged memory while it logs,
// block by block: [tag][payload length][payload], numbers little-endian.
class LoggedMemoryImage {
public:
    LoggedMemoryImage& StartTime(quint64 millisecondsSinceEpoch);
    LoggedMemoryImage& Period(int channel, quint32 microseconds);
    LoggedMemoryImage& StartOffset(quint32 milliseconds);
    // Each value as two bytes, in blocks of whole samples.
    LoggedMemoryImage& TwoByteSamples(int channel, const std::vector<quint16>& values);
    LoggedMemoryImage& Stop();
    // One block of a channel's sample bytes (at most 255), cut anywhere.
    LoggedMemoryImage& Samples(int channel, const std::vector<quint8>& bytes);
    // A block of any tag with the payload as given (at most 255 bytes): the
    // blocks the calls above do not make, short or unknown ones among them.
    LoggedMemoryImage& Block(int tag, const std::vector<quint8>& payload);

    const std::vector<quint8>& Bytes() const { return m_bytes; }

private:
    std::vector<quint8> m_bytes;
};

}  // namespace Sim
