/*
 * Formula rows are written to an XML element, read back into a new row and written again, and the
 * two elements are compared as canonical text. Save builds the element, Load reads it through a
 * ZCalcXmlContext, and Reanalyse repeats the check that loading leaves undone, so a round trip
 * runs save, load, analyse, save. Other cases start from fixture files or literal markup and walk
 * the loaded tree directly. Rows share the fixture's container and its symbols, so a row has to
 * let go of its target before another row binds the same one.
 */
#include <QtCore/QFile>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <gtest/gtest.h>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/printers/TreeXmlSupport.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/SyntaxTreeDumps.h"
#include "support/Fixtures.h"

namespace CalculatorTest {
namespace {

class ScopedExpressionXmlTest : public ExpressionTest {
protected:
    // The row's element as the container makes it.
    QDomElement Save(const ZCalcScopedExpression& row, QDomDocument& document)
    {
        QDomElement element = NewRoot(document, QStringLiteral("Expression"));
        // The index is fixed at 0, so the first and the second save of a row cannot differ by
        // their position.
        element.setAttribute(QStringLiteral("Index"), 0);
        row.SaveToXml(element);
        return element;
    }

    // A fresh row of the level-1 container loaded from the element.
    std::unique_ptr<ZCalcScopedExpression> Load(const QDomElement& element, ZCalcXmlContext& context)
    {
        // The row starts with a null formula because LoadFromXml returns null for a row that
        // already holds one.
        auto row = std::make_unique<ZCalcScopedExpression>(Container(), nullptr);
        // An EXPECT is used since an ASSERT cannot return from a function that has a result; after
        // a failed load the caller still gets the row.
        EXPECT_NE(row->LoadFromXml(element, context), nullptr);
        return row;
    }

    // The row analysed again as the container's post-load pass does.
    static void Reanalyse(ZCalcScopedExpression& row)
    {
        // The checker is prepared by the row's own formula before Analyse gets it, so each call
        // starts from a fresh record and nothing carries over from an earlier row.
        ZCalcChecker record;
        row.GetExpression()->InitFreshChecker(record);
        row.Analyse(record, nullptr, nullptr, true);
    }

