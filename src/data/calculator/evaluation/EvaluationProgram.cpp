#include "data/calculator/evaluation/EvaluationProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/evaluation/FunctionValues.h"
#include "data/calculator/evaluation/NodeFolding.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

using namespace FunctionValues;

namespace {

// Nodes whose walk cannot change the status: folded ones, leaves, random.
bool WalksQuietly(const ASTNode* node)
{
    if (!node)
        return false;
    if (node->status == Folded)
        return true;
    switch (node->kind) {
    case Number:
    case NumberDegrees:
    case Reference:
    case FunctionDefinition:
    case Infinity:
    case EmptyParameter:
        return true;
    case FunctionCall:
        return node->left.symbol && node->left.symbol->ftype == RandomId;
    default:
        return false;
    }
}

// left[r] = combine(left[r], right[r]) for the lanes of a block; the two
// operand blocks never overlap.
template <int Lanes, class Combine>
inline void CombineBlocks(double* __restrict left, const double* __restrict right, Combine combine)
{
    for (int r = 0; r < Lanes; ++r)
        left[r] = combine(left[r], right[r]);
}

}  // namespace

void EvaluationProgram::Compile(ASTNode* tree)
{
    m_tree = tree;
    m_instructions.clear();
    m_depth = 0;
    m_maxDepth = 0;
    m_flat = true;
    m_statusMayChange = false;
    m_folded = false;
    m_kept = 0;
    Emit(tree, true);
    const auto depth = static_cast<std::size_t>(m_maxDepth);
    if (m_stack.size() < depth)
        m_stack.resize(depth);
    m_readCount = 0;
    m_numbers = !m_instructions.empty();
    for (const Instruction& instruction : m_instructions) {
        m_numbers = m_numbers && HasNumberForm(instruction);
        m_readCount += instruction.operation == Input;
    }
    if (m_numbers && !m_marks)
        m_marks = std::make_unique<RowMarks>();
    if (m_numbers && m_numberStack.size() < depth * kBlockRows)
        m_numberStack.resize(depth * kBlockRows);
    if (m_numbers && m_reads.size() < static_cast<std::size_t>(m_readCount) * kBlockRows)
        m_reads.resize(static_cast<std::size_t>(m_readCount) * kBlockRows);
}

bool EvaluationProgram::HasNumberForm(const Instruction& instruction)
{
    const ASTNode* node = instruction.node;
    switch (instruction.operation) {
    case Walk:
        // Literals fold on their first row into a real number.
        return node && (node->status == Folded || node->kind == Number || node->kind == NumberDegrees);
    case Input:
        return true;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case Unary:
        return !instruction.mayFold;
    case Call:
        return !instruction.mayFold && FunctionValues::HasNumberForm(instruction.function);
    case Operator:
        return !instruction.mayFold && FunctionValues::HasPairNumberForm(instruction.function);
    case Guard:
        // A second operand that reads nothing may be computed at the rows
        // the guard skips: those rows go to the value path, and no read is
        // done that the walk would not do.
        return instruction.function == 0;
    default:
        return false;
    }
}

bool EvaluationProgram::Emit(ASTNode* node, bool top)
{
    // Once the status may have changed, only the walk knows which nodes it
    // skips.
    if (!node || m_statusMayChange || node->status == Folded)
        return EmitWalk(node, top);
    if (const int id = OperatorId(node->kind); id >= 0)
        return EmitPair(LeftChild(node), RightChild(node), id, node);
    switch (node->kind) {
    case Reference:
        if (Evaluator::IsBoundDataReference(node)) {
            Push(Input, node, false);
            return false;
        }
        break;
    case AbsoluteValue:
    case UnaryPlus:
    case Parentheses:
    case UnaryMinus: {
        if (!node->left.node)
            break;
        const bool mayFold = Emit(node->left.node, false);
        Push(Unary, node, mayFold);
        return mayFold;
    }
    case FunctionCall: {
        const int id = node->left.symbol ? node->left.symbol->ftype : -1;
        ASTNode* argument = node->right.node;
        if (!argument || id == RandomId || id == OutputStateId)
            break;
        if (!TakesTwoOperands(id)) {
            const bool mayFold = Emit(argument, false);
            Push(Call, node, mayFold, id);
            return mayFold;
        }
        if (IsTwoArgumentFunction(id) && argument->kind == ArgumentList)
            return EmitPair(argument->left.node, argument->right.node, id, node);
        break;
    }
    case TransformCall: {
        const TransformBinding* binding = node->left.binding;
        if (!top || !binding || !binding->dataArgument)
            break;
        if (binding->independentArgument)
            Emit(binding->independentArgument, false);
        Emit(binding->dataArgument, false);
        Push(Transform, node, false, binding->independentArgument ? 1 : 0);
        return false;
    }
    default:
        break;
    }
    return EmitWalk(node, top);
}

