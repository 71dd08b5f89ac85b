/*
 * Plays the part of a time source for a test. Queries return public fields or constants, commands
 * change nothing but the command list, and MoveTo raises the time event by hand, so a test can
 * check both directions: what a clock tells its source and how it reacts to it.
 */
#pragma once

#include "data/repository/IDataTimeSyncAndControl.h"

#include <QtCore/QStringList>

namespace TestSupport {

// A time source with settable answers that logs the commands it is given.
class FakeTimeSync : public ZData::IDataTimeSyncAndControl {
public:
    double GetTimeResolution() const override { return resolution; }
    int GetFrameRange(int& first, int& last) const override
    {
        first = 0;
        last = 0;
        return 0;
    }
    double GetTimeOffset(const QUuid&) const override { return offset; }
    double GetEndTime(const QUuid&) const override { return endTime; }
    double GetStartTime() const override { return startTime; }
    bool QueryState(int, int) const override { return false; }
    // Counts two numbers as in sync only when they are equal.
    bool QueryTimeSync(int first, int second) const override { return first == second; }
    void Play() override { commands.append(QStringLiteral("play")); }
    void Pause() override { commands.append(QStringLiteral("pause")); }
    // The argument becomes part of the text, so Seek(2.5) is logged as "seek 2.5".
    void Seek(double time) override { commands.append(QStringLiteral("seek %1").arg(time)); }
    void Rewind() override { commands.append(QStringLiteral("rewind")); }
    void Stop() override { commands.append(QStringLiteral("stop")); }
    void SetSpeedExponent(int exponent) override { commands.append(QStringLiteral("speed %1").arg(exponent)); }
    // The flag is written as a number, "muted 1" or "muted 0".
    void SetMuted(bool muted) override { commands.append(QStringLiteral("muted %1").arg(muted)); }
    void SetVolume(double volume) override { commands.append(QStringLiteral("volume %1").arg(volume)); }

    // Only raises the event. The time isn't stored, so startTime, endTime and offset answer as
    // before.
    void MoveTo(double time)
    {
        ZData::ZDataReplayTimeUpdatedEventArgs args{ZDataValue(time)};
        ZDataReplayTimeUpdated.Raise(*this, args);
    }

    double resolution = 0.001;
    double offset = 0.0;
    double endTime = 0.0;
    double startTime = 0.0;
    QStringList commands;
};

}  // namespace TestSupport
