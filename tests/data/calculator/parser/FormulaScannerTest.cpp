/*
 * Feeds short texts to the formula scanner through the fake service and compares tokens, error
 * spans, console lines and listed tokens. Most of the checks are table rows, each run with a new
 * service so that no flag or error carries over. Texts wrapped in "@@@" switch the scanner to
 * listing mode, where tokens go to the service's list instead of keeping their usual form. The
 * single tests cover what a row cannot show: state kept between scans, raw bytes and the order of
 * console output.
 */
#include <gtest/gtest.h>

#include <iterator>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include "data/calculator/parser/FakeParseService.h"
#include "data/calculator/parser/FormulaTokens.h"
#include "data/calculator/tree/TreeDump.h"

namespace FormulaScannerTests {

namespace {

using CalculatorTest::FakeParseService;

struct ScanCase {
    const char* text;
    bool decimalComma;
    const char* tokens;  // token names joined by " | "
};

// GoogleTest finds this overload by the argument's namespace and uses it to describe a failing
// row; without it the row would appear as raw bytes or pointers.
void PrintTo(const ScanCase& scan, std::ostream* out)
{
    *out << '"' << scan.text << '"' << (scan.decimalComma ? " with decimal comma" : "");
}

// The separator is put before each token except while the result is still empty, so two tokens "A"
// and "B" give "A | B" with nothing at the ends.
QByteArray Joined(const QList<QByteArray>& tokens)
{
    QByteArray joined;
    for (const QByteArray& token : tokens)
        joined += (joined.isEmpty() ? "" : " | ") + token;
    return joined;
}

class FormulaScannerTokens : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FormulaScannerTokens, GiveTheTokensOfTheText)
{
    FakeParseService service;
    // Registered for all rows, but only the "myfit(x)" row uses it: the same spelling without
    // registration would have no reason to be a USER_FUNCTION.
    service.AddUserFunction("myfit");
    service.SetDecimalComma(GetParam().decimalComma);
    EXPECT_EQ(Joined(service.Scan(GetParam().text)), QByteArray(GetParam().tokens));
}

// Several rows come in pairs that differ in one thing. "1,5" is three tokens with a decimal point
// and one NUMBER with a decimal comma. "+2" after the semicolon of a range is UPLUS, but directly
// after ".." it is PLUS. "0..10" without blanks is one NUMBER, with blanks it is a range. "2e" has
// no exponent digits, so the scanner falls back to NUMBER 2 and NAME e. In the listing row only
// names show their text after LISTED.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormulaScannerTokens,
    ::testing::Values(
        ScanCase{"2x\n", false, "NUMBER 2 | NAME x | END"},
        ScanCase{"x2\n", false, "NAME x2 | END"},
        ScanCase{"1,5\n", false, "NUMBER 1 | COMMA | NUMBER 5 | END"},
        ScanCase{"1,5\n", true, "NUMBER 1,5 | END"},
        ScanCase{"1.5\n", false, "NUMBER 1.5 | END"},
        ScanCase{"1.5\n", true, "NUMBER 1 | NUMBER 5 | END"},
        ScanCase{"sin(1;2)\n", true, "FUNCTION sin | LPAREN | NUMBER 1 | SEMICOLON | NUMBER 2 | RPAREN | END"},
        ScanCase{"a,b\n", true, "NAME a | NAME b | END"},
        ScanCase{"\u0661\u066B\u0665\n", false, "NUMBER \u0661\u066B\u0665 | END"},
        ScanCase{"\u0661\u066B\u0665\n", true, "NUMBER \u0661\u066B\u0665 | END"},
        ScanCase{"\u0661x\n", false, "NAME \u0661x | END"},
        ScanCase{"\uFF13\uFF12\n", false, "NUMBER \uFF13\uFF12 | END"},
        ScanCase{"3\u00B0\n", false, "DEGREES 3\u00B0 | END"},
        ScanCase{"2,5\u00B0\n", true, "DEGREES 2,5\u00B0 | END"},
        ScanCase{"x\u00B0\n", false, "NAME x\u00B0 | END"},
        ScanCase{"\u00B0\n", false, "NAME \u00B0 | END"},
        ScanCase{"x\u00B2\n", false, "NAME x | SUPERSCRIPT 2 | END"},
        ScanCase{"10\u207B\u00B3\n", false, "NUMBER 10 | SUPERSCRIPT -3 | END"},
        ScanCase{"-\u221E\n", false, "INFINITY -\u221E | END"},
        ScanCase{"{0 .. 10; +2}\n", false,
                 "LBRACE | NUMBER 0 | RANGE | NUMBER 10 | SEMICOLON | UPLUS | NUMBER 2 | RBRACE | END"},
        ScanCase{"{0 .. +2}\n", false, "LBRACE | NUMBER 0 | RANGE | PLUS | NUMBER 2 | RBRACE | END"},
        ScanCase{"1 + 2\n", false, "NUMBER 1 | PLUS | NUMBER 2 | END"},
        ScanCase{"+2\n", false, "PLUS | NUMBER 2 | END"},
        ScanCase{"a - -b\n", false, "NAME a | MINUS | UMINUS | NAME b | END"},
        ScanCase{"- -a\n", false, "UMINUS | MINUS | NAME a | END"},
        ScanCase{"\u2212x \u00D7 y \u00F7 z\n", false, "UMINUS | NAME x | TIMES | NAME y | DIVIDE | NAME z | END"},
        ScanCase{"x // note\n", false, "NAME x | END"},
        ScanCase{"2e3\n", false, "NUMBER 2e3 | END"},
        ScanCase{"2e\n", false, "NUMBER 2 | NAME e | END"},
        ScanCase{"2E+\n", false, "NUMBER 2 | NAME E | PLUS | END"},
        ScanCase{".\n", false, "NUMBER . | END"},
        ScanCase{"0..10\n", false, "NUMBER 0..10 | END"},
        ScanCase{"0 .. 10\n", false, "NUMBER 0 | RANGE | NUMBER 10 | END"},
        ScanCase{"0 .. 10\n", true, "NUMBER 0 | RANGE | NUMBER 10 | END"},
        ScanCase{"a>b<c\n", false, "NAME a | RELOP 15 | NAME b | RELOP 16 | NAME c | END"},
        ScanCase{"a<=b\u2265c\n", false, "NAME a | RELOP 20 | NAME b | RELOP 19 | NAME c | END"},
        ScanCase{"a<>b\u2260c==d\u2261e\n", false,
                 "NAME a | RELOP 17 | NAME b | RELOP 17 | NAME c | RELOP 18 | NAME d | RELOP 18 | NAME e | END"},
        ScanCase{"x=\u211D\n", false, "NAME x | ASSIGN | REALS | END"},
        ScanCase{"[Voltage (V)]^2\n", false, "REFERENCE [Voltage (V)] | POWER | NUMBER 2 | END"},
        ScanCase{"\"my value\"\n", false, "NAME my value | END"},
        ScanCase{"alpha\n", false, "NAME \u03B1 | END"},
        ScanCase{"T_1\n", false, "NAME T\u2081 | END"},
        ScanCase{"Sin(x)\n", false, "FUNCTION sin | LPAREN | NAME x | RPAREN | END"},
        ScanCase{"myfit(x)\n", false, "USER_FUNCTION myfit | LPAREN | NAME x | RPAREN | END"},
        ScanCase{"a\u200Eb\u061C\n", false, "NAME a | NAME b | END"},
        ScanCase{"\"x y\u200F\"\n", false, "NAME x y | END"},
        ScanCase{"[Temp (K), Run 1\u200F]\n", false, "REFERENCE [Temp (K), Run 1] | END"},
        ScanCase{"a \\\nb\n", false, "NAME a | NAME b | END"},
        ScanCase{"x\r\n", false, "NAME x | END"},
        ScanCase{"@@@a + (b@@@\n", false, "LISTED a | LISTED | LISTED | LISTED b | END"}));

