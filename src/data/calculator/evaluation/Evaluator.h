#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <memory>
#include <random>

#include "data/bundles/base/IAlignedRowSource.h"
#include "data/calculator/evaluation/EvaluationContext.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/ISourceUnitConversion.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/values/ZDataValue.h"

struct TransformBinding;
class ZCalcFunctionBaseTransform;

// Computes the value of a formula's syntax tree for one point: a row of a
// calculated column's aligned inputs, a given independent value, or no data
// at all. Constant subtrees are folded into their nodes on first evaluation,
// so later rows recompute only what depends on data.
//
// The evaluator writes into the tree (folding), into symbols (assignments,
// user-function parameters during a call) and into transform instances: the
// caller evaluates one tree on one thread at a time. Internal errors go to
// the log and to the context's status, never to the parser.
class Evaluator {
public:
    Evaluator() = default;
    explicit Evaluator(bool degrees) : m_degrees(degrees) {}
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // Angles in degrees when set. Clear the folded values after a change.
    bool UsesDegrees() const { return m_degrees; }
    void SetDegrees(bool degrees) { m_degrees = degrees; }
    // The flag the calculation thread raises to stop; null for none.
    void SetStopFlag(const std::atomic<bool>* stopRequested) { m_stopRequested = stopRequested; }
    // Converts number constants read with a unit; without one they stay as
    // they are.
    void SetUnitConversion(const ISourceUnitConversion* conversion) { m_unitConversion = conversion; }
    // Whether a formula has called random, which makes and seeds the
    // generator: an evaluator whose formulas never call it never seeds one.
    bool HasRandomGenerator() const { return m_random != nullptr; }

    // ---- Entry operations ----
    // One row. With independentInput -1 the independent value is row + 1;
    // otherwise it is that bundle input's value at the row, and NoData
    // without it (the tree is then not evaluated).
    EvaluationResult EvaluateTreeAtRow(ASTNode* tree, const QUuid& runId, int row, int independentInput,
                                       const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                                       const QVector<ZDataValue>* fixedValues);
    // The same through the tree flattened into a program, which gives the
    // same result and the same writes: the path for row after row. A
    // program that does not run on numbers answers as
    // EvaluateProgramOverRows over the one row.
    // Inline: a row asked for alone goes straight to the program.
    EvaluationResult EvaluateProgramAtRow(EvaluationProgram& program, const QUuid& runId, int row,
                                          int independentInput, const QVector<int>* dependencies,
                                          ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixedValues)
    {
        if (program.RunsOnNumbers())
            return program.RunRow(*this, runId, row, independentInput, dependencies, bundle, fixedValues);
        // Any other program takes its rows' path over one row, where a
        // transform call over a reference runs its own row step.
        EvaluationResult result;
        EvaluateProgramOverRows(program, runId, row, 1, independentInput, dependencies, bundle, fixedValues, &result);
        return result;
    }
    // Rows firstRow..firstRow + count - 1 into results, each as
    // EvaluateProgramAtRow gives it with the same independentInput. The
    // evaluation is set up once for all rows, and a program on plain numbers
    // runs them a block at a time, reading each input a run of rows at a
    // time. Ends early after a row whose status ends a work order (a row
    // whose independent value cannot be read answers NoData), or on a stop
    // (see EvaluationProgram::RunRows): the rows answered.
    int EvaluateProgramOverRows(EvaluationProgram& program, const QUuid& runId, int firstRow, int count,
                                 int independentInput, const QVector<int>* dependencies,
                                 ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixedValues,
                                 EvaluationResult* results);
    // One independent value; unreadable data references take x.
    EvaluationResult EvaluateTreeAtValue(ASTNode* tree, double x);
    // The same with the parameters of a curve fit.
    EvaluationResult EvaluateTreeWithParameters(ASTNode* tree, double x, const QVector<double>* parameters);
    // Without data: an empty result becomes NoValue.
    EvaluationResult EvaluateTreeConstant(ASTNode* tree);

