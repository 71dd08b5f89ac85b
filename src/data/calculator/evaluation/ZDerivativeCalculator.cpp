#include "data/calculator/evaluation/ZDerivativeCalculator.h"

#include "core/numerics/SavitzkyGolay.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <array>
#include <span>

namespace {

struct SpanRange {
    int minimum;
    int maximum;
    bool oddOnly;
};

SpanRange SpanRangeOf(int algorithm)
{
    switch (algorithm) {
    case ZDerivativeCalculator::QuarvoLegacy:
        return {2, 128, true};
    case ZDerivativeCalculator::Averaging:
        return {2, 128, false};
    case ZDerivativeCalculator::SavitzkyGolay:
        return {5, 13, true};
    case ZDerivativeCalculator::Vernier:
        return {3, 13, true};
    default:
        return {3, 128, false};
    }
}

constexpr int SavitzkyGolayOrder = 4;
constexpr int SavitzkyGolayMinimumWindow = 5;
constexpr int SavitzkyGolayMaximumWindow = 13;
constexpr int VernierMinimumWindow = 3;
constexpr int VernierMaximumWindow = 13;

// First-derivative weights of the quartic fit for the odd windows of 5 to 13
// points, oldest point first, in units of one point spacing.
using DerivativeWeights = std::array<double, SavitzkyGolayMaximumWindow>;
constexpr int SavitzkyGolayTableCount = (SavitzkyGolayMaximumWindow - SavitzkyGolayMinimumWindow) / 2 + 1;

const std::array<DerivativeWeights, SavitzkyGolayTableCount>& SavitzkyGolayDerivativeTables()
{
    static const auto tables = [] {
        std::array<DerivativeWeights, SavitzkyGolayTableCount> made{};
        for (int table = 0; table < SavitzkyGolayTableCount; ++table) {
            const int points = SavitzkyGolayMinimumWindow + 2 * table;
            const int half = points / 2;
            // The core writes the weight of offset k to c[((points - k) mod points) + 1].
            std::array<double, SavitzkyGolayMaximumWindow + 1> wrapped{};
            ComputeSavitzkyGolayCoefficients(wrapped, points, half, half, 1, SavitzkyGolayOrder);
            for (int i = 0; i < points; ++i) {
                const int offset = i - half;
                made[table][i] = wrapped[((points - offset) % points) + 1];
            }
        }
        return made;
    }();
    return tables;
}

// Callers check that points is odd and within 5..13.
const DerivativeWeights& SavitzkyGolayDerivativeWeights(int points)
{
    return SavitzkyGolayDerivativeTables()[(points - SavitzkyGolayMinimumWindow) / 2];
}

bool IsOddWithin(int points, int minimum, int maximum)
{
    return points % 2 != 0 && points >= minimum && points <= maximum;
}

}  // namespace

int ValidateDerivativeSpan(int algorithm, int span)
{
    const SpanRange range = SpanRangeOf(algorithm);
    int validated = std::clamp(span, range.minimum, range.maximum);
    // The parity is that of the request: an even request above the range
    // ends one above the maximum, which the slope algorithm takes as well.
    if (range.oddOnly && span % 2 == 0)
        validated |= 1;
    if (validated != span) {
        qDebug().noquote()
            << QStringLiteral("%1 Forcing span = %2").arg(DerivativeAlgorithmName(algorithm)).arg(validated);
    }
    return validated;
}

QString DerivativeAlgorithmName(int algorithm)
{
    switch (algorithm) {
    case ZDerivativeCalculator::QuarvoLegacy:
        return QStringLiteral("Quarvo Legacy");
    case ZDerivativeCalculator::Averaging:
        return QStringLiteral("Averaging");
    case ZDerivativeCalculator::SavitzkyGolay:
        return QStringLiteral("Savitsky-Golay");
    case ZDerivativeCalculator::Vernier:
        return QStringLiteral("Vernier");
    case ZDerivativeCalculator::QuarvoCalculatorLegacy:
        return QStringLiteral("Quarvo Calculator Legacy");
    default:
        return QStringLiteral("unknown");
    }
}

