/*
 * Computes derived measurements such as frequency, rate, position and temperature from the input
 * macros' current samples. Each Evaluate reads its inputs, then leaves its result in m_valid and
 * m_pair. The period, rate, rotary and ultrasonic kinds also carry state from sample to sample, so
 * they need the samples in order and a Reset between runs; the others work from the present sample
 * alone.
 */
#include "hardware/sensors/QuarvoDerivedMacros.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 MaxPeriodRingSize = 10000;
constexpr double RateStallLevel = 3.0;
constexpr double KelvinOffset = 273.15;

// The double truncated to an integer, wrapped to 32 bits as unsigned
// arithmetic would; 0 for values no integer holds.
quint32 TruncateToUnsigned32(double x)
{
    // Converting a double outside the 64-bit range is undefined in C++, so such values are turned
    // away first; the limit lies just below 2^63. Within it, -1.0 wraps to 4294967295.
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e18)
        return 0;
    return static_cast<quint32>(static_cast<qint64>(std::trunc(x)));
}

double Cubic(double c0, double c1, double c2, double c3, double x)
{
    return c0 + c1 * x + c2 * x * x + c3 * x * x * x;
}

}  // namespace

// Fills a ring with the last p2 seconds of samples, then on each new sample looks for a cycle that
// ends in a peak. The frequency is p3 over the time from the previous start to that peak, and the
// peak becomes the next start.
void QuarvoMacroPeriod::Evaluate(MacroProcessingContext& context)
{
    m_valid = false;
    const QuarvoMeasurementMacro& input = Input(0);
    if (!input.IsValid())
        return;
    if (m_receivedCount == 0) {
        m_startIndex = 0;
        // The window is sized on the first valid sample after a Reset: 2 seconds at a period of
        // 0.5 give 4 samples. A window shorter than one sample empties the ring, and nothing is
        // yielded.
        const double window = std::trunc(GetParam(2) / context.samplePeriod);
        // A window that no ring of this size holds keeps the ring as it is.
        if (window >= 0.0 && window < double(MaxPeriodRingSize))
            m_ring.assign(static_cast<size_t>(window), MacroSamplePair{});
    }
    const qint64 n = static_cast<qint64>(m_ring.size());
    if (n == 0)
        return;
    m_ring[static_cast<size_t>(m_receivedCount % n)] = input.GetPair();
    if (++m_receivedCount < n)
        return;
    // Samples older than the ring are overwritten, and their indices would reach newer ones. With
    // 4 slots and 10 samples received, the start is at least 6.
    m_startIndex = std::max(m_startIndex, m_receivedCount - n);

    m_max = m_min = input.GetValue();
    for (const MacroSamplePair& sample : m_ring) {
        if (sample.value > m_max)
            m_max = sample.value;
        else if (sample.value < m_min)
            m_min = sample.value;
    }
    const double range = m_max - m_min;
    // With values from 0 to 10, p1 = 20 and p0 = 30, the levels are 2 and 7. A flat signal never
    // falls below its lower level, so it gives no cycle.
    const double lower = m_min + range * GetParam(1) / 100.0;
    const double upper = m_max - range * GetParam(0) / 100.0;
    const qint64 peak = FindCycleEnd(lower, upper);
    if (peak < 0)
        return;
    const double t0 = Sample(m_startIndex).time;
    const double t1 = Sample(peak).time;
    m_startIndex = peak;
    // A peak timed at or before p2 seconds still moves the start but yields no value.
    if (t1 > GetParam(2)) {
        m_valid = true;
        m_pair.time = t1;
        m_pair.value = GetParam(3) / (t1 - t0);
    }
}

// The signal must fall below lower, rise above upper and drop under upper again before its peak
// counts. With levels 2 and 7, the values 1, 5, 8, 9, 6 give the index of the 9. Starting the next
// search at that peak cannot find it twice, since a new low has to come first.
qint64 QuarvoMacroPeriod::FindCycleEnd(double lower, double upper) const
{
    enum class CycleState { Waiting, Armed, Rising };
    CycleState state = CycleState::Waiting;
    double peak = 0.0;
    qint64 peakIndex = -1;
    for (qint64 i = m_startIndex; i < m_receivedCount; ++i) {
        const double v = Sample(i).value;
        if (state == CycleState::Waiting) {
            if (v < lower)
                state = CycleState::Armed;
        } else if (state == CycleState::Armed) {
            if (v > upper) {
                state = CycleState::Rising;
                peak = v;
                peakIndex = i;
            }
        } else {
            if (v > peak) {
                peak = v;
                peakIndex = i;
            }
            if (v < upper)
                return peakIndex;
        }
    }
    return -1;
}