    // ---- Recursive operations ----
    ZDataValue RecEvaluate(ASTNode* node, EvaluationContext& context, bool top);
    // RecEvaluate below the top, for transforms that evaluate their data
    // argument at other rows.
    ZDataValue EvaluateSubtree(ASTNode* node, EvaluationContext& context);
    // Every folded node goes back to unevaluated, except literals, references
    // and infinities; literals in degrees are reset too.
    static void ClearFoldedValues(ASTNode* tree);
    // The value of the dependency at position; the status of the read.
    // Inline: every data reference of every row reads through it.
    static int ReadInputValue(const EvaluationContext& context, int position, int row, ZDataValue& value)
    {
        return ReadInputValue(context.dependencies, context.bundle, context.fixedValues, position, row, value);
    }
    // The same over a row's sources given apart, for a row run without a
    // context.
    static int ReadInputValue(const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                              const QVector<ZDataValue>* fixedValues, int position, int row, ZDataValue& value)
    {
        if (!dependencies || position < 0 || position >= dependencies->size())
            return NoData;
        const int input = dependencies->at(position);
        if (input >= 0)
            return bundle ? bundle->GetInputValue(input, row, value) : NoSource;
        if (input != -2)
            return NoData;
        if (!fixedValues || position >= fixedValues->size())
            return OutOfRange;
        value = fixedValues->at(position);
        return Ok;
    }
    // A Reference bound to an input: one that reads its value through
    // ReadBoundReference, not from its symbol. Inline: checked per read.
    static bool IsBoundDataReference(const ASTNode* node)
    {
        const CalcSymbol* symbol = node->kind == Reference ? node->left.symbol : nullptr;
        return symbol && node->status == Bound && symbol->stype != NumberSymbol && symbol->stype != VariableSymbol &&
               symbol->stype != ParameterSymbol;
    }
    // A bound data reference's value at row, flags not yet reduced: the
    // input's value, or when it cannot be read the context's default value,
    // else the symbol's own value.
    // Inline: the hot path of every data reference.
    static void ReadBoundReference(const ASTNode* node, const EvaluationContext& context, int row, ZDataValue& value)
    {
        if (ReadInputValue(context, node->cache.inputIndex, row, value) != Ok)
            ReadUnreadable(node, context, value);
    }
    // The same for count rows from firstRow on, the dependency looked up
    // once and the input read a run of rows at a time.
    static void ReadBoundReferences(const ASTNode* node, const EvaluationContext& context, int firstRow, int count,
                                    ZDataValue* values)
    {
        const int position = node->cache.inputIndex;
        const QVector<int>* dependencies = context.dependencies;
        const int input = dependencies && position >= 0 && position < dependencies->size() ? dependencies->at(position) : -1;
        // One row is no run.
        if (input < 0 || !context.bundle || count == 1) {
            for (int i = 0; i < count; ++i)
                ReadBoundReference(node, context, firstRow + i, values[i]);
            return;
        }
        ReadInputRows(*context.bundle, input, firstRow, count, values, [&](int i) {
            ReadUnreadable(node, context, values[i]);
            return true;
        });
    }
    // Input's values of count rows from firstRow on into values, through
    // runs, each row a run leaves read alone as GetInputValue reads it into
    // an empty value. unreadable(i) is told of each row i whose read fails
    // and answers whether to go on: the rows before the one it stopped at,
    // else count.
    template <class Unreadable>
    static int ReadInputRows(ZData::IAlignedRowSource& bundle, int input, int firstRow, int count, ZDataValue* values,
                             Unreadable unreadable)
    {
        for (int i = 0; i < count; ++i) {
            i += bundle.GetInputValueRun(input, firstRow + i, count - i, values + i);
            if (i == count)
                break;
            values[i] = ZDataValue();
            if (bundle.GetInputValue(input, firstRow + i, values[i]) != Ok && !unreadable(i))
                return i;
        }
        return count;
    }
    // The rows of RunTransformOverRows, each row's transform given by step
    // (point, value): count rows from context.row on, each in a context as
    // fresh as that of a row of its own, its y read from the bound data
    // reference input. Ends after a row whose status ends a work order, or
    // once a stop is seen: the rows answered. Inline: transforms that run
    // their rows themselves share it.
    template <typename Step>
    static int ForEachRowOverReference(const ASTNode* input, EvaluationContext& context, int count,
                                       EvaluationResult* results, Step&& step)
    {
        const int first = context.row;
        for (int done = 0; done < count; ++done) {
            EvaluationResult& result = results[done];
            const int row = first + done;
            context.BeginRow(row);
            context.independentValue = RowNumberValue(row);
            CalcPoint point;
            ReadBoundReference(input, context, row, point.y);
            KeepPendingFlagOf(point.y);
            CopyValue(context.independentValue, point.x);
            step(static_cast<const CalcPoint&>(point), result.value);
            KeepPendingFlagOf(result.value);
            result.status = context.status;
            CopyValue(context.independentValue, result.independentValue);
            if (result.status > SingleValue || context.StopRequested())
                return done + 1;
        }
        return count;
    }
    // What a transform's status and output make of the context and the
    // call's value.
    static void TakeTransformOutput(int status, const CalcPoint& out, EvaluationContext& context, ZDataValue& value)
    {
        context.status = status;
        if (status != Ok && status != SingleValue)
            return;
        CopyKeepingPendingFlag(out.x, context.independentValue);
        CopyValue(out.y, value);
    }
    // The aligned row count of the context's bundle, or the count the
    // context was given for its rows; 0 without either. Inline: smoothing
    // asks it for every row.
    static int GetRowCount(const EvaluationContext& context)
    {
        if (context.alignedCount >= 0)
            return context.alignedCount;
        return context.bundle ? context.bundle->GetAlignedCount() : 0;
    }

private:
    // The program shares the steps below with the tree walk.
    friend class EvaluationProgram;

