#pragma once

#include "hardware/sensors/equations/QuarvoMacroOperation.h"

// usound(echoMicroseconds, speedOfSound): the distance of an ultrasonic
// echo. Below a sample period of 0.5 s the echo is corrected for the motion
// between two samples and stamped with the previous sample's time, so the
// first sample after a reset yields nothing.
class QuarvoMacroOpUSound final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_hasPrevious = false; }
    bool IsPeriodic() const override { return true; }
    bool IsZeroable() const override { return true; }

private:
    bool m_hasPrevious = false;
    double m_previousTime = 0.0;
    double m_previousEcho = 0.0;
};

// bitpodpos(word, secondsPerTick, positionPerStep): the position and time
// accumulated from packed words. A low word carries 11 bits of ticks, a
// sign (bit 11) and 3 bits of steps; a preceding high word (bit 15 set)
// extends them by 12 and 3 more significant bits. 0xFFFF carries nothing.
class QuarvoMacroOpBitpodPos final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override;
    bool IsPeriodic() const override { return false; }
    bool IsZeroable() const override { return false; }

private:
    double m_position = 0.0;
    double m_elapsed = 0.0;
    int m_pendingTicks = 0;
    int m_pendingSteps = 0;
};

// gmIntervalCount(counts): the counts so far in the current counting
// interval, which the device reports through SetParameter (so the node must
// be its equation's root). The sample that closes an interval yields the
// interval's total. Without a usable interval every sample closes one.
class QuarvoMacroOpGMIntervalCount final : public QuarvoMacroOperation {
public:
    void SetParameter(double interval) override { m_interval = interval; }
    bool Evaluate(double samplePeriod) override;
    // Keeps the interval.
    void Reset() override;

private:
    double m_interval = 0.0;
    double m_total = 0.0;
    int m_counter = 0;
    int m_samplesPerInterval = 0;
};
