#pragma once

#include <QtCore/QtGlobal>

#include <vector>

// What the blocks of a wireless device's logged memory tell, in order.
class ILoggedMemoryReader {
public:
    struct Trigger {
        int mode = 0;
        int index = 0;
        int source = 0;
        int level = 0;
        int preSamples = 0;
        int postSamples = 0;
    };

    virtual void OnStartTime(quint64 millisecondsSinceEpoch) = 0;
    virtual void OnStartOffset(quint32 milliseconds) = 0;
    // periods: the list last applied, in which the trigger's index names
    // its channel's period.
    virtual void OnTrigger(const Trigger& trigger, const std::vector<quint32>& periods) = 0;
    // The periods (µs) of the period blocks, one per channel in list order,
    // before the block that follows them is handled.
    virtual void ApplyPeriods(const std::vector<quint32>& periods) = 0;
    // Sample bytes of a channel from the block at offset; false ends the
    // reading.
    virtual bool OnSamples(int channel, const quint8* bytes, int count, int offset) = 0;
    // Read between blocks: true ends the reading.
    virtual bool ShouldStop() const = 0;

protected:
    ~ILoggedMemoryReader() = default;
};

// The logged memory of a wireless device: blocks [tag][n, 0 meaning
// 256][n payload bytes], multi-byte numbers little-endian. Tags 1 version,
// 2 start time, 3 stop, 4 sample period, 5 start offset, 6 trigger, 64 to
// 68 samples of channel tag − 64. Unknown tags and blocks shorter than
// their fields are logged and skipped; a block running past the memory is
// logged and ends the reading.
namespace LoggedMemory {
enum Tag { Version = 1, StartTime = 2, Stop = 3, Period = 4, StartOffset = 5, TriggerInfo = 6, FirstSamples = 64 };
constexpr int LastSamples = FirstSamples + 4;

void Read(const quint8* bytes, int length, ILoggedMemoryReader& reader);
}  // namespace LoggedMemory
