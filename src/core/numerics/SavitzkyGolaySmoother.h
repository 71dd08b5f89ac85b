#pragma once

#include <memory>
#include <span>

#include <QtCore/QVector>

// Savitzky-Golay smoothing of order 4 over a window of an odd number of
// points. The centred weights are computed once per window; a window that the
// ends of the data shorten on one side gets its weights on demand, in a
// buffer owned here, so smoothing a column never allocates.
class SavitzkyGolaySmoother {
public:
    static constexpr int kMinimumWindow = 5;
    static constexpr int kOrder = 4;

    SavitzkyGolaySmoother() = default;
    SavitzkyGolaySmoother(const SavitzkyGolaySmoother&) = delete;
    SavitzkyGolaySmoother& operator=(const SavitzkyGolaySmoother&) = delete;

    // Sets the window; an even one is widened by one point. False, with
    // nothing changed, for a window below kMinimumWindow or one whose weights
    // cannot be stored.
    bool Configure(int window);

    // The points of the window and how far it reaches to either side.
    int Points() const { return m_points; }
    int HalfWidth() const { return m_halfWidth; }

    // The reach to the left and right of a window of Points() values around
    // index, moved inside 0..count-1. False when the smoother is not
    // configured, count is below Points() or index lies outside the data.
    bool ClipWindow(int index, int count, int& left, int& right) const;

    // The smoothed value at index over the window index-left..index+right.
    // 0 when the smoother is not configured, the window is wider than Points()
    // or it does not lie inside values.
    double SmoothAt(int index, int left, int right, const QVector<double>& values);

private:
    std::span<double> SymmetricWeights() const;
    std::span<double> ScratchWeights() const;

    int m_window = 0;
    int m_points = 0;
    int m_halfWidth = 0;
    unsigned m_capacity = 0;
    // Scratch weights in the first half, the centred weights in the second.
    std::unique_ptr<double[]> m_buffer;
};
