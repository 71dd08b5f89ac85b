#pragma once

#include "hardware/sensors/equations/MacroSmoothingFilter.h"
#include "hardware/sensors/equations/QuarvoMacroOperation.h"

#include <limits>
#include <span>
#include <vector>

// smooth(x, points): the order-4 Savitzky-Golay smoothing of the last
// points values of x, evaluated at the middle of the window, so the output
// lags the newest sample by about half a window. It yields from half a
// window onward; the time is the window argument's (0 for a number).
//
// A window of fewer than 5 values is fitted with the highest order it can
// carry, which passes through its values: it yields its centre value. A
// window argument that is not a count from 1 to MaxPoints yields nothing.
class QuarvoMacroOpSmooth final : public QuarvoMacroOperation {
public:
    static constexpr int MaxPoints = 4096;

    bool Evaluate(double samplePeriod) override;
    void Reset() override;

    // The values held, newest first.
    std::span<const double> Window() const { return {m_store.data() + m_begin, m_count}; }
    const MacroSmoothingFilter& Weights() const { return m_weights; }

private:
    // Takes the point count of a new window argument, growing the store
    // for it; false, remembering no argument, when it names no count.
    bool TakeWindowArgument(double argument);
    // Puts x in front of the window and keeps at most the point count of
    // values: one in, and at most one out.
    void Push(double x)
    {
        if (m_begin == 0)
            MoveWindowToBack();
        m_store[--m_begin] = x;
        if (m_count < static_cast<std::size_t>(m_points))
            ++m_count;
    }
    // The rare paths, kept out of the sample's path.
    void GrowStore(int points);
    void MoveWindowToBack();

    MacroSmoothingFilter m_weights;
    // The window lies at m_store[m_begin .. m_begin + m_count) and grows
    // towards the front; when the front is reached it moves to the back of
    // the store, which is twice the window's length, so a push costs no
    // more than a copy per window length.
    std::vector<double> m_store;
    std::size_t m_begin = 0;
    std::size_t m_count = 0;
    // The last window argument taken and its point count: the count is
    // worked out again only when the argument changes (NaN: none taken).
    double m_windowArgument = std::numeric_limits<double>::quiet_NaN();
    int m_points = 0;
    // Half the point count: fewer values yield nothing.
    int m_fewestValues = 0;
};
