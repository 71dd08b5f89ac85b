#pragma once

#include "data/calculator/evaluation/SmoothingFilter.h"
#include "data/calculator/evaluation/SmoothingValueWindow.h"
#include "data/calculator/evaluation/ZCalcFunctionBaseTransform.h"

// smooth(points, y): the Savitzky-Golay smoothing of the data argument over
// the rows around the current one. It evaluates the argument at the
// neighbouring rows itself and keeps the values of the current window, so
// moving one row on reads one new row.
class ZCalcSmoothTransform final : public ZCalcFunctionBaseTransform {
public:
    ZCalcSmoothTransform(int functionId, int points);

    // False when the filter refused the window size.
    bool IsConfigured() const { return m_configured; }

    bool IsPerRun(const QUuid&) const override { return true; }
    bool IsAccumulating() const override { return false; }
    bool HistoryQueryA() const override { return false; }
    bool HistoryQueryB() const override { return false; }
    bool NeedsContext() const override { return true; }
    std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const override;

    int EvaluateInContext(Evaluator* evaluator, ASTNode* dataNode, EvaluationContext* context,
                          const CalcPoint& point, CalcPoint& out) override;
    // Not used by the evaluator: passes the point through.
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;
    // Row after row through the same step as EvaluateInContext, without a
    // call per row.
    int EvaluateRowsOverReference(Evaluator& evaluator, ASTNode* dataNode, EvaluationContext& context, int count,
                                  EvaluationResult* results) override;

private:
    // EvaluateInContext once its arguments are known to be there.
    int SmoothRow(Evaluator& evaluator, ASTNode* dataNode, EvaluationContext& context, const CalcPoint& point,
                  CalcPoint& out);
    // Reads the rows first..last that the window still lacks; false when
    // the calculation was stopped meanwhile.
    bool FillWindow(Evaluator& evaluator, ASTNode* dataNode, const EvaluationContext& context, int first, int last);

    int m_points;
    bool m_configured = false;
    SmoothingValueWindow m_values;
    SmoothingFilter m_filter;
};
