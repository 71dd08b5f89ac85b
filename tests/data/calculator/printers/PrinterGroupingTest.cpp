/*
 * Checks that printed formulas keep the grouping of trees that have no Parentheses nodes. Trees
 * are built by hand or at random, printed as infix text, parsed back, and both trees are
 * evaluated; the two values must agree. Hand-made trees belong to a Tree pointer, while the parsed
 * copy belongs to the parser and lasts until the next Parse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/printers/PrinterFixture.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/FormulaText.h"

namespace CalculatorTest {
namespace {

struct TreeDeleter {
    void operator()(ASTNode* node) const { FreeTree(node); }
};
using Tree = std::unique_ptr<ASTNode, TreeDeleter>;

// Trees as code and stored files make them: no Parentheses nodes, no
// spacing, literals with their text.
ASTNode* Literal(const char* text)
{
    ASTNode* node = NewNode(Number);
    // A Number node carries its value on the left and its own copy of the text on the right, so
    // both must be set from the same string.
    node->left.number = std::strtod(text, nullptr);
    node->right.text = DuplicateText(text);
    return node;
}

ASTNode* Operation(int kind, ASTNode* left, ASTNode* right = nullptr)
{
    // The new node takes over its operands, so only the root goes into a Tree. With one operand
    // the right side stays null, as for UnaryMinus.
    ASTNode* node = NewNode(kind);
    node->left.node = left;
    node->right.node = right;
    return node;
}

double ValueOf(ASTNode* root)
{
    Evaluator evaluator(false);
    const EvaluationResult result = evaluator.EvaluateTreeConstant(root);
    return result.value.ToDouble();
}

bool SameValue(double a, double b)
{
    // NaN is not equal to itself, so two NaN results need their own test. Everything else must
    // match exactly, without a tolerance.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

class PrinterGroupingTest : public PrinterFixture {
protected:
    // The tree printed, parsed back and both evaluated.
    void ExpectReadsBackAsItself(ASTNode* root, const char* context)
    {
        // The root must not come from the parser: Parse resets it, and the root is still evaluated
        // afterwards.
        const QString text = Infix(root);
        const ASTNode* parsed = Parse(text.toUtf8());
        const int code = static_cast<int>(parser.GetExpressionAnalysis().code);
        // Code 0 belongs to assignments and 1 to valid expressions without a target; with any
        // other code there is no value to compare.
        ASSERT_TRUE(code == 0 || code == 1) << context << ": " << text.toStdString() << " answers " << code;
        const double expected = ValueOf(root);
        const double again = ValueOf(const_cast<ASTNode*>(parsed));
        EXPECT_TRUE(SameValue(expected, again))
            << context << ": " << text.toStdString() << " gives " << again << ", the tree " << expected;
    }
};

TEST_F(PrinterGroupingTest, OperandsGetParenthesesWhereBareTheyWouldReadBackOtherwise)
{
    // Some rows show a changed value if the parentheses were lost: 8/(2/2) is 8 but 8/2/2 is 2,
    // and 10-(4-3) is 9 but 10-4-3 is 3. Add(Less(1, 2), 3) prints bare because comparison and
    // addition read from left to right: 1<2 gives 1, plus 3 is 4. The product nested on the left
    // gets parentheses and the one nested on the right does not, though both are 24. In "2 (-3)"
    // they keep the minus from reading as a subtraction.
    const struct {
        Tree tree;
        const char* text;
    } cases[] = {
        {Tree(Operation(Divide, Literal("8"), Operation(Divide, Literal("2"), Literal("2")))), "8/(2/2)"},
        {Tree(Operation(Subtract, Literal("10"), Operation(Subtract, Literal("4"), Literal("3")))), "10-(4-3)"},
        {Tree(Operation(Less, Literal("1"), Operation(Add, Literal("2"), Literal("3")))), "1<(2+3)"},
        {Tree(Operation(Power, Operation(Power, Literal("2"), Literal("3")), Literal("2"))), "(2^3)^2"},
        {Tree(Operation(Power, Literal("2"), Operation(Power, Literal("3"), Literal("2")))), "2^(3^2)"},
        {Tree(Operation(Power, Literal("-2"), Literal("2"))), "(-2)^2"},
        {Tree(Operation(Multiply, Operation(Multiply, Literal("2"), Literal("3")), Literal("4"))), "(2*3)*4"},
        {Tree(Operation(Multiply, Operation(UnaryMinus, Literal("2")), Literal("3"))), "(-2)*3"},
        {Tree(Operation(ImplicitMultiply, Literal("2"), Literal("-3"))), "2 (-3)"},
        {Tree(Operation(Add, Operation(Less, Literal("1"), Literal("2")), Literal("3"))), "1<2+3"},
        {Tree(Operation(Multiply, Literal("2"), Operation(Multiply, Literal("3"), Literal("4")))), "2*3*4"},
        {Tree(Operation(Divide, Operation(Divide, Literal("8"), Literal("2")), Literal("2"))), "8/2/2"},
        {Tree(Operation(Subtract, Literal("1"), Operation(Multiply, Literal("2"), Literal("3")))), "1-2*3"},
        {Tree(Operation(UnaryMinus, Literal("-4"))), "-(-4)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Infix(c.tree.get()), QString::fromUtf8(c.text));
        ExpectReadsBackAsItself(c.tree.get(), c.text);
    }
}

TEST_F(PrinterGroupingTest, MathMLFencesTheSameOperands)
{
    const Tree difference(Operation(Subtract, Literal("10"), Operation(Subtract, Literal("4"), Literal("3"))));
    const QString mathML = MathML(difference.get());
    // The first fence has to come after the 10, which places it around the right operand.
    const int fence = mathML.indexOf(QStringLiteral("<mfenced"));
    ASSERT_GE(fence, 0) << mathML.toStdString();
    EXPECT_LT(mathML.indexOf(QStringLiteral("<mn>10</mn>")), fence) << "only the right operand is fenced";
}

// Random trees of every kind the grammar can write back: each prints to a
// text that parses and evaluates to the value of the tree.
class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : m_random(seed) {}

    ASTNode* Make(int depth)
    {
        // Depth 0 always ends in a literal, and one draw in four ends a branch early. Depth 5
        // therefore gives at most 32 literals.
        if (depth == 0 || Pick(4) == 0)
            return Literal(kLiterals[Pick(std::size(kLiterals))]);
        const int kind = kKinds[Pick(std::size(kKinds))];
        if (kind == UnaryMinus || kind == Parentheses)
            return Operation(kind, Make(depth - 1));
        if (kind == Power)  // small exponents keep the values finite
            return Operation(Power, Make(depth - 1), Literal(kExponents[Pick(std::size(kExponents))]));
        // C++ does not fix the order in which the two arguments are evaluated, and both draw from
        // the same generator, so one seed can give different trees with different compilers.
        return Operation(kind, Make(depth - 1), Make(depth - 1));
    }

private:
    static constexpr const char* kLiterals[] = {"0", "1", "2", "3", "7", "0.5", "2.25", "-1", "-4"};
    static constexpr const char* kExponents[] = {"2", "3", "-1", "0.5"};
    static constexpr int kKinds[] = {Add,  Subtract, Multiply, Divide, ImplicitMultiply, Power,       UnaryMinus,
                                     Less, Greater,  Equal,    NotEqual, GreaterOrEqual, LessOrEqual, Parentheses};

    // Both bounds are inclusive, hence count - 1. The count must not be 0, or the upper bound
    // would wrap around.
    std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }

    std::mt19937 m_random;
};

TEST_F(PrinterGroupingTest, RandomTreesPrintParseAndEvaluateToTheirOwnValue)
{
    // The fixed seed makes a failing tree come up again on the next run of the same build.
    RandomTrees trees(83);
    for (int i = 0; i < 3000; ++i) {
        const Tree tree(trees.Make(5));
        ExpectReadsBackAsItself(tree.get(), "random tree");
        // An ASSERT inside the helper leaves only the helper, so the loop has to stop itself after
        // the first failing tree.
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace CalculatorTest
