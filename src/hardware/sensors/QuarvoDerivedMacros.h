#pragma once

#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <QtCore/QtGlobal>

#include <vector>

// Kinds that compute a measurement from other macros of the same sensor.
// Unless a kind says otherwise it is valid when input 0 is, at input 0's
// time. Undefined arithmetic (a thermistor at full scale, a rate over a zero
// sum) passes on as infinities or NaN.

// Frequency of a periodic signal from its last complete cycle within a
// window: p0 and p1 hysteresis percentages, p2 the window in seconds, p3 a
// scale.
class QuarvoMacroPeriod final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroPeriod() : QuarvoMeasurementMacro(1) {}
    void Reset() override { m_receivedCount = 0; }
    void Evaluate(MacroProcessingContext& context) override;
    bool IsLive() const override { return false; }
    int GetRingSize() const { return static_cast<int>(m_ring.size()); }

private:
    // The index of the last sample of the first complete cycle from start
    // on, or -1.
    qint64 FindCycleEnd(double lower, double upper) const;
    const MacroSamplePair& Sample(qint64 i) const { return m_ring[static_cast<size_t>(i % qint64(m_ring.size()))]; }

    qint64 m_receivedCount = 0;
    std::vector<MacroSamplePair> m_ring;
    qint64 m_startIndex = 0;
    double m_max = 0.0;
    double m_min = 0.0;
};

// Counts over a gate: p0 the gate time in seconds, p1 a scale; 0 for a gate
// in which the input fell below 3.
class QuarvoMacroRate final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroRate() : QuarvoMeasurementMacro(1) {}
    void Reset() override;
    void Evaluate(MacroProcessingContext& context) override;
    bool IsLive() const override { return false; }

private:
    double m_elapsed = 0.0;
    double m_sum = 0.0;
    bool m_stall = false;
};

// A position accumulated from counts: p0 / p1 per count.
class QuarvoMacroRotaryPos final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroRotaryPos() : QuarvoMeasurementMacro(1) {}
    void Reset() override;
    void Evaluate(MacroProcessingContext& context) override;
    bool IsLive() const override { return !m_suppressZeroCounts; }

    bool GetZeroOnStart() const { return m_zeroOnStart; }
    void SetZeroOnStart(bool zero) { m_zeroOnStart = zero; }
    // Zero counts after the first sample yield nothing (sensors that send
    // counts only when they move).
    void SetSuppressZeroCounts(bool suppress) { m_suppressZeroCounts = suppress; }
    double GetPosition() const { return m_position; }

private:
    bool m_started = false;
    double m_position = 0.0;
    bool m_zeroOnStart = true;
    bool m_suppressZeroCounts = false;
};

// Distance from an ultrasonic echo time in microseconds, p0 the speed of
// sound; at fast rates corrected for the motion between two echoes, one
// sample late.
class QuarvoMacroUSoundPos final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroUSoundPos() : QuarvoMeasurementMacro(1) {}
    void Reset() override { m_havePrevious = false; }
    void Evaluate(MacroProcessingContext& context) override;
    bool IsLive() const override { return m_motionCorrection && InputsAreLive(); }
    bool IsDataSetLive() const override { return m_motionCorrection && InputsAreDataSetLive(); }
    void SetMotionCorrection(bool on) { m_motionCorrection = on; }

private:
    bool m_motionCorrection = true;
    bool m_havePrevious = false;
    MacroSamplePair m_previous;
};

// Thermistor in a divider of full scale W = p0 * 1000 counts, in degrees
// Celsius, by four fitted ranges.
class QuarvoMacroTemperature final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroTemperature() : QuarvoMeasurementMacro(1) {}
    void Evaluate(MacroProcessingContext& context) override;
    // Full scale and range thresholds from p0.
    void SetFullScale(double p0);
    quint32 GetFullScale() const { return m_fullScale; }
    quint32 GetThreshold(int n) const { return m_thresholds[n - 1]; }

private:
    quint32 m_fullScale = 0;
    // T1, T2, T3.
    quint32 m_thresholds[3] = {};
};

// Thermistor of a probe read as a resistance ratio (p0 = 0, or a negative
// reading) or in ohms, in degrees Celsius.
class QuarvoMacroJxTemperature final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroJxTemperature() : QuarvoMeasurementMacro(1) {}
    void Evaluate(MacroProcessingContext& context) override;
};

// Absorbance from a percent transmittance, clamped to [0.1, 100] %.
class QuarvoMacroAbsorbance final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroAbsorbance() : QuarvoMeasurementMacro(1) {}
    void Evaluate(MacroProcessingContext& context) override;
};

// p0 x0 x1 + p1 x0 + p2 x1; its absolute value when p3 > 0.
class QuarvoMacro2InCombo final : public QuarvoMeasurementMacro {
public:
    QuarvoMacro2InCombo() : QuarvoMeasurementMacro(2) {}
    void Evaluate(MacroProcessingContext& context) override;
};

// The length of the vector of inputs 0 and 1.
class QuarvoMacro2InVector final : public QuarvoMeasurementMacro {
public:
    QuarvoMacro2InVector() : QuarvoMeasurementMacro(2) {}
    void Evaluate(MacroProcessingContext& context) override;
};

// The length of the vector of inputs 0, 1 and 2.
class QuarvoMacro3InVector final : public QuarvoMeasurementMacro {
public:
    QuarvoMacro3InVector() : QuarvoMeasurementMacro(3) {}
    void Evaluate(MacroProcessingContext& context) override;
};
