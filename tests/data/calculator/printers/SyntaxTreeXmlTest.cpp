/*
 * Checks how syntax trees are written to XML and read back, and how the load context keeps track
 * of symbols that expressions wait for. The tests of the first suite share one parent element:
 * trees are saved below it or XML text is parsed into it, and loading reads from there. Round
 * trips save the loaded tree once more and compare the two elements as canonical text. The tests
 * of the last suite use a context without scopes and plain symbols, as they deal with the
 * bookkeeping alone.
 */
#include <QtCore/QLoggingCategory>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <gtest/gtest.h>

#include <cstring>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/parser/FormulaLimits.h"
#include "data/calculator/printers/SyntaxTreeXml.h"
#include "data/calculator/printers/TreeXmlSupport.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/parameters/FakeParameterManager.h"
#include "data/values/FixedIdentifiers.h"
#include "support/FakeHardwareResources.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

// Adds to the expression fixture a document and helpers for both directions. SaveParsed goes from
// formula text to XML, Load and LoadText from XML to a tree, and SavedAgain from a tree to text
// that can be compared with holder.
class SyntaxTreeXmlTest : public ExpressionTest {
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        holder = NewRoot(document, QStringLiteral("Expression"));
    }

    // The parser's own tree of the statement (spacing kept) saved into holder.
    void SaveParsed(const QByteArray& text)
    {
        parser->Reset();
        parser->ParseStatement(text.constData(), 0, false, false);
        const ZCalcExpression* parsed = parser->GetExpression();
        // A failure returns from this helper alone, so the calling test runs on with nothing saved
        // below holder.
        ASSERT_TRUE(parsed && parsed->GetRoot()) << text.constData();
        // The tree belongs to the parser, so it is written out before the parser is reset.
        WriteAstNode(holder, parsed->GetRoot());
        parser->Reset();
    }

    // Loads holder's tree; the caller frees it.
    ASTNode* Load(double rulesVersion = ZCalcXmlContext::kRulesVersion, int decimalMode = 0)
    {
        ZCalcXmlContext context(scopes.get(), 1, rulesVersion);
        // Turns the wanted mode into the two flags the context expects: CommaToPoint gives (true,
        // false), PointToComma gives (false, true), and the default 0 gives (false, false).
        context.SetDecimalMode(decimalMode == ZCalcXmlContext::CommaToPoint, decimalMode == ZCalcXmlContext::PointToComma);
        return context.LoadTree(holder);
    }

    // The tree of the XML text (one "ASTNode" element), read in scope 1.
    ASTNode* LoadText(const QString& node, double rulesVersion = ZCalcXmlContext::kRulesVersion, int decimalMode = 0)
    {
        // Replaces holder, so a later comparison with CanonicalText(holder) refers to the text
        // loaded last. Trees loaded earlier stay valid, as they do not point into the document.
        holder = ParseRoot(QStringLiteral("<Expression>%1</Expression>").arg(node), document);
        return Load(rulesVersion, decimalMode);
    }

    QString SavedAgain(const ASTNode* root)
    {
        // A document of its own leaves holder untouched for the comparison. The root has the same
        // name as holder's, because the whole element is compared.
        QDomDocument again;
        QDomElement element = NewRoot(again, QStringLiteral("Expression"));
        WriteAstNode(element, root);
        return CanonicalText(element);
    }

    QDomDocument document;
    // The parent of the saved or parsed node, not the node itself; tests reach the node with
    // firstChildElement().
    QDomElement holder;
};

// Frees a loaded tree at the end of the scope, also when a failed ASSERT leaves the test early.
// The root may be null, as in the tests for dropped elements. Do not copy a guard: both copies
// would free the same tree.
struct TreeGuard {
    ASTNode* root;
    ~TreeGuard() { FreeTree(root); }
};

TEST_F(SyntaxTreeXmlTest, ParsedFormulasSaveLoadAndSaveTheSameElement)
{
    for (const char* text : {"y = 2 * [Voltage] + 1", "z =  sin( x ) ^ 2 + abs(-3)", "a = (1 + 2) / 3",
                             "b = [Voltage] - [Current]", "c = pow(2, 3)", "d = -q * 2.5", "e = 3 == 3",
                             "f = 0.1 + 1e300"}) {
        SCOPED_TRACE(text);
        // Each formula gets a new document, so holder has the tree of one statement below it and
        // nothing from the round before.
        document = QDomDocument();
        holder = NewRoot(document, QStringLiteral("Expression"));
        SaveParsed(text);
        TreeGuard loaded{Load()};
        ASSERT_NE(loaded.root, nullptr);
        EXPECT_EQ(SavedAgain(loaded.root), CanonicalText(holder));
    }
}

TEST_F(SyntaxTreeXmlTest, NodesAreWrittenWithTheirAttributes)
{
    SaveParsed("y = 0.1 + [Voltage]");
    const QDomElement assignment = holder.firstChildElement();
    // Type is the number of the node kind, here 27 for the assignment and 5 for the sum.
    // Renumbering the kinds would change the meaning of XML that is already saved, and these
    // checks would fail.
    EXPECT_EQ(assignment.attribute("Type"), "27");
    EXPECT_EQ(assignment.attribute("Name"), "y");
    EXPECT_TRUE(assignment.hasAttribute("EUID"));
    const QDomElement sum = assignment.firstChildElement();
    EXPECT_EQ(sum.attribute("Type"), "5");
    const QDomElement number = sum.firstChildElement();
    EXPECT_EQ(number.attribute("Value"), "0.1") << "the shortest text that reads back";
    EXPECT_EQ(number.attribute("String"), "0.1");
    // The operands are written in order, left then right, so the last child of the sum is the
    // reference.
    const QDomElement reference = sum.lastChildElement();
    EXPECT_EQ(reference.attribute("Name"), "[Voltage]");
    EXPECT_EQ(QUuid(reference.attribute("EUID")), voltage->GetEUID());
    // The check before this one accepts whatever notation QUuid can read; this one fixes the
    // written form, with braces.
    EXPECT_EQ(reference.attribute("EUID"), voltage->GetEUID().toString(QUuid::WithBraces));
    EXPECT_EQ(sum.attribute("WSCount"), "1,0,0") << "one blank before the plus sign";
}

