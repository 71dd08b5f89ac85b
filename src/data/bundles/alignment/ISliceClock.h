#pragma once

#include "core/threads/ZStopwatch.h"

// Measures one alignment slice. The bundle owns one; tests and benchmarks
// put in a clock they drive.
class ISliceClock {
public:
    virtual ~ISliceClock() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual double ElapsedMilliseconds() const = 0;
};

// The high-resolution stopwatch the bundle measures with by default.
class ZStopwatchSliceClock final : public ISliceClock {
public:
    void Start() override { m_stopwatch.Start(); }
    void Stop() override { m_stopwatch.Stop(); }
    double ElapsedMilliseconds() const override { return m_stopwatch.ElapsedMilliseconds(); }

private:
    ZStopwatch m_stopwatch;
};
