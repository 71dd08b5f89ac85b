/*
 * Checks the operations on formula trees: copying, freeing, rewriting, collecting nodes and
 * reading values from them. Trees come from two sources with different owners. Those parsed by the
 * fixture belong to its parse service and are not freed here, while those built by hand from nodes
 * must be released with FreeTree. Symbols are separate from the trees that point at them, so a
 * test frees the ones it creates itself, after the trees. Most results are compared through
 * DumpTree, which turns a tree into text.
 */
#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <cmath>
#include <cstring>

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/parser/FakeParseService.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/PrecisionHint.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/TreeDump.h"
#include "data/calculator/tree/TreeOperations.h"
#include "support/TestLocale.h"

namespace {

using CalculatorTest::DumpTree;
using CalculatorTest::FakeParseService;

// Parses formulas with the stand-in service; the trees stay with it.
class TreeTest : public ::testing::Test {
protected:
    // The grammar is fed a whole line, hence the added newline. A failed parse is reported with
    // its text, but the root is still returned.
    ASTNode* Parse(const char* text)
    {
        EXPECT_EQ(m_service.Parse(QByteArray(text) + "\n"), 0) << text;
        return m_service.Root();
    }
    // Finds a name that a parse or a test has entered in the service's table. Changing the
    // symbol's type through it changes how trees parsed earlier are judged.
    CalcSymbol* Symbol(const char* name) { return m_service.Names().Find(name); }

