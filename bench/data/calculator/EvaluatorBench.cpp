// The calculator's row evaluation through a bundle over two arrays, by the
// flattened program row by row and over blocks of rows and by the tree walk, against muparser evaluating the
// same formula row by row and in its bulk mode, and a plain loop; and the parse rate of the parser
// service against muparser's parse and first evaluation.

#include <benchmark/benchmark.h>

#include <muParser.h>

#include <QtCore/QVector>

#include <QtCore/QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/bundles/base/IAlignedRowSource.h"
#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/IExpressionChecker.h"
#include "data/calculator/parser/IFormulaTextPrinter.h"
#include "data/calculator/parser/IParserScopes.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/values/ZDataValue.h"
#include "support/HeapAllocations.h"

namespace EvaluatorBenchmarks {

namespace {

// Measures the cost per row of evaluating formulas, and the rate of parsing them, for the
// calculator, muparser and plain loops. Builder functions make a Tree by hand, RunCalculator
// evaluates it over the rows of an ArrayBundle, and the muparser runs and the loops read the same
// Columns data. The results are summed into a sink so that the work cannot be optimized away, and
// CountPerRow turns the time into a cost per row. The parse benchmarks take their texts from
// ParseTexts and give the parser a small scope set with a checker and a printer that do nothing.
constexpr int kRows = 1000000;
// Symmetric weights whose numerators add up to 231, so they sum to 1 and a constant column comes
// out unchanged. The divisor is a double because 5 / 231 in integers would be 0.
const double kSmoothWeights[7] = {5 / 231.0, -30 / 231.0, 75 / 231.0, 131 / 231.0, 75 / 231.0, -30 / 231.0, 5 / 231.0};

// Input columns with smooth, repeatable values: temp swings between 15 and 25, and x climbs from 0
// to 99.9999.
struct Columns {
    std::vector<double> temp;
    std::vector<double> x;
    Columns()
    {
        temp.resize(kRows);
        x.resize(kRows);
        for (int i = 0; i < kRows; ++i) {
            temp[i] = 20.0 + std::sin(i * 0.001) * 5.0;
            x[i] = i * 1e-4;
        }
    }
};

// Built on the first call and shared from then on. The benchmarks call it before their timed loop,
// so filling the arrays is not measured.
const Columns& Data()
{
    static const Columns columns;
    return columns;
}

// Presents the two arrays as bundle inputs, 0 for temp and 1 for x. The trees and the dependency
// list rely on this numbering.
class ArrayBundle : public ZData::IAlignedRowSource {
public:
    // Returns 0 when the value was read, 6 for an unknown input and 2 for a row outside the
    // arrays; in the last two cases value is left as it was.
    int GetInputValue(int i, int row, ZDataValue& value) override
    {
        if (i < 0 || i > 1)
            return 6;
        if (row < 0 || row >= kRows)
            return 2;
        value = ZDataValue(i == 0 ? m_columns.temp[row] : m_columns.x[row]);
        return 0;
    }
    // Returns how many values were read, which is fewer than count at the end of the arrays: from
    // row 999990 with count 4096 it reads 10. An unknown input or a negative first row reads 0.
    // The count must not be negative, since std::clamp needs its lower bound not to exceed the
    // upper one.
    int GetInputValueRun(int i, int firstRow, int count, ZDataValue* values) override
    {
        if (i < 0 || i > 1 || firstRow < 0)
            return 0;
        const int read = std::clamp(kRows - firstRow, 0, count);
        const double* column = (i == 0 ? m_columns.temp.data() : m_columns.x.data()) + firstRow;
        for (int k = 0; k < read; ++k)
            values[k] = ZDataValue(column[k]);
        return read;
    }
    int GetAlignedCount() override { return kRows; }

private:
    const Columns& m_columns = Data();
};

// Formula trees built as the grammar builds them.
struct Tree {
    // Symbols made for this tree, kept here because the nodes merely point to them and the
    // destructor has to free them.
    std::vector<CalcSymbol*> symbols;
    ASTNode* root = nullptr;
    // The nodes go first, while the symbols they point to still exist. A Tree is passed by
    // reference throughout, as a copy would free the same nodes and symbols a second time.
    ~Tree()
    {
        FreeTree(root);
        for (CalcSymbol* symbol : symbols)
            FreeSymbol(symbol);
    }
    // Makes a new symbol at each call, even for a name used before: a formula that reads x twice
    // has two symbols called x.
    CalcSymbol* Symbol(const char* name, int type, int functionId = 0)
    {
        CalcSymbol* symbol = NewSymbol(name);
        symbol->stype = type;
        symbol->ftype = functionId;
        symbols.push_back(symbol);
        return symbol;
    }
    // The new node takes its place above both children, so a child may hang under one parent only.
    // A node with a single operand, such as Parentheses, gets null on the right.
    static ASTNode* Node(int kind, ASTNode* left, ASTNode* right)
    {
        ASTNode* node = NewNode(kind);
        node->left.node = left;
        node->right.node = right;
        return node;
    }
    static ASTNode* Number(double value)
    {
        // Inside Tree the plain name Number means this method, so the node kind needs the global
        // qualifier.
        ASTNode* node = NewNode(::Number);
        node->left.number = value;
        return node;
    }
    // The reference is made already bound, as no binding pass runs on these trees. The position
    // counts into the dependency list that RunCalculator passes: 0 for temp, 1 for x.
    ASTNode* Input(const char* name, int position)
    {
        ASTNode* node = NewNode(Reference);
        node->left.symbol = Symbol(name, MeasurementSymbol);
        node->status = Bound;
        node->cache.inputIndex = position;
        return node;
    }
    // The function is given by name and by id, and the two must belong together. Several arguments
    // come as one ArgumentList node.
    ASTNode* Call(const char* name, int functionId, ASTNode* argument)
    {
        ASTNode* node = NewNode(FunctionCall);
        node->left.symbol = Symbol(name, BuiltInFunctionSymbol, functionId);
        node->right.node = argument;
        return node;
    }
};

// 2*[Temp]+sin([x]), optionally with (3*4-5)*2 added.
void BuildFormula(Tree& tree, bool constantSubtree)
{
    // In row 0, where temp is 20 and x is 0, this gives 40.
    tree.root = Tree::Node(Add, Tree::Node(Multiply, Tree::Number(2), tree.Input("Temp", 0)),
                           tree.Call("sin", 11, tree.Input("x", 1)));
    if (constantSubtree) {
        // The subtree is worth (12 - 5) * 2 = 14 in each row. The formula built so far becomes the
        // left operand of a new root, so both variants share the same first part.
        ASTNode* constant = Tree::Node(Multiply, Tree::Node(Parentheses, Tree::Node(Subtract, Tree::Node(Multiply, Tree::Number(3), Tree::Number(4)), Tree::Number(5)), nullptr), Tree::Number(2));
        tree.root = Tree::Node(Add, tree.root, constant);
    }
}

// [Temp]^2, and sin([x])^2 + cos([x])^2: powers in number blocks.
void BuildSquare(Tree& tree)
{
    tree.root = Tree::Node(Power, tree.Input("Temp", 0), Tree::Number(2));
}

// Each use of x gets its own node, because a node shared by two parents would be freed twice with
// the tree. The result is 1 up to rounding, whatever x is.
void BuildTrigonometricSquares(Tree& tree)
{
    tree.root = Tree::Node(Add, Tree::Node(Power, tree.Call("sin", 11, tree.Input("x", 1)), Tree::Number(2)),
                           Tree::Node(Power, tree.Call("cos", 12, tree.Input("x", 1)), Tree::Number(2)));
}

// pow([x], 3): a two-argument function, a power other than the square.
void BuildCube(Tree& tree)
{
    // Both arguments hang under an ArgumentList node, since a call has a single operand slot for
    // them.
    tree.root = tree.Call("pow", 19, Tree::Node(ArgumentList, tree.Input("x", 1), Tree::Number(3)));
}

// Smooths Temp with 7 as the first argument, the counterpart of the seven weights used by muparser
// and the loop. BindTransforms takes the finished root, so it has to follow the assignment, and it
// has to run before RunCalculator makes the program.
void BuildSmooth(Tree& tree)
{
    tree.root = tree.Call("smooth", 49, Tree::Node(ArgumentList, Tree::Number(7), tree.Input("Temp", 0)));
    BindTransforms(1, ASTNodeList{tree.root});
}

// Rate and invert together give seconds per row, which the console prints with an n prefix: 10
// iterations in 0.1 s are 10 million rows, hence 1e-8 s, shown as 10n. To be called after the
// loop, when the iteration count is final.
void CountPerRow(benchmark::State& state)
{
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// How the calculator is asked for the rows.
enum class Rows {
    Walk,      // row by row through the tree walk
    Program,   // row by row through the flattened program
    Blocks,    // the flattened program over many rows per call
};

// Rows asked of the program at a time in Rows::Blocks.
constexpr int kRowsPerCall = 4096;

// Every row of the arrays, as rows says; the independent value from that
// input, or with -1 the row number.
void RunCalculator(benchmark::State& state, Tree& tree, Rows rows, int independentInput)
{
    // Evaluator, program, bundle and result buffer are made outside the loop, so neither their
    // time nor their allocations are counted.
    Evaluator evaluator;
    EvaluationProgram program(tree.root);
    ArrayBundle bundle;
    // Maps the input positions stored in the trees to the bundle's inputs. Here the two numberings
    // are the same.
    const QVector<int> dependencies{0, 1};
    const QUuid run = QUuid::createUuid();
    double sink = 0.0;
    long long allocations = 0;
    std::vector<EvaluationResult> results(kRowsPerCall);
    for (auto _ : state) {
        const long long before = HeapAllocationCount();
        if (rows == Rows::Blocks) {
            // A million rows take 245 calls: 244 full blocks and a last one of 576 rows.
            for (int first = 0; first < kRows; first += kRowsPerCall) {
                const int count = std::min(kRowsPerCall, kRows - first);
                evaluator.EvaluateProgramOverRows(program, run, first, count, independentInput, &dependencies, &bundle,
                                                  nullptr, results.data());
                // Sums count results and not the whole buffer, whose tail still holds the previous
                // block's values after the short last call.
                for (int i = 0; i < count; ++i)
                    sink += results[static_cast<std::size_t>(i)].value.GetStoredValue();
            }
        } else {
            // The choice between walk and program is made again for each row, a small cost that
            // both carry alike.
            for (int row = 0; row < kRows; ++row) {
                const EvaluationResult result =
                    rows == Rows::Walk
                        ? evaluator.EvaluateTreeAtRow(tree.root, run, row, independentInput, &dependencies, &bundle,
                                                      nullptr)
                        : evaluator.EvaluateProgramAtRow(program, run, row, independentInput, &dependencies, &bundle,
                                                         nullptr);
                sink += result.value.GetStoredValue();
            }
        }
        // Taken as a difference around each iteration. One allocation per block would show as
        // 0.000245 per row, one per row as 1.
        allocations += HeapAllocationCount() - before;
    }
    benchmark::DoNotOptimize(sink);
    CountPerRow(state);
    state.counters["allocations/row"] = static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kRows);
}

// Joins a builder, a way of asking for rows and an independent input at compile time, so a new
// formula needs one builder and its registrations. The tree is declared here so that it outlives
// the program made from it in RunCalculator.
template <void (*Build)(Tree&), Rows How, int IndependentInput = -1>
void BM_Calculator(benchmark::State& state)
{
    Tree tree;
    Build(tree);
    RunCalculator(state, tree, How, IndependentInput);
}

// BuildFormula takes a flag and so does not fit the template's builder signature; this and the
// next function fix the flag.
void Formula(Tree& tree)
{
    BuildFormula(tree, false);
}

void FormulaWithConstant(Tree& tree)
{
    BuildFormula(tree, true);
}

// Evaluates one muparser expression per row. With neighbours 0 the row's own values go into T0 and
// x; any other value fills T0 to T6 with the seven rows around the current one and leaves x at 0.
void RunMuparser(benchmark::State& state, const char* expression, int neighbours)
{
    mu::Parser parser;
    double temp[7] = {};
    double x = 0.0;
    const char* names[7] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6"};
    // muparser keeps the addresses of the variables and reads them at each Eval, so the loop can
    // change the inputs without setting the expression again.
    for (int i = 0; i < 7; ++i)
        parser.DefineVar(names[i], &temp[i]);
    parser.DefineVar("x", &x);
    parser.SetExpr(expression);
    const Columns& data = Data();
    double sink = 0.0;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            if (neighbours == 0) {
                temp[0] = data.temp[row];
                x = data.x[row];
            } else {
                for (int k = 0; k < 7; ++k)
                    temp[k] = data.temp[std::clamp(row - 3 + k, 0, kRows - 1)];
            }
            // The first Eval also parses the expression, a one-time cost that disappears among a
            // million rows.
            sink += parser.Eval();
        }
    }
    benchmark::DoNotOptimize(sink);
    CountPerRow(state);
}