// Listing mode keeps tokens as written. The leading minus is TOKEN_MINUS although the unary flag
// starts set, and the superscript keeps its own character instead of becoming "2". With the
// decimal comma on, the comma in "pow(b,c)" is still listed, while "1,5" stays one number; outside
// listing mode "a,b" yields no comma token at all.
TEST(FormulaScanner, ListingModeRecordsEveryTokenWithoutUnaryForms)
{
    FakeParseService service;
    service.SetDecimalComma(true);
    service.Scan("@@@-a + pow(b,c) <= [V]\n1,5 \u00B2 {0 .. 1; 2}@@@");
    // The comparison covers order and count as well as content. The line feed in the text has no
    // entry here; it goes to the console, as the last check shows.
    const QList<QPair<int, QByteArray>> expected = {
        {TOKEN_MINUS, "-"},  {TOKEN_NAME, "a"},      {TOKEN_PLUS, "+"},       {TOKEN_FUNCTION, "pow"},
        {TOKEN_LPAREN, "("}, {TOKEN_NAME, "b"},      {TOKEN_COMMA, ","},      {TOKEN_NAME, "c"},
        {TOKEN_RPAREN, ")"}, {TOKEN_RELOP, "<="},    {TOKEN_REFERENCE, "[V]"}, {TOKEN_NUMBER, "1,5"},
        {TOKEN_SUPERSCRIPT, "\u00B2"}, {TOKEN_LBRACE, "{"}, {TOKEN_NUMBER, "0"}, {TOKEN_RANGE, ".."},
        {TOKEN_NUMBER, "1"}, {TOKEN_SEMICOLON, ";"}, {TOKEN_NUMBER, "2"},     {TOKEN_RBRACE, "}"},
    };
    EXPECT_EQ(service.Listed(), expected);
    EXPECT_TRUE(service.Console().contains("\n"));
}