    // Picks a row by its Index attribute, not by its place in the file. The element belongs to the
    // caller's document, which therefore has to outlive it.
    QDomElement FixtureExpression(const char* file, int index, QDomDocument& document)
    {
        QFile input(TestSupport::FixturePath(QStringLiteral("calculator/") + QLatin1String(file)));
        EXPECT_TRUE(input.open(QIODevice::ReadOnly)) << file;
        QString xml = QString::fromUtf8(input.readAll());
        // The placeholder is filled in before parsing with the EUID of this test's own Voltage
        // column, so that references in the file resolve to a column that exists here.
        xml.replace(QStringLiteral("@VOLTAGE@"), voltage->GetEUID().toString());
        const QDomElement root = ParseRoot(xml, document);
        for (QDomElement row = root.firstChildElement("Expression"); !row.isNull();
             row = row.nextSiblingElement("Expression")) {
            // toInt gives 0 for text that is not a number, so a row with an unreadable Index
            // answers to index 0.
            if (row.attribute("Index").toInt() == index)
                return row;
        }
        // The failure is recorded without stopping the test, and the null element goes back to the
        // caller.
        ADD_FAILURE() << "no Expression " << index << " in " << file;
        return {};
    }
};

TEST_F(ScopedExpressionXmlTest, RowsSaveLoadIntoAFreshScopeAndSaveTheSameElement)
{
    // The list mixes column references, a name with no definition in this test (u), calls with two
    // arguments and a comparison, so that different node kinds go through the same round trip.
    for (const char* text : {"y = 2 * [Voltage] + 1", "w = [Voltage] * u", "p = pow(2, 3) - 1", "s = smooth(5, [Voltage])",
                             "r = 3 <= 4"}) {
        SCOPED_TRACE(text);
        std::unique_ptr<ZCalcScopedExpression> row = ScopedWithTarget(text, false);
        ASSERT_TRUE(row->HasTree());
        QDomDocument first;
        const QDomElement saved = Save(*row, first);
        EXPECT_EQ(saved.attribute("EUID"), row->GetTargetEUID().toString(QUuid::WithBraces));
        EXPECT_EQ(saved.attribute("UsesDeg"), "FALSE");
        EXPECT_FALSE(saved.hasAttribute("ExpValidity"));
        // The EUID is noted first because the saved row then gives its target up. Both rows live
        // in the same container, and the loaded one has to bind this same EUID.
        const QUuid target = row->GetTargetEUID();
        row->GetExpression()->ForgetTarget();

        ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
        std::unique_ptr<ZCalcScopedExpression> loaded = Load(saved, context);
        ASSERT_TRUE(loaded->HasTree());
        EXPECT_EQ(loaded->GetValidity(), 3) << "not checked yet";
        EXPECT_EQ(loaded->GetTargetEUID(), target);
        Reanalyse(*loaded);
        QDomDocument second;
        // The second save comes after the analysis, since the loaded row still reports code 3
        // until then while the first element was written from a checked row.
        EXPECT_EQ(CanonicalText(Save(*loaded, second)), CanonicalText(saved));
        loaded->GetExpression()->ForgetTarget();
    }
}

TEST_F(ScopedExpressionXmlTest, ABadAssignmentKeepsItsCodeAndUnknownCharacter)
{
    // release() ends the ownership of the temporary pointer, which leaves the row as the holder of
    // the formula.
    auto row = std::make_unique<ZCalcScopedExpression>(Container(), Analysed("x = 3 + 4").release());
    ASSERT_TRUE(row->HasTree());
    row->GetExpression()->ConvertToBadAssignment(false);
    ASSERT_EQ(row->GetExpression()->GetRoot()->kind, BadAssignment);
    // Code and character are set together; 32 is the code that goes with an unknown character, and
    // both must reach the saved attributes.
    ASSERT_TRUE(row->SetUnknownCharacter(32, u'\u00A7'));
    ASSERT_EQ(row->GetValidity(), 32);
    QDomDocument first;
    const QDomElement saved = Save(*row, first);
    EXPECT_EQ(saved.attribute("ExpValidity"), "32");
    EXPECT_EQ(saved.attribute("UnknownChar"), QString(QChar(0x00A7)));

    ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
    std::unique_ptr<ZCalcScopedExpression> loaded = Load(saved, context);
    int validity = 0;
    QChar character;
    // The context files the loaded code and character under the row's pointer, so they have to be
    // asked for with the same row while the context is alive.
    ASSERT_TRUE(context.GetValidity(loaded.get(), validity));
    ASSERT_TRUE(context.GetUnknownChar(loaded.get(), character));
    EXPECT_EQ(validity, 32);
    EXPECT_EQ(character, QChar(0x00A7));
    // The two values are put into the row by hand before the second save, which has to write both
    // attributes again.
    loaded->SetUnknownCharacter(validity, character.unicode());
    QDomDocument second;
    EXPECT_EQ(CanonicalText(Save(*loaded, second)), CanonicalText(saved));
}

TEST_F(ScopedExpressionXmlTest, ABlankRowIsItsAttributesAlone)
{
    // This row has a formula object but no tree, which is a different state from the null formula
    // that Load starts with.
    ZCalcScopedExpression blank(Container(), new ZCalcExpression());
    QDomDocument first;
    const QDomElement saved = Save(blank, first);
    EXPECT_TRUE(saved.firstChildElement().isNull());
    EXPECT_FALSE(saved.hasAttribute("EUID"));
    EXPECT_EQ(saved.attribute("UsesTM"), "FALSE");
    ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
    std::unique_ptr<ZCalcScopedExpression> loaded = Load(saved, context);
    // Loading an element without children still makes a formula object, so whether a row has
    // content is told by HasTree and not by the pointer.
    ASSERT_NE(loaded->GetExpression(), nullptr);
    EXPECT_FALSE(loaded->HasTree());
    QDomDocument second;
    EXPECT_EQ(CanonicalText(Save(*loaded, second)), CanonicalText(saved));
}

TEST_F(ScopedExpressionXmlTest, ARowHoldingAFormulaLoadsNothing)
{
    ZCalcScopedExpression row(Container(), new ZCalcExpression());
    ZCalcExpression* held = row.GetExpression();
    QDomDocument document;
    const QDomElement element = ParseRoot("<Expression Index=\"0\"/>", document);
    ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
    // The refusal must come before anything is replaced: the result is null and the formula held
    // before is still the same object.
    EXPECT_EQ(row.LoadFromXml(element, context), nullptr);
    EXPECT_EQ(row.GetExpression(), held);
}

TEST_F(ScopedExpressionXmlTest, OlderFileWithDecimalCommaAndSmoothingWidths)
{
    QDomDocument document;
    const QDomElement element = FixtureExpression("OlderFormulas.xml", 0, document);
    // The version given to the context selects how the element is read; 1.0 applies the handling
    // of older files, where the other tests pass kRulesVersion.
    ZCalcXmlContext context(scopes.get(), 1, 1.0);
    std::unique_ptr<ZCalcScopedExpression> row = Load(element, context);
    ASSERT_TRUE(row->HasTree());
    const ExpressionSettings* settings = row->GetSettingsRecord();
    EXPECT_TRUE(settings->UsesDeg);
    EXPECT_FALSE(settings->UsesDC) << "the tree now follows the current decimal point";
    // Two steps to the right of the root lead to the argument list. The kind is asserted before
    // the reads below, because they depend on the node having that layout.
    const ASTNode* arguments = row->GetExpression()->GetRoot()->right.node->right.node;
    ASSERT_EQ(arguments->kind, ArgumentList);
    // What spacing[3] holds depends on the node: here it is the argument separator, while an error
    // node keeps a length in it.
    EXPECT_EQ(arguments->spacing[3], ';');
    EXPECT_STREQ(arguments->left.node->right.text, "5");
    EXPECT_EQ(arguments->left.node->left.number, 5.0);
    // A number node keeps its text on the right and its value on the left, so adapting the decimal
    // sign has to leave the two in agreement, "1.5" beside 1.5.
    EXPECT_STREQ(arguments->right.node->right.text, "1.5");
    EXPECT_EQ(arguments->right.node->left.number, 1.5);
    EXPECT_TRUE(row->GetTargetEUID().isNull());
}

TEST_F(ScopedExpressionXmlTest, OlderFileWithARunByDataSetIdAndAMissingColumn)
{
    QDomDocument document;
    ZCalcXmlContext context(scopes.get(), 1, 1.0);
    std::unique_ptr<ZCalcScopedExpression> run = Load(FixtureExpression("OlderFormulas.xml", 1, document), context);
    EXPECT_FALSE(run->GetSettingsRecord()->UsesDeg) << "a missing attribute reads false";
    const ASTNode* reference = run->GetExpression()->GetRoot();
    ASSERT_EQ(reference->kind, Reference);
    // The reference points at the shared symbol of the column itself, so the pointers are compared
    // and not the names.
    EXPECT_EQ(reference->left.symbol, scopes->FindDataSourceSymbolByEUID(voltage->GetEUID()));
    const ASTNode* selector = reference->right.node->right.node;
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->left.integer, 1);
    EXPECT_EQ(selector->right.integer, 3);