    FakeParseService m_service;
};

// The number sits on the left and its written form on the right. The text is duplicated because
// the tree owns and frees it, which a string literal would not survive.
ASTNode* Leaf(int kind, double value, const char* text)
{
    ASTNode* node = NewNode(kind);
    node->left.number = value;
    node->right.text = DuplicateText(text);
    return node;
}

// The new node takes over the operand, so freeing the outermost node releases the whole chain.
ASTNode* Unary(int kind, ASTNode* operand)
{
    ASTNode* node = NewNode(kind);
    node->left.node = operand;
    return node;
}

TEST_F(TreeTest, CountsAndCollectsTheArgumentsOfACall)
{
    ASTNode* call = Parse("pow(a, b, c)");
    ASSERT_EQ(call->kind, FunctionCall);
    // Arguments nest to the right, so three of them need two list nodes. CollectArgumentLinks
    // returns the number of arguments, 3, while the list it fills holds the 2 links.
    EXPECT_EQ(DumpTree(call->right.node), QByteArray("ArgumentList(a, ArgumentList(b, c))"));
    EXPECT_EQ(CountCallArguments(call), 3);
    ASTNodeList links;
    EXPECT_EQ(CollectArgumentLinks(call, links), 3);
    EXPECT_EQ(links.size(), 2u);
    EXPECT_EQ(CountCallArguments(Parse("random()")), 0);
    EXPECT_EQ(CountCallArguments(Parse("a + b")), 0);
}

TEST(ASTNode, DeepCopiesOwnTheirTextsAndChildrenSoBothTreesFreeOnce)
{
    // -x with x unresolved, and a reference with a unit and a data group.
    ASTNode* unresolved = NewNode(Reference);
    // Without a symbol the right side of a reference holds its name, shown with a question mark in
    // the dump. With a symbol, as further down, it holds the unit node instead.
    unresolved->right.text = DuplicateText("x");
    ASTNode* negation = Unary(UnaryMinus, unresolved);

    CalcSymbol* voltage = NewSymbol("[Voltage]");
    ASTNode* group = NewNode(DataGroupSelector);
    group->left.integer = 2;
    group->right.integer = 7;
    ASTNode* unit = NewNode(ReferenceUnit);
    unit->left.integer = 3;
    unit->right.node = group;
    ASTNode* reference = NewNode(Reference);
    reference->left.symbol = voltage;
    reference->right.node = unit;

    ASTNode* negationCopy = DeepCopy(negation);
    EXPECT_EQ(DumpTree(negationCopy), QByteArray("UnaryMinus(?x)"));
    // A text shared by both trees would be freed twice below, and the same goes for the unit and
    // group nodes.
    EXPECT_NE(negationCopy->left.node->right.text, unresolved->right.text) << "the name is copied";
    ASTNode* referenceCopy = DeepCopy(reference);
    EXPECT_EQ(DumpTree(referenceCopy), QByteArray("[Voltage](Unit 3(Group 2 7))"));
    EXPECT_NE(referenceCopy->right.node, unit);
    EXPECT_NE(referenceCopy->right.node->right.node, group);
    reference->status = Folded;
    EXPECT_EQ(DeepCopy(nullptr), nullptr);
    FreeTree(negationCopy);
    FreeTree(referenceCopy);
    FreeTree(negation);
    FreeTree(reference);
    // Both references pointed at this one symbol and neither freed it, so it is released once,
    // after them.
    FreeSymbol(voltage);
}

TEST(ASTNode, CopiesATransformCallAsAPlainCallWithoutBinding)
{
    CalcSymbol* smooth = NewSymbol("smooth");
    smooth->stype = BuiltInFunctionSymbol;
    smooth->ftype = 49;
    ASTNode* call = NewNode(TransformCall);
    // A bound call keeps its symbol inside the binding and not directly on the left side. The copy
    // goes back to a plain call with the symbol on the left, so the two trees never share a
    // binding.
    call->left.binding = new TransformBinding;
    call->left.binding->functionSymbol = smooth;
    call->right.node = Leaf(Number, 5, "5");
    ASTNode* copy = DeepCopy(call);
    EXPECT_EQ(copy->kind, FunctionCall);
    EXPECT_EQ(copy->left.symbol, smooth);
    EXPECT_EQ(DumpTree(copy), QByteArray("Call:smooth(5)"));
    // Does in place what the copy did on the side: the node itself becomes a plain call to the
    // same symbol again.
    UnbindTransforms(call);
    EXPECT_EQ(call->kind, FunctionCall);
    EXPECT_EQ(call->left.symbol, smooth);
    FreeTree(copy);
    FreeTree(call);
    FreeSymbol(smooth);
}

TEST(ASTNode, CopyNodeCopiesOnlyTheOperandOfAUnaryKindDeeply)
{
    ASTNode* sign = Unary(UnaryMinus, Leaf(Number, 2, "2"));
    ASTNode unaryCopy;
    CopyNode(&unaryCopy, sign);
    EXPECT_NE(unaryCopy.left.node, sign->left.node);
    // The copy lives on the stack, so just its operand is freed. That operand is a separate tree,
    // and the original is freed on its own below.
    FreeTree(unaryCopy.left.node);
    ASTNode* sum = NewNode(Add);
    sum->left.node = Leaf(Number, 1, "1");
    ASTNode sumCopy;
    // Set beforehand so that an overwritten spacing would show.
    sumCopy.spacing[0] = 9;
    CopyNode(&sumCopy, sum);
    EXPECT_EQ(sumCopy.left.node, sum->left.node) << "children are shared";
    EXPECT_EQ(sumCopy.spacing[0], 9) << "spacing is not copied";
    FreeTree(sign);
    // The stack copy shares the child of this sum, so freeing through the copy as well would
    // release it twice.
    FreeTree(sum);
}

TEST(ASTNode, FreeingAFunctionDefinitionEmptiesItsSymbolsParameterList)
{
    CalcSymbol* function = NewSymbol("f");
    CalcSymbol* parameter = NewSymbol("x");
    AddDependency(function, parameter);
    ASTNode* definition = NewNode(FunctionDefinition);
    definition->left.symbol = function;
    definition->right.node = Leaf(Number, 1, "1");
    FreeTree(definition);
    // The definition's tree takes the dependency list with it but leaves both symbols alive, which
    // is why they are freed separately.
    EXPECT_EQ(function->dependencies, nullptr);
    FreeSymbol(function);
    FreeSymbol(parameter);
}

TEST(ASTNode, ConstantValueFollowsSignsParenthesesAndFolds)
{
    // Stands for -(+2): the plus and the parentheses pass the 2 through and the minus turns it
    // into -2.
    ASTNode* value = Unary(UnaryMinus, Unary(Parentheses, Unary(UnaryPlus, Leaf(Number, 2, "2"))));
    EXPECT_EQ(ConstantValue(value), -2.0);
    ASTNode* infinity = NewNode(Infinity);
    infinity->right.text = DuplicateText("\u221E");
    EXPECT_EQ(ConstantValue(infinity), std::numeric_limits<double>::infinity());
    // The sign of an infinity is kept in the left byte, where -1 means negative.
    infinity->left.byte = -1;
    EXPECT_EQ(ConstantValue(infinity), -std::numeric_limits<double>::infinity());
    ASTNode* degrees = Leaf(NumberDegrees, 30, "30\u00B0");
    // A number in degrees is not read as its literal 30. It gives 0 until it is folded, and from
    // then on the cached value.
    EXPECT_EQ(ConstantValue(degrees), 0.0);
    degrees->status = Folded;
    degrees->cache.value = 0.5;
    EXPECT_EQ(ConstantValue(degrees), 0.5);
    for (ASTNode* node : {value, infinity, degrees})
        FreeTree(node);
}

TEST_F(TreeTest, RewritesNegCallsBelowTheRoot)
{
    // Inside an implicit product the minus needs parentheses, since 2 -x would read as a
    // subtraction. In a + -b the operator already separates the two, so none are added.
    ASTNode* product = Parse("2 neg(x)");
    EXPECT_TRUE(RewriteNegCalls(product));
    EXPECT_EQ(DumpTree(product), QByteArray("ImplicitMultiply(2, Parentheses(UnaryMinus(x)))"));
    ASTNode* sum = Parse("a + neg(b)");
    EXPECT_TRUE(RewriteNegCalls(sum));
    EXPECT_EQ(DumpTree(sum), QByteArray("Add(a, UnaryMinus(b))"));
    ASTNode* alone = Parse("neg(x)");
    // A call at the root has no parent whose child could be replaced, so it is left as it was and
    // the result is false.
    EXPECT_FALSE(RewriteNegCalls(alone));
    EXPECT_EQ(DumpTree(alone), QByteArray("Call:neg(x)"));
}

TEST_F(TreeTest, DetachSymbolLeavesAnUnresolvedReferenceAndClearsTheStatusAbove)
{
    CalcSymbol* voltage = m_service.Names().Insert(NewSymbol("[Voltage]"));
    // The reference has to be registered before the parse, or the name would not resolve to the
    // symbol.
    m_service.AddReference("[Voltage]", ResolvedReference{voltage, 4, {}, {}});
    ASTNode* sum = Parse("a + [Voltage]");
    sum->status = Folded;
    // The reference keeps its name as text and takes the given status. The folded status of the
    // sum has to go too, because its value rested on the detached symbol.
    EXPECT_TRUE(DetachSymbol(sum, voltage, Pending, true));
    EXPECT_EQ(DumpTree(sum), QByteArray("Add(a, ?[Voltage])"));
    EXPECT_EQ(sum->status, StatusNone);
    EXPECT_EQ(sum->right.node->status, Pending);
    EXPECT_FALSE(DetachSymbol(sum, voltage, Pending, true)) << "nothing points at the symbol any more";
}

TEST_F(TreeTest, CollectsSymbolsNodesAndDataReferences)
{
    CalcSymbol* column = m_service.Names().Insert(NewSymbol("[V]"));
    column->stype = SensorSymbol;
    m_service.AddReference("[V]", ResolvedReference{column, -1, {}, {}});
    ASTNode* root = Parse("sin(a) * b + sin(a) / [V]");
    CalcSymbolVector symbols;
    CollectReferencedSymbols(root, symbols);
    // The name a occurs twice but is collected once, in order of first appearance: a, b, [V].
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_STREQ(symbols[0]->name, "a");
    EXPECT_STREQ(symbols[1]->name, "b");
    ASTNodeList calls;
    EXPECT_TRUE(CollectNodesOfKind(root, FunctionCall, NoNodeKind, calls));
    EXPECT_EQ(calls.size(), 2u);
    ASTNodeList none;
    // The root is itself an Add, so stopping at that kind ends the search before either call is
    // reached.
    EXPECT_FALSE(CollectNodesOfKind(root, FunctionCall, Add, none)) << "the stop kind is not entered";
    ASTNodeList data;
    CollectDataReferences(root, data);
    EXPECT_EQ(data.size(), 1u) << "names of unknown type are no data";
    Symbol("a")->stype = MeasurementSymbol;
    Symbol("b")->stype = NumberSymbol;
    // The list still holds [V] from the first call, and the result is 3: that node once and the
    // two references to a. The number b is not counted.
    CollectDataReferences(root, data);
    EXPECT_EQ(data.size(), 3u) << "each reference node to a measurement once";
}

TEST_F(TreeTest, RemapsStatisticsOfRunParametersInTrialExpressions)
{
    ASTNode* call = Parse("min(x)");
    EXPECT_EQ(RemapStatisticsFunction(call, 34, 1), 34);
    EXPECT_EQ(RemapStatisticsFunction(call, 34, 8), 34) << "x is no run parameter yet";
    // The remapping depends on the type of the argument's symbol, so changing it is enough and the
    // call need not be parsed again.
    Symbol("x")->stype = RunParameterSymbol;
    // Both remapped types move up by 32, from 34 to 66 and from 39 to 71, while 40 stays as it is.
    EXPECT_EQ(RemapStatisticsFunction(call, 34, 8), 66);
    EXPECT_EQ(RemapStatisticsFunction(call, 39, 10), 71);
    EXPECT_EQ(RemapStatisticsFunction(call, 40, 10), 40);
}

TEST_F(TreeTest, ReadsTheParametersOfAModelRange)
{
    ASTNode* range = Parse("{-1 .. 4; 5}");
    double from = 0;
    double to = 0;
    int count = 0;
    // The lower bound is a signed literal, so the minus has to be applied to give -1. A tree that
    // is not a range is answered with false.
    ASSERT_TRUE(ModelRangeParameters(range, from, to, count));
    EXPECT_EQ(from, -1.0);
    EXPECT_EQ(to, 4.0);
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(ModelRangeParameters(Parse("x"), from, to, count));
}

TEST_F(TreeTest, PrecisionHintWidensTheFormatterToTheLiterals)
{
    const TestSupport::TestLocale locale;
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(0);
    EXPECT_TRUE(PrecisionHint(Parse("1.25 + x"), formatter, nullptr));
    // The two decimals come from 1.25. The same formatter is passed on to the next calls, so each
    // hint builds on the settings left by the one before.
    EXPECT_EQ(formatter.GetFixedDecimals(), 2);
    EXPECT_TRUE(PrecisionHint(Parse("1 / 3"), formatter, nullptr));
    EXPECT_EQ(formatter.GetFixedDecimals(), 3) << "a division needs more digits";
    EXPECT_TRUE(PrecisionHint(Parse("2.5E3 * x"), formatter, nullptr));
    EXPECT_EQ(formatter.GetOutputFormatMode(), ZNumberFormatter::kScientific);
    // A new formatter is needed because the first is now in scientific mode. Without a literal in
    // a * b there is nothing to widen for, so the result is false and the single decimal stays.
    ZNumberFormatter untouched;
    untouched.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    untouched.SetFixedDecimals(1);
    EXPECT_FALSE(PrecisionHint(Parse("a * b"), untouched, nullptr));
    EXPECT_EQ(untouched.GetFixedDecimals(), 1);
}

}  // namespace