void BM_Muparser_Formula(benchmark::State& state)
{
    RunMuparser(state, "2*T0+sin(x)", 0);
}

void BM_Muparser_FormulaWithConstant(benchmark::State& state)
{
    RunMuparser(state, "2*T0+sin(x)+(3*4-5)*2", 0);
}

void BM_Muparser_Smooth7(benchmark::State& state)
{
    // Uses the numerators of kSmoothWeights in the same order, with a single division by 231 at
    // the end.
    RunMuparser(state, "(5*T0-30*T1+75*T2+131*T3+75*T4-30*T5+5*T6)/231", 7);
}

void BM_Muparser_Square(benchmark::State& state)
{
    RunMuparser(state, "T0^2", 0);
}

void BM_Muparser_TrigonometricSquares(benchmark::State& state)
{
    RunMuparser(state, "sin(x)^2+cos(x)^2", 0);
}

void BM_Muparser_Cube(benchmark::State& state)
{
    // Written with the power operator, where the calculator's cube calls its pow function.
    RunMuparser(state, "x^3", 0);
}

// muparser's bulk mode: every row of the arrays in one call, each variable
// an array of the rows. The library spreads the rows over OpenMP threads,
// so the figure per row is one thread's only with OMP_NUM_THREADS=1.
void RunMuparserBulk(benchmark::State& state, const char* expression)
{
    // An unset variable counts as not being 1. The check comes before any setup, and the return is
    // needed because SkipWithError does not leave the function.
    const char* threads = std::getenv("OMP_NUM_THREADS");
    if (!threads || std::string(threads) != "1") {
        state.SkipWithError("run with OMP_NUM_THREADS=1 to measure the bulk mode on one thread");
        return;
    }
    // A copy, because DefineVar wants pointers to non-const doubles and the shared columns are
    // const.
    Columns data = Data();
    mu::Parser parser;
    parser.DefineVar("T0", data.temp.data());
    parser.DefineVar("x", data.x.data());
    parser.SetExpr(expression);
    std::vector<double> results(kRows);
    double sink = 0.0;
    for (auto _ : state) {
        parser.Eval(results.data(), kRows);
        // The results are summed inside the timed loop, as in the row-by-row runs, so the figure
        // includes this pass over the array.
        for (const double result : results)
            sink += result;
    }
    benchmark::DoNotOptimize(sink);
    CountPerRow(state);
}