TEST_F(SyntaxTreeXmlTest, HandBuiltNodesKeepEverySlot)
{
    ASTNode* definition = NewNode(FunctionDefinition);
    definition->spacing[0] = 1;
    definition->spacing[1] = 2;
    definition->spacing[2] = 3;
    definition->spacing[3] = 4;
    definition->left.symbol = Container()->FindOrCreateSymbol("f");
    ASTNode* list = NewNode(ArgumentList);
    // In an argument list the fourth spacing slot holds the separator character instead of a
    // count. It is therefore written as ArgSep, and the list's WSCount has three parts where the
    // definition's has four.
    list->spacing[3] = ';';
    ASTNode* infinity = NewNode(Infinity);
    // An infinity keeps a byte in one slot and its text in the other. Neither is derived from the
    // other on loading, so both are checked below.
    infinity->left.byte = -1;
    infinity->right.text = DuplicateText("-inf");
    ASTNode* text = NewNode(ExpressionString);
    text->left.text = DuplicateText("3 + <&>");
    text->right.integer = 4;
    text->spacing[3] = 2;
    list->left.node = infinity;
    list->right.node = text;
    definition->right.node = list;
    WriteAstNode(holder, definition);
    // The tree is freed before loading, so what is checked afterwards can come from the XML alone.
    // The symbol f stays in its container, which is why the loaded definition points at the same
    // symbol.
    FreeTree(definition);

    const QDomElement saved = holder.firstChildElement();
    EXPECT_EQ(saved.attribute("WSCount"), "1,2,3,4");
    const QDomElement savedList = saved.firstChildElement();
    EXPECT_EQ(savedList.attribute("ArgSep"), ";");
    EXPECT_EQ(savedList.attribute("WSCount"), "0,0,0");

    TreeGuard loaded{Load()};
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->kind, FunctionDefinition);
    EXPECT_EQ(loaded.root->left.symbol, Container()->FindSymbol("f"));
    EXPECT_EQ(loaded.root->spacing[3], 4);
    const ASTNode* loadedList = loaded.root->right.node;
    ASSERT_EQ(loadedList->kind, ArgumentList);
    EXPECT_EQ(loadedList->spacing[3], ';');
    EXPECT_EQ(loadedList->left.node->left.byte, -1);
    EXPECT_STREQ(loadedList->left.node->right.text, "-inf");
    const ASTNode* loadedText = loadedList->right.node;
    EXPECT_STREQ(loadedText->left.text, "3 + <&>");
    EXPECT_EQ(loadedText->right.integer, 4);
    EXPECT_EQ(loadedText->spacing[3], 2);
    EXPECT_EQ(SavedAgain(loaded.root), CanonicalText(holder));
}

TEST_F(SyntaxTreeXmlTest, FunctionCallsWriteTheirLanguageInLowerCaseHex)
{
    ASSERT_TRUE(parser->AddFunctionSymbol("seno", 1, 1, 0x40a));
    ASTNode* call = NewNode(FunctionCall);
    call->left.symbol = parser->FindSymbol("seno");
    ASSERT_NE(call->left.symbol, nullptr);
    // Read now, because the node that leads to the symbol is freed before the checks.
    const int id = call->left.symbol->ftype;
    WriteAstNode(holder, call);
    FreeTree(call);
    const QDomElement saved = holder.firstChildElement();
    // 0x40a is written as "40a", without a prefix, while FuncType next to it is decimal.
    EXPECT_EQ(saved.attribute("SymLangID"), "40a");
    EXPECT_EQ(saved.attribute("FuncType"), QString::number(id));
    EXPECT_EQ(saved.attribute("Name"), "seno");
}

TEST_F(SyntaxTreeXmlTest, TheCurrentLanguagesFunctionIsChosenByFunctionId)
{
    ASSERT_TRUE(parser->AddFunctionSymbol("seno", 1, 1, 0x40a));
    CalcSymbol* current = parser->FindSymbol("sin");
    ASSERT_NE(current, nullptr);
    ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
    int askedId = 0;
    // The context passes the FuncType it read and takes the returned symbol for the node. The
    // lambda refers to local variables, so it may be called just as long as this test runs.
    context.SetFunctionLocalizer([&](int functionId, CalcSymbol*) {
        askedId = functionId;
        return current;
    });
    // The name and the language belong to "seno", which is a registered function as well, but the
    // id is that of sin. Getting sin back shows that the id decides, not the name.
    holder = ParseRoot(QStringLiteral("<E><ASTNode Type=\"21\" FuncType=\"%1\" Name=\"seno\" SymLangID=\"40a\"/></E>")
                           .arg(current->ftype),
                       document);
    TreeGuard loaded{context.LoadTree(holder)};
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(askedId, current->ftype);
    EXPECT_EQ(loaded.root->left.symbol, current);
}

