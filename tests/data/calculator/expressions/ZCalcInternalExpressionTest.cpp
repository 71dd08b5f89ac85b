/*
 * Follows transform calls such as smooth out of a formula and into hidden columns of their own.
 * Analysis leaves the call in the tree; CreateTarget followed by RefreshTargetEUID on the parent
 * then makes an internal expression and a column for each call that needs one. The binding on the
 * call node keeps the column's id, which leads through the scopes to its symbol. The internal
 * expression depends on its parent, which supplies its check code and whose destruction removes
 * its column.
 */
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ZCalcInternalExpression.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/TreeOperations.h"

namespace CalculatorTest {
namespace {

// One formula with the number of hidden columns it should create and the number of inputs the
// parent should list.
struct MaterialiseCase {
    const char* text;
    int internalColumns;
    int inputs;
};

class MaterialiseTest : public ExpressionTest, public ::testing::WithParamInterface<MaterialiseCase> {};

TEST_P(MaterialiseTest, OnlyCallsThatAreNotTheOnlyWayToTheDataGetAColumn)
{
    const MaterialiseCase& expected = GetParam();
    std::unique_ptr<ZCalcExpression> expression = Analysed(expected.text);
    ASSERT_TRUE(expression);
    // Codes 0 and 1 both let the test go on; a higher one stops it before a target is made.
    ASSERT_LE(expression->GetAnalysis().code, 1u) << expected.text;
    expression->CreateTarget(false);
    expression->RefreshTargetEUID();
    EXPECT_EQ(static_cast<int>(expression->GetInternalExpressions().size()), expected.internalColumns);
    EXPECT_EQ(static_cast<int>(expression->GetInputs().size()), expected.inputs);
    for (const ZCalcInternalExpression* internal : expression->GetInternalExpressions()) {
        const ZData::IDataSource* column = repository->GetDataSource(internal->GetTargetId());
        ASSERT_NE(column, nullptr);
        // Visible and hidden are asked separately, and an internal column has to answer both in
        // the matching way.
        EXPECT_FALSE(column->IsVisible());
        EXPECT_TRUE(column->IsHidden());
    }
}

// A call that is the whole formula needs no extra column, since the formula's own target holds its
// result. Adding [Current] makes the call one part of a sum, so it gets one. In the nested case
// the inner smooth gets a column and the outer one remains the formula, which gives 1.
INSTANTIATE_TEST_SUITE_P(Calls, MaterialiseTest,
                         ::testing::Values(MaterialiseCase{"smooth(5, [Voltage])", 0, 1},
                                           MaterialiseCase{"smooth(5, [Voltage]) + [Current]", 1, 2},
                                           MaterialiseCase{"smooth(5, [Voltage]) + smooth(7, [Current])", 2, 2},
                                           MaterialiseCase{"smooth(5, smooth(7, [Voltage]))", 1, 1}));

// The column name is built from "internal", the assigned name, the function and the identity in
// lower-case hex, joined by underscores.
TEST_F(ExpressionTest, InternalColumnsAreNamedAfterTheAssignmentAndGoWithTheParent)
{
    std::unique_ptr<ZCalcExpression> assigned = Analysed("v = smooth(5, [Voltage]) + [Current]");
    ASSERT_TRUE(assigned);
    assigned->CreateTarget(false);
    assigned->RefreshTargetEUID();
    ASSERT_EQ(assigned->GetInternalExpressions().size(), 1u);
    const ZCalcInternalExpression* internal = assigned->GetInternalExpressions().front();
    // The id is copied here because it is needed again after the parent has been destroyed.
    const QUuid column = internal->GetTargetId();
    const QString name = repository->GetDataSource(column)->GetLongName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^internal_v_smooth_[0-9a-f]+$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(name.endsWith(QString::number(internal->GetIdentity(), 16)));

    std::unique_ptr<ZCalcExpression> plain = Analysed("smooth(5, [Voltage]) + [Current]");
    plain->CreateTarget(false);
    plain->RefreshTargetEUID();
    const ZCalcInternalExpression* other = plain->GetInternalExpressions().front();
    // Without an assignment the name part is empty, which leaves two underscores in a row.
    EXPECT_TRUE(repository->GetDataSource(other->GetTargetId())->GetLongName().startsWith("internal__smooth_"));
    // Both formulas contain the same smooth(5, [Voltage]), but each gets its own identity, so
    // their columns do not share a name.
    EXPECT_NE(other->GetIdentity(), internal->GetIdentity());

    assigned.reset();
    EXPECT_EQ(repository->GetDataSource(column), nullptr);
}

TEST_F(ExpressionTest, AMovedCallFindsTheSymbolOfItsInternalColumn)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("smooth(5, [Voltage]) + [Current]");
    ASSERT_TRUE(expression);
    ASSERT_TRUE(expression->GetRoot());
    ASSERT_LE(expression->GetAnalysis().code, 1u);
    ASTNodeList calls;
    CollectNodesOfKind(expression->GetRoot(), TransformCall, 0, calls);
    ASSERT_EQ(calls.size(), 1u);
    // The binding hangs on the call node itself. The same pointer is used before and after the
    // move, so the test sees it being updated in place.
    const TransformBinding* binding = calls.front()->left.binding;
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->InternalExpressionSymbol(scopes.get()), nullptr) << "not moved yet";

