#pragma once

#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"

// The column statistics of a formula. The plain form counts every row and
// yields the running statistic at each; the single form counts rows with a
// usable value only and yields one point, replaced at every row.
class ZCalcStatisticTransform : public ZCalcAccumulatingTransform {
public:
    ZCalcStatisticTransform(int functionId, bool single) : ZCalcAccumulatingTransform(functionId), m_single(single) {}

    int Accumulate(const CalcPoint& point, CalcPoint& out) override;
    void ResetAccumulator() override;

protected:
    bool IsSingle() const { return m_single; }
    int Count() const { return m_count; }
    // Every row, counted or not.
    virtual void Observe(const ZDataValue&) {}
    virtual void Add(const ZDataValue& y) = 0;
    // The statistic once at least one row counted.
    virtual ZDataValue Output(const ZDataValue& y) const = 0;
    virtual void ResetStatistic() = 0;

private:
    bool m_single;
    int m_count = 0;
};

// min and max: the extreme stays empty until the first usable value.
class ZCalcExtremeTransform : public ZCalcStatisticTransform {
public:
    ZCalcExtremeTransform(int functionId, bool single, bool minimum)
        : ZCalcStatisticTransform(functionId, single), m_minimum(minimum) {}

protected:
    void Observe(const ZDataValue& y) override;
    void Add(const ZDataValue&) override {}
    ZDataValue Output(const ZDataValue& y) const override;
    void ResetStatistic() override { m_extreme = ZDataValue(); }

private:
    bool m_minimum;
    ZDataValue m_extreme;
};

class ZCalcMinimumTransform : public ZCalcExtremeTransform {
public:
    ZCalcMinimumTransform(int functionId, bool single) : ZCalcExtremeTransform(functionId, single, true) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
};

class ZCalcMaximumTransform : public ZCalcExtremeTransform {
public:
    ZCalcMaximumTransform(int functionId, bool single) : ZCalcExtremeTransform(functionId, single, false) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
};

// sum; an empty value empties the running sum until the next reset.
class ZCalcSumTransform : public ZCalcStatisticTransform {
public:
    using ZCalcStatisticTransform::ZCalcStatisticTransform;
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

protected:
    void Add(const ZDataValue& y) override { m_sum += y; }
    ZDataValue Output(const ZDataValue&) const override { return m_sum; }
    void ResetStatistic() override { m_sum = ZDataValue(0.0); }
    const ZDataValue& Sum() const { return m_sum; }

private:
    ZDataValue m_sum{0.0};
};

class ZCalcAverageTransform : public ZCalcSumTransform {
public:
    using ZCalcSumTransform::ZCalcSumTransform;
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

protected:
    ZDataValue Output(const ZDataValue&) const override { return Sum() / static_cast<double>(Count()); }
};

// The sample standard deviation, accumulated with Welford's method so that
// data with a large offset keep their precision.
class ZCalcStandardDeviationTransform : public ZCalcStatisticTransform {
public:
    using ZCalcStatisticTransform::ZCalcStatisticTransform;
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

protected:
    void Add(const ZDataValue& y) override;
    ZDataValue Output(const ZDataValue& y) const override;
    void ResetStatistic() override;

private:
    bool m_empty = false;  // an empty or imaginary value was counted
    quint32 m_flags = 0;
    double m_mean = 0.0;
    double m_squares = 0.0;  // sum of squared deviations from the mean
};

class ZCalcCountTransform : public ZCalcStatisticTransform {
public:
    using ZCalcStatisticTransform::ZCalcStatisticTransform;
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

protected:
    void Add(const ZDataValue&) override {}
    ZDataValue Output(const ZDataValue& y) const override;
    void ResetStatistic() override {}
};

// first(y): the value of row 0 at every row.
class ZCalcFirstTransform : public ZCalcAccumulatingTransform {
public:
    explicit ZCalcFirstTransform(int functionId) : ZCalcAccumulatingTransform(functionId) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

    bool GetRestartRow(int row, int& restartRow) const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;
    int Accumulate(const CalcPoint& point, CalcPoint& out) override;
    void ResetAccumulator() override;

private:
    bool m_hasValue = false;
    ZDataValue m_held;
};

// peakamp(period, y): half the peak-to-peak amplitude once per period of x.
class ZCalcPeakAmpTransform : public ZCalcAccumulatingTransform {
public:
    ZCalcPeakAmpTransform(int functionId, double period) : ZCalcAccumulatingTransform(functionId), m_period(period)
    {
        ResetRange();
    }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

    int Accumulate(const CalcPoint& point, CalcPoint& out) override;
    void ResetAccumulator() override;

private:
    void ResetRange();

    double m_period;
    double m_lastX = 0.0;
    ZDataValue m_low;
    ZDataValue m_high;
};

// chgfilter(threshold, y): passes a point only when it differs from the last
// passed one by more than the threshold.
class ZCalcChangeFilterTransform : public ZCalcAccumulatingTransform {
public:
    ZCalcChangeFilterTransform(int functionId, double threshold);
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

    int Accumulate(const CalcPoint& point, CalcPoint& out) override;
    void ResetAccumulator() override { m_hasLast = false; }

private:
    double m_constant;
    double m_threshold;
    bool m_hasLast = false;
    ZDataValue m_last;
};
