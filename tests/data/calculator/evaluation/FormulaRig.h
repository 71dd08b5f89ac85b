#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <optional>
#include <vector>

#include "data/bundles/IAlignedRowSource.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/parser/FakeParseService.h"
#include "data/values/ZDataValue.h"

namespace CalculatorTest {

// A bundle over columns of values held by the test, counting the reads of
// each column.
class VectorBundle : public ZData::IAlignedRowSource {
public:
    // Adds a column and returns its input index.
    int AddColumn(const QVector<ZDataValue>& values);
    int GetInputValue(int i, int row, ZDataValue& value) override;
    int GetAlignedCount() override;
    int Reads(int i) const { return m_reads[i]; }
    // Raises flag when the reads of all columns together reach reads, as a
    // stop asked for while rows are evaluated.
    void RaiseAfterReads(std::atomic<bool>* flag, int reads)
    {
        m_flag = flag;
        m_raiseAt = reads;
    }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }

private:
    std::vector<QVector<ZDataValue>> m_columns;
    std::vector<int> m_reads;
    int m_allReads = 0;
    std::atomic<bool>* m_flag = nullptr;
    int m_raiseAt = 0;
};

// Columns of plain numbers; std::nullopt stands for an empty value.
QVector<ZDataValue> Column(std::initializer_list<std::optional<double>> values);
QVector<ZDataValue> Ramp(int count, double start = 0.0, double step = 1.0);

// One formula parsed by the real grammar, its data names bound to columns
// of a vector bundle and its transform calls bound, evaluated row by row.
class FormulaRig {
public:
    explicit FormulaRig(const QByteArray& text, int expressionKind = 1);

    // Makes name a data reference reading the column.
    void Bind(const char* name, const QVector<ZDataValue>& values);
    // The independent variable: a column the rows read their x from.
    void BindIndependent(const QVector<ZDataValue>& values);
    // Binds the transform calls; the count bound.
    int BindCalls();

    EvaluationResult Row(int row, const QUuid& runId = QUuid());
    // The same row through a program of this rig's tree.
    EvaluationResult Row(EvaluationProgram& program, int row, const QUuid& runId = QUuid());
    // Rows 0..count-1 in order.
    std::vector<EvaluationResult> Rows(int count, const QUuid& runId = QUuid());
    // Rows first..first+count-1 through a program of this rig's tree, in one
    // call.
    std::vector<EvaluationResult> Rows(EvaluationProgram& program, int first, int count, const QUuid& runId = QUuid());
    // One call for those rows into results: the rows it answered.
    int AnswerRows(EvaluationProgram& program, int first, int count, EvaluationResult* results,
                   const QUuid& runId = QUuid());

    ASTNode* Root() const { return m_service.Root(); }
    CalcSymbol* Symbol(const char* name);
    Evaluator& Eval() { return m_evaluator; }
    VectorBundle& Bundle() { return m_bundle; }
    bool Parsed() const { return m_parsed; }

private:
    FakeParseService m_service;
    Evaluator m_evaluator;
    VectorBundle m_bundle;
    QVector<int> m_dependencies;
    int m_independentInput = -1;
    int m_expressionKind;
    bool m_parsed = false;
};

}  // namespace CalculatorTest