void BM_MuparserBulk_Formula(benchmark::State& state)
{
    RunMuparserBulk(state, "2*T0+sin(x)");
}

void BM_MuparserBulk_FormulaWithConstant(benchmark::State& state)
{
    RunMuparserBulk(state, "2*T0+sin(x)+(3*4-5)*2");
}

void BM_MuparserBulk_Square(benchmark::State& state)
{
    RunMuparserBulk(state, "T0^2");
}

void BM_MuparserBulk_TrigonometricSquares(benchmark::State& state)
{
    RunMuparserBulk(state, "sin(x)^2+cos(x)^2");
}

void BM_MuparserBulk_Cube(benchmark::State& state)
{
    RunMuparserBulk(state, "x^3");
}

// The formula as compiled C++, a yardstick for what the arithmetic and the sine cost without an
// evaluator.
void BM_Loop_Formula(benchmark::State& state)
{
    const Columns& data = Data();
    for (auto _ : state) {
        double sink = 0.0;
        for (int row = 0; row < kRows; ++row)
            sink += 2.0 * data.temp[row] + std::sin(data.x[row]);
        // Inside the loop, so that each iteration has to produce its own sum and the compiler
        // cannot reuse or drop it.
        benchmark::DoNotOptimize(sink);
    }
    CountPerRow(state);
}

