/*
 * Sorts values into bins of equal width and derives counts, modes and statistics from them. Bin
 * finds the extremes, lets FitRange widen the range and set the bin count, and then runs Count and
 * ComputeStatistics in that order, because the statistics read the counts. The range is kept from
 * one binning to the next until the width changes. A width that needs too many bins is exchanged
 * for the previous one before the binning is given up.
 */
#include "data/bundles/kinds/ZHistogramBins.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <cmath>
#include <limits>

namespace {

bool TakesPart(const ZDataValue& value)
{
    return (value.GetAttributes() & ZDataValue::Excluded) == 0;
}

}  // namespace

// The finite test turns away NaN and infinity, the comparison zero and negative widths. The
// divisions by the width rely on this.
bool ZHistogramBins::IsUsableWidth(double width)
{
    return std::isfinite(width) && width > 0.0;
}

bool ZHistogramBins::SetWidth(double width)
{
    if (!IsUsableWidth(width))
        return false;
    // Setting the same width again keeps the range and the previous width. Going from 1 to 0.5
    // forgets the range and remembers 1 as the fallback.
    if (width != m_width) {
        m_minimumSet = false;
        m_maximumSet = false;
        m_naturalFirstEdgeValid = false;
        m_previousWidth = m_width;
        m_width = width;
    }
    return true;
}

// Edges lie at odd multiples of half the width. With width 2, a minimum of 4.5 gives floor(5.5 /
// 2) * 2 - 1 = 3, and -4 gives 1 + floor(-5 / 2) * 2 = -5. The first test takes the bin around
// zero, so the minimum is never 0 further down.
double ZHistogramBins::NaturalFirstEdge(double minimum, double width)
{
    const double half = width / 2.0;
    if (-half < minimum && minimum < half)
        return -half;
    if (minimum > 0.0)
        return std::floor((minimum + half) / width) * width - half;
    return half + std::floor((minimum - half) / width) * width;
}

