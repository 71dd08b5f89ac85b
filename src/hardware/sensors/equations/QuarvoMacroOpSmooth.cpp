#include "hardware/sensors/equations/QuarvoMacroOpSmooth.h"

#include "hardware/sensors/equations/MacroIntegerConversion.h"

#include <algorithm>

namespace {

constexpr int SmallestFittedWindow = 5;

}  // namespace

bool QuarvoMacroOpSmooth::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren<2>(samplePeriod))
        return false;
    // The children are looked up once: every instruction between one
    // sample's sum and the next delays the next sum's chain of additions.
    const QuarvoMacroOperation* windowNode = Child(1);
    const double windowArgument = windowNode->GetValue();
    if (!(windowArgument == m_windowArgument) && !TakeWindowArgument(windowArgument))
        return false;
    Push(Child(0)->GetValue());
    const double time = windowNode->GetTime();
    if (m_count != m_steadyCount)
        return SmoothUnsteadyWindow(time);
    // The time first: only the node is needed after the sum.
    m_time = time;
    m_value = m_weights.SumCentred(Window());
    return true;
}

bool QuarvoMacroOpSmooth::SmoothUnsteadyWindow(double time)
{
    const int count = static_cast<int>(m_count);
    // It yields from half a window on, and from five values.
    if (count < m_fewestValues || (count > 1 && count < SmallestFittedWindow))
        return false;
    const int left = count / 2;
    const int right = count % 2 != 0 ? count / 2 : count / 2 - 1;
    SetResult(time, m_weights.SmoothAt(left, right, Window()));
    // A full window whose weights have an unrolled sum goes straight to it
    // from the next sample on.
    const bool steady = count == m_points && count >= SmallestFittedWindow && m_weights.CanSumCentred(Window());
    m_steadyCount = steady ? m_count : 0;
    return true;
}

bool QuarvoMacroOpSmooth::TakeWindowArgument(double argument)
{
    int points = 0;
    if (!TruncateToInt(argument + 0.001, points) || points < 1 || points > MaxPoints) {
        m_windowArgument = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    if (m_store.size() < 2 * static_cast<std::size_t>(points) + 2)
        GrowStore(points);
    m_windowArgument = argument;
    m_points = points;
    m_steadyCount = 0;
    m_fewestValues = points / 2;
    return true;
}

void QuarvoMacroOpSmooth::GrowStore(int points)
{
    // Only a larger window argument gets here; the values move with it.
    std::vector<double> larger(2 * static_cast<std::size_t>(points) + 2);
    std::copy_n(m_store.begin() + m_begin, m_count, larger.end() - m_count);
    m_store.swap(larger);
    m_begin = m_store.size() - m_count;
}

void QuarvoMacroOpSmooth::MoveWindowToBack()
{
    std::copy_backward(m_store.begin(), m_store.begin() + m_count, m_store.end());
    m_begin = m_store.size() - m_count;
}

void QuarvoMacroOpSmooth::Reset()
{
    m_begin = m_store.size();
    m_count = 0;
    m_windowArgument = std::numeric_limits<double>::quiet_NaN();
    m_steadyCount = 0;
    m_weights.ClearPoints();
}