// The counterpart of the next test: a bound transform is saved as type 24, but loading gives back
// an ordinary FunctionCall with the symbol found by name. The transform is bound again when the
// expression is analysed.
TEST_F(SyntaxTreeXmlTest, ATransformCallLoadsAsAFunctionCall)
{
    TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"24\" FuncType=\"49\" Name=\"smooth\" SymLangID=\"0\">"
                              "<ASTNode Type=\"25\"><ASTNode Type=\"1\" Value=\"5\" String=\"5\"/>"
                              "<ASTNode Type=\"3\" Name=\"[Voltage]\" EUID=\"%1\"/></ASTNode></ASTNode>")
                              .arg(voltage->GetEUID().toString()))};
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->kind, FunctionCall);
    EXPECT_EQ(loaded.root->left.symbol, parser->FindSymbol("smooth"));
    ASSERT_NE(loaded.root->right.node, nullptr);
    // The path runs from the call to its argument list and on to the second argument, whose symbol
    // was found by the column's EUID.
    EXPECT_EQ(loaded.root->right.node->right.node->left.symbol, scopes->FindDataSourceSymbolByEUID(voltage->GetEUID()));
}

TEST_F(SyntaxTreeXmlTest, ABoundTransformWritesItsFunction)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("s = smooth(5, [Voltage])");
    ASSERT_TRUE(expression && expression->GetRoot());
    // This points into the tree that expression owns, so expression has to live until the node is
    // written.
    const ASTNode* call = expression->GetRoot()->right.node;
    ASSERT_EQ(call->kind, TransformCall) << "analysis binds the transform";
    WriteAstNode(holder, call);
    const QDomElement saved = holder.firstChildElement();
    EXPECT_EQ(saved.attribute("Type"), "24");
    EXPECT_EQ(saved.attribute("FuncType"), "49");
    EXPECT_EQ(saved.attribute("Name"), "smooth");
    EXPECT_EQ(saved.attribute("SymLangID"), "0") << "decimal for a transform";
}

// Argument lists differ from other two-slot nodes: a list with one child gets an EmptyParameter on
// the right, where a sum or a range with one child keeps a null slot.
TEST_F(SyntaxTreeXmlTest, AnArgumentListWithOneChildGetsAnEmptyParameter)
{
    TreeGuard loaded{LoadText("<ASTNode Type=\"25\"><ASTNode Type=\"1\" Value=\"2\" String=\"2\"/></ASTNode>")};
    ASSERT_NE(loaded.root, nullptr);
    ASSERT_NE(loaded.root->right.node, nullptr);
    EXPECT_EQ(loaded.root->right.node->kind, EmptyParameter);
    TreeGuard empty{LoadText("<ASTNode Type=\"25\"/>")};
    ASSERT_NE(empty.root, nullptr);
    EXPECT_EQ(empty.root->right.node, nullptr) << "no first child, no placeholder";

    // An argument dropped on reading (no type) keeps its place as an empty
    // one, so the other stays where it was.
    TreeGuard droppedFirst{LoadText(
        "<ASTNode Type=\"25\"><ASTNode Name=\"x\"/><ASTNode Type=\"1\" Value=\"2\" String=\"2\"/></ASTNode>")};
    ASSERT_NE(droppedFirst.root, nullptr);
    ASSERT_NE(droppedFirst.root->left.node, nullptr);
    EXPECT_EQ(droppedFirst.root->left.node->kind, EmptyParameter);
    ASSERT_NE(droppedFirst.root->right.node, nullptr);
    // The number has to stay second. Had the dropped element simply vanished, the number would
    // have moved to the left slot and the placeholder to the right.
    EXPECT_NE(droppedFirst.root->right.node->kind, EmptyParameter);
    TreeGuard droppedSecond{LoadText(
        "<ASTNode Type=\"25\"><ASTNode Type=\"1\" Value=\"2\" String=\"2\"/><ASTNode Name=\"x\"/></ASTNode>")};
    ASSERT_NE(droppedSecond.root, nullptr);
    ASSERT_NE(droppedSecond.root->left.node, nullptr);
    EXPECT_NE(droppedSecond.root->left.node->kind, EmptyParameter);
    ASSERT_NE(droppedSecond.root->right.node, nullptr);
    EXPECT_EQ(droppedSecond.root->right.node->kind, EmptyParameter);
}

TEST_F(SyntaxTreeXmlTest, DataGroupsOfReferenceUnits)
{
    // QString::arg fills the lowest-numbered marker, so this call uses up %1 and leaves %2 for the
    // unit element of each case.
    const QString reference = QStringLiteral("<ASTNode Type=\"3\" Name=\"[Voltage]\" EUID=\"%1\">%2</ASTNode>")
                                  .arg(voltage->GetEUID().toString());
    struct Case {
        const char* unit;
        int groupType;  // -1 no selector
        int groupNumber;
    };
    // Without a selector element, DataSetID stands in for one: "3" becomes group type 1 with
    // number 3, while "0" and unreadable text give no selector. A selector element without
    // DataGroupNumber gets the number 4095.
    const Case cases[] = {
        {"<ASTNode Type=\"4\" BaseUnit=\"7\" DataSetID=\"3\"/>", 1, 3},
        {"<ASTNode Type=\"4\" BaseUnit=\"7\" DataSetID=\"0\"/>", -1, 0},
        {"<ASTNode Type=\"4\" BaseUnit=\"7\" DataSetID=\"{not a number}\"/>", -1, 0},
        {"<ASTNode Type=\"4\" BaseUnit=\"7\"><ASTNode Type=\"37\" DataGroup=\"13\"/></ASTNode>", 13, 4095},
        {"<ASTNode Type=\"4\" BaseUnit=\"7\"><ASTNode Type=\"37\" DataGroup=\"1\" DataGroupNumber=\"2\"/></ASTNode>",
         1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        TreeGuard loaded{LoadText(reference.arg(c.unit))};
        ASSERT_NE(loaded.root, nullptr);
        const ASTNode* unit = loaded.root->right.node;
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->left.integer, 7);
        const ASTNode* selector = unit->right.node;
        if (c.groupType < 0) {
            EXPECT_EQ(selector, nullptr);
            continue;
        }
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->kind, DataGroupSelector);
        EXPECT_EQ(selector->left.integer, c.groupType);
        EXPECT_EQ(selector->right.integer, c.groupNumber);
    }
}