void BM_Loop_Smooth7(benchmark::State& state)
{
    const Columns& data = Data();
    for (auto _ : state) {
        double sink = 0.0;
        // Covers the rows with a complete window and leaves out three at each end. CountPerRow
        // still divides by kRows, which shifts the figure by 0.0006 percent.
        for (int row = 3; row < kRows - 3; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 7; ++k)
                sum += kSmoothWeights[k] * data.temp[row - 3 + k];
            sink += sum;
        }
        benchmark::DoNotOptimize(sink);
    }
    CountPerRow(state);
}

// Typical formula texts: the formula above, a long argument list, and a
// formula of 1 KiB. Each has a calculator and a muparser spelling.
struct ParseText {
    // Column names stand in brackets here and without them in the muparser spelling.
    std::string calculator;
    std::string muparser;
};

// Gives "x, 1, 2" and so on up to 63, which makes 64 arguments. From here on the plain name means
// this function and hides the node kind ArgumentList, so the builders that use the node kind have
// to stay above it.
std::string ArgumentList()
{
    std::string list = "x";
    for (int i = 1; i < 64; ++i)
        list += ", " + std::to_string(i);
    return list;
}

// Repeats the term until the text has at least 1024 characters; the closing 1 gives the last plus
// its right operand. The spellings end up alike in length, not in terms: the calculator's takes 52
// terms and 1041 characters, the shorter muparser one 64 terms and 1025 characters.
std::string LongFormula(const char* term)
{
    std::string text;
    while (text.size() < 1024)
        text += std::string(term) + " + ";
    return text + "1";
}

