/*
 * Implements the nodes whose output depends on earlier samples or that may withhold a value.
 * Evaluate generally evaluates the arguments first, then updates the node's state and sets the
 * result; returning false means this sample has no value. State changes on every call, so a node
 * must be evaluated once per sample, in time order. Reset drops what was remembered before a new
 * run.
 */
#include "hardware/sensors/equations/MacroSignalNodes.h"

#include "hardware/sensors/equations/MacroIntegerConversion.h"

#include <cmath>
#include <cstdint>

bool QuarvoMacroOpDerivative::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(1, samplePeriod))
        return false;
    const double time = ArgTime(0);
    const double value = Arg(0);
    const bool hadPrevious = m_hasPrevious;
    // Uses the stored sample before it is replaced below. From 10 at 1.0 s to 13 at 1.5 s the
    // slope is 6, stamped 1.25 s.
    if (hadPrevious)
        SetResult((m_previousTime + time) / 2, (value - m_previousValue) / (time - m_previousTime));
    m_hasPrevious = true;
    m_previousTime = time;
    m_previousValue = value;
    return hadPrevious;
}

bool QuarvoMacroOpSum::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(1, samplePeriod))
        return false;
    m_total += Arg(0);
    SetResult(ArgTime(0), m_total);
    return true;
}

bool QuarvoMacroOpIntegral::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(1, samplePeriod))
        return false;
    m_total += samplePeriod * Arg(0);
    SetResult(ArgTime(0), m_total);
    return true;
}

bool QuarvoMacroOpMax::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(1, samplePeriod))
        return false;
    // A NaN does not compare greater, so it leaves the largest value as it was.
    if (Arg(0) > m_largest)
        m_largest = Arg(0);
    SetResult(ArgTime(0), m_largest);
    return true;
}

void QuarvoMacroOpCount::Reset()
{
    m_sum = 0.0;
    m_lastOutputTime = 0.0;
}

bool QuarvoMacroOpCount::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    m_sum += Arg(0);
    const double closing = ArgTime(0) + samplePeriod;
    // With a period of 0.25 s and an interval of 1 s, samples at 0, 0.25 and 0.5 only add up; the
    // one at 0.75 closes at 1.0 and yields the sum of all four.
    if (m_lastOutputTime + Arg(1) > closing)
        return false;
    SetResult(closing, m_sum);
    m_sum = 0.0;
    m_lastOutputTime = closing;
    return true;
}

bool QuarvoMacroOpChgFilter::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    // The comparison is with the last value passed, not the last sample, so a slow drift still
    // gets through. With threshold 2 after 10, the values 11 and 12 are held back and 12.5 passes.
    if (m_hasPassed && std::fabs(m_lastPassed - Arg(1)) <= Arg(0))
        return false;
    SetResult(ArgTime(1), Arg(1));
    m_lastPassed = Arg(1);
    m_hasPassed = true;
    return true;
}

bool QuarvoMacroOpFilter::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(3, samplePeriod))
        return false;
    // Written as a negated range test so that a NaN is rejected too.
    if (!(Arg(1) <= Arg(0) && Arg(0) <= Arg(2)))
        return false;
    SetResult(ArgTime(0), Arg(0));
    return true;
}

bool QuarvoMacroOpLimit::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(3, samplePeriod))
        return false;
    m_value = Arg(0) < Arg(1) ? Arg(1) : Arg(0) > Arg(2) ? Arg(2) : Arg(0);
    return true;
}

bool QuarvoMacroOpLast::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    // Must come before m_stored is overwritten: the result pairs the previous value with the
    // current time.
    SetResult(ArgTime(1), m_stored);
    const bool hadValue = m_hasValue;
    m_stored = Arg(1);
    m_hasValue = true;
    return hadValue;
}

bool QuarvoMacroOpCache::Evaluate(double samplePeriod)
{
    if (EvaluateChildren(1, samplePeriod)) {
        m_storedTime = ArgTime(0);
        m_storedValue = Arg(0);
        m_hasValue = true;
    }
    SetResult(m_storedTime, m_storedValue);
    return m_hasValue;
}

