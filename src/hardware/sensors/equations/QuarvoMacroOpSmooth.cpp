#include "hardware/sensors/equations/QuarvoMacroOpSmooth.h"

#include "hardware/sensors/equations/MacroIntegerConversion.h"

#include <algorithm>

namespace {

constexpr int SmallestFittedWindow = 5;

}  // namespace

bool QuarvoMacroOpSmooth::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren(2, samplePeriod))
        return false;
    int points = 0;
    if (!TruncateToInt(Arg(1) + 0.001, points) || points < 1 || points > MaxPoints)
        return false;
    Push(Arg(0), points);
    const int count = static_cast<int>(m_count);
    if (count < points / 2 || (count > 1 && count < SmallestFittedWindow))
        return false;
    const int left = count / 2;
    const int right = count % 2 != 0 ? count / 2 : count / 2 - 1;
    SetResult(ArgTime(1), m_weights.SmoothAt(left, right, Window()));
    return true;
}

void QuarvoMacroOpSmooth::Push(double x, int points)
{
    if (m_store.size() < 2 * static_cast<std::size_t>(points) + 2)
        GrowStore(points);
    if (m_begin == 0)
        MoveWindowToBack();
    m_store[--m_begin] = x;
    ++m_count;
    if (m_count > static_cast<std::size_t>(points))
        --m_count;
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
    m_weights.ClearPoints();
}