TEST_F(SyntaxTreeXmlTest, SpacingCountsReadFromOneToFourParts)
{
    struct Case {
        const char* counts;
        quint8 expected[4];
    };
    // Missing, empty and unreadable parts count as 0 and keep their place, so "4,,6,7" gives 4, 0,
    // 6, 7. With more than four parts the whole attribute is ignored. A number too large for the
    // byte wraps, 300 - 256 = 44, but "-1" gives 0 and not 255.
    const Case cases[] = {
        {"1,2,3", {1, 2, 3, 0}},  {"4,,6,7", {4, 0, 6, 7}}, {"9", {9, 0, 0, 0}},
        {"1,2,3,4,5", {0, 0, 0, 0}}, {"300,x,-1", {44, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"38\" WSCount=\"%1\"/>").arg(c.counts))};
        ASSERT_NE(loaded.root, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(loaded.root->spacing[i], c.expected[i]) << i;
    }
}

TEST_F(SyntaxTreeXmlTest, UnreadableTypesDropTheirElementAndEverythingBelow)
{
    // The numbers lie outside the range of kinds on both sides: 0 is refused while 1 is read, and
    // 39 is refused while the spacing test loads a node of type 38. The readable child below does
    // not save its parent, nor is it moved up into the parent's place.
    for (const char* type : {"99", "0", "-1", "", "abc", "39"}) {
        SCOPED_TRACE(type);
        TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"%1\"><ASTNode Type=\"1\" Value=\"1\"/></ASTNode>")
                                      .arg(type))};
        EXPECT_EQ(loaded.root, nullptr);
    }
    // The position of an element decides its slot, so the number stays on the right although the
    // element before it is dropped. Unlike an argument list, a sum gets no placeholder.
    TreeGuard sum{LoadText("<ASTNode Type=\"5\"><ASTNode Type=\"99\"/><ASTNode Type=\"1\" Value=\"2\"/></ASTNode>")};
    ASSERT_NE(sum.root, nullptr);
    EXPECT_EQ(sum.root->left.node, nullptr) << "the parent's slot stays empty";
    ASSERT_NE(sum.root->right.node, nullptr);
    EXPECT_EQ(sum.root->right.node->left.number, 2.0);
    TreeGuard none{LoadText("<Other Type=\"1\"/>")};
    EXPECT_EQ(none.root, nullptr) << "only ASTNode elements are read";
}

TEST_F(SyntaxTreeXmlTest, ALoneChildOfATwoSlotNodeIsItsLeftOperandOnlyAndSavesAsRead)
{
    // The last statement of a block and a range without step leave their
    // right slot empty, so the writer gives them one child.
    for (const ASTNodeKind kind : {ASTNodeKind::Add, Power, StatementPair, ValueRange, BranchIfThen, ModelRange}) {
        SCOPED_TRACE(kind);
        // The attributes are spelled out as the writer gives them, WSCount included, because the
        // saved element is compared with this input as a whole.
        const QString node = QStringLiteral("<ASTNode Type=\"%1\" WSCount=\"0,0,0\"><ASTNode Type=\"1\" Value=\"2\" "
                                            "String=\"2\" WSCount=\"0,0,0\"/></ASTNode>")
                                 .arg(static_cast<int>(kind));
        TreeGuard loaded{LoadText(node)};
        ASSERT_NE(loaded.root, nullptr);
        ASSERT_NE(loaded.root->left.node, nullptr);
        EXPECT_EQ(loaded.root->left.node->left.number, 2.0);
        EXPECT_EQ(loaded.root->right.node, nullptr) << "the child is not read twice";
        EXPECT_EQ(SavedAgain(loaded.root), CanonicalText(holder));
    }
}

TEST_F(SyntaxTreeXmlTest, ValuesReadInAnyFormAndTextsChangeOnlyTheirFirstSeparator)
{
    struct Case {
        const char* value;
        const char* text;
        int decimalMode;
        double expectedValue;
        const char* expectedText;
    };
    // Value is read with a decimal point whatever the mode; the mode affects String alone. Just
    // the first separator changes, so "1.5.5" becomes "1,5.5". An empty Value reads as 0, and
    // 0.10000000000000001 is the same double as 0.1.
    const Case cases[] = {
        {"0.10000000000000001", "0.1", 0, 0.1, "0.1"},
        {"1e3", "1e3", 0, 1000.0, "1e3"},
        {"", "", 0, 0.0, ""},
        {"1.5", "1,5", ZCalcXmlContext::CommaToPoint, 1.5, "1.5"},
        {"2.25", "2.25", ZCalcXmlContext::PointToComma, 2.25, "2,25"},
        {"1.5", "1.5.5", ZCalcXmlContext::PointToComma, 1.5, "1,5.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"1\" Value=\"%1\" String=\"%2\"/>")
                                      .arg(c.value, c.text),
                                  ZCalcXmlContext::kRulesVersion, c.decimalMode)};
        ASSERT_NE(loaded.root, nullptr);
        EXPECT_EQ(loaded.root->left.number, c.expectedValue);
        EXPECT_STREQ(loaded.root->right.text, c.expectedText);
    }
    // A missing String gives a null text, whereas an empty one gives an empty text. The separator
    // change has to cope with the null.
    TreeGuard noText{LoadText("<ASTNode Type=\"2\" Value=\"30\"/>", ZCalcXmlContext::kRulesVersion,
                              ZCalcXmlContext::CommaToPoint)};
    ASSERT_NE(noText.root, nullptr);
    EXPECT_EQ(noText.root->right.text, nullptr);
}

