#include "core/numerics/SavitzkyGolaySmoother.h"

#include <climits>
#include <new>

#include <QtCore/QDebug>

#include "core/numerics/SavitzkyGolay.h"

bool SavitzkyGolaySmoother::Configure(int window)
{
    if (window < kMinimumWindow)
        return false;
    if (window == m_window && m_buffer)
        return true;

    const int points = window | 1;
    // One-based weights for two windows, with room to spare.
    const unsigned long long needed = static_cast<unsigned long long>(points) * 2 + 4;
    if (needed > UINT_MAX) {
        qWarning().noquote()
            << QStringLiteral("SavitzkyGolaySmoother::Configure: window %1 is too wide").arg(window);
        return false;
    }
    if (m_capacity < needed) {
        std::unique_ptr<double[]> buffer(new (std::nothrow) double[needed]);
        if (!buffer) {
            qWarning().noquote()
                << QStringLiteral("SavitzkyGolaySmoother::Configure: no memory for window %1")
                       .arg(window);
            return false;
        }
        m_buffer = std::move(buffer);
        m_capacity = static_cast<unsigned>(needed);
    }

    m_window = window;
    m_points = points;
    m_halfWidth = window / 2;
    ComputeSavitzkyGolayCoefficients(SymmetricWeights(), m_points, m_halfWidth, m_halfWidth, 0,
                                     kOrder);
    return true;
}

bool SavitzkyGolaySmoother::ClipWindow(int index, int count, int& left, int& right) const
{
    if (!m_buffer || count < m_points || index < 0 || index >= count)
        return false;
    left = m_halfWidth;
    right = m_halfWidth;
    if (index < m_halfWidth) {
        left = index;
        right = 2 * m_halfWidth - index;
    } else if (index + m_halfWidth > count - 1) {
        const int over = index + m_halfWidth - (count - 1);
        left = m_halfWidth + over;
        right = m_halfWidth - over;
    }
    return true;
}

double SavitzkyGolaySmoother::SmoothAt(int index, int left, int right,
                                       const QVector<double>& values)
{
    if (!m_buffer || left < 0 || right < 0 || left >= m_points || right >= m_points ||
        left + right + 1 > m_points)
        return 0.0;
    if (index < left || index >= values.size() || right > values.size() - 1 - index)
        return 0.0;

    std::span<const double> weights = SymmetricWeights();
    if (left != m_halfWidth || right != m_halfWidth) {
        ComputeSavitzkyGolayCoefficients(ScratchWeights(), m_points, left, right, 0, kOrder);
        weights = ScratchWeights();
    }
    double sum = values[index] * weights[1];
    for (int k = 1; k <= left; ++k)
        sum += values[index - k] * weights[k + 1];
    for (int k = 1; k <= right; ++k)
        sum += values[index + k] * weights[m_points - k + 1];
    return sum;
}

std::span<double> SavitzkyGolaySmoother::SymmetricWeights() const
{
    const unsigned half = m_capacity / 2;
    return {m_buffer.get() + half, m_capacity - half};
}

std::span<double> SavitzkyGolaySmoother::ScratchWeights() const
{
    return {m_buffer.get(), m_capacity / 2};
}
