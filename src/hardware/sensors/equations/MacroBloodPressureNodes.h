#pragma once

#include "hardware/sensors/equations/PulseDetector.h"
#include "hardware/sensors/equations/QuarvoMacroOperation.h"

// bloodpressure(cuff): feeds the cuff pressure to its detector and yields
// the newest smoothed oscillation, stamped back by the detector's delay.
class QuarvoMacroOpBloodPressure final : public QuarvoMacroOperation {
public:
    QuarvoMacroOpBloodPressure() { m_detector.Setup(1, 1); }
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_detector.Setup(50, 20); }

    const PulseDetector& GetDetector() const { return m_detector; }
    PulseDetector& GetDetector() { return m_detector; }

private:
    PulseDetector m_detector;
};

// The base of the nodes that read a blood-pressure analysis: their one
// argument is a variable naming a measurement whose equation is
// bloodpressure(...). They do not evaluate it; they look its detector up on
// every sample, so an equation that has since lost its tree is never read.
class MacroBloodPressureResult : public QuarvoMacroOperation {
public:
    bool IsPeriodic() const override { return false; }

protected:
    // Null when the argument is not such a variable.
    PulseDetector* FindDetector() const;
};

// A result published once per run: the mean arterial, systolic or
// diastolic pressure, once the detector has it.
template <double (PulseDetector::*Pressure)() const, double (PulseDetector::*Time)() const>
class MacroBloodPressureOnce final : public MacroBloodPressureResult {
public:
    bool Evaluate(double) override
    {
        const PulseDetector* detector = FindDetector();
        if (!detector || m_reported || (detector->*Pressure)() == 0)
            return false;
        m_reported = true;
        SetResult((detector->*Time)(), (detector->*Pressure)());
        return true;
    }
    void Reset() override { m_reported = false; }

private:
    bool m_reported = false;
};

using QuarvoMacroOpBPMAP =
    MacroBloodPressureOnce<&PulseDetector::GetMeanArterialPressure, &PulseDetector::GetMeanArterialTime>;
using QuarvoMacroOpSystolic = MacroBloodPressureOnce<&PulseDetector::GetSystolic, &PulseDetector::GetSystolicTime>;
using QuarvoMacroOpDiastolic =
    MacroBloodPressureOnce<&PulseDetector::GetDiastolic, &PulseDetector::GetDiastolicTime>;

// bppulse(bp): each new pulse rate once, at the detector's current time.
class QuarvoMacroOpBPPulse final : public MacroBloodPressureResult {
public:
    bool Evaluate(double samplePeriod) override;
};

// bppeak(bp): every recorded peak in turn, one per sample.
class QuarvoMacroOpBPPeak final : public MacroBloodPressureResult {
public:
    bool Evaluate(double samplePeriod) override;
    void Reset() override { m_nextPeak = 0; }

private:
    std::size_t m_nextPeak = 0;
};
