/*
 * Checks how a formula and its target column are tied together: attaching, losing a symbol,
 * rechecking, changing units, recomputing and removing old targets. Most tests take a scoped
 * formula from ScopedWithTarget, act on it, and then read what the column recorded or which events
 * were raised. Plain recording columns are enough for attach calls; tests that look at
 * recalculations, range updates or bundle descriptions first call MakeRealCalculatedColumns. That
 * call has to come before the formula is made, because it affects the columns that formulas make
 * from then on.
 */
#include <gtest/gtest.h>

#include "core/events/ZEventHandlerHost.h"
#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/tree/RecordingCalculatedColumns.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

using ZCalculationSupport::ICalculationExpression;

// Turns the two expression events into text lines in the order they arrive, so a test can compare
// a whole sequence at once. The log has to be a ZEventHandlerHost to be used as a delegate's
// target.
struct ValueLog : ZEventHandlerHost {
    void OnChanged(ICalculationExpression&, ZCalculationSupport::ZExpressionChangedEventArgs& args)
    {
        lines << QStringLiteral("changed %1").arg(args.change);
    }
    void OnValue(ICalculationExpression&, ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs& args)
    {
        lines << QStringLiteral("value %1 -> %2").arg(args.oldValue.ToDouble()).arg(args.newValue.ToDouble());
    }
    QStringList lines;
};

using FormulaBindingTest = ExpressionTest;

TEST_F(FormulaBindingTest, AttachingGivesTheColumnTheRowAndReattachingKeepsItsValues)
{
    auto scoped = ScopedWithTarget("[Voltage] * 2", false);
    ZCalcExpression* expression = scoped->GetExpression();
    // The formula was made with attach off, so this is the first time the column receives it.
    expression->AttachToTarget(scoped.get());
    RecordingCalculationColumn* column = Recording(scoped->GetTargetEUID());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetExpression(), scoped.get());
    EXPECT_TRUE(column->IsVisible()) << "a formula over data is calculable";
    ZCalcChecker record;
    expression->InitFreshChecker(record);
    EXPECT_TRUE(scoped->ReanalyseAndAttach(&record, true));
    // The first attachment asks for a rebuild and does not keep edited values, hence 10. Attaching
    // again after the analysis reverses both flags, hence 01.
    EXPECT_EQ(column->calls, (QStringList{QStringLiteral("set 10"), QStringLiteral("set 01")}));
}

TEST_F(FormulaBindingTest, ANonCalculableTargetIsHidden)
{
    auto scoped = ScopedWithTarget("2 + 5", false);
    scoped->GetExpression()->AttachToTarget(scoped.get());
    // Looked up in the repository as a general data source, since a constant's target has the
    // immediate calculation type.
    const ZData::IDataSource* column = repository->GetDataSource(scoped->GetTargetEUID());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetDataSourceType(), ZDataSourceType::ImmediateCalculation);
    EXPECT_FALSE(scoped->IsCalculable());
    EXPECT_FALSE(column->IsVisible());
}

TEST_F(FormulaBindingTest, ADetachedSymbolWaitsAndRevalidateChecksAndBindsAgain)
{
    auto scoped = ScopedWithTarget("[Voltage] * 2", false);
    ZCalcExpression* expression = scoped->GetExpression();
    ValueLog log;
    scoped->ExpressionChanged.AddHandler(
        ZTwoArgDelegate<ValueLog, ValueLog, ICalculationExpression&, ZCalculationSupport::ZExpressionChangedEventArgs&>(
            &log, &ValueLog::OnChanged));
    // The symbol is taken from the formula's own reference node, so the notification below
    // concerns a symbol that the formula really uses.
    CalcSymbol* symbol = expression->GetReferences().front()->left.symbol;
    ASSERT_EQ(symbol->scope, 4) << "a data-source symbol";
    // Takes the formula from valid to waiting: validity becomes 33, the kind drops to 0 and one
    // change event with value 2 is raised.
    scoped->OnSymbolChanged(symbol, true, false, false);
    EXPECT_EQ(scoped->GetValidity(), 33);
    EXPECT_EQ(scoped->GetKind(), 0);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("changed 2")});
    // Passing the scoped formula lets the recheck attach it to the column again, besides restoring
    // validity 0, kind 2 and the [Voltage] input.
    expression->Revalidate(scoped.get());
    EXPECT_EQ(scoped->GetValidity(), 0);
    EXPECT_EQ(scoped->GetKind(), 2);
    ASSERT_EQ(expression->GetInputs().size(), 1u);
    EXPECT_EQ(expression->GetInputs()[0].sourceId, voltage->GetEUID());
    EXPECT_EQ(Recording(scoped->GetTargetEUID())->GetExpression(), scoped.get()) << "attached again";
}

