#pragma once

#include <QtCore/QtGlobal>

#include <array>
#include <memory>
#include <vector>

#include "data/calculator/evaluation/EvaluationContext.h"
#include "data/values/ZDataValue.h"

struct ASTNode;
struct TransformBinding;
class Evaluator;

// A formula's syntax tree flattened into a list of instructions over a
// stack of values, so that evaluating it at row after row does not walk the
// tree: the calculation thread's path (Evaluator::EvaluateProgramAtRow). It
// gives what the tree walk gives, bit for bit, and makes the same writes
// into the tree (folding), the symbols and the transforms and the same reads
// of the bundle.
//
// Operators, built-in functions, data references and a transform call at
// the top are flattened. Everything else (branches, assignments, user
// functions, transform calls inside a formula, random, ill-formed nodes) is
// handed to the tree walk whole, as are all nodes after one whose walk could
// change the status, since the walk skips those by the status. Folded nodes
// are read from their cache.
//
// A program of nothing but arithmetic, built-in functions of one argument
// and constants over data references runs on plain numbers: a row whose
// reads are all real numbers, and whose function arguments are usable, ends
// as the value path would end it, with one value made at the end. Any other
// row continues on the value path, reusing the reads already made, so every
// row gives the same value and the same reads either way. Rows asked for
// together (RunRows) run on numbers a block of rows per instruction.
//
// A row that folds a flattened node compiles the program again, within the
// room it already has, so constant subtrees cost nothing from the next row
// on. Compile again after the tree changes in any other way (bound again,
// edited, folding cleared). One evaluation at a time, like the tree.
class EvaluationProgram {
public:
    // Without a tree it answers as the walk of a null tree does.
    EvaluationProgram() : EvaluationProgram(nullptr) {}
    explicit EvaluationProgram(ASTNode* tree) { Compile(tree); }

    void Compile(ASTNode* tree);
    ASTNode* Tree() const { return m_tree; }
    // True when no node but folded ones, leaves and random is handed to the
    // tree walk.
    bool IsFlat() const { return m_flat; }
    // True when rows are first tried on plain numbers.
    bool RunsOnNumbers() const { return m_numbers; }

    // A row asked for alone, as Evaluator::EvaluateProgramAtRow answers it,
    // of a program that runs on numbers: tried on plain numbers with nothing
    // set up for the value path, which a row that needs it then continues.
    EvaluationResult RunRow(Evaluator& evaluator, const QUuid& runId, int row, int independentInput,
                            const QVector<int>* dependencies, ZData::IAlignedRowSource* bundle,
                            const QVector<ZDataValue>* fixedValues);
    // count rows from context.row on, into results, each as Run at that row
    // gives it with the row's independent value: row + 1 when
    // independentInput is -1, else that bundle input's value at the row, a
    // row without one answering NoData unevaluated, as
    // Evaluator::EvaluateProgramAtRow answers it. context is that of the
    // first row and is used up. Ends after a row whose status ends a work
    // order (above SingleValue), or once the context's stop flag is up, so
    // no later row is evaluated then: the rows answered.
    int RunRows(Evaluator& evaluator, EvaluationContext& context, int count, int independentInput,
                EvaluationResult* results);

private:
    enum Operation : quint8 {
        Walk,       // the node through the tree walk; its cache when folded
        Input,      // a bound data reference
        Add,        // + - * / over the two values on top, inline
        Subtract,
        Multiply,
        Divide,
        Operator,   // another operator, or a function of two arguments, over the two values on top
        Guard,      // skips to jump with a placeholder when the top is not usable
        Unary,      // abs, sign or parentheses over the top value
        Call,       // a built-in function of one argument
        Transform,  // the top transform call over its argument values
    };
    struct Instruction {
        Operation operation;
        bool top;      // Walk: the node is the tree's root
        // Whether the node can fold: false once a data reference or a
        // transform stands below it, which never fold.
        bool mayFold;
        int function;  // the function id; for Transform whether x is on the stack; for Guard the reads it guards
        int jump;      // Guard: the instruction that combines the operands
        ASTNode* node;
    };

