/*
 * Carries a replay volume and a mute flag separately, so muting leaves the volume value readable.
 */
#pragma once

#include "core/events/ZEventArgs.h"

namespace ZData {

class ZDataReplayVolumeChangedEventArgs : public ZEventArgs {
public:
    ZDataReplayVolumeChangedEventArgs(double replayVolume, bool replayMuted) : volume(replayVolume), muted(replayMuted)
    {
    }

    double volume;
    bool muted;
};

}  // namespace ZData