bool EvaluationProgram::EmitWalk(ASTNode* node, bool top)
{
    Push(Walk, node, true, 0, top);
    if (!WalksQuietly(node)) {
        m_statusMayChange = true;
        m_flat = false;
    }
    return true;
}

bool EvaluationProgram::EmitPair(ASTNode* first, ASTNode* second, int function, ASTNode* node)
{
    if (!first || !second)
        return EmitWalk(node, false);
    bool mayFold = Emit(first, false);
    const std::size_t guard = m_instructions.size();
    if (GuardsFirstOperand(function))
        Push(Guard, node, false);
    mayFold = Emit(second, false) && mayFold;
    if (GuardsFirstOperand(function)) {
        Instruction& guarding = m_instructions[guard];
        guarding.jump = static_cast<int>(m_instructions.size());
        guarding.function = static_cast<int>(std::count_if(m_instructions.begin() + static_cast<std::ptrdiff_t>(guard) + 1,
                                                            m_instructions.end(), [](const Instruction& instruction) {
                                                                return instruction.operation == Input;
                                                            }));
    }
    // The node kind tells operators from calls: a call of id 0 to 3 is
    // never paired, so these ids here are the arithmetic operators.
    static constexpr Operation kArithmetic[] = {Add, Subtract, Multiply, Divide};
    Push(function >= AddId && function <= DivideId ? kArithmetic[function] : Operator, node, mayFold, function);
    return mayFold;
}

void EvaluationProgram::Push(Operation operation, ASTNode* node, bool mayFold, int function, bool top)
{
    m_instructions.push_back({operation, top, mayFold, function, 0, node});
    switch (operation) {
    case Walk:
    case Input:
        Grow(1);
        break;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case Operator:
        Grow(-1);
        break;
    case Transform:
        Grow(-function);
        break;
    default:
        break;
    }
}

void EvaluationProgram::Grow(int change)
{
    m_depth += change;
    if (m_depth > m_maxDepth)
        m_maxDepth = m_depth;
}

inline void EvaluationProgram::Reduce(ZDataValue& value, const Instruction& instruction)
{
    if (instruction.mayFold)
        m_folded |= Evaluator::FoldFunction(instruction.function, instruction.node, value);
    KeepPendingFlagOf(value);
}

