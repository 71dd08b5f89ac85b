#include "data/calculator/evaluation/ZCalcSmoothTransform.h"

#include <algorithm>

#include "data/calculator/evaluation/Evaluator.h"

ZCalcSmoothTransform::ZCalcSmoothTransform(int functionId, int points)
    : ZCalcFunctionBaseTransform(functionId), m_points(points)
{
    m_configured = m_filter.Configure(static_cast<unsigned>(points | 1), SmoothingFilter::SavitzkyGolay);
    m_values.Reset(points | 1);
}

std::unique_ptr<ZCalcFunctionBaseTransform> ZCalcSmoothTransform::Clone() const
{
    return std::make_unique<ZCalcSmoothTransform>(FunctionId(), m_points);
}

int ZCalcSmoothTransform::Evaluate(int row, const CalcPoint& point, CalcPoint& out)
{
    if (row == 0)
        m_values.Clear();
    out = point;
    return Ok;
}

inline int ZCalcSmoothTransform::SmoothRow(Evaluator& evaluator, ASTNode* dataNode, EvaluationContext& context,
                                           const CalcPoint& point, CalcPoint& out)
{
    const int count = Evaluator::GetRowCount(context);
    const auto rows = static_cast<unsigned>(std::max(count, 0));
    if (m_filter.FitToCount(rows))
        m_values.Clear();
    int left = 0;
    int right = 0;
    CopyValue(point.x, out.x);
    CopyValue(point.y, out.y);
    if (context.row < 0 || !m_filter.GetWindowAt(static_cast<unsigned>(context.row), rows, left, right))
        return Ok;
    int first = context.row - left;
    int last = context.row + right;
    bool evaluate = false;
    if (!m_values.PlanRange(first, last, evaluate)) {
        m_values.Clear();
        return Ok;
    }
    if (evaluate && !FillWindow(evaluator, dataNode, context, first, last)) {
        m_values.Clear();
        return NoValue;
    }
    CopyValue(m_filter.SmoothAt(static_cast<unsigned>(context.row), left, right, m_values), out.y);
    return Ok;
}

int ZCalcSmoothTransform::EvaluateInContext(Evaluator* evaluator, ASTNode* dataNode, EvaluationContext* context,
                                            const CalcPoint& point, CalcPoint& out)
{
    if (!evaluator || !dataNode || !context)
        return NoValue;
    return SmoothRow(*evaluator, dataNode, *context, point, out);
}

int ZCalcSmoothTransform::EvaluateRowsOverReference(Evaluator& evaluator, ASTNode* dataNode,
                                                    EvaluationContext& context, int count, EvaluationResult* results)
{
    if (!dataNode || !Evaluator::IsBoundDataReference(dataNode))
        return -1;
    return Evaluator::ForEachRowOverReference(dataNode, context, count, results,
                                              [&](const CalcPoint& point, ZDataValue& value) {
                                                  CalcPoint out;
                                                  const int status = SmoothRow(evaluator, dataNode, context, point, out);
                                                  value = ZDataValue(0.0);
                                                  Evaluator::TakeTransformOutput(status, out, context, value);
                                              });
}

bool ZCalcSmoothTransform::FillWindow(Evaluator& evaluator, ASTNode* dataNode, const EvaluationContext& context,
                                      int first, int last)
{
    // A plain data reference is read straight, as its walk would read it:
    // such a read never changes the status.
    if (Evaluator::IsBoundDataReference(dataNode)) {
        for (int row = first; row <= last; ++row) {
            if (context.StopRequested())
                return false;
            ZDataValue value(0.0);
            if (context.IsRunning()) {
                Evaluator::ReadBoundReference(dataNode, context, row, value);
                KeepPendingFlagOf(value);
            }
            m_values.AppendValue(row, value);
        }
        return true;
    }
    // One copy serves all rows: once its status turns to an error the
    // remaining rows read 0, and the current row's status stays untouched.
    EvaluationContext neighbour = context;
    for (int row = first; row <= last; ++row) {
        if (context.StopRequested())
            return false;
        neighbour.row = row;
        m_values.AppendValue(row, evaluator.EvaluateSubtree(dataNode, neighbour));
    }
    return true;
}