TEST_F(SyntaxTreeXmlTest, DecimalModeFollowsTheFileAndTheCurrentSetting)
{
    ZCalcXmlContext context(scopes.get(), 1, 1.1);
    // The first flag says that the file uses a decimal comma, the second that the current setting
    // does. When both do, the texts already fit and are kept.
    context.SetDecimalMode(true, true);
    EXPECT_EQ(context.GetDecimalMode(), ZCalcXmlContext::KeepSeparator);
    context.SetDecimalMode(false, true);
    EXPECT_EQ(context.GetDecimalMode(), ZCalcXmlContext::PointToComma);
    context.SetDecimalMode(true, false);
    EXPECT_EQ(context.GetDecimalMode(), ZCalcXmlContext::CommaToPoint);
}

TEST_F(SyntaxTreeXmlTest, OlderSmoothingWidthsAreMigrated)
{
    struct Case {
        double rulesVersion;
        const char* width;
        double expectedValue;
        const char* expectedText;
    };
    // Under rules version 1.0 an even width becomes the next odd number but at least 5: 2 and 4
    // give 5, 6 gives 7, 10 gives 11. Odd widths stay, even 1, which is below 5, and so does the
    // fraction 4.5. Version 1.1 leaves 4 alone.
    const Case cases[] = {
        {1.0, "4", 5, "5"}, {1.0, "2", 5, "5"}, {1.0, "6", 7, "7"}, {1.0, "5", 5, "5"},
        {1.0, "1", 1, "1"}, {1.0, "10", 11, "11"}, {1.0, "4.5", 4.5, "4.5"}, {1.1, "4", 4, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.rulesVersion).arg(c.width).toStdString());
        // The marker %1 occurs twice and arg replaces both, so Value and String start out equal.
        // The migration has to change the two together, or the printed formula would show the old
        // width.
        TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"21\" FuncType=\"49\" Name=\"smooth\">"
                                                 "<ASTNode Type=\"25\"><ASTNode Type=\"1\" Value=\"%1\" String=\"%1\"/>"
                                                 "<ASTNode Type=\"3\" Name=\"q\" EUID=\"%2\"/></ASTNode></ASTNode>")
                                      .arg(c.width, QUuid().toString()),
                                  c.rulesVersion)};
        ASSERT_NE(loaded.root, nullptr);
        // The width is the first argument: the call's right slot holds the list, and the list's
        // left slot the number.
        const ASTNode* width = loaded.root->right.node->left.node;
        EXPECT_EQ(width->left.number, c.expectedValue);
        EXPECT_STREQ(width->right.text, c.expectedText);
    }
    TreeGuard bare{LoadText("<ASTNode Type=\"21\" FuncType=\"49\" Name=\"smooth\"><ASTNode Type=\"25\">"
                            "<ASTNode Type=\"1\" Value=\"4\"/><ASTNode Type=\"38\"/></ASTNode></ASTNode>",
                            1.0)};
    ASSERT_NE(bare.root, nullptr);
    EXPECT_EQ(bare.root->right.node->left.node->left.number, 5.0);
    EXPECT_EQ(bare.root->right.node->left.node->right.text, nullptr) << "a literal without text keeps none";
}

TEST_F(SyntaxTreeXmlTest, AMissingColumnKeepsItsDisplayTextAndSaysSo)
{
    // The message belongs to a debug category, so the category is switched on before loading.
    QLoggingCategory::setFilterRules(QStringLiteral("kelvane.calculator.formula.debug=true"));
    TestSupport::LogCapture log;
    TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"3\" Name=\"[Gone]\" EUID=\"%1\">"
                                             "<ASTNode Type=\"4\" BaseUnit=\"\"><ASTNode Type=\"37\" DataGroup=\"1\" "
                                             "DataGroupNumber=\"2\"/></ASTNode></ASTNode>")
                                  .arg(QUuid::createUuid().toString()))};
    // The rules are reset before the first ASSERT; a failing one would return at once and leave
    // the category switched on for later tests.
    QLoggingCategory::setFilterRules(QString());
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->left.symbol, nullptr);
    // The text is put together from the name and the selector, group 1 and number 2. The blank
    // BaseUnit adds nothing to it.
    EXPECT_STREQ(loaded.root->right.text, "[Gone, 1:2]");
    EXPECT_EQ(log.Count("Unable to find the expression's Data Source dependency symbol named [Gone]"), 1);
    EXPECT_TRUE(SavedAgain(loaded.root).contains("Name=\"[Gone, 1:2]\"")) << "saved by its text from then on";
}