// Always inline into RunRow, its one caller: a frame less on every row.
[[gnu::always_inline]] inline bool EvaluationProgram::RunNumberRow(const Evaluator& evaluator, int row,
                                                                   const QVector<int>* dependencies,
                                                                   ZData::IAlignedRowSource* bundle,
                                                                   const QVector<ZDataValue>* fixedValues,
                                                                   ZDataValue& result)
{
    // The stack's first numbers are this row's operands; read k stands where
    // a block keeps row 0's, so the value path finds the reads as after a
    // block.
    double* top = m_numberStack.data();
    ZDataValue* read = m_reads.data();
    quint32 flags = 0;
    for (const Instruction& at : m_instructions) {
        ASTNode* node = at.node;
        switch (at.operation) {
        case Walk:
            // A literal folds on the value path, on its first row.
            if (!IsFolded(node))
                return LeaveRowToValues(read);
            *top++ = node->cache.value;
            break;
        case Input: {
            if (!Evaluator::IsBoundDataReference(node))
                return LeaveRowToValues(read);
            ZDataValue& value = *read;
            read += kBlockRows;
            if (Evaluator::ReadInputValue(dependencies, bundle, fixedValues, node->cache.inputIndex, row, value) != Ok)
                value = Evaluator::OwnValue(node);
            const quint32 attributes = value.GetAttributes();
            if ((attributes & ZDataValue::KindMask) != ZDataValue::KindReal)
                return LeaveRowToValues(read);
            flags |= attributes;
            *top++ = value.GetStoredValue();
            break;
        }
        case Add:
            --top;
            top[-1] = top[-1] + top[0];
            break;
        case Subtract:
            --top;
            top[-1] = top[-1] - top[0];
            break;
        case Multiply:
            --top;
            top[-1] = top[-1] * top[0];
            break;
        case Divide:
            --top;
            top[-1] = top[-1] / top[0];
            break;
        case Unary:
            if (node->kind == AbsoluteValue) {
                top[-1] = std::fabs(top[-1]);
            } else if (node->kind == UnaryMinus) {
                // The sign a NaN gets is the value type's.
                if (std::isnan(top[-1]))
                    return LeaveRowToValues(read);
                top[-1] = -top[-1];
            }
            break;
        case Call:
            // A NaN argument is not usable: the value is empty.
            if (std::isnan(top[-1]) || !ApplyToNumber(at.function, top[-1], evaluator.UsesDegrees()))
                return LeaveRowToValues(read);
            break;
        case Guard:
            // Its second operand reads nothing (see HasNumberForm).
            break;
        case Operator:
            --top;
            if (std::isnan(top[-1]) || std::isnan(top[0]) || (flags & ZDataValue::InvalidMask) != 0 ||
                !CombineNumber(at.function, top[-1], top[0]))
                return LeaveRowToValues(read);
            break;
        default:
            return LeaveRowToValues(read);
        }
    }
    result = ZDataValue(flags & ZDataValue::Pending, top[-1]);
    return true;
}

EvaluationResult EvaluationProgram::RunRow(Evaluator& evaluator, const QUuid& runId, int row, int independentInput,
                                           const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                                           const QVector<ZDataValue>* fixedValues)
{
    // Built where it is returned: a value copied whole right after it was
    // written field by field stalls the processor.
    EvaluationResult result;
    if (!Evaluator::ReadIndependentValue(dependencies, bundle, independentInput, row, result.independentValue)) {
        AnswerNoData(result);
        return result;
    }
    if (RunNumberRow(evaluator, row, dependencies, bundle, fixedValues, result.value))
        return result;
    EvaluationContext context = Evaluator::RowContext(runId, row, dependencies, bundle, fixedValues);
    context.stopRequested = evaluator.m_stopRequested;
    CopyValue(result.independentValue, context.independentValue);
    KeepReads(0);
    RunValues(evaluator, context, result.value);
    result.status = context.status;
    CopyValue(context.independentValue, result.independentValue);
    return result;
}

bool EvaluationProgram::LeaveRowToValues(const ZDataValue* readEnd)
{
    m_readsDone = static_cast<int>((readEnd - m_reads.data()) / kBlockRows);
    return false;
}

int EvaluationProgram::RunRows(Evaluator& evaluator, EvaluationContext& context, int count, int independentInput,
                               EvaluationResult* results)
{
    // The transform's own rows stand at row numbers; an independent input
    // gives each row its own x, which the interpreter reads.
    if (TransformBinding* binding = independentInput == -1 ? TransformOverInput() : nullptr)
        return evaluator.RunTransformOverRows(*binding, m_instructions[0].node, context, count, results);
    const int first = context.row;
    for (int done = 0; done < count;) {
        const int rows = std::min(count - done, kBlockRows);
        int answered = 0;
        const bool goesOn = m_numbers ? RunNumberBlock(evaluator, context, first + done, rows, independentInput,
                                                       results + done, answered)
                                      : RunValueBlock(evaluator, context, first + done, rows, independentInput,
                                                      results + done, answered);
        done += answered;
        if (!goesOn || (done < count && context.StopRequested()))
            return done;
    }
    return count;
}

