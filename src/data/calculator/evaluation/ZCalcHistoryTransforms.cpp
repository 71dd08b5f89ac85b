#include "data/calculator/evaluation/ZCalcHistoryTransforms.h"

#include <QtCore/QPointF>

#include <algorithm>
#include <limits>

namespace {

constexpr double kHistoryLargest = std::numeric_limits<double>::max();
constexpr int kPeriodFunctionId = 44;  // amplitude is 45

double ClampFinite(double value)
{
    return std::clamp(value, -kHistoryLargest, kHistoryLargest);
}

}  // namespace

// ---- Sequencing base ----

ZCalcFunctionTransformWHP::ZCalcFunctionTransformWHP(int functionId, quint32 capacity)
    : ZCalcFunctionBaseTransform(functionId)
{
    m_history.SetCapacity(capacity);
}

bool ZCalcFunctionTransformWHP::Admit(int row)
{
    bool restart = false;
    if (!m_sequence.Admit(row, restart))
        return false;
    if (restart)
        ResetHistory();
    return true;
}

int ZCalcFunctionTransformWHP::EvaluateWithIndependent(int row, const ZDataValue& independentValue,
                                                       const CalcPoint& point, CalcPoint& out)
{
    return Admit(row) ? AddWithIndependent(independentValue, point, out) : OutOfSequence;
}

int ZCalcFunctionTransformWHP::Evaluate(int row, const CalcPoint& point, CalcPoint& out)
{
    return Admit(row) ? AddPoint(point, out) : OutOfSequence;
}

int ZCalcFunctionTransformWHP::AddWithIndependent(const ZDataValue&, const CalcPoint& point, CalcPoint& out)
{
    return AddPoint(point, out);
}

// ---- integral ----

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcIntegralTransform::Clone() const
{
    return std::make_unique<ZCalcIntegralTransform>(FunctionId());
}

int ZCalcIntegralTransform::AddWithIndependent(const ZDataValue& w, const CalcPoint& point, CalcPoint& out)
{
    History().AppendWithIndependent(point, w);
    if (History().Size() < 2)
        return NoValue;
    const TransformPoint& previous = History().At(0);
    out.x = (previous.independent + w) / 2.0;
    m_total += ((point.x - previous.x) * (point.y + previous.y)) / 2.0;
    out.y = m_total;
    return Ok;
}

void ZCalcIntegralTransform::ResetHistory()
{
    ZCalcFunctionTransformWHP::ResetHistory();
    m_total = ZDataValue(0.0);
}

// ---- derivative ----

