#pragma once

#include "data/calculator/evaluation/PointHistory.h"
#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"
#include "data/calculator/evaluation/ZDerivativeCalculator.h"

// The base of the kinds whose value at a row depends on a run of earlier
// rows, kept in a point history; fed from row 0 without gaps.
class ZCalcFunctionTransformWHP : public ZCalcFunctionBaseTransform {
public:
    ZCalcFunctionTransformWHP(int functionId, quint32 capacity);

    bool IsPerRun(const QUuid&) const override { return true; }
    bool IsAccumulating() const override { return false; }
    bool HistoryQueryA() const override { return true; }
    bool HistoryQueryB() const override { return true; }
    // Both reset at row 0 and refuse rows out of order.
    int EvaluateWithIndependent(int row, const ZDataValue& independentValue, const CalcPoint& point,
                                CalcPoint& out) override;
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

    // Without an independent value of their own, the kinds compute in AddPoint.
    virtual int AddWithIndependent(const ZDataValue& independentValue, const CalcPoint& point, CalcPoint& out);
    virtual int AddPoint(const CalcPoint& point, CalcPoint& out) = 0;
    virtual void ResetHistory() { m_history.Clear(); }

protected:
    PointHistory& History() { return m_history; }
    const PointHistory& History() const { return m_history; }

private:
    // False for a row out of order; resets at row 0.
    bool Admit(int row);

    PointHistory m_history;
    RowSequence m_sequence;
};

// integral(y, x): the running trapezoid sum over the x argument.
class ZCalcIntegralTransform : public ZCalcFunctionTransformWHP {
public:
    explicit ZCalcIntegralTransform(int functionId) : ZCalcFunctionTransformWHP(functionId, 2) {}
    bool NeedsIndependent() const override { return true; }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int AddWithIndependent(const ZDataValue& independentValue, const CalcPoint& point, CalcPoint& out) override;
    int AddPoint(const CalcPoint&, CalcPoint&) override { return OutOfRange; }
    void ResetHistory() override;

private:
    ZDataValue m_total{0.0};
};

// derivative(span, y, x): the averaging derivative over the last span rows,
// placed at the middle of the window.
class ZCalcDerivativeTransform : public ZCalcFunctionTransformWHP {
public:
    ZCalcDerivativeTransform(int functionId, int span);
    bool NeedsIndependent() const override { return true; }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int AddWithIndependent(const ZDataValue& independentValue, const CalcPoint& point, CalcPoint& out) override;
    int AddPoint(const CalcPoint&, CalcPoint&) override { return OutOfRange; }
    void ResetHistory() override;

private:
    int m_span;
    ZDerivativeCalculator m_calculator;
};

// previous(n, y): the value n rows back; diff(n, y): the change over n rows.
class ZCalcPreviousTransform : public ZCalcFunctionTransformWHP {
public:
    ZCalcPreviousTransform(int functionId, int n, bool difference)
        : ZCalcFunctionTransformWHP(functionId, static_cast<quint32>(n) + 1), m_n(n), m_difference(difference) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int AddPoint(const CalcPoint& point, CalcPoint& out) override;

private:
    int m_n;
    bool m_difference;
};

// avgfilter(n, y): the mean of consecutive blocks of n rows.
class ZCalcAverageFilterTransform : public ZCalcFunctionTransformWHP {
public:
    ZCalcAverageFilterTransform(int functionId, int n)
        : ZCalcFunctionTransformWHP(functionId, static_cast<quint32>(n)), m_n(n) {}
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int AddPoint(const CalcPoint& point, CalcPoint& out) override;

private:
    int m_n;
};

// period(upper, lower, window, y) and amplitude(...): once per detected
// cycle, the distance of two maxima above the upper threshold separated by a
// dip below the lower one, or the second maximum's height above the mean.
class ZCalcWaveTransform : public ZCalcFunctionTransformWHP {
public:
    ZCalcWaveTransform(int functionId, double upper, double lower, double window);
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;
    int AddPoint(const CalcPoint& point, CalcPoint& out) override;

private:
    bool FindCycle(const ZDataValue& low, const ZDataValue& high, CalcPoint& out);
    ZDataValue CycleValue(quint32 start, quint32 peak) const;

    double m_upper;
    double m_lower;
    double m_window;
    double m_firstX = 0.0;
};
