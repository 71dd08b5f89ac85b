#pragma once

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVector>

// The span an algorithm accepts: the requested one clamped to the
// algorithm's range, and, for the algorithms that take odd spans only, with
// the lowest bit set when the requested span is even. A changed span is
// written to the debug log as "<algorithm name> Forcing span = <span>".
int ValidateDerivativeSpan(int algorithm, int span);

// The name of an algorithm as log lines give it; "unknown" for a number
// without one.
QString DerivativeAlgorithmName(int algorithm);

// Turns a stream of (x, y) points into derivative values over a window that
// slides one point per new point. Each result lies at the middle of its
// window: out.x() is the mean of the window's first and last x, out.y() the
// derivative there. With the adaptive setting, windows shorter than the span
// are used while the stream starts, and Flush gives the trailing values when
// the stream ends. Equal x values in a window give infinities or NaN, as
// double arithmetic does.
//
// A plain value type without events, locks or threads: each belongs to one
// owner and is used on that owner's thread. Once its window is full, adding a
// point does not allocate.
class ZDerivativeCalculator {
public:
    // Slope between the first and the last point of the window.
    static constexpr int QuarvoLegacy = 0;
    // Difference of the means of the two half windows.
    static constexpr int Averaging = 1;
    // First-derivative convolution of the quartic least-squares fit.
    static constexpr int SavitzkyGolay = 2;
    // Weighted mean of the chord slopes symmetric about the middle point.
    static constexpr int Vernier = 3;
    // Least-squares slope about the middle point.
    static constexpr int QuarvoCalculatorLegacy = 4;

    // Averaging over 3 points, not adaptive, first derivative.
    ZDerivativeCalculator() = default;

    // Each setter that changes the algorithm, the order or the span clears
    // the points and validates the span for the algorithm.
    void SetAlgorithm(int algorithm);
    // Order 2 marks a second-derivative use; it only raises the points that
    // Flush needs from 3 to 5.
    void SetOrder(int order);
    // Spans of 1 or less keep the current span; the points are cleared in
    // every case.
    void SetSpan(int span);
    void SetAdaptive(bool adaptive) { m_adaptive = adaptive; }
    // Clears the points and validates the span for the algorithm.
    void Revalidate();

    // Adds the newest point; true when out holds the derivative of the
    // window that ends at it. The first span - 1 points give no value unless
    // adaptive. The Savitzky-Golay and Vernier algorithms refuse windows they
    // have no weights for (false, and the points are kept).
    bool AddPoint(const QPointF& point, QPointF& out);
    // One trailing value at the end of the stream: the window two points
    // shorter than the previous one, ending at the newest point. False when
    // too few points are left or the algorithm refuses the window.
    bool Flush(QPointF& out);

    int GetAlgorithm() const { return m_algorithm; }
    int GetOrder() const { return m_derivativeOrder; }
    int GetSpan() const { return m_span; }
    bool IsAdaptive() const { return m_adaptive; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }

private:
    // The derivative of the count points from window on, oldest first.
    bool ComputeWindow(const QPointF* window, int count, QPointF& out) const;

    bool m_adaptive = false;
    int m_algorithm = Averaging;
    int m_derivativeOrder = 0;
    int m_span = 3;
    // Oldest first; at most span points, span - 1 between two calls.
    QVector<QPointF> m_points;
};
