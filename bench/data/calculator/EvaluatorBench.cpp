// The calculator's row evaluation through a bundle over two arrays, against
// muparser evaluating the same formula row by row and a plain loop.

#include <benchmark/benchmark.h>

#include <muParser.h>

#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/bundles/IAlignedRowSource.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/values/ZDataValue.h"
#include "support/HeapAllocations.h"

namespace {

constexpr int kRows = 1000000;
const double kSmoothWeights[7] = {5 / 231.0, -30 / 231.0, 75 / 231.0, 131 / 231.0, 75 / 231.0, -30 / 231.0, 5 / 231.0};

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

const Columns& Data()
{
    static const Columns columns;
    return columns;
}

class ArrayBundle : public ZData::IAlignedRowSource {
public:
    int GetInputValue(int i, int row, ZDataValue& value) override
    {
        const std::vector<double>& column = i == 0 ? Data().temp : Data().x;
        if (i < 0 || i > 1)
            return 6;
        if (row < 0 || row >= kRows)
            return 2;
        value = ZDataValue(column[row]);
        return 0;
    }
    int GetAlignedCount() override { return kRows; }
};

// Formula trees built as the grammar builds them.
struct Tree {
    std::vector<CalcSymbol*> symbols;
    ASTNode* root = nullptr;
    ~Tree()
    {
        FreeTree(root);
        for (CalcSymbol* symbol : symbols)
            FreeSymbol(symbol);
    }
    CalcSymbol* Symbol(const char* name, int type, int functionId = 0)
    {
        CalcSymbol* symbol = NewSymbol(name);
        symbol->stype = type;
        symbol->ftype = functionId;
        symbols.push_back(symbol);
        return symbol;
    }
    static ASTNode* Node(int kind, ASTNode* left, ASTNode* right)
    {
        ASTNode* node = NewNode(kind);
        node->left.node = left;
        node->right.node = right;
        return node;
    }
    static ASTNode* Number(double value)
    {
        ASTNode* node = NewNode(::Number);
        node->left.number = value;
        return node;
    }
    ASTNode* Input(const char* name, int position)
    {
        ASTNode* node = NewNode(Reference);
        node->left.symbol = Symbol(name, MeasurementSymbol);
        node->status = Bound;
        node->cache.inputIndex = position;
        return node;
    }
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
    tree.root = Tree::Node(Add, Tree::Node(Multiply, Tree::Number(2), tree.Input("Temp", 0)),
                           tree.Call("sin", 11, tree.Input("x", 1)));
    if (constantSubtree) {
        ASTNode* constant = Tree::Node(Multiply, Tree::Node(Parentheses, Tree::Node(Subtract, Tree::Node(Multiply, Tree::Number(3), Tree::Number(4)), Tree::Number(5)), nullptr), Tree::Number(2));
        tree.root = Tree::Node(Add, tree.root, constant);
    }
}

void BuildSmooth(Tree& tree)
{
    tree.root = tree.Call("smooth", 49, Tree::Node(ArgumentList, Tree::Number(7), tree.Input("Temp", 0)));
    BindTransforms(1, ASTNodeList{tree.root});
}

void RunCalculator(benchmark::State& state, Tree& tree)
{
    Evaluator evaluator;
    ArrayBundle bundle;
    const QVector<int> dependencies{0, 1};
    const QUuid run = QUuid::createUuid();
    double sink = 0.0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = HeapAllocationCount();
        for (int row = 0; row < kRows; ++row)
            sink += evaluator.EvaluateTreeAtRow(tree.root, run, row, -1, &dependencies, &bundle, nullptr)
                        .value.GetStoredValue();
        allocations += HeapAllocationCount() - before;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations/row"] = static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kRows);
}

void BM_Calculator_Formula(benchmark::State& state)
{
    Tree tree;
    BuildFormula(tree, false);
    RunCalculator(state, tree);
}

void BM_Calculator_FormulaWithConstant(benchmark::State& state)
{
    Tree tree;
    BuildFormula(tree, true);
    RunCalculator(state, tree);
}

void BM_Calculator_Smooth7(benchmark::State& state)
{
    Tree tree;
    BuildSmooth(tree);
    RunCalculator(state, tree);
}

void RunMuparser(benchmark::State& state, const char* expression, int neighbours)
{
    mu::Parser parser;
    double temp[7] = {};
    double x = 0.0;
    const char* names[7] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6"};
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
            sink += parser.Eval();
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    RunMuparser(state, "(5*T0-30*T1+75*T2+131*T3+75*T4-30*T5+5*T6)/231", 7);
}

void BM_Loop_Formula(benchmark::State& state)
{
    const Columns& data = Data();
    for (auto _ : state) {
        double sink = 0.0;
        for (int row = 0; row < kRows; ++row)
            sink += 2.0 * data.temp[row] + std::sin(data.x[row]);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Loop_Smooth7(benchmark::State& state)
{
    const Columns& data = Data();
    for (auto _ : state) {
        double sink = 0.0;
        for (int row = 3; row < kRows - 3; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 7; ++k)
                sum += kSmoothWeights[k] * data.temp[row - 3 + k];
            sink += sum;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ns/row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Muparser_ParseAndFirstEval(benchmark::State& state)
{
    double temp = 1.0;
    double x = 2.0;
    for (auto _ : state) {
        mu::Parser parser;
        parser.DefineVar("T0", &temp);
        parser.DefineVar("x", &x);
        parser.SetExpr("2*T0+sin(x)");
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.counters["formulas/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Calculator_Formula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_Formula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop_Formula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calculator_FormulaWithConstant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_FormulaWithConstant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calculator_Smooth7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_Smooth7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop_Smooth7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Muparser_ParseAndFirstEval);

}  // namespace