bool QuarvoMacroOpCombine::Evaluate(double samplePeriod)
{
    for (int k = 0; k < ChildCount(); ++k) {
        // An empty argument slot is skipped like one without a value.
        QuarvoMacroOperation* child = Child(k);
        if (child && child->Evaluate(samplePeriod)) {
            SetResult(child->GetTime(), child->GetValue());
            return true;
        }
    }
    return false;
}

void QuarvoMacroOpDiff::Reset()
{
    m_inputs[0].has = false;
    m_inputs[1].has = false;
}

// Inputs need not arrive on the same sample: a stored value waits for the other side, and a newer
// one from the same child replaces it. Time passes through m_time, so the second child starts from
// the time the first one left.
void QuarvoMacroOpDiff::EvaluateChild(int k, double samplePeriod)
{
    QuarvoMacroOperation* child = Child(k);
    if (!child)
        return;
    child->SetTime(m_time);
    const bool has = child->Evaluate(samplePeriod);
    if (child->CarriesTime())
        m_time = child->GetTime();
    if (has)
        m_inputs[k] = {child->GetTime(), child->GetValue(), true};
}

bool QuarvoMacroOpDiff::Evaluate(double samplePeriod)
{
    EvaluateChild(0, samplePeriod);
    EvaluateChild(1, samplePeriod);
    if (!m_inputs[0].has || !m_inputs[1].has)
        return false;
    QuarvoMacroOperation* perTime = ChildCount() > 2 ? Child(2) : nullptr;
    const bool scaled = perTime && perTime->Evaluate(samplePeriod) && perTime->GetValue() == 1.0;
    double value = m_inputs[0].value - m_inputs[1].value;
    // With 10 at 2.0 s and 4 at 1.5 s, the difference 6 becomes 6 / 0.5 = 12, stamped 1.75 s.
    if (scaled)
        value /= m_inputs[0].time - m_inputs[1].time;
    SetResult((m_inputs[0].time + m_inputs[1].time) / 2, value);
    // Both inputs are used up, so the next output needs a new value from each.
    Reset();
    return true;
}

bool QuarvoMacroOpTable::Evaluate(double samplePeriod)
{
    if (m_breakpoints.empty()) {
        EvaluateChildren(0, samplePeriod);
        for (int k = 1; k < ChildCount(); ++k)
            m_breakpoints.push_back(Child(k) ? Child(k)->GetValue() : 0.0);
    } else {
        EvaluateChildren(1, samplePeriod);
    }
    const int count = static_cast<int>(m_breakpoints.size());
    // A line needs at least two points, and each point is an x, y pair.
    if (count < 4 || count % 2 != 0)
        return false;
    const int points = count / 2;
    const double x = Arg(0);
    // Preset to the last segment, which then also serves any x beyond the final breakpoint; an x
    // below the first one stops at segment 0.
    int segment = points - 2;
    for (int i = 0; i <= points - 2; ++i) {
        if (x <= m_breakpoints[2 * (i + 1)]) {
            segment = i;
            break;
        }
    }
    const double xa = m_breakpoints[2 * segment];
    const double ya = m_breakpoints[2 * segment + 1];
    const double xb = m_breakpoints[2 * segment + 2];
    const double yb = m_breakpoints[2 * segment + 3];
    const double slope = (yb - ya) / (xb - xa);
    // The line through the segment's midpoint. For points (10, 100) and (20, 150) the slope is 5,
    // and x = 15 gives (250 - 150) / 2 + 75 = 125.
    SetResult(ArgTime(0), ((yb + ya) - (xb + xa) * slope) / 2 + slope * x);
    return true;
}

bool QuarvoMacroOpTimestamp::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    int word = 0;
    if (!TruncateToInt(Arg(0), word))
        return false;
    // The high part stays in force for all later low words until another one replaces it. After
    // 0x8003, a word of 5 counts as 3 * 32768 + 5 = 98309.
    if (word & 0x8000) {
        m_highPart = word & 0x7FFF;
        return false;
    }
    // The counter is 32 bits wide: a word beyond 16 bits wraps as it would
    // on the device instead of overflowing.
    const auto counts = static_cast<std::int32_t>(static_cast<std::int64_t>(m_highPart) * 32768 + word);
    const double seconds = counts * Arg(1);
    // The seconds serve as both the time and the value of the sample.
    SetResult(seconds, seconds);
    return true;
}