bool EvaluationProgram::RunNumberBlock(Evaluator& evaluator, EvaluationContext& context, int firstRow, int rows,
                                       int independentInput, EvaluationResult* results, int& answered)
{
    const bool rowIndexed = independentInput == -1;
    // The block's independent values are read first; it ends before the
    // first row that has none.
    const int readable = rowIndexed ? rows : ReadIndependentValues(context, independentInput, firstRow, rows);
    context.BeginRow(firstRow);
    if (readable > 0)
        RunNumbers(evaluator, context, readable);
    // Every row as numbers give it; the rows left to the value path are
    // evaluated again below.
    // One loop a field: no test per row.
    if (rowIndexed) {
        for (int r = 0; r < readable; ++r)
            results[r].independentValue = RowNumberValue(firstRow + r);
    } else {
        for (int r = 0; r < readable; ++r)
            CopyValue(m_marks->independentValues[static_cast<std::size_t>(r)], results[r].independentValue);
    }
    for (int r = 0; r < readable; ++r) {
        results[r].status = Ok;
        FinishNumbers(r, results[r].value);
    }
    for (int r = NextValueRow(0, readable); r < readable; r = NextValueRow(r + 1, readable)) {
        KeepReads(r);
        if (!RunValueRow(evaluator, context, firstRow + r, results[r])) {
            answered = r + 1;
            return false;
        }
    }
    answered = readable;
    if (readable == rows)
        return true;
    CopyValue(m_marks->independentValues[static_cast<std::size_t>(readable)], results[readable].independentValue);
    AnswerNoData(results[readable]);
    answered = readable + 1;
    return false;
}

int EvaluationProgram::NextValueRow(int from, int end) const
{
    const bool* const marked = m_marks->valueRows.data();
    // Eight rows at a time: most blocks leave none.
    while (from + 8 <= end) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, marked + from, sizeof eight);
        if (eight != 0)
            break;
        from += 8;
    }
    while (from < end && !marked[from])
        ++from;
    return from;
}

bool EvaluationProgram::RunValueBlock(Evaluator& evaluator, EvaluationContext& context, int firstRow, int rows,
                                      int independentInput, EvaluationResult* results, int& answered)
{
    for (int r = 0; r < rows; ++r) {
        EvaluationResult& result = results[r];
        const int row = firstRow + r;
        answered = r + 1;
        result.independentValue = ZDataValue();
        if (!Evaluator::ReadIndependentValue(context.dependencies, context.bundle, independentInput, row,
                                             result.independentValue)) {
            AnswerNoData(result);
            return false;
        }
        if (!RunValueRow(evaluator, context, row, result))
            return false;
    }
    answered = rows;
    return true;
}

bool EvaluationProgram::RunValueRow(Evaluator& evaluator, EvaluationContext& context, int row,
                                    EvaluationResult& result)
{
    context.BeginRow(row);
    CopyValue(result.independentValue, context.independentValue);
    RunValues(evaluator, context, result.value);
    result.status = context.status;
    CopyValue(context.independentValue, result.independentValue);
    // The rows after one that ends the order, or after a stop, are never
    // asked for row by row either: a transform or an assignment must not see
    // them.
    return result.status <= SingleValue && !context.StopRequested();
}

int EvaluationProgram::ReadIndependentValues(const EvaluationContext& context, int independentInput, int firstRow,
                                             int rows)
{
    ZDataValue* const values = m_marks->independentValues.data();
    if (!context.bundle || !context.dependencies) {
        values[0] = ZDataValue();
        return 0;
    }
    return Evaluator::ReadInputRows(*context.bundle, independentInput, firstRow, rows, values,
                                    [](int) { return false; });
}

void EvaluationProgram::AnswerNoData(EvaluationResult& result)
{
    result.status = NoData;
    result.value = ZDataValue(0.0);
}

inline void EvaluationProgram::TakeReads(ZDataValue* reads, int rows, double* numbers)
{
    bool* const valueRows = m_marks->valueRows.data();
    quint32* const rowFlags = m_marks->rowFlags.data();
    for (int r = 0; r < rows; ++r) {
        const quint32 attributes = reads[r].GetAttributes();
        valueRows[r] |= (attributes & ZDataValue::KindMask) != ZDataValue::KindReal;
        rowFlags[r] |= attributes;
        numbers[r] = reads[r].GetStoredValue();
    }
}

