#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"

bool ZCalcFunctionBaseTransform::GetRestartRow(int, int&) const
{
    return false;
}

int ZCalcFunctionBaseTransform::EvaluateInContext(Evaluator*, ASTNode*, EvaluationContext*, const CalcPoint&,
                                                  CalcPoint&)
{
    return NoValue;
}

int ZCalcFunctionBaseTransform::EvaluateRowsOverReference(Evaluator&, ASTNode*, EvaluationContext&, int,
                                                          EvaluationResult*)
{
    return -1;
}

int ZCalcFunctionBaseTransform::EvaluateWithIndependent(int row, const ZDataValue&, const CalcPoint& point,
                                                        CalcPoint& out)
{
    return Evaluate(row, point, out);
}

bool RowSequence::Admit(int row, bool& restart)
{
    restart = row == 0;
    if (!restart && row != m_nextRow)
        return false;
    m_nextRow = row + 1;
    return true;
}

bool RowSequence::GetRestartRow(int row, int& restartRow) const
{
    if (m_nextRow <= 0 || row >= m_nextRow)
        return false;
    restartRow = 0;
    return true;
}

bool ZCalcAccumulatingTransform::GetRestartRow(int row, int& restartRow) const
{
    return m_sequence.GetRestartRow(row, restartRow);
}

int ZCalcAccumulatingTransform::Evaluate(int row, const CalcPoint& point, CalcPoint& out)
{
    bool restart = false;
    if (!m_sequence.Admit(row, restart))
        return OutOfSequence;
    if (restart)
        ResetAccumulator();
    return Accumulate(point, out);
}
