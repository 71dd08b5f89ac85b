#pragma once

#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <vector>

// The general nodes of the equation language that keep state from one
// sample to the next, or choose whether a sample has a value. Each starts in
// its reset state.

// deriv(x): the slope between two successive samples of x, placed midway
// between them; nothing on the first sample.
class QuarvoMacroOpDerivative final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_hasPrevious = false; }
    bool IsZeroable() const override { return false; }

private:
    bool m_hasPrevious = false;
    double m_previousTime = 0.0;
    double m_previousValue = 0.0;
};

// sum(x): the running total of x.
class QuarvoMacroOpSum final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_total = 0.0; }

private:
    double m_total = 0.0;
};

// integral(x): the running total of x times the sample period.
class QuarvoMacroOpIntegral final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_total = 0.0; }

private:
    double m_total = 0.0;
};

// max(x): the largest x since the reset.
class QuarvoMacroOpMax final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_largest = StartValue; }

private:
    static constexpr double StartValue = -1e200;
    double m_largest = StartValue;
};

// count(x, interval): the sum of x over each interval of seconds, one value
// per interval, stamped one sample period after the sample that closes it.
class QuarvoMacroOpCount final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override;

private:
    double m_sum = 0.0;
    double m_lastOutputTime = 0.0;
};

// chgfilter(threshold, x): x when it has moved more than threshold from the
// last value passed; the first value after a reset always passes.
class QuarvoMacroOpChgFilter final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_hasPassed = false; }
    bool IsPeriodic() const override { return false; }

private:
    bool m_hasPassed = false;
    double m_lastPassed = 0.0;
};

// filter(x, low, high): x when low <= x <= high, else nothing.
class QuarvoMacroOpFilter final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    bool IsPeriodic() const override { return false; }
};

// limit(x, low, high): x held inside low .. high.
class QuarvoMacroOpLimit final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
};

// last(gate, x): the previous sample's x; nothing on the first sample.
class QuarvoMacroOpLast final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_hasValue = false; }

private:
    bool m_hasValue = false;
    double m_stored = 0.0;
};

// cache(x): the last good time and value of x, repeated on samples where x
// has none.
class QuarvoMacroOpCache final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_hasValue = false; }

private:
    bool m_hasValue = false;
    double m_storedTime = 0.0;
    double m_storedValue = 0.0;
};

// combine(a, b, ...): the first argument that has a value; the ones after it
// are not evaluated on that sample, and no time is handed down.
class QuarvoMacroOpCombine final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
};

// diff(a, b[, perTime]): a - b once both have a fresh value, divided by
// their time difference when perTime is 1, stamped midway.
class QuarvoMacroOpDiff final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override;

private:
    struct Stored {
        double time = 0.0;
        double value = 0.0;
        bool has = false;
    };
    // Evaluates child k with the usual time hand-over, and stores its output
    // when it has one.
    void EvaluateChild(int k, double samplePeriod);

    Stored m_inputs[2];
};

// table(x, x0, y0, x1, y1, ...): x through the piecewise straight line of
// the breakpoints (ascending x), extrapolated past both ends. The
// breakpoints are read on the first sample after a reset.
class QuarvoMacroOpTable final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    // Keeps the storage, so reading the breakpoints again allocates nothing.
    void Reset() override { m_breakpoints.clear(); }

private:
    std::vector<double> m_breakpoints;
};

// timestamp(word, secondsPerCount): a 15-bit counter extended by the high
// part that words with bit 15 set carry; those words yield nothing.
class QuarvoMacroOpTimestamp final : public QuarvoMacroOperation {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_highPart = 0; }
    bool IsPeriodic() const override { return false; }
    bool IsZeroable() const override { return false; }

private:
    int m_highPart = 0;
};