inline void EvaluationProgram::MarkNaNRows(const double* numbers, int rows)
{
    bool* const valueRows = m_marks->valueRows.data();
    for (int r = 0; r < rows; ++r)
        valueRows[r] |= std::isnan(numbers[r]);
}

inline void EvaluationProgram::MarkUnusablePairs(const double* first, const double* second, int rows)
{
    bool* const valueRows = m_marks->valueRows.data();
    const quint32* const rowFlags = m_marks->rowFlags.data();
    for (int r = 0; r < rows; ++r)
        valueRows[r] |= std::isnan(first[r]) || std::isnan(second[r]) || (rowFlags[r] & ZDataValue::InvalidMask) != 0;
}

void EvaluationProgram::RunNumbers(Evaluator& evaluator, EvaluationContext& context, int rows)
{
    // Arithmetic runs over whole blocks, the rows past the last one included:
    // a loop of fixed length the compiler can keep tight, on numbers no row
    // takes.
    constexpr int lanes = kBlockRows;
    // Cleared over the whole block: a fixed length takes a few stores where
    // a length known only at run time calls memset.
    std::fill_n(m_marks->valueRows.begin(), lanes, false);
    std::fill_n(m_marks->rowFlags.begin(), lanes, 0u);
    // Operand k of the stack and read k of the program are blocks of
    // kBlockRows numbers or values, one per row.
    double* top = m_numberStack.data();
    ZDataValue* read = m_reads.data();
    for (const Instruction& at : m_instructions) {
        ASTNode* node = at.node;
        double* const operand = top - kBlockRows;
        switch (at.operation) {
        case Walk: {
            // What the tree changed since compiling is left to the value
            // path, which knows how to walk it.
            if (!IsFolded(node) && node->kind != Number && node->kind != NumberDegrees)
                return LeaveToValues(read, rows);
            const double constant = IsFolded(node) ? node->cache.value
                                                   : evaluator.RecEvaluate(node, context, at.top).GetStoredValue();
            std::fill_n(top, lanes, constant);
            top += kBlockRows;
            break;
        }
        case Input:
            if (!Evaluator::IsBoundDataReference(node))
                return LeaveToValues(read, rows);
            Evaluator::ReadBoundReferences(node, context, context.row, rows, read);
            TakeReads(read, rows, top);
            top += kBlockRows;
            read += kBlockRows;
            break;
        case Add:
            CombineBlocks<lanes>(operand - kBlockRows, operand, [](double a, double b) { return a + b; });
            top = operand;
            break;
        case Subtract:
            CombineBlocks<lanes>(operand - kBlockRows, operand, [](double a, double b) { return a - b; });
            top = operand;
            break;
        case Multiply:
            CombineBlocks<lanes>(operand - kBlockRows, operand, [](double a, double b) { return a * b; });
            top = operand;
            break;
        case Divide:
            CombineBlocks<lanes>(operand - kBlockRows, operand, [](double a, double b) { return a / b; });
            top = operand;
            break;
        case Unary:
            if (node->kind == AbsoluteValue) {
                for (int r = 0; r < lanes; ++r)
                    operand[r] = std::fabs(operand[r]);
            } else if (node->kind == UnaryMinus) {
                // The sign a NaN gets is the value type's.
                MarkNaNRows(operand, rows);
                for (int r = 0; r < lanes; ++r)
                    operand[r] = -operand[r];
            }
            break;
        case Call:
            // A NaN argument is not usable: the value is empty.
            MarkNaNRows(operand, rows);
            if (!ApplyToNumbers(at.function, operand, rows, evaluator.UsesDegrees(), m_marks->valueRows.data()))
                return LeaveToValues(read, rows);
            break;
        case Guard:
            // Its second operand reads nothing (see HasNumberForm).
            break;
        case Operator:
            // An operand that is NaN or marked invalid is not usable: the
            // value is empty, which the value path gives.
            MarkUnusablePairs(operand - kBlockRows, operand, rows);
            // A second operand made by the instruction before, a constant,
            // is one number for all rows (the 3 of x^3). An operator always
            // follows its two operands' instructions.
            if ((&at - 1)->operation == Walk
                    ? !FunctionValues::CombineNumbersWithNumber(at.function, operand - kBlockRows, operand[0], rows)
                    : !FunctionValues::CombineNumbers(at.function, operand - kBlockRows, operand, rows))
                return LeaveToValues(read, rows);
            top = operand;
            break;
        default:
            return LeaveToValues(read, rows);
        }
    }
    m_readsDone = m_readCount;
}

