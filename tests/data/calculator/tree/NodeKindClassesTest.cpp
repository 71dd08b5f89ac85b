/*
 * Tests the functions that sort node kinds and codes into classes, together with helpers for
 * formula text, analysis results and node lists. The classes of the kinds 0 to 38 are compared
 * with a table of digit strings. The text tests work on UTF-8, where positions count bytes and not
 * characters. The tests share no state.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <memory>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/NodeLists.h"

namespace {

TEST(NodeKindClasses, ComparePrecedenceOfKinds)
{
    EXPECT_EQ(ComparePrecedence(Add, Multiply), -1);
    EXPECT_EQ(ComparePrecedence(Power, FunctionCall), 0);
    EXPECT_EQ(ComparePrecedence(Reference, ExpressionString), 1) << "kind 29 has precedence -1";
    EXPECT_EQ(PrecedenceOf(LessOrEqual), 0);
    EXPECT_EQ(PrecedenceOf(ArgumentList), 0);
    EXPECT_EQ(PrecedenceOf(Parentheses), 4);
    EXPECT_EQ(PrecedenceOf(EmptyParameter), 5);
    // A number outside the known kinds also gives -1 and so ranks below every real operator.
    EXPECT_EQ(PrecedenceOf(99), -1);
}

TEST(NodeKindClasses, ClassifyEveryKindAsTheTablesSay)
{
    // kind: binary, arithmetic, product or power, unary, literal, leaf, left node, right node
    const char* const expected[39] = {
        "00000000", "00001100", "00001100", "00000100", "00000001", "11000011", "11000011", "11100011",
        "11100011", "11100011", "00010010", "00010010", "00010010", "10100011", "10100011", "10000011",
        "10000011", "10000011", "10000011", "10000011", "10000011", "00000001", "00000001", "00000001",
        "00000001", "00000011", "00000011", "00000001", "00010010", "00000000", "00000001", "00000011",
        "00000011", "00000011", "00000011", "00000011", "00001100", "00000000", "00000000",
    };
    for (int kind = 0; kind <= 38; ++kind) {
        // Each function adds one digit, in the order of the heading above the table. For example,
        // 11000011 is a binary, arithmetic kind with a node on both sides. Comparing the joined
        // string shows the whole row when a kind fails.
        const QByteArray classes = QByteArray::number(IsBinaryOperatorKind(kind)) +
                                   QByteArray::number(IsArithmeticBinaryKind(kind)) +
                                   QByteArray::number(IsProductOrPowerKind(kind)) +
                                   QByteArray::number(IsUnaryKind(kind)) + QByteArray::number(IsLiteralKind(kind)) +
                                   QByteArray::number(IsLeafKind(kind)) + QByteArray::number(KindHasNodeLeft(kind)) +
                                   QByteArray::number(KindHasNodeRight(kind));
        EXPECT_EQ(classes, QByteArray(expected[kind])) << "kind " << kind;
    }
    EXPECT_TRUE(IsNumberLiteralKind(NumberDegrees));
    EXPECT_FALSE(IsNumberLiteralKind(Infinity));
    EXPECT_TRUE(IsReferenceKind(Reference));
}

TEST(NodeKindClasses, AReferenceHasAChildOnlyWithASymbol)
{
    ASTNode reference;
    reference.kind = Reference;
    EXPECT_FALSE(RightIsNode(&reference));
    // Any pointer that is not null will do here, since the point is that a reference gains its
    // right child once a symbol is set.
    CalcSymbol* symbol = reinterpret_cast<CalcSymbol*>(&reference);
    reference.left.symbol = symbol;
    EXPECT_TRUE(RightIsNode(&reference));
    // The left side of a reference holds a symbol and not a node, so it must not be followed as a
    // child.
    EXPECT_FALSE(LeftIsNode(&reference));
    EXPECT_FALSE(LeftIsNode(nullptr));
}

TEST(NodeKindClasses, TestsCodesAndFlags)
{
    EXPECT_TRUE(IsDataMeasurementExpressionKind(5));
    EXPECT_FALSE(IsDataMeasurementExpressionKind(4));
    EXPECT_TRUE(IsRangeExpressionKind(6));
    EXPECT_TRUE(IsNumberExpressionKind(1));
    EXPECT_TRUE(IsExpressionKind2To4(4));
    EXPECT_FALSE(IsExpressionKind2To4(5));
    EXPECT_TRUE(IsCheckSuccess(1));
    EXPECT_FALSE(IsCheckSuccess(2));
    EXPECT_TRUE(IsCodeIn22To29(29));
    EXPECT_FALSE(IsCodeIn22To29(30));
    // Either argument is enough by itself: 0x0800 in the first or 0x01 in the second. The bits
    // 0x0002 and 0x100 do not count, even together.
    EXPECT_TRUE(NeedsAttention(0x0800, 0));
    EXPECT_FALSE(NeedsAttention(0x0002, 0x100));
    EXPECT_TRUE(NeedsAttention(0, 0x01));
    // 0x10000 is bit 16, the lowest of the third byte, while 0x1000000 is bit 24 and belongs to
    // the fourth.
    EXPECT_TRUE(IsThirdByteSet(0x10000));
    EXPECT_FALSE(IsThirdByteSet(0x1000000));
    EXPECT_TRUE(IsMeasurementSymbolType(5));
    EXPECT_FALSE(IsMeasurementSymbolType(12));
}

TEST(FormulaText, ClassifiesNames)
{
    // A plain name gives 0, and so does null. A blank, a leading digit or a superscript gives 1,
    // and an operator gives 2. Quotes bring x+y from 2 down to 0.
    EXPECT_EQ(ClassifyName("~empty~", nullptr), 0);
    EXPECT_EQ(ClassifyName("x\u00B2", nullptr), 1);
    EXPECT_EQ(ClassifyName("a b", nullptr), 1);
    EXPECT_EQ(ClassifyName("2x", nullptr), 1);
    EXPECT_EQ(ClassifyName("x+y", nullptr), 2);
    EXPECT_EQ(ClassifyName("\"x+y\"", nullptr), 0);
    EXPECT_EQ(ClassifyName(nullptr, nullptr), 0);
    EXPECT_EQ(ClassifyName("T\u2081", nullptr), 0) << "subscript digits are written plainly";
}

TEST(FormulaText, FindsAndQuotesTheLeftSideOfAnAssignment)
{
    int sign = 0;
    bool trimmed = false;
    int start = 0;
    int end = 0;
    EXPECT_EQ(FindAssignment("a == b", nullptr, sign, trimmed, start, end), 0);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(FindAssignment("a <= b", nullptr, sign, trimmed, start, end), 0);
    // The sign is at byte 5 and the trimmed name x y covers bytes 1 up to, but not including, 4.
    // The result 1 is what ClassifyName gives for a name with a blank.
    EXPECT_EQ(FindAssignment(" x y = 2", nullptr, sign, trimmed, start, end), 1);
    EXPECT_EQ(sign, 5);
    EXPECT_TRUE(trimmed);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    // U+200F takes three bytes in UTF-8, so y starts at byte 3 and ends before byte 4.
    EXPECT_EQ(FindAssignment("\u200Fy\u200F = 2", nullptr, sign, trimmed, start, end), 0)
        << "direction marks around the target trim like blanks";
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 4);
    // U+061C takes two bytes, which moves y to byte 2.
    EXPECT_EQ(FindAssignment("\u061Cy\u061C= 2", nullptr, sign, trimmed, start, end), 0);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(FindAssignment("\"a=b\"= 3", nullptr, sign, trimmed, start, end), 0);
    EXPECT_EQ(sign, 5) << "a quoted name directly before the sign comes first";

    // The arguments are the position of the sign and the start and end of the name. The blank
    // between the name and the sign is lost, as the rest is taken from the sign on. The caller
    // owns the returned array, hence the unique_ptr.
    const std::unique_ptr<char[]> quoted(QuoteLeftSide("x y = 2", 4, 0, 3, false));
    EXPECT_STREQ(quoted.get(), "\"x y\"= 2");
    // The last argument adds the line break at the end of the result.
    const std::unique_ptr<char[]> trimmedText(TrimLeftSide(" x = 2", 3, 1, 2, true));
    EXPECT_STREQ(trimmedText.get(), "x= 2\n");
    // With all positions 0 there is no left side to quote, and the text comes back unchanged.
    const std::unique_ptr<char[]> whole(QuoteLeftSide("x", 0, 0, 0, false));
    EXPECT_STREQ(whole.get(), "x");
    EXPECT_TRUE(ContainsUnderscore("a_b"));
    EXPECT_FALSE(ContainsUnderscore(nullptr));
}

// One name as typed and what normalising gives. When hasResult is false the result stays empty,
// but the class is still reported.
struct WrittenName {
    const char* text;
    bool hasResult;
    const char* result;
    int nameClass;
};

class FormulaTextNames : public ::testing::TestWithParam<WrittenName> {};

TEST_P(FormulaTextNames, NormaliseAsWritten)
{
    QByteArray result;
    int nameClass = -1;
    EXPECT_EQ(NormaliseName(GetParam().text, nullptr, result, nameClass), GetParam().hasResult);
    EXPECT_EQ(result, QByteArray(GetParam().result));
    EXPECT_EQ(nameClass, GetParam().nameClass);
}

// An underscore followed only by digits becomes subscripts, so x_12 changes and T_1a, with a
// letter after the digit, does not. Quotes are removed from a name with a blank, while the quoted
// a_b gives no result.
INSTANTIATE_TEST_SUITE_P(Names, FormulaTextNames,
                         ::testing::Values(WrittenName{"\"a b\"", true, "a b", 1},
                                           WrittenName{"\"a_b\"", false, "", 0},
                                           WrittenName{"T_1", true, "T\u2081", 0},
                                           WrittenName{"x_12", true, "x\u2081\u2082", 0},
                                           WrittenName{"T_1a", false, "", 0},
                                           WrittenName{"a b", false, "", 1},
                                           WrittenName{"a_b c_d", false, "", 1},
                                           WrittenName{"plain", false, "", 0}));

TEST(ExpressionAnalysis, ResetKeepsTheReachAndTheDerivativeWidth)
{
    ExpressionAnalysis analysis;
    analysis.flags = 7;
    analysis.maxSmoothWindow = 5;
    analysis.maxReach = 9;
    analysis.maxDerivativeHalfWidth = 4;
    // Differs from 3, the value a reset leaves behind, so the check below shows that the reset
    // really writes it.
    analysis.code = 0;
    analysis.kind = 2;
    analysis.constantValue = 1.5;
    analysis.text = "x";
    ExpressionAnalysis copy;
    // Copied before the reset and checked after it, which shows that the copy does not change
    // along with its source.
    CopyAnalysis(copy, analysis);
    ResetAnalysis(analysis);
    EXPECT_EQ(analysis.flags, 0u);
    EXPECT_EQ(analysis.maxSmoothWindow, 0u);
    EXPECT_EQ(analysis.maxReach, 9u);
    EXPECT_EQ(analysis.maxDerivativeHalfWidth, 4u);
    EXPECT_EQ(analysis.code, 3u);
    EXPECT_EQ(analysis.kind, 0u);
    EXPECT_EQ(analysis.constantValue, 0.0);
    EXPECT_TRUE(analysis.text.isEmpty());
    EXPECT_EQ(copy.kind, 2u);
}

TEST(NodeLists, CountAppendAndRelease)
{
    ASTNodeList list;
    ASTNode* number = NewNode(Number, &list);
    NewNode(Add, &list);
    // NewNode has already put the node in the list it was given, so adding it again is refused.
    EXPECT_FALSE(AppendUnique(list, number));
    EXPECT_EQ(CountOfKind(list, Number), 1);
    EXPECT_EQ(ListAt(list, 1)->kind, Add);
    // One past the end and a negative index both give null.
    EXPECT_EQ(ListAt(list, 2), nullptr);
    EXPECT_EQ(ListAt(list, -1), nullptr);
    ReleaseNodes(list);
    EXPECT_TRUE(list.empty());
    // ReleaseList also accepts a list that has already been emptied.
    ReleaseList(list);
}

}  // namespace