// The benchmark argument is an index into this list, so adding a text also means widening the
// DenseRange of both parse benchmarks.
const std::vector<ParseText>& ParseTexts()
{
    static const std::vector<ParseText> texts{
        {"2*[Temp]+sin([x])", "2*Temp+sin(x)"},
        {"outputstate(" + ArgumentList() + ")", "sum(" + ArgumentList() + ")"},
        {LongFormula("2*[Temp]+sin([x])"), LongFormula("2*Temp+sin(x)")},
    };
    return texts;
}

// The scope set of a calculator page with the two columns: names are made in
// level 1, the bracketed names are data sources.
class BenchScopes : public ZCalcParserLib::IParserScopes {
public:
    // The sources are entered with their brackets, because FindDataSourceSymbol searches by the
    // bracketed name.
    BenchScopes()
    {
        for (const char* name : {"[Temp]", "[x]"}) {
            bool created = false;
            CalcSymbol* symbol = m_sources.Lookup(name, true, created);
            symbol->stype = SensorSymbol;
            symbol->euid = QUuid::createUuid();
        }
    }
    bool HasContainer(int level) const override { return level == 1; }
    // Finds without creating, so an unknown name gives null, as does any level other than 1.
    CalcSymbol* Lookup(const char* name, int level) override { return level == 1 ? m_names.Find(name) : nullptr; }
    // The table's Lookup is told to create the name if it is missing. Its report of whether it did
    // so is not needed here.
    CalcSymbol* CreateName(const char* name, int level) override
    {
        bool created = false;
        return level == 1 ? m_names.Lookup(name, true, created) : nullptr;
    }
    CalcSymbol* FindContainerSymbol(int level, const char* name) override { return Lookup(name, level); }
    int FindBadAssignmentRow(int, const CalcSymbol*) override { return -1; }
    const ASTNode* StoredExpressionRoot(int, int) override { return nullptr; }
    CalcSymbol* FindDataSourceSymbolByEUID(const QUuid&) override { return nullptr; }
    CalcSymbol* FindDataSourceSymbolByName(const char*) override { return nullptr; }
    CalcSymbol* FindDataSourceSymbol(const char* bracketedName) override { return m_sources.Find(bracketedName); }
    int GetDefaultUnit(const CalcSymbol*) override { return -1; }
    int GetUnitByName(const CalcSymbol*, const char*) override { return -1; }
    QUuid GetDataGroupId(const CalcSymbol*, const char*) override { return QUuid(); }
    bool DescribeDataGroup(const QUuid&, int&, int&) override { return false; }

private:
    // Lives as long as the scopes and is not cleared between iterations, so the x that the
    // argument list text names without brackets is still there for the next parse.
    CalcSymbolTable m_names;
    CalcSymbolTable m_sources;
};

// The semantic checker and the printer are not what is measured here.
class PassingChecker : public ZCalcParserLib::IExpressionChecker {
public:
    ExpressionAnalysis Check(ASTNode*, const Request&) override { return {}; }
};

class SilentPrinter : public ZCalcParserLib::IFormulaTextPrinter {
public:
    QByteArray PrintInfix(const ASTNode*) override { return {}; }
    QString PrintMathML(const ASTNode*, const ExpressionAnalysis*) override { return {}; }
};