TEST_F(SyntaxTreeXmlTest, ANullColumnIdOfAFormulaSymbolIsLookedUpAndReported)
{
    QLoggingCategory::setFilterRules(QStringLiteral("kelvane.calculator.formula.debug=true"));
    TestSupport::LogCapture log;
    // The target gets a symbol in spite of the null id; the symbol just has no column, and the log
    // says so.
    TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"27\" Name=\"q\" EUID=\"%1\">"
                                             "<ASTNode Type=\"1\" Value=\"1\" String=\"1\"/></ASTNode>")
                                  .arg(QUuid().toString()))};
    // There is a column called Voltage, but a null id is resolved by name for computed columns
    // alone, so this one is reported as well.
    TreeGuard voltageName{LoadText(QStringLiteral("<ASTNode Type=\"3\" Name=\"Voltage\" EUID=\"%1\"/>")
                                       .arg(QUuid().toString()))};
    QLoggingCategory::setFilterRules(QString());
    ASSERT_NE(loaded.root, nullptr);
    ASSERT_NE(loaded.root->left.symbol, nullptr);
    EXPECT_EQ(loaded.root->left.symbol, Container()->FindSymbol("q"));
    EXPECT_TRUE(loaded.root->left.symbol->euid.isNull());
    EXPECT_EQ(log.Count("Attempt to load an expression symbol named q fails because it has a NullDataSourceID"), 1);
    EXPECT_EQ(log.Count("Attempt to load an expression symbol named Voltage fails because it has a "
                        "NullDataSourceID"),
              1)
        << "a sensor column is not a computed column";
}

TEST_F(SyntaxTreeXmlTest, AComputedColumnOfTheNameGivesANullIdItsEuid)
{
    // The same kind of element as in the test before, but now a computed column has the name, so
    // the symbol takes over that column's EUID.
    TestSupport::TestColumn* computed = AddOfType(1007, QStringLiteral("Speed"));
    TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"27\" Name=\"Speed\" EUID=\"%1\"/>")
                                  .arg(QUuid().toString()))};
    ASSERT_NE(loaded.root, nullptr);
    ASSERT_NE(loaded.root->left.symbol, nullptr);
    EXPECT_EQ(loaded.root->left.symbol->euid, computed->GetEUID());
}

TEST_F(SyntaxTreeXmlTest, AnAssignmentTargetOfAnotherScopeIsMadeInTheOwnScope)
{
    // The constant lives in scope 2 while LoadText reads in scope 1. A reference may look into the
    // other scope, but an assignment must not: it would overwrite the constant instead of defining
    // a symbol of its own.
    CalcSymbol* constant = scopes->GetContainer(2)->FindOrCreateSymbol("g");
    ASSERT_NE(constant, nullptr);
    TreeGuard reference{LoadText("<ASTNode Type=\"3\" Name=\"g\"/>")};
    ASSERT_NE(reference.root, nullptr);
    EXPECT_EQ(reference.root->left.symbol, constant) << "a reference sees the constant";
    TreeGuard assignment{LoadText("<ASTNode Type=\"27\" Name=\"g\"/>")};
    ASSERT_NE(assignment.root, nullptr);
    EXPECT_EQ(assignment.root->left.symbol, Container()->FindSymbol("g"));
    EXPECT_NE(assignment.root->left.symbol, constant);
}

TEST_F(SyntaxTreeXmlTest, ConstantNamesAreTakenForEveryScopeButTheConstants)
{
    scopes->GetContainer(2)->FindOrCreateSymbol("g");
    // Seen from scope 1 the name g is taken by a constant. Scope 2 holds the constants itself and
    // so gets no names, and without scopes there is nothing to collect.
    EXPECT_TRUE(ZCalcXmlContext(scopes.get(), 1, 1.1).GetConstantNames().contains("g"));
    EXPECT_TRUE(ZCalcXmlContext(scopes.get(), 2, 1.1).GetConstantNames().isEmpty());
    EXPECT_TRUE(ZCalcXmlContext(nullptr, 1, 1.1).GetConstantNames().isEmpty());
}

TEST_F(SyntaxTreeXmlTest, WithoutAParserNamesFindNoSymbol)
{
    ZCalcXmlContext context(nullptr, 1, 1.1);
    holder = ParseRoot(QStringLiteral("<E><ASTNode Type=\"5\"><ASTNode Type=\"3\" Name=\"[Voltage]\" EUID=\"%1\"/>"
                                      "<ASTNode Type=\"1\" Value=\"2\"/></ASTNode></E>")
                           .arg(voltage->GetEUID().toString()),
                       document);
    TreeGuard loaded{context.LoadTree(holder)};
    ASSERT_NE(loaded.root, nullptr);
    ASSERT_NE(loaded.root->left.node, nullptr);
    EXPECT_EQ(loaded.root->left.node->left.symbol, nullptr);
    // A missing column keeps its display text when there are scopes to search; without scopes the
    // reference has neither symbol nor text. The rest of the tree is read as usual.
    EXPECT_EQ(loaded.root->left.node->right.text, nullptr);
    EXPECT_EQ(loaded.root->right.node->left.number, 2.0);
}