void QuarvoMacroRate::Reset()
{
    m_elapsed = 0.0;
    m_sum = 0.0;
    m_stall = false;
}

// Sums the input until the gate time has passed and yields only on the sample that closes the
// gate. With period 0.5, gate 2, p1 = 1 and four inputs of 4, the sum is 16 and the result 1 /
// (0.5 * 16 * 0.5 / 2) = 0.5.
void QuarvoMacroRate::Evaluate(MacroProcessingContext& context)
{
    if (!StartFromFirstInput())
        return;
    const QuarvoMeasurementMacro& input = Input(0);
    const double period = context.samplePeriod;
    m_elapsed += period;
    m_sum += input.GetValue();
    if (input.GetValue() < RateStallLevel)
        m_stall = true;
    const double gate = GetParam(0);
    if (gate > m_elapsed) {
        m_valid = false;
        return;
    }
    // One low input anywhere in the gate makes the whole gate 0; the flag is cleared so the next
    // gate starts fresh.
    if (m_stall) {
        m_pair.value = 0.0;
        m_stall = false;
    } else {
        m_pair.value = 1.0 / (period * m_sum * period / gate / GetParam(1));
    }
    m_elapsed = 0.0;
    m_sum = 0.0;
}

// Without zero on start, the position carries over into the next run.
void QuarvoMacroRotaryPos::Reset()
{
    m_started = false;
    if (m_zeroOnStart)
        m_position = 0.0;
}

void QuarvoMacroRotaryPos::Evaluate(MacroProcessingContext&)
{
    if (!StartFromFirstInput())
        return;
    const QuarvoMeasurementMacro& input = Input(0);
    // The first sample passes even when it is zero, so the starting position is reported once.
    // Skipped zeros would not have moved the position.
    if (m_suppressZeroCounts && !IsLoggedMode()) {
        if (m_started && input.GetValue() == 0.0) {
            m_valid = false;
            return;
        }
        m_started = true;
    }
    m_position += GetParam(0) * input.GetValue() / GetParam(1);
    m_pair.value = m_position;
}

void QuarvoMacroUSoundPos::Evaluate(MacroProcessingContext& context)
{
    const QuarvoMeasurementMacro& input = Input(0);
    m_valid = input.IsValid();
    if (!m_valid)
        return;
    const double t = input.GetTime();
    const double echo = input.GetValue();
    const double speedOfSound = GetParam(0);
    const double period = context.samplePeriod;
    if (!m_motionCorrection || IsLoggedMode()) {
        // Dividing by 2000000 turns microseconds into seconds and halves the round trip: an echo
        // of 10000 at speed 340 gives 1.7, timed 0.005 s after t.
        m_pair.time = t + echo / 2000000.0;
        m_pair.value = speedOfSound * echo / 2000000.0;
    } else if (period >= 0.5) {
        m_pair.time = t;
        m_pair.value = speedOfSound * echo / 2000000.0;
    } else if (!m_havePrevious) {
        m_previous = {t, echo};
        m_havePrevious = true;
        m_valid = false;
    } else {
        // Scales the previous distance by 2T / (2T + e1 - e0), which is 1 when the echo time does
        // not change. With T = 0.05, e0 = 0.01, e1 = 0.02 and speed 340, 1.7 becomes about 1.545.
        const double e0 = m_previous.value / 1000000.0;
        const double e1 = echo / 1000000.0;
        m_pair.time = m_previous.time;
        m_pair.value = (1.0 - (e1 - e0) / (2.0 * period + e1 - e0)) * (e0 * 0.5 * speedOfSound);
        m_previous = {t, echo};
    }
}