ZCalcDerivativeTransform::ZCalcDerivativeTransform(int functionId, int span)
    : ZCalcFunctionTransformWHP(functionId, static_cast<quint32>(span)), m_span(span)
{
    m_calculator.SetAlgorithm(ZDerivativeCalculator::Averaging);
    m_calculator.SetSpan(span);
    m_calculator.SetAdaptive(false);
    m_calculator.Revalidate();
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcDerivativeTransform::Clone() const
{
    return std::make_unique<ZCalcDerivativeTransform>(FunctionId(), m_span);
}

int ZCalcDerivativeTransform::AddWithIndependent(const ZDataValue& w, const CalcPoint& point, CalcPoint& out)
{
    const bool full = History().AppendWithIndependent(point, w);
    QPointF derivative;
    const bool delivered = m_calculator.AddPoint(
        QPointF(ClampFinite(point.x.ToDouble()), ClampFinite(point.y.ToDouble())), derivative);
    if (!delivered || !full || History().Size() == 0)
        return NoValue;
    out.y = KeepPendingFlag(ZDataValue(History().CombinedFlags(), derivative.y()));
    out.x = (History().At(0).independent + w) / 2.0;
    return Ok;
}

void ZCalcDerivativeTransform::ResetHistory()
{
    ZCalcFunctionTransformWHP::ResetHistory();
    m_calculator.Revalidate();
}

// ---- previous and diff ----

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcPreviousTransform::Clone() const
{
    return std::make_unique<ZCalcPreviousTransform>(FunctionId(), m_n, m_difference);
}

int ZCalcPreviousTransform::AddPoint(const CalcPoint& point, CalcPoint& out)
{
    if (!History().Append(point))
        return NoValue;
    const TransformPoint& oldest = History().At(0);
    out = {point.x, m_difference ? point.y - oldest.y : oldest.y};
    return Ok;
}

// ---- avgfilter ----

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcAverageFilterTransform::Clone() const
{
    return std::make_unique<ZCalcAverageFilterTransform>(FunctionId(), m_n);
}

int ZCalcAverageFilterTransform::AddPoint(const CalcPoint& point, CalcPoint& out)
{
    History().Append(point);
    if (History().Size() < static_cast<quint32>(m_n) || History().Size() == 0)
        return NoValue;
    ZDataValue sum = point.y;
    for (quint32 i = 0; i + 1 < History().Size(); ++i)
        sum += History().At(i).y;
    out = {(point.x + History().At(0).x) / 2.0, sum / static_cast<double>(m_n)};
    ResetHistory();
    return Ok;
}

// ---- period and amplitude ----

ZCalcWaveTransform::ZCalcWaveTransform(int functionId, double upper, double lower, double window)
    : ZCalcFunctionTransformWHP(functionId, 0), m_upper(upper), m_lower(lower), m_window(window)
{
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcWaveTransform::Clone() const
{
    return std::make_unique<ZCalcWaveTransform>(FunctionId(), m_upper, m_lower, m_window);
}

int ZCalcWaveTransform::AddPoint(const CalcPoint& point, CalcPoint& out)
{
    const quint32 before = History().Size();
    History().AppendGrowing(point);
    const double x = point.x.ToDouble();
    if (before == 0) {
        m_firstX = x;
        return NoValue;
    }
    if (m_window > x - m_firstX)
        return NoValue;
    ZDataValue low = point.y;
    ZDataValue high = point.y;
    TransformPoint older;
    for (quint32 k = 1; k <= before && History().GetRecent(k, older); ++k) {
        if (older.y < low)
            low = older.y;
        if (older.y > high)
            high = older.y;
        if (x - older.x.ToDouble() > m_window)
            break;
    }
    const ZDataValue span = high - low;
    return FindCycle(KeepPendingFlag(low + span * (m_lower / 100.0)),
                     KeepPendingFlag(high - span * (m_upper / 100.0)), out)
               ? Ok
               : NoValue;
}

bool ZCalcWaveTransform::FindCycle(const ZDataValue& low, const ZDataValue& high, CalcPoint& out)
{
    enum State { NotStarted, Started, Crossed, SecondPeak };
    State state = NotStarted;
    quint32 start = 0;
    quint32 peak = 0;
    for (quint32 i = 0; i < History().Size(); ++i) {
        const ZDataValue y = History().At(i).y;
        switch (state) {
        case NotStarted:
            if (y > high) {
                start = i;
                state = Started;
            }
            break;
        case Started:
            if (y < low)
                state = Crossed;
            else if (y > high && y > History().At(start).y)
                start = i;
            break;
        case Crossed:
            if (y > high) {
                peak = i;
                state = SecondPeak;
            }
            break;
        case SecondPeak:
            if (y > History().At(peak).y)
                peak = i;
            if (y < high) {
                const TransformPoint peakPoint = History().At(peak);
                out = {peakPoint.x, KeepPendingFlag(CycleValue(start, peak))};
                History().EraseBefore(peak);
                i -= peak;
                start = 0;
                peak = 0;
                if (peakPoint.x.ToDouble() > m_window)
                    return true;
            }
            break;
        }
    }
    return false;
}

ZDataValue ZCalcWaveTransform::CycleValue(quint32 start, quint32 peak) const
{
    const TransformPoint& peakPoint = History().At(peak);
    if (FunctionId() == kPeriodFunctionId)
        return peakPoint.x - History().At(start).x;
    double sum = 0.0;
    int count = 0;
    for (quint32 i = start; i <= peak; ++i) {
        const ZDataValue& y = History().At(i).y;
        if (y.IsValid()) {
            sum += y.GetStoredValue();
            ++count;
        }
    }
    return peakPoint.y - (count > 0 ? sum / count : 0.0);
}