ZHistogramBins::Outcome ZHistogramBins::Bin(const QVector<ZDataValue>& values, const QVector<ZDataValue>& baseCounts,
                                            bool stacked)
{
    Outcome outcome;
    double minimum = std::numeric_limits<double>::max();
    // The negated maximum is needed because numeric_limits<double>::min() is the smallest positive
    // normal number, not the lowest value.
    double maximum = -std::numeric_limits<double>::max();
    bool anyNumber = false;
    for (const ZDataValue& value : values) {
        const double v = value.ToDouble();
        if (!TakesPart(value) || !std::isfinite(v))
            continue;
        anyNumber = true;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    if (!anyNumber) {
        // Clearing first leaves ComputeStatistics no bins to walk, so total stays 0 and no mode is
        // listed. The range itself is kept.
        Clear();
        ComputeStatistics(values);
        return outcome;
    }
    m_dataMinimum = minimum;
    m_dataMaximum = maximum;
    if (!FitRange(outcome)) {
        qWarning().noquote() << QStringLiteral("ZHistogramBins::Bin: width %1 needs too many bins; width %2 is kept")
                                    .arg(m_width)
                                    .arg(m_previousWidth);
        // Swaps the two widths and forgets the range, so the second attempt fits the data alone.
        // If both widths are equal nothing changes and that attempt fails too.
        SetWidth(m_previousWidth);
        if (!FitRange(outcome)) {
            outcome.tooManyBins = true;
            Clear();
            ComputeStatistics(values);
            return outcome;
        }
    }
    // Must follow FitRange: lowered any earlier, it would pull the first bin down to zero. Data
    // from 4.5 up with width 2 keeps its edge at 3 but reports a data minimum of 0.
    if (m_dataMinimum > 0.0)
        m_dataMinimum = 0.0;
    Count(values, baseCounts, stacked);
    ComputeStatistics(values);
    return outcome;
}

bool ZHistogramBins::FitRange(Outcome& outcome)
{
    const double edge = NaturalFirstEdge(m_dataMinimum, m_width);
    const bool lowers = !m_minimumSet || edge < m_minimum;
    const double first = lowers ? edge : m_minimum;
    const bool raises = !m_maximumSet || m_dataMaximum > m_maximum;
    const double last = raises ? m_dataMaximum : m_maximum;
    const double needed = std::ceil((last - first) / m_width);
    // Tested before any member is written, so Bin can retry after a refusal, and before the cast,
    // since converting a double too large for unsigned is undefined.
    if (!std::isfinite(needed) || needed > MaximumBinCount)
        return false;
    m_naturalFirstEdge = edge;
    m_naturalFirstEdgeValid = true;
    if (lowers) {
        m_minimum = edge;
        m_minimumSet = true;
        outcome.minimumLowered = true;
    }
    if (raises) {
        m_maximum = m_dataMaximum;
        m_maximumSet = true;
        outcome.maximumRaised = true;
    }
    // With width 2 and values from 4.5 to 9.5 the range starts at 3 and ceil(6.5 / 2) gives 4
    // bins. A single value lying on its edge needs 0 by this sum and still gets one bin.
    m_binCount = needed >= 1.0 ? static_cast<unsigned>(needed) : 1u;
    if (raises)
        m_rangeEnd = m_binCount * m_width + m_minimum;
    return true;
}

void ZHistogramBins::Clear()
{
    m_binCount = 0;
    m_counts.clear();
    m_largestCount = 0.0;
}

void ZHistogramBins::Count(const QVector<ZDataValue>& values, const QVector<ZDataValue>& baseCounts, bool stacked)
{
    m_counts.assign(m_binCount, 0);
    // Base counts are used for all bins or none: a list shorter than the bin count is ignored.
    const bool onBase = stacked && baseCounts.size() >= static_cast<int>(m_binCount);
    m_largestCount = 0.0;
    for (const ZDataValue& value : values) {
        if (!TakesPart(value))
            continue;
        // With a minimum of 3 and width 2, the value 8 gives 2.5 and falls into bin 2, which
        // covers 7 up to 9.
        const double j = std::trunc((value.ToDouble() - m_minimum) / m_width);
        // Also false for NaN.
        if (!(j >= 0.0 && j < m_binCount))
            continue;
        const auto bin = static_cast<unsigned>(j);
        const int count = ++m_counts[bin];
        // Bins that receive no value never get here, so their base counts do not affect the
        // largest height. A base of 4 under 3 values gives 7.
        const double height = onBase ? count + baseCounts[static_cast<int>(bin)].ToDouble() : count;
        m_largestCount = std::max(m_largestCount, height);
    }
}

void ZHistogramBins::ComputeStatistics(const QVector<ZDataValue>& values)
{
    Statistics statistics;
    int largest = 0;
    for (unsigned j = 0; j < m_binCount; ++j) {
        const int y = m_counts[j];
        statistics.total += y;
        // Counts of 0, 3, 1, 3 first list bin 0 as modal; the 3 discards it, and bins 1 and 3
        // remain with a modeCount of 2.
        if (y > largest) {
            statistics.modalEdges.clear();
            largest = y;
            statistics.modeCount = 0;
        }
        if (y == largest) {
            statistics.modalEdges.append(GetLeftEdge(j));
            ++statistics.modeCount;
        }
    }
    // Two passes: the deviation from the mean, not Q - S²/N, which loses all
    // precision for values with a large offset.
    double sum = 0.0;
    double squares = 0.0;
    for (const ZDataValue& value : values) {
        if (!TakesPart(value))
            continue;
        const double v = value.ToDouble();
        sum += v;
        squares += v * v;
        ++statistics.valueCount;
    }
    const int n = statistics.valueCount;
    if (n > 0) {
        statistics.mean = sum / n;
        statistics.rootMeanSquare = std::sqrt(squares / n);
    }
    // Dividing by n - 1 needs two values; a single one leaves the deviation at 0 and undefined.
    // For 2, 4 and 6 the mean is 4, the squared deviations add up to 8 and the result is sqrt(8 /
    // 2) = 2.
    if (n > 1) {
        double deviations = 0.0;
        for (const ZDataValue& value : values) {
            if (!TakesPart(value))
                continue;
            const double d = value.ToDouble() - statistics.mean;
            deviations += d * d;
        }
        statistics.deviationDefined = deviations > 0.0;
        statistics.standardDeviation = std::sqrt(deviations / (n - 1));
    }
    m_statistics = statistics;
}