// Evaluate reads the stored full scale, not p0, so setting p0 alone would leave it stale.
// Multiplying first keeps the integer division from giving 0: p0 = 5 gives 5000 and thresholds
// 3830, 1324 and 319. The products fit 32 bits up to a full scale of 131184.
void QuarvoMacroTemperature::SetFullScale(double p0)
{
    SetParam(0, p0);
    const quint32 w = TruncateToUnsigned32(p0 * 1000.0);
    m_fullScale = w;
    m_thresholds[0] = w * 32740u / 42740u;
    m_thresholds[1] = w * 3604u / 13604u;
    m_thresholds[2] = w * 683u / 10683u;
}

void QuarvoMacroTemperature::Evaluate(MacroProcessingContext&)
{
    if (!StartFromFirstInput())
        return;
    const double v = Input(0).GetValue();
    // The logarithm of the divider's ratio: half of full scale gives 0, so only the constant term
    // is left, about 25 degrees. The thresholds fall from first to third, hence the tests from the
    // last one up.
    const double l = std::log(v / (double(m_fullScale) - v));
    double inverse;
    if (v < m_thresholds[2])
        inverse = Cubic(0.003336862, 0.00024057263, -2.6687093e-06, -4.0719355e-07, l);
    else if (v < m_thresholds[1])
        inverse = Cubic(0.0033539264, 0.00025609446, 1.9621987e-06, 4.604593e-08, l);
    else if (v < m_thresholds[0])
        inverse = Cubic(0.0033540154, 0.00025627725, 2.082921e-06, 7.3003206e-08, l);
    else
        inverse = Cubic(0.0033538646, 0.0002565409, 1.9243889e-06, 1.0960244e-07, l);
    m_pair.value = 1.0 / inverse - KelvinOffset;
}

void QuarvoMacroJxTemperature::Evaluate(MacroProcessingContext&)
{
    if (!StartFromFirstInput())
        return;
    const double v = Input(0).GetValue();
    bool ratio = true;
    double r;
    if (GetParam(0) == 0.0) {
        r = v * 1.3 / (10.0 - v);
    } else if (v < 0.0) {
        r = (-v) * 1.3 / (v + 10.0);
    } else {
        r = v * 36000.0;
        ratio = false;
    }
    // The clamp keeps the logarithm finite, also when a reading of 10 or -10 makes the ratio's
    // divisor zero.
    r = std::min(360000.0, std::max(0.0001, r));
    const double l = std::log(r);
    const double inverse =
        ratio ? Cubic(0.003354, 0.0002564, 2.388e-06, 8.377e-08, l) : Cubic(0.0008253, 0.0002045, 0.0, 1.144e-07, l);
    m_pair.value = 1.0 / inverse - KelvinOffset;
}

// 10 % gives 1; the clamp keeps the result between 0 and 3.
void QuarvoMacroAbsorbance::Evaluate(MacroProcessingContext&)
{
    CopyInput(Input(0));
    if (m_valid)
        m_pair.value = 2.0 - std::log10(std::min(100.0, std::max(0.1, m_pair.value)));
}

void QuarvoMacro2InCombo::Evaluate(MacroProcessingContext&)
{
    m_valid = Input(0).IsValid() && Input(1).IsValid();
    if (!m_valid)
        return;
    const double x0 = Input(0).GetValue();
    const double x1 = Input(1).GetValue();
    m_pair.time = Input(0).GetTime();
    const double value = GetParam(0) * x0 * x1 + GetParam(1) * x0 + GetParam(2) * x1;
    m_pair.value = GetParam(3) > 0.0 ? std::fabs(value) : value;
}

void QuarvoMacro2InVector::Evaluate(MacroProcessingContext&)
{
    m_valid = Input(0).IsValid() && Input(1).IsValid();
    if (!m_valid)
        return;
    const double x0 = Input(0).GetValue();
    const double x1 = Input(1).GetValue();
    m_pair.time = Input(0).GetTime();
    m_pair.value = std::sqrt(x0 * x0 + x1 * x1);
}

// Inputs 2, 3 and 6 give 7; a single invalid input leaves the sample without a value.
void QuarvoMacro3InVector::Evaluate(MacroProcessingContext&)
{
    m_valid = Input(0).IsValid() && Input(1).IsValid() && Input(2).IsValid();
    if (!m_valid)
        return;
    const double x0 = Input(0).GetValue();
    const double x1 = Input(1).GetValue();
    const double x2 = Input(2).GetValue();
    m_pair.time = Input(0).GetTime();
    m_pair.value = std::sqrt(x0 * x0 + x1 * x1 + x2 * x2);
}
