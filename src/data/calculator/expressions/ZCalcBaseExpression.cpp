/*
 * Evaluates one formula's tree in two ways: row by row through a compiled program, or directly
 * from the tree for a given x. The row calls take the formula's lock, rebuild the program if it is
 * stale, lend the evaluator the caller's stop flag and take it back before returning. Edits to the
 * input list run under the same lock and mark the program stale when they change what it was built
 * from. Without an evaluator, each evaluating call reports NoExpression.
 */
#include "data/calculator/expressions/ZCalcBaseExpression.h"

#include "data/bundles/base/IAlignedRowSource.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"

#include <algorithm>

namespace {

// The evaluator reads a dependency from the fixed values at this index.
constexpr int kFixedValueInput = -2;

// Gate for writing a caller's output: on another status the row, parameter and single-value calls
// leave the result as it was.
bool CarriesResult(int status)
{
    return status == Ok || status == SingleValue;
}

}  // namespace

ZCalcBaseExpression::ZCalcBaseExpression(ASTNode* root, FormulaLock& lock) : m_root(root), m_lock(&lock) {}

ZCalcBaseExpression::~ZCalcBaseExpression() = default;

int ZCalcBaseExpression::EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                                     const QVector<ZDataValue>* fixed, bool rowIndexed, ZDataValue results[2],
                                     const std::atomic<bool>* stopRequested)
{
    FormulaGuard guard(*m_lock);
    if (!m_evaluator)
        return NoExpression;
    RefreshProgram();
    // The flag belongs to the caller, so it is taken back after the row; otherwise the evaluator
    // would keep a pointer that may dangle by the next call.
    m_evaluator->SetStopFlag(stopRequested);
    const EvaluationResult result = EvaluateOneRow(dataSet, row, bundle, fixed, rowIndexed);
    m_evaluator->SetStopFlag(nullptr);
    if (CarriesResult(result.status)) {
        results[0] = result.independentValue;
        results[1] = result.value;
    }
    return result.status;
}

int ZCalcBaseExpression::EvaluateRows(const QUuid& dataSet, int firstRow, int count,
                                      ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixed,
                                      bool rowIndexed, EvaluationResult* results,
                                      const std::atomic<bool>* stopRequested)
{
    if (count <= 0)
        return 0;
    FormulaGuard guard(*m_lock);
    if (!m_evaluator) {
        // The missing evaluator is reported as one answered row, so the caller finds the status in
        // results[0] rather than an empty batch.
        results[0].status = NoExpression;
        return 1;
    }
    RefreshProgram();
    m_evaluator->SetStopFlag(stopRequested);
    int answered = 0;
    bool ended = false;
    if (bundle) {
        // Part of the request that the bundle covers. With 10 aligned rows, firstRow 8 and count 5
        // this is 2; with firstRow 12 the difference is -2 and clamps to 0.
        const int inBundle = std::clamp(bundle->GetAlignedCount() - firstRow, 0, count);
        answered = m_evaluator->EvaluateProgramOverRows(m_program, dataSet, firstRow, inBundle,
                                                        rowIndexed ? -1 : m_independentInput, &m_inputIndices,
                                                        bundle, fixed, results);
        // Fewer answers than rows asked for means the run broke off early, so the rows past the
        // bundle must not be tried.
        ended = answered < inBundle;
    }
    // The rows past the bundle.
    while (!ended && answered < count) {
        EvaluationResult& result = results[answered];
        result = EvaluateOneRow(dataSet, firstRow + answered, bundle, fixed, rowIndexed);
        ++answered;
        // The row that ends the batch has been counted already, so its status reaches the caller
        // as the last answer.
        ended = result.status > SingleValue || (stopRequested && stopRequested->load());
    }
    m_evaluator->SetStopFlag(nullptr);
    return answered;
}

EvaluationResult ZCalcBaseExpression::EvaluateOneRow(const QUuid& dataSet, int row,
                                                     ZData::IAlignedRowSource* bundle,
                                                     const QVector<ZDataValue>* fixed, bool rowIndexed)
{
    const bool pastBundle = !bundle || row >= bundle->GetAlignedCount();
    // Past the bundle a row has nothing to read, except row 0 when there are fixed values: a
    // formula fed by those alone still has one result.
    if (pastBundle && (row != 0 || !fixed || fixed->isEmpty()))
        return {OutOfRange, ZDataValue(0.0), ZDataValue(0.0)};
    // A row-indexed call passes -1 in place of the independent input, the same value
    // m_independentInput holds when there is none.
    return m_evaluator->EvaluateProgramAtRow(m_program, dataSet, row, rowIndexed ? -1 : m_independentInput,
                                             &m_inputIndices, bundle, fixed);
}

