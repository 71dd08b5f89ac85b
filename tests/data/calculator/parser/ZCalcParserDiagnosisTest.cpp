/*
 * Parses faulty statements through the shared fixture and checks what the parser reports: the
 * code, the span, the offending text and the tree kept in place of a result. The table-driven
 * groups differ in how much they compare, from the code alone to code, span and message. Further
 * tests look at the token columns and the range literal check that the diagnosis builds on. A
 * parser may be used for several texts within one test, so results have to be read before the next
 * Parse.
 */
#include <gtest/gtest.h>

#include "data/calculator/parser/ZCalcParserFixture.h"

namespace CalculatorTest {
namespace {

struct DiagnosisCase {
    const char* text;
    int code;
    int begin;  // zero-based columns of the error span
    int end;
};

// The fixture is already a GoogleTest class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DiagnosesFailedStatements : public ZCalcParserFixture, public ::testing::WithParamInterface<DiagnosisCase> {};

TEST_P(DiagnosesFailedStatements, ToCodeAndSpan)
{
    const DiagnosisCase& c = GetParam();
    Parse(c.text);
    EXPECT_EQ(Code(), c.code) << c.text;
    EXPECT_EQ(Span(), qMakePair(c.begin, c.end)) << c.text;
}

// The span often marks the cause and not the place where parsing stopped. "(a + b" marks the open
// parenthesis at 0, and "a * * b" the first star at 2, not the second at 4. In the range row it
// marks the 2 at column 3 that stands before the brace. Columns count bytes, so the two-byte
// character covers 2 to 4.
INSTANTIATE_TEST_SUITE_P(
    ZCalcParser, DiagnosesFailedStatements,
    ::testing::Values(DiagnosisCase{"(a + b", 34, 0, 1}, DiagnosisCase{"a + b)", 35, 5, 6},
                      DiagnosisCase{"a * * b", 41, 2, 3}, DiagnosisCase{"* a", 40, 0, 1},
                      DiagnosisCase{"foo(1, 2)", 6, 0, 3}, DiagnosisCase{"x= 3 +", 41, 5, 6},
                      DiagnosisCase{"x= 2 {0 .. 1; 0.5}", 29, 3, 4},
                      DiagnosisCase{"a \xC2\xAC b", 32, 2, 4},       // an unknown two-byte character
                      DiagnosisCase{"a \xC3", 32, 2, 3}));            // cut off by the end of the text

struct CodeCase {
    const char* text;
    int code;
};

// These rows compare the code only, so a change of their spans goes unnoticed here.
class DiagnosesCodesWithoutSpan : public ZCalcParserFixture, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(DiagnosesCodesWithoutSpan, ToTheirCode)
{
    Parse(GetParam().text);
    EXPECT_EQ(Code(), GetParam().code) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(ZCalcParser, DiagnosesCodesWithoutSpan,
                         ::testing::Values(CodeCase{"sin + 1", 5}, CodeCase{"x = = 2", 18}, CodeCase{"= 2", 21},
                                           CodeCase{"x = \"ab", 30}, CodeCase{"[ab + 1", 31},
                                           CodeCase{"1 2 3 ]", 32}));

// The fuzzer's find: an error at the end of the text ends at the start of
// the next line, so its end column is below its begin column; spans order by
// line first.
TEST_F(ZCalcParserFixture, AnErrorAtTheEndOfTheTextEndsOnTheNextLine)
{
    for (const char* text : {"x =", "{f~(x; y)} ="}) {
        Parse(text);
        // Begin line, begin column, end line, end column, all counted from zero.
        const int* position = parser.GetErrorPosition();
        EXPECT_EQ(position[0], 0) << text;
        EXPECT_EQ(position[2], 1) << text;
        EXPECT_EQ(position[3], 0) << text;
        ASSERT_NE(Root(), nullptr) << text;
        // Taking begin column from end column would give a value below zero here, because the end
        // column 0 belongs to the next line. The failed right side hangs under the assignment and
        // must hold 0 instead.
        EXPECT_EQ(Root()->right.node->spacing[3], 0) << "the stored error length is never negative: " << text;
    }
}

// What the scanner could not read is the answer, whatever the token walk
// guesses about the grammar's error afterwards.
struct ScannerCase {
    // A byte array and not a QString, so that a row can hold bytes that are not valid UTF-8, such
    // as FF.
    QByteArray text;
    int code;
    int begin;
    int end;
    int charLength;
    // Null skips the message check and the length check together.
    const char* message;
};

class KeepsTheScannersFirstCode : public ZCalcParserFixture, public ::testing::WithParamInterface<ScannerCase> {};

TEST_P(KeepsTheScannersFirstCode, WithItsPosition)
{
    const ScannerCase& c = GetParam();
    Parse(c.text);
    EXPECT_EQ(Code(), c.code) << c.text.constData();
    EXPECT_EQ(Span(), qMakePair(c.begin, c.end)) << c.text.constData();
    if (c.message) {
        EXPECT_EQ(parser.GetErrorCharLength(), c.charLength) << c.text.constData();
        EXPECT_EQ(parser.GetExpressionAnalysis().text, QString::fromUtf8(c.message)) << c.text.constData();
    }
}

// In "(1 + 2 $" the parenthesis is open too, yet the answer is 32 at column 7 for the "$" and not
// 34 at column 0. The unclosed bracket and quote spans start at 3, the blank before them, and end
// at 8, the end of the text.
INSTANTIATE_TEST_SUITE_P(ZCalcParser, KeepsTheScannersFirstCode,
                         ::testing::Values(ScannerCase{"1 + [abc", 31, 3, 8, 0, nullptr},
                                           ScannerCase{"1 + \"abc", 30, 3, 8, 0, nullptr},
                                           ScannerCase{"1 +\r2", 32, 3, 4, 1, "\r"},
                                           ScannerCase{"(1 + 2 $", 32, 7, 8, 1, "$"},
                                           ScannerCase{"1 + \xFF", 32, 4, 5, 1, nullptr}));

TEST_F(ZCalcParserFixture, ATextWithANulIsParsedWhole)
{
    parser.Reset();
    // The size is given because the conversion would otherwise stop at the NUL. Five bytes stand
    // before it and four after it, which makes 10.
    parser.Parse(QString::fromUtf8("1 + 2\0 + 3", 10), 0);
    EXPECT_EQ(Code(), 32) << "the NUL is a character the scanner does not know";
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->kind, ExpressionString) << "not the value of 1 + 2";
}

TEST_F(ZCalcParserFixture, NamesTheUnknownFunctionAndCharacter)
{
    Parse("foo(1, 2)");
    EXPECT_EQ(parser.GetExpressionAnalysis().text, QStringLiteral("foo"));
    EXPECT_EQ(parser.GetUnknownFunctionNames(), (QList<QByteArray>{"foo"}));
    Parse("a \xC2\xAC b");
    EXPECT_EQ(parser.GetExpressionAnalysis().text, QString::fromUtf8("\xC2\xAC"));
    // The length counts bytes: U+00AC is one character but two bytes in UTF-8.
    EXPECT_EQ(parser.GetErrorCharLength(), 2);
}

// Both "a" tokens have the same text, so a search for the text would give column 0 twice. The
// expected columns 0 and 2 show that each token keeps its own place.
TEST_F(ZCalcParserFixture, GivesEqualTokensTheirOwnColumns)
{
    Parse("a a + (b");
    std::vector<int> columns;
    for (const TokenRecord& token : parser.GetTokens())
        columns.push_back(token.column);
    EXPECT_EQ(columns, (std::vector<int>{0, 2, 4, 6, 7}));
    EXPECT_EQ(Code(), 34);
}

TEST_F(ZCalcParserFixture, KeepsAFailedRightSideInABadAssignment)
{
    Parse("total = (a + b");
    ASSERT_NE(Root(), nullptr);
    // The target name survives although the right side failed, and that side is kept as its source
    // text.
    EXPECT_EQ(DumpTree(Root()), QByteArray("BadAssignment(total, ExpressionString((a + b))"));
    EXPECT_EQ(Code(), 34);
    Parse("1 + * 2");
    EXPECT_EQ(DumpTree(Root()), QByteArray("ExpressionString(1 + * 2)"));
    // The reported operator is the "+" at column 2, not the star at 4, and its length of one
    // character is checked next.
    EXPECT_EQ(Root()->right.integer, 2) << "the error column";
    EXPECT_EQ(Root()->spacing[3], 1) << "the error length";
}

TEST(TokenDiagnosis, ReadsRangeLiteralsWithSignedNumbers)
{
    // All tokens get the same text and column, so the results below can differ only by the token
    // kinds and their number.
    auto tokens = [](std::initializer_list<int> kinds) {
        std::vector<TokenRecord> list;
        for (const int kind : kinds)
            list.push_back({kind, "t", 0});
        return list;
    };
    // The result is the number of tokens the literal covers, counted from the given start: seven
    // for an unsigned range plus one for the minus makes 8.
    EXPECT_EQ(IsRangeLiteral(tokens({TOKEN_LBRACE, TOKEN_MINUS, TOKEN_NUMBER, TOKEN_RANGE, TOKEN_NUMBER,
                                     TOKEN_SEMICOLON, TOKEN_NUMBER, TOKEN_RBRACE}),
                             0),
              8);
    // Six tokens without the closing brace cannot hold a literal, which needs at least seven; 0
    // means "no range here".
    EXPECT_EQ(IsRangeLiteral(tokens({TOKEN_LBRACE, TOKEN_NUMBER, TOKEN_RANGE, TOKEN_NUMBER, TOKEN_SEMICOLON,
                                     TOKEN_NUMBER}),
                             0),
              0)
        << "too few tokens left";
    // Seven tokens are enough in number, but a name stands where the first number has to be, so
    // the kind decides.
    EXPECT_EQ(IsRangeLiteral(tokens({TOKEN_LBRACE, TOKEN_NAME, TOKEN_RANGE, TOKEN_NUMBER, TOKEN_SEMICOLON,
                                     TOKEN_NUMBER, TOKEN_RBRACE}),
                             0),
              0);
}

}  // namespace
}  // namespace CalculatorTest
