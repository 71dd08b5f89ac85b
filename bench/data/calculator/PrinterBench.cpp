// Printing stored formulas back as plain text, as marked-up text and as
// MathML: time per formula, and the C++ allocations (operator new; Qt's
// text buffers use malloc and are not counted) per formula.

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/printers/ZCalcPrinter.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"
#include "hardware/manager/IHWResourceInfo.h"
#include "support/HeapAllocations.h"

namespace {

// Used both to build the trees and to divide the results, so the per-formula figures hold only
// while Roots() has exactly this many entries.
constexpr int kFormulas = 1000;

// Stands in for the hardware's unit names. GetUnitName ignores its argument, so the unit number 5
// that Formula passes gets the same degree sign text as any other.
class BenchUnits final : public IHWResourceInfo {
public:
    QString GetUnitName(int) const override { return QStringLiteral("\u00B0C"); }
    QString GetGenericMeasurementName(int) const override { return QString(); }
    QString TranslateMeasurementName(const QString& key) const override { return key; }
    QString TranslateSymbol(const QString& key) const override { return key; }
    QString GetUnknownMarker() const override { return QString(); }
};

// A thousand formulas of the shapes users store: assignments over products,
// quotients, powers, calls and column references with units, with the
// blanks a user types.
class StoredFormulas {
public:
    // Symbols come before trees, because Formula stores their pointers in the nodes. The unit
    // source is installed first and stays installed until the destructor clears it.
    StoredFormulas()
    {
        IHWResourceInfo::SetInstance(&m_units);
        m_temp = Symbol("[Temp]", SensorSymbol);
        m_temp->isSourceAlias = 1;
        m_x = Symbol("x", VariableSymbol);
        // The escapes spell a multi-byte UTF-8 character, so one name is not plain ASCII.
        m_y = Symbol("y\xE2\x82\x81", VariableSymbol);
        m_quoted = Symbol("rate of change", VariableSymbol);
        m_quoted->nameClass = 1;
        m_sqrt = Function("sqrt", 25);
        m_max = Function("max", 35);
        for (int i = 0; i < kFormulas; ++i)
            m_roots.push_back(Formula(i));
    }
    // The trees share their symbols (m_x is the target of every formula and also an operand), so
    // symbols are released once, from m_symbols, after the trees that point at them. The instance
    // pointer is cleared while m_units still exists.
    ~StoredFormulas()
    {
        for (ASTNode* root : m_roots)
            FreeTree(root);
        for (CalcSymbol* symbol : m_symbols)
            FreeSymbol(symbol);
        IHWResourceInfo::SetInstance(nullptr);
    }
    // A copy would hold the same raw pointers and free every tree and symbol a second time.
    StoredFormulas(const StoredFormulas&) = delete;
    StoredFormulas& operator=(const StoredFormulas&) = delete;

