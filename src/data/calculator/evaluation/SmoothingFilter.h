#pragma once

#include "data/calculator/evaluation/SmoothingValueWindow.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <memory>
#include <span>

// The weights of a smoothing window and the smoothing of one value from the
// values of its window. The window shrinks while the data are shorter than
// the configured size and is shifted, never shortened, at both ends of the
// data. Mode 1 weights with the fourth-order Savitzky-Golay fit, mode 0
// equally. Centred weights are computed once per window size; a window
// shifted at an end gets its weights on demand in a buffer owned here, so
// smoothing never allocates. No lock: each filter belongs to one owner.
class SmoothingFilter {
public:
    static constexpr int MovingAverage = 0;
    static constexpr int SavitzkyGolay = 1;
    // Wider windows are refused: their weights alone would take more memory
    // than any display of them needs.
    static constexpr unsigned MaximumPoints = 1u << 20;

    // 5 points, Savitzky-Golay.
    SmoothingFilter();
    SmoothingFilter(const SmoothingFilter&) = delete;
    SmoothingFilter& operator=(const SmoothingFilter&) = delete;

    // Sets the window size and mode; false, with nothing changed, for fewer
    // than 2 points, more than MaximumPoints or a mode other than 0 and 1.
    bool Configure(unsigned maxPoints, int mode);
    // Adapts the window to the number of rows: below the configured size it
    // shrinks to the count (kept odd), at or above it returns to the
    // configured size. True when the window changed. Inline: asked for
    // every row, mostly with the count it was last fitted to.
    bool FitToCount(unsigned count)
    {
        if (m_fitted && count == m_fittedCount)
            return false;
        return Refit(count);
    }
    // The rows left and right of row that its window takes, shifted inside
    // 0..count-1 at the ends; false when count is below the window. Inline:
    // asked for every row.
    bool GetWindowAt(unsigned row, unsigned count, int& left, int& right) const
    {
        if (count < static_cast<unsigned>(m_oddPoints))
            return false;
        const qint64 half = m_halfWidth;
        const qint64 at = row;
        const qint64 last = static_cast<qint64>(count) - 1;
        qint64 before = half;
        qint64 after = half;
        if (at < half) {
            before = at;
            after = 2 * half - at;
        } else if (at + half > last) {
            const qint64 overshoot = at + half - last;
            before = half + overshoot;
            after = half - overshoot;
            if (after < 0) {
                before += after;
                after = 0;
            }
        }
        left = static_cast<int>(before);
        right = static_cast<int>(after);
        return true;
    }
    // The smoothed value at the window position left; values holds the
    // left + right + 1 values of the window. The number 0 when the count
    // differs or the window is wider than this filter's. One empty value in
    // the window gives an empty result; the result keeps only the flags that
    // the centre value carries.
    ZDataValue SmoothAt(unsigned row, int left, int right, const QVector<ZDataValue>& values);
    // The same over count values from window on, for callers that keep the
    // rows of many windows in one buffer.
    ZDataValue SmoothAt(unsigned row, int left, int right, const ZDataValue* window, int count);
    // The same over the values a window holds, which already knows whether
    // they are all smoothable. Inline: every row of a smoothing asks it.
    ZDataValue SmoothAt(unsigned, int left, int right, const SmoothingValueWindow& window)
    {
        return Weigh(left, right, window.GetValues().data(), window.GetSize(), window.HoldsOnlySmoothable());
    }

    int GetMaxPoints() const { return m_maxPoints; }
    int GetPoints() const { return m_points; }
    int GetOddPoints() const { return m_oddPoints; }
    int GetHalfWidth() const { return m_halfWidth; }
    int GetMode() const { return m_mode; }
    // The weight of the value offset rows from the smoothed one in the
    // centred window.
    double GetCentreWeight(int offset) const;

private:
    static constexpr int Order = 4;

    bool Refit(unsigned count);
    bool SetPoints(int points);
    // Room for the weights of a window of points; false when no memory.
    bool ReserveCoefficients(int points);
    // The weights of offsets -nl..nr of a window of np points into
    // destination, in the core's wrap-around order over nl + nr + 1 places
    // (see WeightAt). An even np has one point less than the window: its
    // outermost weights are reduced so that it behaves like np points.
    void ComputeSmoothingCoefficients(std::span<double> destination, int np, int nl, int nr);
    // The weight of offset in weights laid out for a window of places points.
    static double WeightAt(std::span<const double> weights, int places, int offset);
    static double& WeightAt(std::span<double> weights, int places, int offset);
    // One half of the weight buffer each.
    std::span<double> CentreWeights() const
    {
        const unsigned half = m_weightCapacity / 2;
        return {m_weights.get() + half, m_weightCapacity - half};
    }
    std::span<double> ShiftedWeights() const { return {m_weights.get(), m_weightCapacity / 2}; }
    // SmoothAt once smoothable tells whether every value of the window is.
    ZDataValue Weigh(int left, int right, const ZDataValue* window, int count, bool smoothable);

    int m_maxPoints = 5;
    int m_points = 5;
    int m_oddPoints = 5;
    int m_halfWidth = 2;
    unsigned m_weightCapacity = 0;
    int m_mode = SavitzkyGolay;
    // The count the window was last fitted to, while the configuration held.
    unsigned m_fittedCount = 0;
    bool m_fitted = false;
    // Shifted weights in the first half, centred ones in the second.
    std::unique_ptr<double[]> m_weights;
};