TEST_F(SyntaxTreeXmlTest, ChildrenOfAKindTheirSlotCannotHoldAreDropped)
{
    TestSupport::LogCapture log;
    // The right slot of a reference takes a node of type 4, so the sum offered here is dropped.
    // The reference itself stays and keeps its symbol.
    TreeGuard loaded{LoadText(QStringLiteral("<ASTNode Type=\"3\" Name=\"[Voltage]\" EUID=\"%1\">"
                                             "<ASTNode Type=\"5\"/></ASTNode>")
                                  .arg(voltage->GetEUID().toString()))};
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_NE(loaded.root->left.symbol, nullptr);
    EXPECT_EQ(loaded.root->right.node, nullptr);
    TreeGuard bad{LoadText("<ASTNode Type=\"30\" Name=\"w\"><ASTNode Type=\"1\" Value=\"1\"/></ASTNode>")};
    ASSERT_NE(bad.root, nullptr);
    EXPECT_EQ(bad.root->right.node, nullptr);
    EXPECT_EQ(log.Count("SyntaxTreeXmlReader::ReadChildOfKind: a node of type 5 where type 4 belongs is dropped"), 1);
    EXPECT_EQ(log.Count("SyntaxTreeXmlReader::ReadChildOfKind: a node of type 1 where type 29 belongs is dropped"), 1);
}

TEST_F(SyntaxTreeXmlTest, NestingPastTheParsersCapIsDroppedWithALogLine)
{
    // The chain is deeper than the cap, and the number at its very end lies among the dropped
    // levels. The kept nodes are therefore unary minuses without exception.
    const int levels = kMaxFormulaDepth + 500;
    QDomElement parent = holder;
    for (int i = 0; i < levels; ++i) {
        QDomElement child = document.createElement("ASTNode");
        child.setAttribute("Type", i + 1 == levels ? 1 : UnaryMinus);
        parent.appendChild(child);
        parent = child;
    }
    TestSupport::LogCapture log;
    TreeGuard loaded{Load()};
    ASSERT_NE(loaded.root, nullptr);
    int depth = 0;
    for (const ASTNode* node = loaded.root; node; node = node->left.node) {
        ++depth;
        // Must come before the step to the next node: left of a number does not hold a node
        // pointer, and the ASSERT returns before the loop would follow it.
        ASSERT_EQ(node->kind, UnaryMinus);
    }
    EXPECT_EQ(depth, kMaxFormulaDepth);
    // The chain is cut at one place, so there is one message and not one for each of the 500
    // levels beyond the cap.
    EXPECT_EQ(log.Count(QStringLiteral("SyntaxTreeXmlReader::ReadNode: formula nested deeper than %1 levels, the "
                                       "nodes below are dropped")
                            .arg(kMaxFormulaDepth)),
              1);
}

TEST_F(SyntaxTreeXmlTest, MarkupInNamesAndTextsRoundTrips)
{
    const char* name = "a<b>&\"c";
    ASTNode* assignment = NewNode(Assignment);
    assignment->left.symbol = Container()->FindOrCreateSymbol(name);
    ASTNode* text = NewNode(ExpressionString);
    text->left.text = DuplicateText("</ASTNode><x>");
    assignment->right.node = text;
    WriteAstNode(holder, assignment);
    FreeTree(assignment);
    QDomDocument reread;
    // Going through toString() sends the names through real XML text, where they have to be
    // escaped. The other round trips stay within the DOM and would not notice a missing escape.
    holder = ParseRoot(document.toString(), reread);
    TreeGuard loaded{Load()};
    ASSERT_NE(loaded.root, nullptr);
    ASSERT_NE(loaded.root->left.symbol, nullptr);
    EXPECT_STREQ(loaded.root->left.symbol->name, name);
    EXPECT_STREQ(loaded.root->right.node->left.text, "</ASTNode><x>");
}

