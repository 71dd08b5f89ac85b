#pragma once

#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"

// The transforms that look at one row at a time, without sequencing; one
// instance serves all runs.

// timeof(y): the row's x as its value.
class ZCalcTimeofTransform : public ZCalcPlainTransform {
public:
    using ZCalcPlainTransform::ZCalcPlainTransform;
    bool IsPointwise() const override { return true; }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;
};

// inrange(low, high, y): 1 inside the range (within tolerance), 0 outside.
class ZCalcInRangeTransform : public ZCalcPlainTransform {
public:
    ZCalcInRangeTransform(int functionId, double low, double high)
        : ZCalcPlainTransform(functionId), m_low(low), m_high(high) {}
    bool IsPointwise() const override { return true; }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

private:
    ZDataValue m_low;
    ZDataValue m_high;
};

// limit(low, high, y) clamps to the range; filter(low, high, y) drops the
// rows outside it.
class ZCalcFilterTransform : public ZCalcPlainTransform {
public:
    ZCalcFilterTransform(int functionId, double low, double high, bool drop)
        : ZCalcPlainTransform(functionId), m_drop(drop), m_low(low), m_high(high) {}
    bool IsPointwise() const override { return !m_drop; }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

private:
    bool m_drop;
    ZDataValue m_low;
    ZDataValue m_high;
};

// timefilter(start, y): the rows from x = start on, with x counted from start.
class ZCalcTimeFilterTransform : public ZCalcPlainTransform {
public:
    ZCalcTimeFilterTransform(int functionId, double start) : ZCalcPlainTransform(functionId), m_start(start) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

private:
    ZDataValue m_start;
};

// timeAtValue(y, value): the x of the rows whose y is the value within a
// relative 1e-5.
class ZCalcTimeAtValueTransform : public ZCalcPlainTransform {
public:
    ZCalcTimeAtValueTransform(int functionId, double target) : ZCalcPlainTransform(functionId), m_target(target) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

private:
    double m_target;
};

// valueAt(n, y) and timeAt(n, y): one point, at row n - 1 (n counted from 1).
class ZCalcIndexedTransform : public ZCalcPlainTransform {
public:
    ZCalcIndexedTransform(int functionId, bool takesValue, double n)
        : ZCalcPlainTransform(functionId), m_takesValue(takesValue), m_n(n), m_index(n - 1.0) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

private:
    bool m_takesValue;
    bool m_hasValue = false;
    double m_n;
    double m_index;
    ZDataValue m_held;
};

// finalValue(y): one point that follows the last row evaluated in order.
class ZCalcFinalValueTransform : public ZCalcPlainTransform {
public:
    using ZCalcPlainTransform::ZCalcPlainTransform;
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

private:
    int m_nextRow = 0;
    ZDataValue m_heldX{0.0};
    ZDataValue m_heldY{0.0};
};