void EvaluationProgram::LeaveToValues(const ZDataValue* readEnd, int rows)
{
    m_readsDone = static_cast<int>((readEnd - m_reads.data()) / kBlockRows);
    std::fill_n(m_marks->valueRows.begin(), rows, true);
}

void EvaluationProgram::RunValues(Evaluator& evaluator, EvaluationContext& context, ZDataValue& result)
{
    ZDataValue* top = m_stack.data();
    const Instruction* const first = m_instructions.data();
    const Instruction* const end = first + m_instructions.size();
    int kept = 0;
    for (const Instruction* at = first; at != end; ++at) {
        ASTNode* node = at->node;
        switch (at->operation) {
        case Walk:
            if (IsFolded(node))
                *top++ = FoldedValue(node);
            else
                CopyValue(evaluator.RecEvaluate(node, context, at->top), *top++);
            break;
        case Input: {
            if (!Evaluator::IsBoundDataReference(node)) {
                // Changed since compiling: the walk reads it, and the program
                // is compiled again after the row.
                *top++ = evaluator.RecEvaluate(node, context, false);
                m_folded = true;
                break;
            }
            if (kept < m_kept) {
                CopyKeepingPendingFlag(m_reads[static_cast<std::size_t>(kept++) * kBlockRows + m_keptRow], *top++);
                break;
            }
            // Read straight into the stack: a value copied whole right after
            // it was written field by field stalls the processor.
            Evaluator::ReadBoundReference(node, context, context.row, *top);
            KeepPendingFlagOf(*top++);
            break;
        }
        case Add:
            --top;
            top[-1] = top[-1] + top[0];
            Reduce(top[-1], *at);
            break;
        case Subtract:
            --top;
            top[-1] = top[-1] - top[0];
            Reduce(top[-1], *at);
            break;
        case Multiply:
            --top;
            top[-1] = top[-1] * top[0];
            Reduce(top[-1], *at);
            break;
        case Divide:
            --top;
            top[-1] = top[-1] / top[0];
            Reduce(top[-1], *at);
            break;
        case Operator:
            --top;
            top[-1] = Combine(at->function, top[-1], top[0]);
            Reduce(top[-1], *at);
            break;
        case Guard:
            if (!top[-1].IsValid()) {
                *top++ = ZDataValue();
                at = first + at->jump - 1;
            }
            break;
        case Unary:
            top[-1] = KeepPendingFlag(Evaluator::EvaluateUnary(node, top[-1]));
            m_folded |= at->mayFold && node->status == Folded;
            break;
        case Call:
            ApplyInPlace(at->function, top[-1], evaluator.UsesDegrees());
            Reduce(top[-1], *at);
            break;
        case Transform: {
            CalcPoint point;
            CopyValue(*--top, point.y);
            CopyValue(at->function ? *--top : context.independentValue, point.x);
            evaluator.RunTransform(*node->left.binding, point, context, *top);
            KeepPendingFlagOf(*top++);
            break;
        }
        }
    }
    CopyValue(top[-1], result);
    m_kept = 0;
    if (m_folded)
        Compile(m_tree);
}

TransformBinding* EvaluationProgram::TransformOverInput() const
{
    if (m_instructions.size() != 2)
        return nullptr;
    const Instruction& input = m_instructions[0];
    const Instruction& call = m_instructions[1];
    if (input.operation != Input || !Evaluator::IsBoundDataReference(input.node) || call.operation != Transform ||
        call.function != 0)
        return nullptr;
    return call.node->left.binding;
}