TEST_F(SyntaxTreeXmlTest, ReferenceDisplayTexts)
{
    // Unit 7 gets a name and unit 9 does not. That is why the last case, with BaseUnit 9, shows no
    // unit in its text.
    const TestSupport::FakeResourceInfo units({{7, QStringLiteral("\u00B0C")}});
    // The fake takes the place of the manager the repository made, and is
    // destroyed with the repository.
    ZDataParameterManager::DestroyCurrent();
    auto* runs = new TestSupport::FakeParameterManager();
    runs->AddRun(2);
    runs->SetRunParameterValueByRunNumber(2, RunNameParameterID, QStringLiteral("run name"));
    struct Case {
        const char* element;
        const char* expected;
    };
    // Group type 1 with number 2 is the run added above, so its name is shown. Run 3 does not
    // exist, and group 13 is not matched to a run, so both fall back to "type:number"; 4095 is
    // again the number used when none is given.
    const Case cases[] = {
        {"<ASTNode Type=\"3\"/>", "Unknown"},
        {"<ASTNode Type=\"3\" Name=\"[Temp]\"/>", "[Temp]"},
        {"<ASTNode Type=\"3\" Name=\"[Temp]\"><ASTNode Type=\"4\" BaseUnit=\"7\"/></ASTNode>", "[Temp (\u00B0C)]"},
        {"<ASTNode Type=\"3\" Name=\"[Temp]\"><ASTNode Type=\"4\" BaseUnit=\"7\"><ASTNode Type=\"37\" DataGroup=\"1\" "
         "DataGroupNumber=\"2\"/></ASTNode></ASTNode>",
         "[Temp (\u00B0C), run name]"},
        {"<ASTNode Type=\"3\" Name=\"[Temp]\"><ASTNode Type=\"4\"><ASTNode Type=\"37\" DataGroup=\"1\" "
         "DataGroupNumber=\"3\"/></ASTNode></ASTNode>",
         "[Temp, 1:3]"},
        {"<ASTNode Type=\"3\" Name=\"[Temp]\"><ASTNode Type=\"4\" BaseUnit=\"9\"><ASTNode Type=\"37\" "
         "DataGroup=\"13\"/></ASTNode></ASTNode>",
         "[Temp, 13:4095]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        QDomDocument parsed;
        const QDomElement element = ParseRoot(QString::fromUtf8(c.element), parsed);
        EXPECT_EQ(BuildReferenceDisplayText(element, runs), QString::fromUtf8(c.expected));
    }
    QDomDocument parsed;
    const QDomElement noRuns = ParseRoot("<ASTNode Type=\"3\" Name=\"[Temp]\"><ASTNode Type=\"4\"><ASTNode Type=\"37\" "
                                         "DataGroup=\"1\" DataGroupNumber=\"2\"/></ASTNode></ASTNode>",
                                         parsed);
    // Without a parameter manager even run 2 has no name, and the numbers are shown instead.
    EXPECT_EQ(BuildReferenceDisplayText(noRuns, nullptr), "[Temp, 1:2]");
}

TEST_F(SyntaxTreeXmlTest, ADefinedSymbolIsLinkedWithItsColumnAndReleasesTheColumnsReaders)
{
    TestSupport::TestColumn* speed = AddOfType(1007, QStringLiteral("Speed"));
    CalcSymbol* column = scopes->FindDataSourceSymbolByEUID(speed->GetEUID());
    ASSERT_NE(column, nullptr);
    CalcSymbol* symbol = Container()->FindOrCreateSymbol("Speed");
    // The shared EUID is what ties the formula's symbol to the column's symbol; the partner link
    // is not set until SymbolDefined is called.
    symbol->euid = speed->GetEUID();
    ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
    // Expression 0 waits for the column's symbol, while the symbol defined next is the formula's
    // own. It is released through the link between the two.
    context.SetPendingDependencies(0, {column});
    EXPECT_TRUE(context.SymbolDefined(symbol));
    EXPECT_EQ(symbol->partner, column);
    EXPECT_EQ(context.PopReady(), 0) << "a formula reading [Speed] waited for it";
}

TEST(XmlContextBookkeeping, DefinitionsReleaseWaitingExpressionsLastReadyFirst)
{
    CalcSymbol a{};
    CalcSymbol b{};
    CalcSymbol c{};
    ZCalcXmlContext context(nullptr, 1, 1.0);
    // Expression 0 waits for a and b, 1 for a alone, and 2 in the end for b alone. Defining a thus
    // releases 1, and defining b releases 0 and 2.
    context.SetPendingDependencies(0, {&a, &b});
    context.SetPendingDependencies(1, {&a});
    context.SetPendingDependencies(2, {&c});
    context.SetPendingDependencies(2, {&b});  // replaces the earlier list
    EXPECT_FALSE(context.SymbolDefined(&c)) << "nobody waits for c any more";
    EXPECT_TRUE(context.SymbolDefined(&a));
    EXPECT_EQ(context.ReadyCount(), 1);
    EXPECT_EQ(context.PopReady(), 1);
    EXPECT_TRUE(context.SymbolDefined(&b));
    EXPECT_EQ(context.ReadyCount(), 2);
    // Both became ready with b, and the one added last is handed out first. Once the list is
    // empty, PopReady returns -1.
    EXPECT_EQ(context.PopReady(), 2);
    EXPECT_EQ(context.PopReady(), 0);
    EXPECT_EQ(context.PopReady(), -1);
    CalcSymbolVector needed{&a, &b, &c};
    // The symbol c is removed too: its definition was recorded although SymbolDefined returned
    // false for it.
    context.RemoveDefined(needed);
    EXPECT_EQ(needed, CalcSymbolVector({}));
}

TEST(XmlContextBookkeeping, APartnersDefinitionReleasesItsWaitersToo)
{
    CalcSymbol scopeSymbol{};
    CalcSymbol column{};
    scopeSymbol.partner = &column;
    column.partner = &scopeSymbol;
    ZCalcXmlContext context(nullptr, 1, 1.1);
    // The wait is for the column, yet defining scopeSymbol is enough, because the two are
    // partners.
    context.SetPendingDependencies(4, {&column});
    EXPECT_TRUE(context.SymbolDefined(&scopeSymbol));
    EXPECT_EQ(context.PopReady(), 4);
    CalcSymbolVector needed{&column, &scopeSymbol};
    context.RemoveDefined(needed);
    EXPECT_EQ(needed, CalcSymbolVector({&column})) << "only the symbol itself is recorded as defined";
}

TEST(XmlContextBookkeeping, RowRecordsAreKeptUntilCleared)
{
    ZCalcXmlContext context(nullptr, 1, 1.1);
    // Serves as a key: the records are stored and found by the address of the row, so an empty
    // expression will do.
    const ZCalcScopedExpression scoped(nullptr, nullptr);
    const ZCalcScopedExpression* row = &scoped;
    int validity = 0;
    QChar character;
    EXPECT_FALSE(context.GetValidity(row, validity));
    EXPECT_FALSE(context.GetUnknownChar(row, character));
    context.SetValidity(row, 32);
    context.SetUnknownChar(row, QChar(0x00A7));
    CalcSymbol a{};
    // Gives Clear a pending list to drop as well; without Clear, defining the symbol would release
    // expression 3 and return true.
    context.SetPendingDependencies(3, {&a});
    ASSERT_TRUE(context.GetValidity(row, validity));
    EXPECT_EQ(validity, 32);
    ASSERT_TRUE(context.GetUnknownChar(row, character));
    EXPECT_EQ(character, QChar(0x00A7));
    context.Clear();
    EXPECT_FALSE(context.GetValidity(row, validity));
    EXPECT_FALSE(context.SymbolDefined(&a)) << "the pending list went with Clear";
}

}  // namespace
}  // namespace CalculatorTest