int ZCalcBaseExpression::EvaluateWithParameters(ZDataValue x, const QVector<double>& parameters,
                                                ZDataValue& result)
{
    FormulaGuard guard(*m_lock);
    if (!m_evaluator)
        return NoExpression;
    // Works on the tree itself and not on m_program, so no RefreshProgram is needed first.
    const EvaluationResult evaluated = m_evaluator->EvaluateTreeWithParameters(m_root, x.ToDouble(), &parameters);
    if (CarriesResult(evaluated.status))
        result = ZDataValue(evaluated.value.ToDouble());
    return evaluated.status;
}

int ZCalcBaseExpression::EvaluateAt(ZDataValue x, ZDataValue& result)
{
    FormulaGuard guard(*m_lock);
    if (!m_evaluator)
        return NoExpression;
    const EvaluationResult evaluated = m_evaluator->EvaluateTreeAtValue(m_root, x.ToDouble());
    if (CarriesResult(evaluated.status))
        result = ZDataValue(evaluated.value.ToDouble());
    return evaluated.status;
}

void ZCalcBaseExpression::EvaluateForInputValue(ZDataValue&) {}

TransformBinding* ZCalcBaseExpression::GetSingleTransform() const
{
    return nullptr;
}

void ZCalcBaseExpression::CopyInputs(CalcInputList& out) const
{
    FormulaGuard guard(*m_lock);
    out = m_inputs;
}

void ZCalcBaseExpression::AddIndependentDependency(int index, const QUuid& source, int inputIndex)
{
    FormulaGuard guard(*m_lock);
    m_independentInput = inputIndex;
    // An index inside the list leaves the existing entry alone and just records the independent
    // input. Any other index appends: with 2 inputs, index 5 puts the new one at position 2.
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size()) {
        CalcInput input;
        input.sourceId = source;
        input.inputIndex = inputIndex;
        input.independent = 1;
        m_inputs.push_back(input);
    }
    MarkEvaluationStale();
}

void ZCalcBaseExpression::RemoveIndependentDependency(int index, const QUuid& source, int inputIndex)
{
    FormulaGuard guard(*m_lock);
    // Index, source and input index must all agree with what is stored; a request that no longer
    // matches the list changes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size() || inputIndex != m_independentInput ||
        m_inputs[static_cast<std::size_t>(index)].sourceId != source)
        return;
    m_independentInput = -1;
    // Later inputs move down one position, so the index table built from the old positions has to
    // be rebuilt.
    m_inputs.erase(m_inputs.begin() + index);
    MarkEvaluationStale();
}

void ZCalcBaseExpression::ReplaceDependencyDataSet(int index, const QUuid& source, const QUuid& oldDataSet,
                                                   const QUuid& newDataSet)
{
    FormulaGuard guard(*m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size())
        return;
    CalcInput& input = m_inputs[static_cast<std::size_t>(index)];
    // The program and its index table do not contain the data set id, so nothing is marked stale
    // here.
    if (input.sourceId == source && input.dataSetId == oldDataSet)
        input.dataSetId = newDataSet;
}

void ZCalcBaseExpression::SetDependencyInputIndices(const CalcInputList& from)
{
    FormulaGuard guard(*m_lock);
    // Inputs are paired by position. If the lists differ in length, the surplus entries of
    // m_inputs keep their indices.
    const std::size_t common = std::min(from.size(), m_inputs.size());
    for (std::size_t at = 0; at < common; ++at)
        m_inputs[at].inputIndex = from[at].inputIndex;
    MarkEvaluationStale();
}

void ZCalcBaseExpression::CreateEvaluator(bool degrees)
{
    // An existing evaluator is kept along with its angle mode; degrees counts just for a new one.
    // ApplySettings changes the mode of a live evaluator.
    if (m_evaluator)
        return;
    m_evaluator = std::make_unique<Evaluator>(degrees);
    m_evaluator->SetUnitConversion(&ZCalcParserLib::RepositoryUnitConversion());
}

void ZCalcBaseExpression::DeleteEvaluator()
{
    m_evaluator.reset();
}

void ZCalcBaseExpression::SetTarget(ZData::IDataSource* target, const QUuid& euid)
{
    m_target = target;
    m_targetEuid = euid;
}

void ZCalcBaseExpression::ForgetTargetColumn()
{
    m_target = nullptr;
    m_targetEuid = QUuid();
}

void ZCalcBaseExpression::RefreshProgram()
{
    if (!m_stale)
        return;
    m_program.Compile(m_root);
    m_inputIndices.resize(static_cast<int>(m_inputs.size()));
    for (std::size_t at = 0; at < m_inputs.size(); ++at) {
        const int index = m_inputs[at].inputIndex;
        // Input indices 0, -1, 3 become 0, -2, 3: a negative index marks an input without a bundle
        // column.
        m_inputIndices[static_cast<int>(at)] = index >= 0 ? index : kFixedValueInput;
    }
    m_stale = false;
}