TEST_F(FormulaBindingTest, RecomputingAConstantAlwaysAnnouncesTheValue)
{
    auto scoped = ScopedWithTarget("x = 3", false);
    ValueLog log;
    scoped->ImmediateCalculationValueChanged.AddHandler(
        ZTwoArgDelegate<ValueLog, ValueLog, ICalculationExpression&,
                        ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs&>(&log, &ValueLog::OnValue));
    // The value stays 3, yet the event is raised with equal old and new values. Listeners cannot
    // take the event as proof of a difference. The false result does not mean that nothing was
    // announced.
    EXPECT_FALSE(scoped->RecomputeValue(false));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("value 3 -> 3")});
}

TEST_F(FormulaBindingTest, OldTargetsGoAsTheTransactionKindSays)
{
    struct Case {
        int kind;
        bool present;
        bool keptForUndo;
    };
    // Kinds 0 and 4 leave the column in the repository. Kind 1 removes it without a deleted entry,
    // while kinds 2 and 3 remove it but keep it retrievable as a deleted source.
    const Case cases[] = {{0, true, false}, {1, false, false}, {2, false, true}, {3, false, true}, {4, true, false}};
    for (const Case& c : cases) {
        // Each case needs its own column, because an earlier case may have removed the one before
        // it.
        TestSupport::TestColumn* old = AddOfType(ZDataSourceType::UserEnteredData);
        const QUuid euid = old->GetEUID();
        // A default-constructed expression will do: the old target is identified by the EUID
        // passed in, not by a tree or a current target.
        ZCalcExpression expression;
        expression.DeleteOldTarget(euid, c.kind);
        EXPECT_EQ(repository->GetDataSource(euid) != nullptr, c.present) << c.kind;
        EXPECT_EQ(repository->GetDeletedDataSource(euid) != nullptr, c.keptForUndo) << c.kind;
    }
}

TEST_F(FormulaBindingTest, ChangingAReferenceUnitRewritesTheInputAndRecalculates)
{
    MakeRealCalculatedColumns();
    auto scoped = ScopedWithTarget("[Voltage] * 2", true);
    auto* column = dynamic_cast<RecordingCalculation*>(repository->GetDataSource(scoped->GetTargetEUID()));
    ASSERT_NE(column, nullptr);
    ZCalcExpression* expression = scoped->GetExpression();
    const int oldUnit = expression->GetInputs()[0].unit;
    // The EUID is that of [Current], which the formula does not read, so neither the unit nor the
    // recalculation list may change.
    scoped->ChangeReferenceUnit(0, current->GetEUID(), 7, oldUnit, 7);
    EXPECT_EQ(expression->GetInputs()[0].unit, oldUnit) << "another column changes nothing";
    EXPECT_TRUE(column->recalculations.empty());
    // The last argument ends up as the input's unit, here 7, and the column is asked once to
    // recalculate, with false.
    scoped->ChangeReferenceUnit(0, voltage->GetEUID(), 7, oldUnit, 7);
    EXPECT_EQ(expression->GetInputs()[0].unit, 7);
    EXPECT_EQ(column->recalculations, std::vector<bool>{false});
    // The unit is rewritten from 7 to 9, but the third and fourth arguments are both 7, so no
    // second recalculation is recorded.
    scoped->ChangeReferenceUnit(0, voltage->GetEUID(), 7, 7, 9);
    EXPECT_EQ(expression->GetInputs()[0].unit, 9);
    EXPECT_EQ(column->recalculations.size(), 1u) << "the shown unit did not change";
}

TEST_F(FormulaBindingTest, ReattachingWithRestartComputesTheColumnAgain)
{
    MakeRealCalculatedColumns();
    auto scoped = ScopedWithTarget("[Voltage] * 2", true);
    auto* column = dynamic_cast<RecordingCalculation*>(repository->GetDataSource(scoped->GetTargetEUID()));
    ASSERT_NE(column, nullptr);
    ZCalcChecker record;
    scoped->GetExpression()->InitFreshChecker(record);
    // With false as second argument the formula is attached again but the column is not
    // recalculated.
    EXPECT_TRUE(scoped->ReanalyseAndAttach(&record, false));
    EXPECT_TRUE(column->recalculations.empty());
    // The record went through an analysis above, so it is initialised again before it serves the
    // next one.
    scoped->GetExpression()->InitFreshChecker(record);
    EXPECT_TRUE(scoped->ReanalyseAndAttach(&record, true));
    EXPECT_EQ(column->recalculations, std::vector<bool>{true});
    // One call comes from ScopedWithTarget and two from attaching again. The restart flag thus
    // shows in the recalculations and not in the attach calls.
    EXPECT_EQ(column->calls, (QStringList{QStringLiteral("set 10"), QStringLiteral("set 01"), QStringLiteral("set 01")}));
}

