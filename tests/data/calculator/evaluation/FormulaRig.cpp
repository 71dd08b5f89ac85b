/*
 * Gives tests a parsed formula and in-memory columns to evaluate it on, with read counts and
 * failures on chosen rows. Binding a name adds a column to the bundle, appends its index to the
 * dependency list and writes the position in that list into the matching references. An evaluation
 * follows that chain from node to list to column, so names have to be bound before rows are
 * evaluated.
 */
#include "data/calculator/evaluation/FormulaRig.h"

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/TreeOperations.h"

#include <algorithm>

namespace CalculatorTest {

// The four vectors grow together, so one index serves the values, both counters and the failures
// of a column.
int VectorBundle::AddColumn(const QVector<ZDataValue>& values)
{
    m_columns.push_back(values);
    m_reads.push_back(0);
    m_runReads.push_back(0);
    m_failures.emplace_back();
    return static_cast<int>(m_columns.size()) - 1;
}

// The column must exist, as the index is not checked. A second call for the same row replaces the
// result, and 0 makes the row readable again.
void VectorBundle::FailAt(int i, int row, int result)
{
    m_failures[static_cast<std::size_t>(i)][row] = result;
}

// A row outside the column answers 2 whatever was registered: with three values, row 3 fails.
// Callers check the column index first.
int VectorBundle::Failure(int i, int row) const
{
    if (row < 0 || row >= m_columns[static_cast<std::size_t>(i)].size())
        return 2;
    const std::map<int, int>& failures = m_failures[static_cast<std::size_t>(i)];
    const auto found = failures.find(row);
    return found != failures.end() ? found->second : 0;
}

int VectorBundle::GetInputValue(int i, int row, ZDataValue& value)
{
    if (i < 0 || i >= static_cast<int>(m_columns.size()))
        return 6;
    ++m_reads[i];
    // The read is already counted and the hook runs before the failure check, so failed reads are
    // seen too, and a failure the hook registers for this row takes effect at once.
    if (m_onRead)
        m_onRead(row);
    if (const int failure = Failure(i, row); failure != 0)
        return failure;
    value = m_columns[i][row];
    return 0;
}

// Returns how many rows were read, stopping at the first failure or at the run limit. With a
// failure at row 2, a run of five from row 0 returns 2, and the failing row is neither counted nor
// passed to the hook.
int VectorBundle::GetInputValueRun(int i, int firstRow, int count, ZDataValue* values)
{
    if (i < 0 || i >= static_cast<int>(m_columns.size()))
        return 0;
    int read = 0;
    for (; read < std::min(count, m_runLimit); ++read) {
        const int row = firstRow + read;
        if (Failure(i, row) != 0) {
            // A caller that uses slots beyond the returned count picks up this selected text value
            // instead of leftover contents.
            values[read] = ZDataValue(ZDataValue::KindText | ZDataValue::Selected, 666.0);
            break;
        }
        ++m_reads[i];
        ++m_runReads[i];
        if (m_onRead)
            m_onRead(row);
        values[read] = m_columns[i][row];
    }
    return read;
}

int VectorBundle::GetAlignedCount()
{
    return m_columns.empty() ? 0 : m_columns.front().size();
}

QVector<ZDataValue> Column(std::initializer_list<std::optional<double>> values)
{
    QVector<ZDataValue> column;
    for (const auto& value : values)
        column.append(value ? ZDataValue(*value) : ZDataValue());
    return column;
}

// Each value is computed from the start, so rounding errors do not add up along the column.
QVector<ZDataValue> Ramp(int count, double start, double step)
{
    QVector<ZDataValue> column;
    for (int i = 0; i < count; ++i)
        column.append(ZDataValue(start + i * step));
    return column;
}

FormulaRig::FormulaRig(const QByteArray& text, int expressionKind) : m_expressionKind(expressionKind)
{
    m_parsed = m_service.Parse(text + "\n") == 0 && Root();
}

CalcSymbol* FormulaRig::Symbol(const char* name)
{
    return m_service.Names().Find(name);
}

// A name the formula does not contain is ignored and adds no column. Binding a name again adds a
// new column and points its references there.
void FormulaRig::Bind(const char* name, const QVector<ZDataValue>& values)
{
    CalcSymbol* symbol = Symbol(name);
    if (!symbol)
        return;
    symbol->stype = MeasurementSymbol;
    // The position can differ from the column index: if the independent column was added first, x
    // gets position 0 but column 1.
    const int position = m_dependencies.size();
    m_dependencies.append(m_bundle.AddColumn(values));
    m_columns[name] = m_dependencies.back();
    ASTNodeList references;
    CollectNodesOfKind(Root(), Reference, NoNodeKind, references);
    for (ASTNode* reference : references) {
        if (reference->left.symbol == symbol) {
            reference->status = Bound;
            reference->cache.inputIndex = position;
        }
    }
}

// This column stays out of the dependency list; its bundle index is handed to the evaluator
// directly.
void FormulaRig::BindIndependent(const QVector<ZDataValue>& values)
{
    m_independentInput = m_bundle.AddColumn(values);
}

int FormulaRig::BindCalls()
{
    ASTNodeList calls;
    CollectNodesOfKind(Root(), FunctionCall, NoNodeKind, calls);
    return BindTransforms(m_expressionKind, calls);
}

EvaluationResult FormulaRig::Row(int row, const QUuid& runId)
{
    return m_evaluator.EvaluateTreeAtRow(Root(), runId, row, m_independentInput, &m_dependencies, &m_bundle, nullptr);
}

EvaluationResult FormulaRig::Row(EvaluationProgram& program, int row, const QUuid& runId)
{
    return m_evaluator.EvaluateProgramAtRow(program, runId, row, m_independentInput, &m_dependencies, &m_bundle,
                                            nullptr);
}

std::vector<EvaluationResult> FormulaRig::Rows(int count, const QUuid& runId)
{
    std::vector<EvaluationResult> results;
    for (int row = 0; row < count; ++row)
        results.push_back(Row(row, runId));
    return results;
}

std::vector<EvaluationResult> FormulaRig::Rows(EvaluationProgram& program, int first, int count, const QUuid& runId)
{
    std::vector<EvaluationResult> results(static_cast<std::size_t>(count));
    // A row that ends a work order ends the call too: the next call goes on
    // from the row after it, so every row is still evaluated once, in order.
    for (int done = 0; done < count;) {
        const int answered = RowsOnce(program, first + done, count - done, results.data() + done, runId);
        // Without progress the loop would never end; the remaining results then keep their default
        // state.
        if (answered <= 0)
            break;
        done += answered;
    }
    return results;
}

// Makes a single call, so the caller can see how many rows it answered; results needs room for
// count entries.
int FormulaRig::RowsOnce(EvaluationProgram& program, int first, int count, EvaluationResult* results,
                         const QUuid& runId)
{
    return m_evaluator.EvaluateProgramOverRows(program, runId, first, count, m_independentInput, &m_dependencies,
                                               &m_bundle, nullptr, results);
}

// A null name asks for the independent column, and an unbound name gives -1.
int FormulaRig::ColumnOf(const char* name) const
{
    if (!name)
        return m_independentInput;
    const auto found = m_columns.find(name);
    return found != m_columns.end() ? found->second : -1;
}

}  // namespace CalculatorTest