// One formula is parsed per iteration, so the iteration rate is the formula rate.
void CountFormulas(benchmark::State& state)
{
    state.counters["formulas/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Parser_ParseStatement(benchmark::State& state)
{
    // Table, scopes, checker and printer are declared before the parser that is handed them, so
    // they are destroyed after it.
    const FunctionTable table;
    BenchScopes scopes;
    PassingChecker checker;
    SilentPrinter printer;
    ZCalcParser parser(table, checker, printer);
    parser.SetScopeSet(&scopes);
    parser.RegisterFunctions();
    parser.SetFunctionDisabled(63, true);
    // Level 1 is the one level for which BenchScopes has a container; in another level no name
    // could be made.
    parser.SetCurrentScope(1);
    const std::string& text = ParseTexts()[static_cast<std::size_t>(state.range(0))].calculator;
    for (auto _ : state) {
        // One parser serves all iterations and is reset before each text, so its construction and
        // setup are not part of the figure.
        parser.Reset();
        if (parser.ParseStatement(text.c_str(), 0, false, false) != 0) {
            state.SkipWithError("the formula does not parse");
            // After SkipWithError the loop has to be left by hand.
            break;
        }
    }
    CountFormulas(state);
}

void BM_Muparser_ParseAndFirstEval(benchmark::State& state)
{
    double temp = 1.0;
    double x = 2.0;
    const std::string& text = ParseTexts()[static_cast<std::size_t>(state.range(0))].muparser;
    for (auto _ : state) {
        // A new parser for each iteration, because muparser parses at the first Eval and then
        // reuses the result. The figure therefore includes constructing the parser and defining
        // its variables.
        mu::Parser parser;
        parser.DefineVar("Temp", &temp);
        parser.DefineVar("x", &x);
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
    CountFormulas(state);
}

// The registrations are grouped by formula so that the ways of computing it print next to each
// other. One iteration covers a million rows, so 1 ms of time corresponds to 1 ns per row. Name
// replaces the template instance's long name.
BENCHMARK_TEMPLATE(BM_Calculator, Formula, Rows::Program)->Name("BM_Calculator_Formula")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, Formula, Rows::Blocks)->Name("BM_CalculatorBlocks_Formula")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, Formula, Rows::Walk)->Name("BM_CalculatorWalk_Formula")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_Formula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuparserBulk_Formula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop_Formula)->Unit(benchmark::kMillisecond);
// The same formula as a column computed against the x column: each row's
// independent value is read too.
BENCHMARK_TEMPLATE(BM_Calculator, Formula, Rows::Program, 1)->Name("BM_Calculator_FormulaOverX")->Unit(benchmark::kMillisecond);
// The last template argument selects bundle input 1, the x column, as the independent value; the
// other calculator runs leave it at -1.
BENCHMARK_TEMPLATE(BM_Calculator, Formula, Rows::Blocks, 1)->Name("BM_CalculatorBlocks_FormulaOverX")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, FormulaWithConstant, Rows::Program)->Name("BM_Calculator_FormulaWithConstant")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, FormulaWithConstant, Rows::Blocks)->Name("BM_CalculatorBlocks_FormulaWithConstant")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, FormulaWithConstant, Rows::Walk)->Name("BM_CalculatorWalk_FormulaWithConstant")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_FormulaWithConstant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuparserBulk_FormulaWithConstant)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildSquare, Rows::Program)->Name("BM_Calculator_Square")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildSquare, Rows::Blocks)->Name("BM_CalculatorBlocks_Square")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_Square)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuparserBulk_Square)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildTrigonometricSquares, Rows::Program)->Name("BM_Calculator_TrigonometricSquares")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildTrigonometricSquares, Rows::Blocks)->Name("BM_CalculatorBlocks_TrigonometricSquares")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_TrigonometricSquares)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuparserBulk_TrigonometricSquares)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildCube, Rows::Program)->Name("BM_Calculator_Cube")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildCube, Rows::Blocks)->Name("BM_CalculatorBlocks_Cube")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_Cube)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuparserBulk_Cube)->Unit(benchmark::kMillisecond);
// Smoothing is the one formula here in which a row needs its neighbours, so its figures do not
// follow from those of the others.
BENCHMARK_TEMPLATE(BM_Calculator, BuildSmooth, Rows::Program)->Name("BM_Calculator_Smooth7")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildSmooth, Rows::Blocks)->Name("BM_CalculatorBlocks_Smooth7")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Calculator, BuildSmooth, Rows::Walk)->Name("BM_CalculatorWalk_Smooth7")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_Smooth7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop_Smooth7)->Unit(benchmark::kMillisecond);
// The range includes both ends, so it runs the three entries of ParseTexts: the short formula, the
// argument list and the long formula.
BENCHMARK(BM_Parser_ParseStatement)->DenseRange(0, 2);
BENCHMARK(BM_Muparser_ParseAndFirstEval)->DenseRange(0, 2);

}  // namespace

}  // namespace EvaluatorBenchmarks
