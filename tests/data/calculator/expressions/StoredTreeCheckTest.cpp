/*
 * Builds trees that parsing a formula text does not give, then checks how analysis and evaluation
 * treat them. One test loads XML whose operand has an unknown type; the other parses an ordinary
 * formula and changes the kind of one node in place. Both then prepare a fresh checker record,
 * analyse, and only afterwards evaluate.
 */
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <gtest/gtest.h>

#include "data/calculator/evaluation/FormulaRig.h"
#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/printers/TreeXmlSupport.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/tree/ASTNode.h"
#include "support/LogCapture.h"

namespace CalculatorTest {
namespace {

// Trees that reach the calculator only from stored files: kinds the grammar
// cannot write and operands the loader dropped.
class StoredTreeCheckTest : public ExpressionTest {};

// A sign or parentheses whose only operand was of an unknown type.
TEST_F(StoredTreeCheckTest, AStoredSignOrParenthesesWithoutItsOperandIsAMissingOperand)
{
    for (const char* kind : {"12", "28", "11"}) {
        TestSupport::LogCapture log;
        QDomDocument document;
        const QDomElement element = ParseRoot(
            QStringLiteral("<Expression Index=\"0\"><ASTNode Type=\"%1\"><ASTNode Type=\"99\"/></ASTNode></Expression>")
                .arg(QLatin1String(kind)),
            document);
        ZCalcXmlContext context(scopes.get(), 1, ZCalcXmlContext::kRulesVersion);
        ZCalcScopedExpression row(Container(), nullptr);
        ASSERT_NE(row.LoadFromXml(element, context), nullptr) << kind;
        ASSERT_TRUE(row.HasTree()) << kind;
        ZCalcChecker record;
        row.GetExpression()->InitFreshChecker(record);
        // Analysis has to follow loading, because it is what finds the missing operand and sets
        // the validity checked next.
        row.Analyse(record, nullptr, nullptr, true);
        EXPECT_EQ(row.GetValidity(), 3) << kind;
        ZDataValue value(-7.0);
        EXPECT_EQ(row.EvaluateAt(ZDataValue(0.0), value), 4) << kind;
        EXPECT_FALSE(log.Contains(QStringLiteral("internal error"))) << kind;
    }
}

TEST_F(StoredTreeCheckTest, AStoredConditionalOverAColumnReadsTheColumn)
{
    // Parsed as (A > 1) + A*10, then made the branch a file would hold.
    std::unique_ptr<ZCalcExpression> formula = Parse("w = [Voltage] > 1 + [Voltage] * 10");
    ASSERT_NE(formula, nullptr);
    // The root is the assignment to w, so its right side is the sum that becomes the branch.
    ASTNode* branch = formula->GetRoot()->right.node;
    ASSERT_EQ(branch->kind, ASTNodeKind::Add);
    // Must happen before Analyse, so that the analysis, inputs and evaluation all see a branch.
    // The left operand becomes the condition and the right one the value.
    branch->kind = BranchIfThen;
    ZCalcChecker record;
    formula->InitFreshChecker(record);
    formula->Analyse(record, nullptr, nullptr, true);
    ASSERT_EQ(formula->GetAnalysis().code, 0u);
    formula->CreateTarget(false);
    formula->RefreshTargetEUID();
    EXPECT_FALSE(formula->GetTargetId().isNull()) << "a formula over a column gets a target column";
    CalcInputList inputs = formula->GetInputs();
    // [Voltage] occurs twice in the formula, in the condition and in the value, yet makes one
    // input.
    ASSERT_EQ(inputs.size(), 1u) << "the branch's references are the formula's inputs";
    EXPECT_EQ(inputs[0].sourceId, voltage->GetEUID());
    // Points the input at the first column added to the bundle below.
    inputs[0].inputIndex = 0;
    formula->SetDependencyInputIndices(inputs);

    VectorBundle bundle;
    bundle.AddColumn({ZDataValue(1.0), ZDataValue(4.0), ZDataValue(0.0), ZDataValue(1.0)});
    // For 4 the condition 4 > 1 holds and gives 4 * 10 = 40. The value 1 is not greater than 1, so
    // it gives 0 and not 10.
    const double expected[] = {0.0, 40.0, 0.0, 0.0};
    for (int row = 0; row < 4; ++row) {
        // Preset to -1 so that an expected 0 has to be written by the evaluation.
        ZDataValue results[2] = {ZDataValue(-1.0), ZDataValue(-1.0)};
        EXPECT_EQ(formula->EvaluateRow(QUuid(), row, &bundle, nullptr, false, results, nullptr), 0) << row;
        EXPECT_EQ(results[1].ToDouble(), expected[row]) << row;
    }
}

}  // namespace
}  // namespace CalculatorTest
