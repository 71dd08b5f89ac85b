#pragma once

#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <vector>

// The counting behind a histogram: bins of one width whose natural left
// edges lie halfway between multiples of the width, a bin range that only
// widens from one binning to the next (until the width or the minimum is
// set again), the counts and the statistics of the values counted. Excluded
// values take part in nothing; values that are not finite numbers are not
// counted and move no extreme.
class ZHistogramBins {
public:
    // More bins than a storage can hold are refused.
    static constexpr double MaximumBinCount = 50000000.0;

    // What one binning changed of the range.
    struct Outcome {
        bool minimumLowered = false;
        bool maximumRaised = false;
        // The values needed more bins than allowed; nothing was counted.
        bool tooManyBins = false;
    };

    // The statistics of the last binning.
    struct Statistics {
        double total = 0.0;
        // Left edges of the bins with the largest count.
        QVector<double> modalEdges;
        int modeCount = 0;
        // Values counted into the sums (not excluded).
        int valueCount = 0;
        double mean = 0.0;
        double rootMeanSquare = 0.0;
        double standardDeviation = 0.0;
        bool deviationDefined = false;
    };

    // A width that fits: a finite number above 0.
    static bool IsUsableWidth(double width);

    double GetWidth() const { return m_width; }
    // Another width forgets the range; an unusable one is refused (false).
    // A width under which the values would need more bins than allowed is
    // given up at the next binning for the width it replaced.
    bool SetWidth(double width);
    void SetMinimum(double value)
    {
        m_minimum = value;
        m_minimumSet = true;
    }
    void SetMaximum(double value) { m_maximum = value; }

    // Counts the values. In stacked mode with base counts for every bin the
    // largest count reported is the largest stacked height.
    Outcome Bin(const QVector<ZDataValue>& values, const QVector<ZDataValue>& baseCounts, bool stacked);

    unsigned GetBinCount() const { return m_binCount; }
    const std::vector<int>& GetCounts() const { return m_counts; }
    double GetLeftEdge(unsigned bin) const { return bin * m_width + m_minimum; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    bool IsMaximumSet() const { return m_maximumSet; }
    double GetRangeEnd() const { return m_rangeEnd; }
    double GetDataMinimum() const { return m_dataMinimum; }
    double GetDataMaximum() const { return m_dataMaximum; }
    bool IsNaturalFirstEdgeValid() const { return m_naturalFirstEdgeValid; }
    double GetNaturalFirstEdge() const { return m_naturalFirstEdge; }
    // The largest count (or stacked height) of the last binning.
    double GetLargestCount() const { return m_largestCount; }
    const Statistics& GetStatistics() const { return m_statistics; }

    // The largest edge (k + 1/2) x width, k an integer, not above the value.
    static double NaturalFirstEdge(double minimum, double width);

private:
    void Clear();
    // Range and bin count from the data extremes; false when the range needs
    // more bins than allowed (nothing changed then).
    bool FitRange(Outcome& outcome);
    void Count(const QVector<ZDataValue>& values, const QVector<ZDataValue>& baseCounts, bool stacked);
    void ComputeStatistics(const QVector<ZDataValue>& values);

    double m_width = 1.0;
    // The width before the last change; binning falls back on it.
    double m_previousWidth = 1.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    bool m_minimumSet = false;
    bool m_maximumSet = false;
    double m_dataMinimum = 0.0;
    double m_dataMaximum = 0.0;
    double m_rangeEnd = 0.0;
    double m_naturalFirstEdge = 0.0;
    bool m_naturalFirstEdgeValid = false;
    unsigned m_binCount = 0;
    std::vector<int> m_counts;
    double m_largestCount = 0.0;
    Statistics m_statistics;
};
