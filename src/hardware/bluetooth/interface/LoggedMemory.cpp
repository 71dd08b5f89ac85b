#include "hardware/bluetooth/interface/LoggedMemory.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

namespace LoggedMemory {

namespace {

constexpr int BlockHeaderBytes = 2;
constexpr int FullBlockBytes = 256;

// The payload bytes a tag's fields need.
int FieldBytes(int tag)
{
    switch (tag) {
    case Version:
        return 1;
    case StartTime:
        return 8;
    case Period:
        return 5;
    case StartOffset:
        return 4;
    case TriggerInfo:
        return 9;
    default:
        return 0;
    }
}

ILoggedMemoryReader::Trigger TriggerOf(const quint8* payload)
{
    ILoggedMemoryReader::Trigger trigger;
    trigger.mode = payload[0];
    trigger.index = payload[1];
    trigger.source = payload[2];
    trigger.level = qFromLittleEndian<quint16>(payload + 3);
    trigger.preSamples = qFromLittleEndian<quint16>(payload + 5);
    trigger.postSamples = qFromLittleEndian<quint16>(payload + 7);
    return trigger;
}

}  // namespace

void Read(const quint8* bytes, int length, ILoggedMemoryReader& reader)
{
    // The period blocks since the last other block, and the list those
    // before it made: a trigger names its period in the list in force, even
    // when another block (a start offset) came between.
    std::vector<quint32> pending;
    std::vector<quint32> applied;
    int offset = 0;
    while (bytes != nullptr && offset + BlockHeaderBytes <= length && !reader.ShouldStop()) {
        const int tag = bytes[offset];
        const int size = bytes[offset + 1] == 0 ? FullBlockBytes : bytes[offset + 1];
        const quint8* payload = bytes + offset + BlockHeaderBytes;
        const int blockOffset = offset;
        offset += BlockHeaderBytes + size;
        if (offset > length) {
            qDebug("LoggedMemory::Read: block at addr %06x (tag=0x%02x, len=%d) runs past the end at %06x, skipped",
                   blockOffset, tag, size, length);
            return;
        }
        if (size < FieldBytes(tag)) {
            qDebug("LoggedMemory::Read: block at addr %06x (tag=0x%02x) has %d of its %d bytes, skipped",
                   blockOffset, tag, size, FieldBytes(tag));
            continue;
        }
        if (tag == Period) {
            pending.push_back(qFromLittleEndian<quint32>(payload + 1));
            continue;
        }
        // The periods take effect before the block that follows them: its
        // samples are timed at them, and a reading that ends at it still
        // has them.
        if (!pending.empty()) {
            reader.ApplyPeriods(pending);
            applied.swap(pending);
            pending.clear();
        }
        if (tag == StartTime) {
            reader.OnStartTime(qFromLittleEndian<quint64>(payload));
        } else if (tag == StartOffset) {
            reader.OnStartOffset(qFromLittleEndian<quint32>(payload));
        } else if (tag == TriggerInfo) {
            reader.OnTrigger(TriggerOf(payload), applied);
        } else if (tag >= FirstSamples && tag <= LastSamples) {
            if (!reader.OnSamples(tag - FirstSamples, payload, size, blockOffset))
                return;
        } else if (tag != Version && tag != Stop) {
            qDebug("Unknown block at addr %06x: tag=0x%02x, len=%d", blockOffset, tag, size);
        }
    }
}

}  // namespace LoggedMemory
