#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "data/bundles/kinds/IDataBundle2D.h"

#include <QtCore/QVector>

class ZDataValue;

namespace ZData {

// A new edge of the bin range: the left edge of bin 0 or the largest value
// the bins must reach.
class ZHistogramRangeEventArgs : public ZEventArgs {
public:
    explicit ZHistogramRangeEventArgs(double edge) : value(edge) {}

    double value;
};

// The face of a bundle that counts the values of one column into bins of
// equal width: output 0 holds the left edge of each bin, output 1 its count.
// Display modes: 0 grouped bars (several histograms side by side in each
// bin), 1 plain bars, 2 stacked bars on base counts the owner gives. Setters
// bin nothing; the owner calls Rebin when it wants the bars rebuilt.
class IDataBundleHistogram : public virtual IDataBundle2D {
public:
    static constexpr int GroupedBars = 0;
    static constexpr int PlainBars = 1;
    static constexpr int StackedBars = 2;

    // A binning lowered the left edge of bin 0, or set it for the first time.
    ZEvent<IDataBundleHistogram&, ZHistogramRangeEventArgs&> MinimumBinValueChanged;
    // A binning raised the maximum the bins reach, or set it first.
    ZEvent<IDataBundleHistogram&, ZHistogramRangeEventArgs&> MaximumBinValueChanged;

    virtual double GetBinWidth() = 0;
    // Another width forgets the bin range. A width that is not a finite
    // number above 0 is refused and the current one kept.
    virtual void SetBinWidth(double width) = 0;
    virtual int GetBinMode() = 0;
    // Also drops the base counts.
    virtual void SetBinMode(int mode) = 0;
    virtual void SetBaseCounts(const QVector<ZDataValue>& counts) = 0;
    // x is the bin's left edge plus 1.0 (not half a width); 2 for a bin
    // past the end.
    virtual int GetBinPoint(unsigned bin, ZDataValue& x, ZDataValue& count) = 0;
    virtual void SetBarGroup(int count, int index) = 0;
    virtual void ClearBaseCounts() = 0;
    virtual void ReservedNoOp() = 0;
    virtual void SetMinimumBinValue(double value) = 0;
    virtual void SetMaximumBinValue(double value) = 0;
    // The right edge of the last bin as computed when the maximum last grew.
    virtual double GetRangeEnd() = 0;
    virtual double GetMaximumBinValue() = 0;
    virtual double GetMinimumBinValue() = 0;
    virtual double GetDataMaximum() = 0;
    virtual double GetDataMinimum() = 0;
    // Freezes the outputs: data changes are passed on, nothing is counted.
    virtual void SetDoNotBinData(bool doNotBin) = 0;
    virtual bool GetDoNotBinData() = 0;
    // Divisor of normalised heights in stacked mode.
    virtual void SetNormalizationDivisor(double divisor) = 0;
    virtual double GetNormalizationDivisor() = 0;
    virtual bool IsNaturalFirstEdgeValid() = 0;
    virtual double GetNaturalFirstEdge() = 0;
    virtual bool IsMaximumBinValueSet() = 0;
    // Bins again, unless a binning is running.
    virtual void Rebin() = 0;
    virtual bool GetPointsAtBarTops() = 0;
    virtual void SetPointsAtBarTops(bool atTops) = 0;
    // The points at which bars are drawn: the bar middles, or in stacked
    // mode with atTops the bar tops.
    virtual int GetBarPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys,
                             const bool& atTops) = 0;
    // Left edges and the stacked heights, never normalised.
    virtual int GetStackedPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs,
                                 QVector<ZDataValue>& ys) = 0;
    // Heights relative to the total count (stacked: to the divisor); raises
    // data changed, bins nothing.
    virtual void SetNormalization(bool normalized) = 0;
    virtual bool GetNormalization() = 0;
};

}  // namespace ZData
