#include "data/calculator/evaluation/ZCalcPointwiseTransforms.h"

#include <cmath>

namespace {

constexpr double kRelativeMatch = 1e-5;

}  // namespace

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcTimeofTransform::Clone() const
{
    return std::make_unique<ZCalcTimeofTransform>(FunctionId());
}

int ZCalcTimeofTransform::Evaluate(int, const CalcPoint& point, CalcPoint& out)
{
    out = {point.x, point.x};
    return Ok;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcInRangeTransform::Clone() const
{
    return std::make_unique<ZCalcInRangeTransform>(FunctionId(), m_low.GetStoredValue(), m_high.GetStoredValue());
}

int ZCalcInRangeTransform::Evaluate(int, const CalcPoint& point, CalcPoint& out)
{
    out = point;
    if (point.y.IsValid())
        out.y = ZDataValue(point.y < m_low || point.y > m_high ? 0.0 : 1.0);
    return Ok;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcFilterTransform::Clone() const
{
    return std::make_unique<ZCalcFilterTransform>(FunctionId(), m_low.GetStoredValue(), m_high.GetStoredValue(),
                                                  m_drop);
}

int ZCalcFilterTransform::Evaluate(int, const CalcPoint& point, CalcPoint& out)
{
    out = point;
    if (!point.y.IsValid())
        return Ok;
    const ZDataValue* bound = point.y < m_low ? &m_low : point.y > m_high ? &m_high : nullptr;
    if (!bound)
        return Ok;
    if (m_drop)
        return NoValue;
    out.y = bound->GetStoredValue();
    return Ok;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcTimeFilterTransform::Clone() const
{
    return std::make_unique<ZCalcTimeFilterTransform>(FunctionId(), m_start.GetStoredValue());
}

int ZCalcTimeFilterTransform::Evaluate(int, const CalcPoint& point, CalcPoint& out)
{
    if (!(point.x >= m_start))
        return NoValue;
    out = {point.x - m_start, point.y};
    return Ok;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcTimeAtValueTransform::Clone() const
{
    return std::make_unique<ZCalcTimeAtValueTransform>(FunctionId(), m_target);
}

int ZCalcTimeAtValueTransform::Evaluate(int, const CalcPoint& point, CalcPoint& out)
{
    if (!point.y.IsValid() ||
        std::fabs(m_target - point.y.GetStoredValue()) > std::fabs(m_target * kRelativeMatch))
        return NoValue;
    out = {point.x, point.x};
    return Ok;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcIndexedTransform::Clone() const
{
    return std::make_unique<ZCalcIndexedTransform>(FunctionId(), m_takesValue, m_n);
}

int ZCalcIndexedTransform::Evaluate(int row, const CalcPoint& point, CalcPoint& out)
{
    if (row == 0 && !m_hasValue)
        m_held = ZDataValue();
    if (m_index != row)
        return NoValue;
    m_hasValue = true;
    m_held = m_takesValue ? point.y : point.x;
    out = {point.x, m_held};
    return Ok;
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcFinalValueTransform::Clone() const
{
    return std::make_unique<ZCalcFinalValueTransform>(FunctionId());
}

int ZCalcFinalValueTransform::Evaluate(int row, const CalcPoint& point, CalcPoint& out)
{
    if (row == 0 || row >= m_nextRow) {
        m_heldX = point.x;
        m_heldY = point.y;
    }
    out = {m_heldX, m_heldY};
    m_nextRow = row + 1;
    return SingleValue;
}