    expression->CreateTarget(false);
    expression->RefreshTargetEUID();
    ASSERT_EQ(expression->GetInternalExpressions().size(), 1u);
    const QUuid column = expression->GetInternalExpressions().front()->GetTargetId();
    // Creating the target has written the column's id into the binding; the symbol look-up below
    // relies on it.
    ASSERT_EQ(binding->internalExpressionId, column);
    const CalcSymbol* symbol = binding->InternalExpressionSymbol(scopes.get());
    ASSERT_NE(symbol, nullptr);
    // The very symbol object the scopes hold is returned, not an equal copy.
    EXPECT_EQ(symbol, scopes->FindDataSourceSymbolByEUID(column));
    EXPECT_EQ(symbol->euid, column);
    // The symbol carries the column's long name in square brackets, the form in which formulas
    // refer to data.
    const QByteArray name = '[' + repository->GetDataSource(column)->GetLongName().toUtf8() + ']';
    EXPECT_EQ(QByteArray(symbol->name), name);
    EXPECT_EQ(binding->InternalExpressionSymbol(nullptr), nullptr) << "nobody to ask";
}

// Width, index and position are answered by the internal expression, while validity follows the
// parent's analysis record at the time of asking.
TEST_F(ExpressionTest, AnInternalExpressionAnswersWithItsParentsCheckCode)
{
    std::unique_ptr<ZCalcExpression> expression = Analysed("smooth(5, [Voltage]) + [Current]");
    expression->CreateTarget(false);
    expression->RefreshTargetEUID();
    ZCalcInternalExpression* internal = expression->GetInternalExpressions().front();
    EXPECT_TRUE(internal->IsValid(false));
    EXPECT_EQ(internal->GetIndex(), -1);
    EXPECT_FALSE(internal->IsCalculable());
    int width = 0;
    EXPECT_TRUE(internal->GetSmoothingWidth(width));
    EXPECT_EQ(width, 5);
    // Only the parent's record is changed, and the internal expression turns invalid with the same
    // code.
    expression->AnalysisRecord().code = 21;
    EXPECT_FALSE(internal->IsValid(false));
    EXPECT_EQ(internal->GetValidity(), 21);
    // Starts at 0 so that the -1 below proves the call wrote it.
    int scope = 0;
    EXPECT_EQ(internal->GetPosition(scope), -1);
    EXPECT_EQ(scope, -1);
}

}  // namespace
}  // namespace CalculatorTest
