#pragma once

#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <array>
#include <limits>

// Yields nothing. Made for measurements the factory cannot use; its data
// size still counts in the sample layout, so the raw macros after it read
// their own bytes.
class QuarvoMacroNone final : public QuarvoMeasurementMacro {
public:
    void Evaluate(MacroProcessingContext&) override;

protected:
    bool HasBlockStep() const override { return true; }
};

// The constant set by the factory (or reloaded from the datasheet), at the
// time the list gives the sample.
class QuarvoMacroConstant final : public QuarvoMeasurementMacro {
public:
    void Evaluate(MacroProcessingContext& context) override;

protected:
    bool HasBlockStep() const override { return true; }
};

// Input 0 scaled: value * p0 + p1.
class QuarvoMacroLinearConv final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroLinearConv() : QuarvoMeasurementMacro(1) {}
    void Process(MacroProcessingContext& context) override;
    void Evaluate(MacroProcessingContext& context) override;
};

// One of its inputs, chosen by the sensor (range switching picks it by the
// associated range index); nothing until one is chosen.
class QuarvoMacroSelect final : public QuarvoMeasurementMacro {
public:
    void Evaluate(MacroProcessingContext& context) override;
    // Chooses input n; an n that names no input is ignored.
    void SetSelection(int n);
    int GetSelection() const { return m_selectedIndex; }
    QuarvoMeasurementMacro* GetSelectedMacro() const { return m_selectedMacro; }
    int GetAssociatedRangeIndex() const { return m_associatedRangeIndex; }
    void SetAssociatedRangeIndex(int index) { m_associatedRangeIndex = index; }

private:
    int m_selectedIndex = 0;
    int m_associatedRangeIndex = 0;
    QuarvoMeasurementMacro* m_selectedMacro = nullptr;
};

// Two-point calibration of input 0 through (p0, p1) and (p2, p3). With the
// one-sample delay (sensors whose calibrated value lags a sample) each
// sample yields the previous input value at its own time.
class QuarvoMacroSimpleCal final : public QuarvoMeasurementMacro {
public:
    QuarvoMacroSimpleCal() : QuarvoMeasurementMacro(1) {}
    void Reset() override;
    void Process(MacroProcessingContext& context) override;
    void Evaluate(MacroProcessingContext& context) override;
    void ProcessBlock(MacroProcessingContext& context, const MacroSampleBlock& block) override;

    // The four "CalFlags" of a user calibration, kept for the calibration
    // face.
    const std::array<bool, 4>& GetCalibrationFlags() const { return m_calibrationFlags; }
    void SetCalibrationFlags(const std::array<bool, 4>& flags) { m_calibrationFlags = flags; }
    bool HasOneSampleDelay() const { return m_oneSampleDelay; }
    void SetOneSampleDelay(bool delay) { m_oneSampleDelay = delay; }
    bool IsFactoryCalibration() const { return m_factoryMark; }
    void SetFactoryCalibration(bool factory) { m_factoryMark = factory; }

protected:
    // Reading itself, it needs its own step of the sample before.
    bool HasBlockStep() const override { return &Input(0) != this && Input(0).AreBlockStepsKept(); }

private:
    // Evaluate's work on input 0's step, for Process and ProcessBlock to
    // inline.
    void Calibrate(MacroProcessingContext& context, bool inputValid, const MacroSamplePair& input);

    // The line through the two points, worked out again whenever the
    // parameters changed.
    void UpdateLine();

    std::array<bool, 4> m_calibrationFlags = {};
    double m_slope = 0.0;
    double m_intercept = 0.0;
    // The parameters' version the line was worked out from; none yet (the
    // 64-bit version never reaches it).
    quint64 m_lineVersion = std::numeric_limits<quint64>::max();
    bool m_oneSampleDelay = false;
    MacroSamplePair m_previous;
    bool m_havePrevious = false;
    bool m_factoryMark = false;
};
