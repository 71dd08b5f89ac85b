/*
 * Feeds each new value of its first argument into a sliding window and outputs the smoothed value
 * at the window's middle. The window argument is taken before the push, because it sizes the store
 * that Push writes into.
 */
#include "hardware/sensors/equations/QuarvoMacroOpSmooth.h"

#include "hardware/sensors/equations/MacroIntegerConversion.h"

#include <algorithm>

bool QuarvoMacroOpSmooth::Evaluate(double samplePeriod)
{
    if (!EvaluateChildren<2>(samplePeriod))
        return false;
    // The children are looked up once: every load saved on the sample's
    // path lets more sums run at once.
    const QuarvoMacroOperation* windowNode = Child(1);
    const double windowArgument = windowNode->GetValue();
    // Negated equality, so the NaN that marks no argument taken always leads to
    // TakeWindowArgument.
    if (!(windowArgument == m_windowArgument) && !TakeWindowArgument(windowArgument))
        return false;
    Push(Child(0)->GetValue());
    const int count = static_cast<int>(m_count);
    if (count < m_fewestValues)
        return false;
    double value = 0.0;
    if (!m_weights.SmoothCentred(Window(), value)) {
        const int left = count / 2;
        // An even count has no middle: 6 values split into 3 newer and 2 older around index 3.
        const int right = count % 2 != 0 ? count / 2 : count / 2 - 1;
        value = m_weights.SmoothAt(left, right, Window());
    }
    SetResult(windowNode->GetTime(), value);
    return true;
}

bool QuarvoMacroOpSmooth::TakeWindowArgument(double argument)
{
    int points = 0;
    // The added 0.001 absorbs small rounding errors: 4.9995 is converted as 5.0005.
    if (!TruncateToInt(argument + 0.001, points) || points < 1 || points > MaxPoints) {
        m_windowArgument = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    if (m_store.size() < 2 * static_cast<std::size_t>(points) + 2)
        GrowStore(points);
    m_windowArgument = argument;
    m_points = points;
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
    // Copies from the end because the ranges may overlap. With 5 points the store holds 12, so a
    // full window then starts at 7, leaving room for seven pushes.
    std::copy_backward(m_store.begin(), m_store.begin() + m_count, m_store.end());
    m_begin = m_store.size() - m_count;
}

void QuarvoMacroOpSmooth::Reset()
{
    // An empty window at the back of the store, whose memory is kept.
    m_begin = m_store.size();
    m_count = 0;
    m_windowArgument = std::numeric_limits<double>::quiet_NaN();
    m_weights.ClearPoints();
}