    // A row's independent value into value, which starts empty: the row's
    // number for independentInput -1, else read from that bundle input.
    // False without a bundle or a dependency list, or when the read fails
    // (value as the read left it).
    static bool ReadIndependentValue(const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                                     int independentInput, int row, ZDataValue& value)
    {
        if (independentInput == -1) {
            value = RowNumberValue(row);
            return true;
        }
        return bundle && dependencies && bundle->GetInputValue(independentInput, row, value) == Ok;
    }
    // The context of a row's evaluation.
    static EvaluationContext RowContext(const QUuid& runId, int row, const QVector<int>* dependencies,
                                        ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixedValues)
    {
        EvaluationContext context;
        context.runId = runId;
        context.row = row;
        context.bundle = bundle;
        context.fixedValues = fixedValues;
        context.dependencies = dependencies;
        return context;
    }
    // The tree's value for the context.
    EvaluationResult Run(ASTNode* tree, EvaluationContext& context);
    ZDataValue EvaluateKind(ASTNode* node, EvaluationContext& context, bool top);
    ZDataValue EvaluateReference(ASTNode* node, EvaluationContext& context);
    ZDataValue EvaluateTransformCall(ASTNode* node, EvaluationContext& context, bool top);
    // The call's transform on its evaluated arguments, into value; its code
    // becomes the context's status.
    void RunTransform(TransformBinding& binding, const CalcPoint& point, EvaluationContext& context,
                      ZDataValue& value);
    // The same with the instance already selected for the context's run;
    // without one the value is 0 and the status stays.
    void RunInstance(ZCalcFunctionBaseTransform* instance, TransformBinding& binding, const CalcPoint& point,
                     EvaluationContext& context, ZDataValue& value);
    // count rows from context.row on of a formula that is nothing but a
    // transform call over the bound data reference input, into results, as
    // a program of the two gives them row after row (EvaluationProgram::
    // RunRows): the same reads in the same order, the same statuses and
    // ends. The instance is selected and the row count asked once for all
    // rows, and a transform that runs such rows itself is left to; context
    // is that of the first row and is used up.
    int RunTransformOverRows(TransformBinding& binding, const ASTNode* input, EvaluationContext& context, int count,
                             EvaluationResult* results);
    ZDataValue EvaluateFunction(int functionId, ASTNode* node, EvaluationContext& context);
    ZDataValue EvaluateUserFunction(CalcSymbol* function, ASTNode* arguments, EvaluationContext& context);
    // An operator or function on one or two operands, as the table of
    // functions gives it.
    ZDataValue ApplyFunction(int functionId, ASTNode* first, ASTNode* second, EvaluationContext& context);
    ZDataValue Random(EvaluationContext& context);
    // The value of AbsoluteValue, UnaryPlus, Parentheses and UnaryMinus over
    // the operand's value; the node takes over a folded operand's state.
    static ZDataValue EvaluateUnary(ASTNode* node, const ZDataValue& operand);
    // Answers whether it folded.
    static bool CopyFoldedUp(ASTNode* node, const ASTNode* operand, const ZDataValue& value);
    // Folds an operator or call node (and the argument list of a logical
    // pair) whose operands are folded; answers whether the node folded.
    static bool FoldFunction(int functionId, ASTNode* node, const ZDataValue& value);
    // What a bound reference takes when its input cannot be read.
    static void ReadUnreadable(const ASTNode* node, const EvaluationContext& context, ZDataValue& value);
    // The same in a row, which has no default value: the symbol's own.
    static ZDataValue OwnValue(const ASTNode* node);
    static void InternalError(EvaluationContext& context, const char* message, int kind = -1);

    bool m_degrees = false;
    const std::atomic<bool>* m_stopRequested = nullptr;
    const ISourceUnitConversion* m_unitConversion = nullptr;
    // Owned here rather than shared with the C library, so that calculation
    // threads never draw from one another's sequence; made and seeded at the
    // first call of random, so that formulas without it never pay for it;
    // held apart, since its 5 KB state inside every formula row's evaluator
    // would make each row's allocation a large one.
    std::unique_ptr<std::mt19937> m_random;
};