    std::unique_ptr<ZCalcScopedExpression> gone = Load(FixtureExpression("OlderFormulas.xml", 3, document), context);
    EXPECT_TRUE(gone->UsesTM());
    const ASTNode* sum = gone->GetExpression()->GetRoot();
    ASSERT_EQ(sum->kind, ASTNodeKind::Add);
    // A reference to a missing column keeps a null symbol, which code walking the tree has to
    // allow for. Its written text survives, so the formula can still be shown.
    EXPECT_EQ(sum->left.node->left.symbol, nullptr);
    EXPECT_STREQ(sum->left.node->right.text, "[Gone, 1:2]");
    EXPECT_EQ(sum->right.node->left.number, 0.1);
}

TEST_F(ScopedExpressionXmlTest, HostileRowsLoadWhatTheyCanAndNeverCrash)
{
    QDomDocument document;
    // One context serves the three loads, so a row whose tree is dropped must not disturb the rows
    // that are read after it.
    ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
    std::unique_ptr<ZCalcScopedExpression> unknownType =
        Load(FixtureExpression("HostileFormulas.xml", 0, document), context);
    EXPECT_FALSE(unknownType->HasTree()) << "type 99 is dropped";
    EXPECT_FALSE(unknownType->GetSettingsRecord()->UsesDeg);

    std::unique_ptr<ZCalcScopedExpression> counts = Load(FixtureExpression("HostileFormulas.xml", 1, document), context);
    ASSERT_TRUE(counts->HasTree());
    const ASTNode* difference = counts->GetExpression()->GetRoot();
    EXPECT_EQ(difference->spacing[0], 0) << "five parts set no count";
    // The text of this number is kept as it stands although it does not read as a number; the
    // value beside it is then 0.
    EXPECT_EQ(difference->left.node->left.number, 0.0);
    EXPECT_STREQ(difference->left.node->right.text, "<b>1</b>");
    EXPECT_EQ(difference->left.node->spacing[1], 9);
    // The missing operand is a node of its own kind and not a null pointer, so right.node can be
    // followed here.
    EXPECT_EQ(difference->right.node->kind, EmptyParameter);

    std::unique_ptr<ZCalcScopedExpression> markup = Load(FixtureExpression("HostileFormulas.xml", 2, document), context);
    ASSERT_TRUE(markup->HasTree());
    EXPECT_TRUE(markup->GetTargetEUID().isNull());
    int validity = 0;
    QChar character;
    // Code and character are held separately: this row has code 32 and yet no character, so the
    // result of each getter must be tested on its own.
    EXPECT_TRUE(context.GetValidity(markup.get(), validity));
    EXPECT_EQ(validity, 32);
    EXPECT_FALSE(context.GetUnknownChar(markup.get(), character)) << "an empty UnknownChar gives none";
    const ASTNode* assignment = markup->GetExpression()->GetRoot();
    ASSERT_NE(assignment->left.symbol, nullptr);
    // Names and error texts that look like markup come back character for character and neither
    // open nor close an element.
    EXPECT_STREQ(assignment->left.symbol->name, "<script>&\"x");
    EXPECT_STREQ(assignment->right.node->left.text, "</ASTNode>");
    EXPECT_EQ(assignment->right.node->spacing[3], 255) << "an error length stays within its byte";
}

TEST_F(ScopedExpressionXmlTest, TheTargetColumnCarryingTheSymbolsNameWins)
{
    TestSupport::TestColumn* named = AddOfType(1007, QStringLiteral("q"));
    TestSupport::TestColumn* other = AddOfType(1007, QStringLiteral("elsewhere"));
    // The symbol is made before any load. Each load has to find this one by its name, since the
    // check below reads the EUID through this pointer.
    CalcSymbol* q = Container()->FindOrCreateSymbol("q");
    struct Case {
        // This value goes into the EUID attribute of the Expression element, and the next one into
        // that of the assignment node inside it.
        QUuid file;
        QUuid symbol;
        QUuid expected;
    };
    // In the second case the row names column q and the node names the other, so the row's EUID is
    // taken. In the third they are swapped: the row points at "elsewhere", the node at q, and the
    // node's EUID wins because its column has the symbol's name.
    const Case cases[] = {
        {named->GetEUID(), QUuid(), named->GetEUID()},
        {named->GetEUID(), other->GetEUID(), named->GetEUID()},
        {other->GetEUID(), named->GetEUID(), named->GetEUID()},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        const QDomElement element =
            ParseRoot(QStringLiteral("<Expression Index=\"0\" EUID=\"%1\"><ASTNode Type=\"27\" Name=\"q\" EUID=\"%2\">"
                                     "<ASTNode Type=\"1\" Value=\"1\" String=\"1\"/></ASTNode></Expression>")
                          .arg(c.file.toString(), c.symbol.toString()),
                      document);
        ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
        std::unique_ptr<ZCalcScopedExpression> row = Load(element, context);
        EXPECT_EQ(row->GetTargetEUID(), c.expected);
        EXPECT_EQ(q->euid, c.expected);
        // The three cases share the symbol q, so this row must release it before the next load
        // binds it again.
        row->GetExpression()->ForgetTarget();
    }
}

// Counts the items without making any: the null it returns is all that FillTreeView gets back for
// an item, so the walk must manage without real items.
class CountingSink final : public AstTreeSink {
public:
    AstTreeItem* AddItem(int, int, const QString&, AstTreeItem*) override
    {
        ++items;
        return nullptr;
    }
    int items = 0;
};

TEST_F(ScopedExpressionXmlTest, TheTreeViewGetsTheRowsTree)
{
    std::unique_ptr<ZCalcScopedExpression> row = ScopedWithTarget("y = 1 + 2", false);
    CountingSink sink;
    EXPECT_TRUE(row->FillTreeView(sink));
    // The sum and its two operands already make three nodes, so 3 is a lower bound whatever else
    // gets an item.
    EXPECT_GE(sink.items, 3);
    ZCalcScopedExpression blank(Container(), new ZCalcExpression());
    CountingSink none;
    EXPECT_FALSE(blank.FillTreeView(none));
    EXPECT_EQ(none.items, 0);
}

}  // namespace
}  // namespace CalculatorTest