    // Each answers whether what it emitted can fold.
    bool Emit(ASTNode* node, bool top);
    bool EmitWalk(ASTNode* node, bool top);
    // Two operands and what combines them; the second is skipped at run time
    // where the walk skips it.
    bool EmitPair(ASTNode* first, ASTNode* second, int function, ASTNode* node);
    void Push(Operation operation, ASTNode* node, bool mayFold, int function = 0, bool top = false);
    void Grow(int change);
    // An operator's or call's result in place: folded into its node as the
    // walk does, then its flags reduced.
    void Reduce(ZDataValue& value, const Instruction& instruction);
    // Whether the instruction can run on plain numbers.
    static bool HasNumberForm(const Instruction& instruction);
    // rows rows from context.row on, instruction by instruction over plain
    // numbers; marks in m_marks each row where a read or an argument is
    // not a usable real number, and every row when the tree changed since
    // compiling.
    void RunNumbers(Evaluator& evaluator, EvaluationContext& context, int rows);
    // The row on plain numbers, one number per operand, its data references
    // read from the sources given: true with the row's value in result, as
    // the value path gives it; false when a read or an argument is not a
    // usable real number, a literal is not folded yet or the tree changed
    // since compiling, the reads made kept for the value path.
    bool RunNumberRow(const Evaluator& evaluator, int row, const QVector<int>* dependencies,
                      ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixedValues, ZDataValue& result);
    // Ends RunNumberRow with the reads before readEnd kept: false.
    bool LeaveRowToValues(const ZDataValue* readEnd);
    // A block of reads: each row's number into numbers and its flags into
    // the row's, rows that are no real number marked for the value path.
    void TakeReads(ZDataValue* reads, int rows, double* numbers);
    // Marks the rows whose number is NaN for the value path.
    void MarkNaNRows(const double* numbers, int rows);
    // Marks the rows whose pair of operands is not usable, one of them NaN
    // or a read marked invalid, for the value path.
    void MarkUnusablePairs(const double* first, const double* second, int rows);
    // Leaves all rows to the value path with the reads before readEnd.
    void LeaveToValues(const ZDataValue* readEnd, int rows);
    // The value of a row run on numbers. Every operation on numbers keeps
    // the flags of all its operands, so it carries those of every read,
    // reduced to the pending bit.
    void FinishNumbers(int row, ZDataValue& result) const
    {
        result = ZDataValue(m_marks->rowFlags[static_cast<std::size_t>(row)] & ZDataValue::Pending,
                            m_numberStack[static_cast<std::size_t>(row)]);
    }
    // The value path takes the row's reads instead of reading again.
    void KeepReads(int row)
    {
        m_kept = m_readsDone;
        m_keptRow = row;
    }
    void RunValues(Evaluator& evaluator, EvaluationContext& context, ZDataValue& result);
    // The binding of a program that is a top transform call over one bound
    // data reference and nothing else, such as smooth(7, [T]): its rows run
    // without the interpreter (Evaluator::RunTransformOverRows). Null for
    // any other program.
    TransformBinding* TransformOverInput() const;
    // The independent values of rows from firstRow on into
    // m_marks, up to the first row whose read fails: the rows
    // read. That row's slot holds what its read left, as a row of its own
    // gets it.
    int ReadIndependentValues(const EvaluationContext& context, int independentInput, int firstRow, int rows);
    // RunRows over one block of rows from firstRow on, into results: on
    // numbers, with the rows that need it again on values, or on values
    // only. answered becomes the rows answered; false when the rows end
    // there.
    bool RunNumberBlock(Evaluator& evaluator, EvaluationContext& context, int firstRow, int rows,
                        int independentInput, EvaluationResult* results, int& answered);
    bool RunValueBlock(Evaluator& evaluator, EvaluationContext& context, int firstRow, int rows,
                       int independentInput, EvaluationResult* results, int& answered);
    // The first row from from on, before end, that a block on numbers left
    // to the value path; end when there is none.
    int NextValueRow(int from, int end) const;
    // One row on the value path, its independent value in result: false
    // when the rows end after it.
    bool RunValueRow(Evaluator& evaluator, EvaluationContext& context, int row, EvaluationResult& result);
    // A row without an independent value, answered as a row of its own is.
    static void AnswerNoData(EvaluationResult& result);

    ASTNode* m_tree = nullptr;
    std::vector<Instruction> m_instructions;
    std::vector<ZDataValue> m_stack;
    // Rows run on numbers at a time.
    static constexpr int kBlockRows = 64;
    std::vector<double> m_numberStack;
    // The values read on plain numbers, as read, kBlockRows a read;
    // the value path takes the first m_kept reads of row m_keptRow instead
    // of reading again.
    std::vector<ZDataValue> m_reads;
    // What a block of rows on numbers marks per row; made by the first
    // compile that runs on numbers, so that the many formulas that never
    // run a block (a workbook's rows) take no room for it.
    struct RowMarks {
        std::array<bool, kBlockRows> valueRows{};
        // The attributes of each row's reads, or-ed.
        std::array<quint32, kBlockRows> rowFlags{};
        // A block's independent values, up to and with the one that ends it.
        std::array<ZDataValue, kBlockRows> independentValues{};
    };
    std::unique_ptr<RowMarks> m_marks;
    int m_readCount = 0;
    int m_readsDone = 0;  // reads of each row the last run on numbers made
    int m_kept = 0;
    int m_keptRow = 0;
    bool m_numbers = false;
    int m_depth = 0;
    int m_maxDepth = 0;
    bool m_flat = true;
    // Set once an instruction is emitted whose walk could change the status.
    bool m_statusMayChange = false;
    // Set by a run that folded a flattened node.
    bool m_folded = false;
};