TEST_F(FormulaBindingTest, OnlyACalculatedTargetIsAskedToDescribeItsFirstBundle)
{
    MakeRealCalculatedColumns();
    auto calculated = ScopedWithTarget("[Voltage] * 2", true);
    auto* column = dynamic_cast<RecordingCalculation*>(repository->GetDataSource(calculated->GetTargetEUID()));
    ASSERT_NE(column, nullptr);
    QString text;
    EXPECT_TRUE(calculated->DescribeTargetBundle(text));
    EXPECT_EQ(column->dumps, 1);
    // The inner expression reaches the same column as the scoped formula does, so the count rises
    // from 1 to 2.
    EXPECT_TRUE(calculated->GetExpression()->DescribeTargetBundle(text));
    EXPECT_EQ(column->dumps, 2);

    // The target of a constant is an immediate calculation. The request still succeeds, but the
    // recorded count stays at 2.
    auto number = ScopedWithTarget("k = 3", true);
    EXPECT_TRUE(number->DescribeTargetBundle(text)) << "answered even when the target is no calculation";
    EXPECT_EQ(column->dumps, 2);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(FormulaBindingTest, RecomputingAsAMeasurementAsksTheColumnOfTheFormulasKind)
{
    MakeRealCalculatedColumns();
    auto calculated = ScopedWithTarget("[Voltage] * 2", true);
    auto* column = dynamic_cast<RecordingCalculation*>(repository->GetDataSource(calculated->GetTargetEUID()));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(calculated->RecomputeValue(true));
    EXPECT_EQ(column->recalculations, std::vector<bool>{false});

    auto range = ScopedWithTarget("r = {0 .. 10; 5}", true);
    auto* rangeColumn = dynamic_cast<RecordingModelRange*>(repository->GetDataSource(range->GetTargetEUID()));
    ASSERT_NE(rangeColumn, nullptr);
    // Attaching may already have applied the range, so the test measures the increase and not the
    // total.
    const int applied = rangeColumn->rangesApplied;
    EXPECT_TRUE(range->RecomputeValue(true));
    EXPECT_EQ(rangeColumn->rangesApplied, applied + 1);
    // Recomputing the range leaves the earlier calculated column alone, which still has its single
    // recalculation.
    EXPECT_EQ(column->recalculations.size(), 1u);

    auto number = ScopedWithTarget("k = 3", true);
    EXPECT_FALSE(number->RecomputeValue(true)) << "an immediate calculation is neither";
}

}  // namespace
}  // namespace CalculatorTest

namespace CalculatorTest {
namespace {

// Covers GetKind(true) when the analysis record holds no kind: the answer then comes from the type
// of the bound column and from whether the formula is an assignment. For a Calculation column,
// "[Voltage] * 2" gives 2 and "k = [Voltage] * 2" gives 5.
TEST_F(FormulaBindingTest, WithoutAnAnalysedKindTheTargetsTypeDecides)
{
    struct Case {
        int type;
        int plain;
        int assigned;
    };
    const Case cases[] = {{ZDataSourceType::ImmediateCalculation, 1, 4}, {ZDataSourceType::ModelRange, 3, 6},
                          {ZDataSourceType::RunParameterCalculation, 7, 9}, {1015, 8, 10},
                          {ZDataSourceType::Calculation, 2, 5}};
    for (const Case& c : cases) {
        const QUuid column = AddOfType(c.type)->GetEUID();
        for (const char* text : {"[Voltage] * 2", "k = [Voltage] * 2"}) {
            std::unique_ptr<ZCalcExpression> expression = Analysed(text);
            expression->BindTarget(column, false);
            // Clears what the analysis found. GetKind(false) then reports 0, while GetKind(true)
            // has to fall back on the column.
            expression->AnalysisRecord().kind = 0;
            EXPECT_EQ(expression->GetKind(false), 0);
            EXPECT_EQ(expression->GetKind(true), text[0] == 'k' ? c.assigned : c.plain) << c.type << " " << text;
            // Both texts bind the same column, so this expression lets go of it before it is
            // destroyed and the next one binds.
            expression->ForgetTarget();
        }
    }
}

}  // namespace
}  // namespace CalculatorTest
