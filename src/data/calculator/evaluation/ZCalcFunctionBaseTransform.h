#pragma once

#include <QtCore/QUuid>

#include <memory>

#include "data/calculator/evaluation/EvaluationContext.h"

struct ASTNode;
class Evaluator;

// The base of every transform: the object that computes a call of a
// transform function (min, integral, smooth, filter ...) from the points of
// a column fed one row after the other. Answers are EvaluationStatus codes.
class ZCalcFunctionBaseTransform {
public:
    explicit ZCalcFunctionBaseTransform(int functionId) : m_functionId(functionId) {}
    virtual ~ZCalcFunctionBaseTransform() = default;
    ZCalcFunctionBaseTransform(const ZCalcFunctionBaseTransform&) = delete;
    ZCalcFunctionBaseTransform& operator=(const ZCalcFunctionBaseTransform&) = delete;

    // Whether each run needs an instance of its own.
    virtual bool IsPerRun(const QUuid& runId) const = 0;
    virtual bool IsAccumulating() const = 0;
    // Both true exactly for the kinds that keep a point history.
    virtual bool HistoryQueryA() const = 0;
    virtual bool HistoryQueryB() const = 0;
    // The output at a row depends on that row alone.
    virtual bool IsPointwise() const { return false; }
    // The evaluator must call EvaluateInContext.
    virtual bool NeedsContext() const { return false; }
    // The evaluator must call EvaluateWithIndependent.
    virtual bool NeedsIndependent() const { return false; }
    // True, with the row to recompute from, when evaluating row would
    // otherwise be refused or wrong.
    virtual bool GetRestartRow(int row, int& restartRow) const;
    // A new instance with the construction parameters and fresh state.
    virtual std::unique_ptr<ZCalcFunctionBaseTransform> Clone() const = 0;

    virtual int EvaluateInContext(Evaluator* evaluator, ASTNode* dataNode, EvaluationContext* context,
                                  const CalcPoint& point, CalcPoint& out);
    virtual int EvaluateWithIndependent(int row, const ZDataValue& independentValue, const CalcPoint& point,
                                        CalcPoint& out);
    virtual int Evaluate(int row, const CalcPoint& point, CalcPoint& out) = 0;
    // For a call that is the whole formula, over the bound data reference
    // dataNode: count rows from context.row on into results, as the
    // evaluator gives them row after row (Evaluator::RunTransformOverRows),
    // or -1, touching nothing, to leave them to it. The default leaves them.
    virtual int EvaluateRowsOverReference(Evaluator& evaluator, ASTNode* dataNode, EvaluationContext& context,
                                          int count, EvaluationResult* results);

    int FunctionId() const { return m_functionId; }

private:
    int m_functionId;
};

// Which rows a sequential transform accepts: row 0 at any time (it
// restarts), otherwise only the row after the last one.
class RowSequence {
public:
    // False, with nothing changed, for a row out of order; restart is true
    // for row 0.
    bool Admit(int row, bool& restart);
    // Restart rule of the accumulating kinds: row 0 when a row at or past
    // this one has been accumulated.
    bool GetRestartRow(int row, int& restartRow) const;

private:
    int m_nextRow = 0;
};

// The kinds that accumulate over the rows in order.
class ZCalcAccumulatingTransform : public ZCalcFunctionBaseTransform {
public:
    using ZCalcFunctionBaseTransform::ZCalcFunctionBaseTransform;

    bool IsPerRun(const QUuid&) const override { return true; }
    bool IsAccumulating() const override { return true; }
    bool HistoryQueryA() const override { return false; }
    bool HistoryQueryB() const override { return false; }
    bool GetRestartRow(int row, int& restartRow) const override;
    // Resets at row 0, refuses rows out of order, else accumulates.
    int Evaluate(int row, const CalcPoint& point, CalcPoint& out) override;

    virtual int Accumulate(const CalcPoint& point, CalcPoint& out) = 0;
    virtual void ResetAccumulator() = 0;

private:
    RowSequence m_sequence;
};

// The kinds that look at each row by itself, shared by all runs.
class ZCalcPlainTransform : public ZCalcFunctionBaseTransform {
public:
    using ZCalcFunctionBaseTransform::ZCalcFunctionBaseTransform;

    bool IsPerRun(const QUuid&) const override { return false; }
    bool IsAccumulating() const override { return false; }
    bool HistoryQueryA() const override { return false; }
    bool HistoryQueryB() const override { return false; }
};