    const std::vector<ASTNode*>& Roots() const { return m_roots; }

private:
    // Every symbol is recorded in m_symbols, which is what gets it freed; one made with NewSymbol
    // directly would be missed by the destructor.
    CalcSymbol* Symbol(const char* name, int type)
    {
        CalcSymbol* symbol = NewSymbol(name);
        symbol->stype = type;
        m_symbols.push_back(symbol);
        return symbol;
    }
    CalcSymbol* Function(const char* name, int id)
    {
        CalcSymbol* symbol = Symbol(name, BuiltInFunctionSymbol);
        symbol->ftype = id;
        return symbol;
    }
    // Takes over both subtrees; either may be null, as the right side of Parentheses is. The
    // blanks are narrowed to a byte, so they must stay within 0 to 255.
    static ASTNode* Node(int kind, ASTNode* left, ASTNode* right, int blanks = 1)
    {
        ASTNode* node = NewNode(kind);
        node->left.node = left;
        node->right.node = right;
        node->spacing[0] = static_cast<quint8>(blanks);
        return node;
    }
    // The global qualifier is needed because this function hides the node kind of the same name.
    // The node gets its own copy of the text, not the caller's literal.
    static ASTNode* Number(const char* text)
    {
        ASTNode* node = NewNode(::Number);
        node->right.text = DuplicateText(text);
        node->spacing[0] = 1;
        return node;
    }
    // A unit hangs as an extra node on the right, with its number in left.integer. Only -1 means
    // no unit; 0 would still add the node.
    static ASTNode* Reference(CalcSymbol* symbol, int unit = -1)
    {
        ASTNode* node = NewNode(::Reference);
        node->left.symbol = symbol;
        node->spacing[0] = 1;
        if (unit != -1) {
            node->right.node = NewNode(ReferenceUnit);
            node->right.node->left.integer = unit;
        }
        return node;
    }
    static ASTNode* Call(CalcSymbol* function, ASTNode* arguments)
    {
        ASTNode* node = NewNode(FunctionCall);
        node->left.symbol = function;
        node->right.node = arguments;
        return node;
    }
    // Builds fresh nodes on each call, so no subtree belongs to two roots. With i = 0 the tree is
    // x = 2x + sqrt([Temp]) / (y - 1.5), where y stands for m_y. With i = 1 that sum becomes the
    // left operand of a product with a squared reference, and with i = 2 it is the right side of
    // max(x, y) > sum.
    ASTNode* Formula(int i)
    {
        ASTNode* product = Node(ImplicitMultiply, Number("2"), Reference(m_x), 0);
        ASTNode* quotient = Node(Divide, Call(m_sqrt, Reference(m_temp, 5)),
                                 Node(Parentheses, Node(Subtract, Reference(m_y), Number("1.5")), nullptr));
        ASTNode* right = Node(Add, product, quotient);
        if (i % 3 == 1)
            right = Node(Multiply, right, Node(Power, Reference(m_quoted), Number("2")));
        if (i % 3 == 2)
            right = Node(Greater, Call(m_max, Node(ArgumentList, Reference(m_x), Reference(m_y), 0)), right);
        ASTNode* root = Node(Assignment, nullptr, right, 0);
        // Node writes left.node, so the assigned symbol has to be set after the call.
        root->left.symbol = m_x;
        return root;
    }

    BenchUnits m_units;
    std::vector<CalcSymbol*> m_symbols;
    std::vector<ASTNode*> m_roots;
    CalcSymbol* m_temp = nullptr;
    CalcSymbol* m_x = nullptr;
    CalcSymbol* m_y = nullptr;
    CalcSymbol* m_quoted = nullptr;
    CalcSymbol* m_sqrt = nullptr;
    CalcSymbol* m_max = nullptr;
};

enum class Form { Text, MarkedUpText, MathML };

// Table, trees and settings are built ahead of the first allocation reading, so their cost stays
// out of the count. The printer is constructed inside the loop, so its cost is part of each
// formula's figure. The environment keeps the table's address, so the table must outlive every
// print.
void PrintStoredFormulas(benchmark::State& state, Form form)
{
    const FunctionTable table;
    const StoredFormulas formulas;
    const FormulaPrintEnvironment environment{&table, nullptr};
    const ExpressionSettings settings;
    // One string receives every result, so the printers do not start from a new QString each time.
    QString text;
    const long long allocationsBefore = HeapAllocationCount();
    long long prints = 0;
    for (auto _ : state) {
        for (const ASTNode* root : formulas.Roots()) {
            ZCalcPrinter printer(environment, settings, root, nullptr, form == Form::MarkedUpText, false, false,
                                 false, false);
            if (form == Form::MathML)
                printer.PrintMathML(text, QUuid(), false, false, false);
            else
                printer.PrintInfix(text);
            // Makes the result count as used, so the compiler cannot drop the printing.
            benchmark::DoNotOptimize(text.constData());
        }
        prints += kFormulas;
    }
    state.SetItemsProcessed(prints);
    state.counters["operator_new_per_formula"] =
        static_cast<double>(HeapAllocationCount() - allocationsBefore) / static_cast<double>(prints);
    // Seconds per formula.
    state.counters["per_formula"] =
        benchmark::Counter(kFormulas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PrintInfixText(benchmark::State& state)
{
    PrintStoredFormulas(state, Form::Text);
}

void BM_PrintInfixMarkup(benchmark::State& state)
{
    PrintStoredFormulas(state, Form::MarkedUpText);
}

void BM_PrintMathML(benchmark::State& state)
{
    PrintStoredFormulas(state, Form::MathML);
}

}  // namespace

// The reported time covers one iteration, a pass over all the formulas; the per-formula time is in
// the counter.
BENCHMARK(BM_PrintInfixText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintInfixMarkup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintMathML)->Unit(benchmark::kMicrosecond);
