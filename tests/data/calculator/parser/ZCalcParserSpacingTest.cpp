/*
 * Checks the gap counts that a parse leaves in the spacing bytes of the tree nodes. The fixture
 * cases parse a text, walk from the root to the operand in question and compare its counts; the
 * last test calls MeasureSpacing directly on a node built by hand.
 */
#include <gtest/gtest.h>

#include "data/calculator/parser/FormulaSpacing.h"
#include "data/calculator/parser/ZCalcParserFixture.h"

namespace CalculatorTest {
namespace {

// The spacing counts of a node as "w0,w1,w2,w3".
QByteArray Counts(const ASTNode* node)
{
    if (!node)
        return "null";
    return QByteArray::number(node->spacing[0]) + ',' + QByteArray::number(node->spacing[1]) + ',' +
           QByteArray::number(node->spacing[2]) + ',' + QByteArray::number(node->spacing[3]);
}

TEST_F(ZCalcParserFixture, RecordsTheGapBeforeEachToken)
{
    // The two blanks before the plus sign are counted on the Add node itself; b touches the sign
    // and gets 0.
    const ASTNode* add = Parse("a  +b");
    ASSERT_EQ(add->kind, Add);
    EXPECT_EQ(Counts(add), QByteArray("2,0,0,0"));
    EXPECT_EQ(Counts(add->right.node), QByteArray("0,0,0,0"));

    const ASTNode* call = Parse("pow( x ,y )");
    ASSERT_EQ(call->kind, FunctionCall);
    // Slot 2 of the call counts the blank before the closing parenthesis, while the blank after
    // the opening one belongs to x.
    EXPECT_EQ(Counts(call), QByteArray("0,0,1,0"));
    const ASTNode* list = call->right.node;
    EXPECT_EQ(Counts(list), QByteArray("1,0,0,44"));  // 44 is ','
    EXPECT_EQ(Counts(list->left.node), QByteArray("1,0,0,0"));
}

TEST_F(ZCalcParserFixture, MatchesQuotedNamesQualifiedReferencesAndOneCharacterComparisons)
{
    const ASTNode* add = Parse("1 +   \"my value\"");
    EXPECT_EQ(add->right.node->spacing[0], 3) << "the quotes belong to the name";

    scopes.AddDataSource("[T]", QUuid::createUuid());
    scopes.AddUnit("K", 3);
    const ASTNode* sum = Parse(" [T (K)] + 1");
    ASSERT_EQ(sum->kind, Add);
    EXPECT_EQ(sum->left.node->spacing[0], 1);
    EXPECT_EQ(sum->spacing[0], 1) << "matched past the written closing bracket";

    const ASTNode* equal = Parse("a \xE2\x89\xA1 b");
    ASSERT_EQ(equal->kind, Equal);
    EXPECT_EQ(Counts(equal), QByteArray("1,0,0,0"));
    EXPECT_EQ(equal->right.node->spacing[0], 1);
}

TEST_F(ZCalcParserFixture, DirectionMarksAreNotSpacing)
{
    const ASTNode* add = Parse("a\u200E +\u200F\u200Fb");
    ASSERT_EQ(add->kind, Add);
    EXPECT_EQ(Counts(add), QByteArray("1,0,0,0"));
    EXPECT_EQ(add->right.node->spacing[0], 0);

    const ASTNode* quoted = Parse("1 +  \u200F\"my value\u200F\" - 2");
    ASSERT_EQ(quoted->kind, Subtract);
    // The tree is Subtract(Add(1, name), 2), so the quoted name is the right operand of the left
    // operand.
    EXPECT_EQ(quoted->left.node->right.node->spacing[0], 2) << "marks inside the quotes belong to the name";
    EXPECT_EQ(quoted->spacing[0], 1);

    scopes.AddDataSource("[T]", QUuid::createUuid());
    const ASTNode* sum = Parse("\u061C[T] + 1");
    ASSERT_EQ(sum->kind, Add);
    EXPECT_EQ(sum->left.node->spacing[0], 0);
}

TEST_F(ZCalcParserFixture, StoresGapsModulo256)
{
    // 300 blanks leave 300 - 256 = 44.
    const ASTNode* add = Parse("a" + QByteArray(300, ' ') + "+b");
    EXPECT_EQ(add->spacing[0], 44);
}

TEST(FormulaSpacing, FailsWithoutTreeOrTextAndOnUnwrittenTokens)
{
    EXPECT_FALSE(MeasureSpacing(nullptr, "a", {}));
    ASTNode* number = NewNode(Number);
    EXPECT_FALSE(MeasureSpacing(number, "1", {})) << "a literal without text";
    // The node now has its text, so only the missing formula text can make the next call fail.
    number->right.text = DuplicateText("12");
    EXPECT_FALSE(MeasureSpacing(number, nullptr, {}));
    EXPECT_TRUE(MeasureSpacing(number, "  12", {}));
    EXPECT_EQ(number->spacing[0], 2);
    FreeTree(number);
    QByteArray superscript;
    EXPECT_TRUE(AsciiToSuperscript("-12", superscript));
    EXPECT_EQ(superscript, QByteArray("\xE2\x81\xBB\xC2\xB9\xC2\xB2"));
    // A decimal point has no superscript form here, so the conversion reports failure.
    EXPECT_FALSE(AsciiToSuperscript("1.5", superscript));
}

}  // namespace
}  // namespace CalculatorTest
