#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/bundles/base/IAlignedRowSource.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/parser/FakeParseService.h"
#include "data/values/ZDataValue.h"

namespace CalculatorTest {

// A bundle over columns of values held by the test, counting the reads of
// each column. A row past a column's end fails with 2, a row made to fail
// with its own result.
class VectorBundle : public ZData::IAlignedRowSource {
public:
    // Adds a column and returns its input index.
    int AddColumn(const QVector<ZDataValue>& values);
    int GetInputValue(int i, int row, ZDataValue& value) override;
    // Stops before a failing row, writing garbage into its slot so that a
    // caller who takes it shows, and after the run limit.
    int GetInputValueRun(int i, int firstRow, int count, ZDataValue* values) override;
    int GetAlignedCount() override;
    // Each row given, alone or in a run, and each failed read alone.
    int Reads(int i) const { return m_reads[i]; }
    // The rows given in runs.
    int RunReads(int i) const { return m_runReads[i]; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }

    // Column i's read at row answers result from now on.
    void FailAt(int i, int row, int result);
    // Runs give at most rows rows; 0 leaves every row to GetInputValue.
    void LimitRuns(int rows) { m_runLimit = rows; }
    // Called with the row of every read of any column.
    void OnRead(std::function<void(int row)> onRead) { m_onRead = std::move(onRead); }

private:
    // 0, or the result of column i's read at row.
    int Failure(int i, int row) const;

    std::vector<QVector<ZDataValue>> m_columns;
    std::vector<int> m_reads;
    std::vector<int> m_runReads;
    std::vector<std::map<int, int>> m_failures;
    int m_runLimit = std::numeric_limits<int>::max();
    std::function<void(int row)> m_onRead;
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
    // Rows first..first+count-1 through a program of this rig's tree, in as
    // few calls as the rows that end a call allow.
    std::vector<EvaluationResult> Rows(EvaluationProgram& program, int first, int count, const QUuid& runId = QUuid());
    // One call for those rows into results: the rows answered.
    int RowsOnce(EvaluationProgram& program, int first, int count, EvaluationResult* results,
                 const QUuid& runId = QUuid());

    // The bundle column the name reads, the independent one for nullptr;
    // -1 when nothing is bound.
    int ColumnOf(const char* name) const;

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
    std::map<std::string, int> m_columns;
    int m_independentInput = -1;
    int m_expressionKind;
    bool m_parsed = false;
};

}  // namespace CalculatorTest
