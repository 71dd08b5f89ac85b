#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <memory>
#include <mutex>

#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/values/ZDataValue.h"

struct ASTNode;
struct TransformBinding;

namespace ZData {
class IAlignedRowSource;
class IDataSource;
}  // namespace ZData

// Serialises everything that reads or writes one formula tree: calculation
// threads evaluate it row by row while the data-engine thread re-checks,
// re-binds, renames or prints it. Recursive, because a change of the tree
// evaluates it once as a constant under the same lock.
using FormulaLock = std::recursive_mutex;
using FormulaGuard = std::lock_guard<FormulaLock>;

// What every formula that drives a column has: a syntax tree, the target
// column, an evaluator and the inputs it reads, and the three ways to
// evaluate it. The tree is evaluated under the formula's lock.
class ZCalcBaseExpression {
public:
    ZCalcBaseExpression(const ZCalcBaseExpression&) = delete;
    ZCalcBaseExpression& operator=(const ZCalcBaseExpression&) = delete;
    virtual ~ZCalcBaseExpression();

    // One aligned row of the target's bundle (see ICalculationExpression).
    // Status 4 without an evaluator; 5 when the row is past the bundle and
    // is not row 0 over fixed values.
    virtual int EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                            const QVector<ZDataValue>* fixed, bool rowIndexed, ZDataValue results[2],
                            const std::atomic<bool>* stopRequested);
    // Rows firstRow..firstRow + count - 1 as EvaluateRow answers each (see
    // ICalculationExpression::EvaluateRows), under one lock. The rows of the
    // bundle run through the program together; rows past it go one by one.
    virtual int EvaluateRows(const QUuid& dataSet, int firstRow, int count, ZData::IAlignedRowSource* bundle,
                             const QVector<ZDataValue>* fixed, bool rowIndexed, EvaluationResult* results,
                             const std::atomic<bool>* stopRequested);
    virtual int EvaluateWithParameters(ZDataValue x, const QVector<double>& parameters, ZDataValue& result);
    virtual int EvaluateAt(ZDataValue x, ZDataValue& result);
    // The value of the formula for one input value, in and out; nothing here.
    virtual void EvaluateForInputValue(ZDataValue& value);
    // The binding of the formula's only transform call; null here.
    virtual TransformBinding* GetSingleTransform() const;

    ASTNode* GetTreeRoot() const { return m_root; }
    ZData::IDataSource* GetTarget() const { return m_target; }
    const QUuid& GetTargetId() const { return m_targetEuid; }
    int GetIndependentInput() const { return m_independentInput; }
    Evaluator* GetEvaluator() const { return m_evaluator.get(); }
    const CalcInputList& GetInputs() const { return m_inputs; }
    FormulaLock& Lock() const { return *m_lock; }

    // ---- Inputs (the columns' face forwards here) ----
    void CopyInputs(CalcInputList& out) const;
    void AddIndependentDependency(int index, const QUuid& source, int inputIndex);
    void RemoveIndependentDependency(int index, const QUuid& source, int inputIndex);
    void ReplaceDependencyDataSet(int index, const QUuid& source, const QUuid& oldDataSet, const QUuid& newDataSet);
    void SetDependencyInputIndices(const CalcInputList& from);

protected:
    // lock is the formula's; it must outlive this object.
    ZCalcBaseExpression(ASTNode* root, FormulaLock& lock);

    // Call under the lock after the tree, its bindings or the inputs
    // changed: the next row compiles the tree and the input indices again.
    void MarkEvaluationStale() { m_stale = true; }
    void CreateEvaluator(bool degrees);
    void DeleteEvaluator();
    void SetTarget(ZData::IDataSource* target, const QUuid& euid);
    void ForgetTargetColumn();

    ASTNode* m_root = nullptr;
    ZData::IDataSource* m_target = nullptr;
    QUuid m_targetEuid;
    int m_independentInput = -1;
    std::unique_ptr<Evaluator> m_evaluator;
    CalcInputList m_inputs;

private:
    void RefreshProgram();
    // EvaluateRow's work, under the lock, with the evaluator there and the
    // program fresh.
    EvaluationResult EvaluateOneRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                                    const QVector<ZDataValue>* fixed, bool rowIndexed);

    FormulaLock* m_lock;
    EvaluationProgram m_program;
    // The bundle input of each input by position; -2 where a fixed value
    // stands instead.
    QVector<int> m_inputIndices;
    bool m_stale = true;
};
