/*
 * Checks two renderings of a syntax tree, the indented debug-log dump and the filling of a tree
 * view, against expected lines. DumpLines reads the log text back from captured messages, while
 * tree-view calls land in a RecordingSink whose items write to the same list, so the order of
 * calls is compared too. The last test covers the description of a target bundle.
 */
#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "data/calculator/parser/ZCalcParserFixture.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/SyntaxTreeDumps.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

// Records every call as one line: "depth image text", "mark n", "state n".
class RecordingSink : public AstTreeSink {
public:
    class Item : public AstTreeItem {
    public:
        Item(RecordingSink& sink, QString text) : m_sink(sink), m_text(std::move(text)) {}
        void MarkItem(int mark) override { m_sink.lines.append(m_text + " mark " + QString::number(mark)); }
        void SetItemState(int image) override { m_sink.lines.append(m_text + " state " + QString::number(image)); }

    private:
        // The sink owns its items, so this reference stays valid for as long as an item exists.
        RecordingSink& m_sink;
        QString m_text;
    };

    AstTreeItem* AddItem(int depth, int image, const QString& text, AstTreeItem*) override
    {
        // The text is filled in last, so a percent sign inside it cannot be taken for a
        // placeholder.
        lines.append(QStringLiteral("%1 %2 %3").arg(depth).arg(image).arg(text));
        items.push_back(std::make_unique<Item>(*this, text));
        return items.back().get();
    }

    QStringList lines;
    // Held by pointer, so the address AddItem returns stays good when the vector grows.
    std::vector<std::unique_ptr<Item>> items;
};

QStringList DumpLines(const ASTNode* root)
{
    TestSupport::LogCapture log;
    FormulaDebugOn debug;
    DumpTree(root, 0, 0);
    return log.Messages(QtDebugMsg);
}

TEST_F(ZCalcParserFixture, DumpsTreesLineByLine)
{
    const ASTNode* root = Parse("1 + x/2");
    // The quotient is the sum's right operand, so its own operands appear two levels down,
    // indented by four spaces.
    EXPECT_EQ(DumpLines(root), (QStringList{"binop 5 (+)\n", "  L number            1\n", "  R binop 8 (\\)\n",
                                            "    L ref x\n", "    R number            2\n"}));
    EXPECT_EQ(DumpLines(Parse("y = sin(2.5)")),
              (QStringList{"==> y\n", "  function 11\n", "    L number          2.5\n"}));
    EXPECT_EQ(DumpLines(Parse("z = 3 +")), (QStringList{"Bad Assignment z = \n", "  L Expression String: 3 +\n"}));
    EXPECT_EQ(DumpLines(nullptr), (QStringList{"NULL\n"}));
}

TEST(SyntaxTreeDumps, PrintsUnknownKindsAndDegreesInTheCForm)
{
    ASTNode* pair = NewNode(StatementPair);
    ASTNode* degrees = NewNode(NumberDegrees);
    // No literal text is set, so the 22.5 in the dump comes from this numeric value.
    degrees->left.number = 22.5;
    pair->left.node = degrees;
    EXPECT_EQ(DumpLines(pair), (QStringList{"bad nodeType 26\n"}));
    EXPECT_EQ(DumpLines(degrees), (QStringList{"number 22.5 degrees\n"}));
    RecordingSink sink;
    FillTreeViewNodes(sink, pair, 0, nullptr);
    EXPECT_TRUE(sink.lines.isEmpty()) << "a statement pair makes no item";
    FreeTree(pair);
}

TEST_F(ZCalcParserFixture, FillsATreeViewWithImagesMarksAndStates)
{
    const QUuid euid("{12345678-9abc-def0-1234-56789abcdef0}");
    scopes.AddDataSource("[T]", euid);
    scopes.AddUnit("K", 3);
    Parse("w = [T (K)] / 2");
    RecordingSink sink;
    ASSERT_TRUE(parser.FillTreeView(sink, 1, -1));
    // Lines read depth, image, text. The unit hangs below its column as its number 3, and EUIDs
    // are cut to ten characters.
    EXPECT_EQ(sink.lines, (QStringList{"0 7 w = {00000000-", "1 4 \\", "2 2 [T];{12345678-", "3 2 3", "2 0 2"}));

    Parse("v = 3 +");
    RecordingSink bad;
    ASSERT_TRUE(parser.FillTreeView(bad, 1, -1));
    // The items come first; then the states run from the expression text up to the target, which
    // also gets a mark.
    EXPECT_EQ(bad.lines, (QStringList{"0 2 v", "1 7 3 +", "3 + state 7", "v mark 13", "v state 7"}));
    EXPECT_FALSE(parser.FillTreeView(bad, 1, 0)) << "no stored expression at that row";
}

TEST_F(ZCalcParserFixture, TheTargetBundleIsDescribedOnlyForAnExpressionThatExists)
{
    QString text;
    EXPECT_FALSE(parser.DescribeTargetBundle(text, 1, -1)) << "nothing parsed yet";
    Parse("w = 2");
    // The result tells whether the expression exists, not whether any text was added.
    EXPECT_TRUE(parser.DescribeTargetBundle(text, 1, -1));
    EXPECT_TRUE(text.isEmpty()) << "a target that is no calculated column adds nothing";
    EXPECT_FALSE(parser.DescribeTargetBundle(text, 1, 0)) << "no stored expression at that row";
}

}  // namespace
}  // namespace CalculatorTest