TEST(FormulaScanner, ListingModeListsALoneBracketAsOpenBracket)
{
    // The closing "@@@" ends listing mode, so the "x" behind it is scanned as an ordinary NAME.
    // The bracket is listed and also recorded as error 32.
    FakeParseService service;
    // As the diagnosis wraps a text: no line feed, so "[" cannot run to one.
    EXPECT_EQ(Joined(service.Scan("@@@[@@@x")), QByteArray("LISTED | NAME x"));
    // Stops the test when the list is not of the expected size, since at(0) on an empty list is
    // not allowed.
    ASSERT_EQ(service.Listed().size(), 1);
    EXPECT_EQ(service.Listed().at(0).first, TOKEN_OPEN_BRACKET);
    ASSERT_EQ(service.ScannerErrors().size(), 1u);
    EXPECT_EQ(service.ScannerErrors().at(0).code, 32);
}

// The four numbers are begin line, begin column, end line and end column, where the end column is
// the first one after the span.
struct ScanErrorCase {
    const char* text;
    int code;
    int position[4];  // zero-based, as the error record keeps it
};

class FormulaScannerErrors : public ::testing::TestWithParam<ScanErrorCase> {};

TEST_P(FormulaScannerErrors, RecordTheFirstErrorWithItsSpan)
{
    FakeParseService service;
    service.Scan(GetParam().text);
    EXPECT_EQ(service.ErrorCode(), GetParam().code);
    // The extent of the array gives the end iterator, so exactly the four positions are copied
    // into the list.
    EXPECT_EQ(service.ErrorPosition(), QList<int>(std::begin(GetParam().position), std::end(GetParam().position)));
}

// In "x + [Volt" the span runs from 3, the blank before the bracket, to 9, the length of the line.
// In "a)" nothing is open, so the parenthesis at 1 gives code 35. The row with an unknown
// character before ")" keeps 32 with span 0 to 1, because a later error does not replace the
// first. In the last row the line count rises to 1 and the columns start again from 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormulaScannerErrors,
    ::testing::Values(ScanErrorCase{"ab\rc\n", 32, {0, 2, 0, 3}},        // a carriage return is no blank
                      ScanErrorCase{"a \x01\n", 32, {0, 1, 0, 3}},       // the span takes the blank before it
                      ScanErrorCase{"x + [Volt\n", 31, {0, 3, 0, 9}},    // no reference token follows
                      ScanErrorCase{"\"abc\n", 30, {0, 0, 0, 4}},
                      ScanErrorCase{"a)\n", 35, {0, 1, 0, 2}},
                      ScanErrorCase{"\x01)\n", 32, {0, 0, 0, 1}},        // an unknown character wins over 35
                      ScanErrorCase{"1\n2\x01\n", 32, {1, 1, 1, 2}}));   // a line feed starts a new line

// U+2022 takes three bytes in UTF-8 (E2 80 A2), and each one is an error of its own. Columns count
// bytes from one: "a" ends at 2, the three bytes end at 3, 4 and 5.
TEST(FormulaScanner, GivesTheBytesOfAnUnknownCharacterOneByOne)
{
    FakeParseService service;
    service.Scan("a\u2022\n");
    ASSERT_EQ(service.ScannerErrors().size(), 3u);
    EXPECT_EQ(service.ScannerErrors().at(0).text, QByteArray("\xE2"));
    EXPECT_EQ(service.ScannerErrors().at(2).text, QByteArray("\xA2"));
    EXPECT_EQ(service.ScannerErrors().at(2).location.endColumn, 5);
}

TEST(FormulaScanner, PrintsCommentsAndContinuedLinesOnTheConsole)
{
    FakeParseService service;
    // The text is x, a backslash that continues the line, and a comment. The continuation prints
    // its prompt first and the comment its notice second, so the list order follows the text.
    service.Scan("x \\\n// note\n");
    EXPECT_EQ(service.Console(), (QList<QByteArray>{"c> ", "Found comment"}));
}

TEST(FormulaScanner, KeepsUnaryFlagAndRangeStateInTheService)
{
    FakeParseService service;
    // The text stops after the semicolon on purpose: state 3 and the set flag are what the scanner
    // needs to read a sign there as the step's own sign.
    service.Scan("{0 .. 10;");
    EXPECT_EQ(service.GetRangeState(), 3);
    EXPECT_TRUE(service.GetUnaryFlag());
    service.Scan("sin");
    EXPECT_TRUE(service.GetUnaryFlag()) << "a function name leaves the flag as it was";
    // Must come after the "sin" scan, because a name is an operand and clears the flag; the next
    // sign would then be binary.
    service.Scan("x");
    EXPECT_FALSE(service.GetUnaryFlag());
}

TEST(FormulaScanner, ReadsNulBytesAndTruncatedCharactersAsUnknownBytes)
{
    FakeParseService service;
    // The length 5 is needed: built from the pointer alone, the array would end at the NUL after
    // "a". The five bytes are a, NUL, b, E2 and 88; the NUL and the two bytes of the cut-off
    // character make the three errors.
    const QByteArray text("a\0b\xE2\x88", 5);
    EXPECT_EQ(Joined(service.Scan(text)), QByteArray("NAME a | NAME b"));
    EXPECT_EQ(service.ScannerErrors().size(), 3u);
}

}  // namespace

}  // namespace FormulaScannerTests
