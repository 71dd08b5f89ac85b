/*
 * Derives a heart rate from beat times and a breath volume from flow and volume samples. Both
 * nodes carry state from one Evaluate call to the next, so samples must come in time order, and
 * Reset must run before an unrelated series starts.
 */
#include "hardware/sensors/equations/MacroPhysiologyNodes.h"

#include "hardware/sensors/equations/MacroIntegerConversion.h"

#include <cmath>

bool QuarvoMacroOpEKGBeat::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    const double beatTime = Arg(0);
    const double window = Arg(1);
    const double rate = 60 / (beatTime - m_lastBeatTime);
    // Updated even when the rate is dropped, so the next interval starts at this beat. Beats at
    // 10.0 and 10.8 s give 60 / 0.8 = 75.
    m_lastBeatTime = beatTime;
    if (rate < 30 || rate > 240 || m_skip) {
        m_skip = false;
        return false;
    }
    if (window == 0) {
        SetResult(beatTime, rate);
        return true;
    }
    m_history.push_back({rate, beatTime});
    while (m_firstBeat < m_history.size() && beatTime - m_history[m_firstBeat].time > window)
        ++m_firstBeat;
    if (m_firstBeat > m_history.size() / 2) {
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_firstBeat));
        m_firstBeat = 0;
    }
    const std::size_t count = m_history.size() - m_firstBeat;
    if (count == 0)
        return false;
    // Whole beats per minute, as the rate is shown.
    double sum = 0.0;
    for (std::size_t i = m_firstBeat; i < m_history.size(); ++i)
        sum = std::trunc(sum + m_history[i].rate);
    SetResult(beatTime, std::trunc(sum / static_cast<double>(count)));
    return true;
}

void QuarvoMacroOpEKGBeat::Reset()
{
    m_skip = true;
    m_lastBeatTime = 0.0;
    m_history.clear();
    m_firstBeat = 0;
}

bool QuarvoMacroOpPerBreathVolume::Evaluate(double samplePeriod)
{
    EvaluateChildren(0, samplePeriod);
    // The breath count is read once and then kept until Reset; a failed conversion leaves zero, so
    // the next sample tries again.
    if (m_breaths == 0 && !TruncateToInt(Arg(2), m_breaths))
        m_breaths = 0;
    const double x = Arg(0);
    if ((x >= 0 && m_previous < 0) || (x < 0 && m_previous >= 0)) {
        m_crossingPending = true;
        m_crossingValue = x;
        m_crossedUpwards = x >= 0;
    }
    bool produced = false;
    // Noise around zero is ignored until the flow has moved on: a crossing seen at -0.05 counts
    // once the flow falls below -0.25.
    if (m_crossingPending && std::fabs(m_crossingValue - x) > 0.2) {
        if (!m_volumes.empty() && static_cast<long long>(m_volumes.size()) >= 2LL * m_breaths)
            m_volumes.pop_back();
        m_volumes.insert(m_volumes.begin(), Arg(1));
        if (!m_crossedUpwards && m_volumes.size() >= 2) {
            const std::size_t pairs = m_volumes.size() / 2;
            double total = 0.0;
            for (std::size_t i = 0; i < pairs; ++i)
                total += m_volumes[2 * i] - m_volumes[2 * i + 1];
            m_value = total / static_cast<double>(pairs);
            produced = true;
        }
        m_crossingPending = false;
    }
    m_previous = x;
    m_time = ArgTime(1);
    return produced;
}

void QuarvoMacroOpPerBreathVolume::Reset()
{
    m_previous = 0.0;
    m_crossingPending = false;
    m_volumes.clear();
    m_breaths = 0;
}