void ZDerivativeCalculator::SetAlgorithm(int algorithm)
{
    if (algorithm == m_algorithm)
        return;
    m_algorithm = algorithm;
    Revalidate();
}

void ZDerivativeCalculator::SetOrder(int order)
{
    if (order == m_derivativeOrder)
        return;
    m_derivativeOrder = order;
    Revalidate();
}

void ZDerivativeCalculator::SetSpan(int span)
{
    if (span > 1)
        m_span = span;
    Revalidate();
}

void ZDerivativeCalculator::Revalidate()
{
    m_points.clear();
    m_span = ValidateDerivativeSpan(m_algorithm, m_span);
    m_points.reserve(m_span);
}

bool ZDerivativeCalculator::AddPoint(const QPointF& point, QPointF& out)
{
    m_points.append(point);
    const int held = static_cast<int>(m_points.size());
    int window = m_span;
    if (held < m_span) {
        if (!m_adaptive)
            return false;
        const bool oddSpan = m_span % 2 != 0;
        if ((held % 2 != 0) != oddSpan || held < (oddSpan ? 3 : 2))
            return false;
        window = held;
    }
    if (!ComputeWindow(m_points.constData() + (held - window), window, out))
        return false;
    if (held >= m_span)
        m_points.remove(0, held - m_span + 1);
    return true;
}

bool ZDerivativeCalculator::Flush(QPointF& out)
{
    const int needed = m_derivativeOrder == 2 ? 5 : 3;
    if (m_points.size() < needed)
        return false;
    m_points.removeFirst();
    const int span = m_span;
    m_span = static_cast<int>(m_points.size());
    const QPointF newest = m_points.takeLast();
    const bool computed = AddPoint(newest, out);
    m_span = span;
    return computed;
}

bool ZDerivativeCalculator::ComputeWindow(const QPointF* window, int count, QPointF& out) const
{
    // count is at least 2: spans are validated to 2 or more, partial windows
    // start at 2 points and Flush leaves at least 2.
    const int last = count - 1;
    const int middle = count / 2;
    const double spacing = (window[last].x() - window[0].x()) / last;
    double derivative = 0.0;
    switch (m_algorithm) {
    case Averaging: {
        // The middle point of an odd window belongs to both halves.
        const int leftEnd = count % 2 != 0 ? middle : middle - 1;
        const int halfCount = (count + 1) / 2;
        double left = 0.0;
        double right = 0.0;
        for (int i = 0; i <= leftEnd; ++i)
            left += window[i].y();
        for (int i = middle; i <= last; ++i)
            right += window[i].y();
        derivative = (right / halfCount - left / halfCount) / (spacing * middle);
        break;
    }
    case SavitzkyGolay: {
        if (!IsOddWithin(count, SavitzkyGolayMinimumWindow, SavitzkyGolayMaximumWindow))
            return false;
        const DerivativeWeights& weights = SavitzkyGolayDerivativeWeights(count);
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += weights[i] * window[i].y();
        derivative = sum / spacing;
        break;
    }
    case Vernier: {
        if (!IsOddWithin(count, VernierMinimumWindow, VernierMaximumWindow))
            return false;
        // The narrowest chord weighs most: chord k (1 = narrowest) by middle - k + 1.
        double sum = 0.0;
        for (int k = 1; k <= middle; ++k) {
            const QPointF& before = window[middle - k];
            const QPointF& after = window[middle + k];
            sum += (middle - k + 1) * (after.y() - before.y()) / (after.x() - before.x());
        }
        derivative = sum / (middle * (middle + 1) / 2.0);
        break;
    }
    case QuarvoCalculatorLegacy: {
        double moment = 0.0;
        double spread = 0.0;
        for (int i = 0; i < count; ++i) {
            const double dx = window[i].x() - window[middle].x();
            moment += dx * window[i].y();
            spread += dx * dx;
        }
        derivative = moment / spread;
        break;
    }
    default:
        derivative = (window[last].y() - window[0].y()) / (window[last].x() - window[0].x());
        break;
    }
    out = QPointF((window[0].x() + window[last].x()) / 2.0, derivative);
    return true;
}
