/*
 * Tests the two single-value columns, the constant that a user may write and the calculation that
 * takes its value from a formula, and then the storage that evaluates a formula on demand.
 * EventLog turns the events of a column into strings, so that one list comparison checks their
 * kind, number and order. FakeCalculationExpression stands at the other end and supplies values
 * and statuses. Several tests depend on when the log starts to follow, because events raised
 * earlier are not recorded.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>
#include <memory>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/measurements/single/FakeCalculationExpression.h"
#include "data/measurements/single/ZEvaluationCache.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/repository/RepositoryFixture.h"
#include "data/values/UnitIds.h"
#include "data/values/ZStringDataValue.h"

namespace {

using TestSupport::FakeCalculationExpression;
using ZData::ICommonCalculationSource;
using ZData::IImmediateCalculation;
using ZData::ISingleValueDataSource;

// Ignores the result code and reduces the value to a number. Tests that care whether a value is
// present, or of which kind, call GetValue themselves.
double ValueOf(const ZData::ISingleValueDataSource& source)
{
    ZDataValue value;
    source.GetValue(value);
    return value.ToDouble();
}

// Records the single-value, calculation and deletion events of a column in
// the order they come.
class EventLog : public ZEventHandlerHost {
public:
    void Follow(ISingleValueDataSource& source)
    {
        source.ZSingleValueChanged.AddHandler(
            ZTwoArgDelegate<EventLog, EventLog, ISingleValueDataSource&, ZData::ZSingleValueChangedEventArgs&>(
                this, &EventLog::OnValue));
        source.ZDataSymbolChanged.AddHandler(
            ZTwoArgDelegate<EventLog, EventLog, ISingleValueDataSource&, ZData::ZDataSymbolChangedEventArgs&>(
                this, &EventLog::OnSymbol));
        source.DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<EventLog, EventLog, ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&>(
                this, &EventLog::OnDeleted));
    }
    void Follow(IImmediateCalculation& calculation)
    {
        // The cast selects the overload above. Without it the call would match this same overload
        // and recurse without end.
        Follow(static_cast<ISingleValueDataSource&>(calculation));
        calculation.ZCalculationExpressionChanged.AddHandler(
            ZOneArgDelegate<EventLog, EventLog, ICommonCalculationSource&>(this, &EventLog::OnExpression));
        calculation.ZCalculationChanged.AddHandler(
            ZOneArgDelegate<EventLog, EventLog, ICommonCalculationSource&>(this, &EventLog::OnCalculation));
        calculation.ZImmediateCalculationChanged.AddHandler(
            ZOneArgDelegate<EventLog, EventLog, IImmediateCalculation&>(this, &EventLog::OnImmediate));
    }

    // One entry for each event in order of arrival; an empty list therefore proves silence.
    QStringList events;

private:
    void OnValue(ISingleValueDataSource&, ZData::ZSingleValueChangedEventArgs& args)
    {
        // Qt formats the number with six significant digits here, so 2.0000000001 is logged as
        // "value 2". Exact values have to be checked on the column.
        events << QStringLiteral("value %1").arg(args.newValue.ToDouble());
    }
    void OnSymbol(ISingleValueDataSource&, ZData::ZDataSymbolChangedEventArgs&) { events << "symbol"; }
    // The two texts keep a deletion that can be undone apart from a final one.
    void OnDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        events << (args.keptForUndelete ? "deleted kept" : "deleted");
    }
    void OnExpression(ICommonCalculationSource&) { events << "expression"; }
    void OnCalculation(ICommonCalculationSource&) { events << "calculation"; }
    void OnImmediate(IImmediateCalculation&) { events << "immediate"; }
};

// ---- Experimental constants ----

TEST(ExperimentalConstantTest, AnswersAsAConstantColumn)
{
    // The second constructor argument alone separates the two constants, and it decides whether
    // the user may edit them.
    ZExperimentalConstant user(QUuid::createUuid(), true);
    ZExperimentalConstant builtIn(QUuid::createUuid(), false);
    EXPECT_EQ(user.GetDataSourceType(), 100);
    EXPECT_TRUE(user.IsUserEditable());
    EXPECT_FALSE(builtIn.IsUserEditable());
    EXPECT_EQ(user.GetIndependentVariableTypes(), 5);
    EXPECT_FALSE(user.AllowsCustomUnits());
    EXPECT_FALSE(user.HasExpression());
    EXPECT_EQ(user.GetResolution(), 1e-8);
}

TEST(ExperimentalConstantTest, ANewValueNarrowsTheDisplayRangeToItAndZeroesTheAccuracy)
{
    ZExperimentalConstant constant(QUuid::createUuid(), true);
    EventLog log;
    log.Follow(constant);
    // The two values differ by 1e-10, far less than the resolution of 1e-8, and still both are
    // announced. The resolution must not be used to filter out small changes.
    constant.SetValue(ZDataValue(2.0000000001));
    constant.SetValue(ZDataValue(2.0));
    EXPECT_EQ(log.events, QStringList({"value 2", "value 2"}));
    // Minimum and maximum both become 2.0, a range of zero width, so a range wanted by the caller
    // has to be set after the value.
    EXPECT_EQ(constant.GetDefaultMinimumDisplayValue(), 2.0);
    EXPECT_EQ(constant.GetDefaultMaximumDisplayValue(), 2.0);
    EXPECT_EQ(constant.GetDefaultAccuracy(), 0.0);

    // The same number again changes nothing, not even a display range set
    // since.
    constant.SetDefaultMaximumDisplayValue(7.0);
    // If this write were handled as a change, the maximum would fall back from 7.0 to 2.0 and a
    // third event would be logged.
    constant.SetValue(ZDataValue(2.0));
    EXPECT_EQ(log.events.size(), 2);
    EXPECT_EQ(constant.GetDefaultMaximumDisplayValue(), 7.0);
}

// Conversions within a group are the unit converter's, tested with it; here
// the column's part: the base unit passes unchanged, another group refuses.
TEST(ExperimentalConstantTest, RefusesUnitsOfAnotherGroupAndKeepsTheValue)
{
    ZExperimentalConstant constant(QUuid::createUuid(), true);
    // Sets seconds as the column's unit, on which all the reads and writes below depend.
    constant.SetGenericTypeAndUnits(0, UnitIds::Seconds, true, false, 0);

    EXPECT_EQ(constant.SetValueInUnit(ZDataValue(1.5), UnitIds::Seconds), ZDataResultCode::NoError);
    EXPECT_EQ(ValueOf(constant), 1.5);
    EXPECT_EQ(constant.SetValueInUnit(ZDataValue(5.0), UnitIds::Hertz), ZDataResultCode::InvalidOperation);
    // The refused 5.0 left no trace: the value is still the 1.5 written in seconds.
    EXPECT_EQ(ValueOf(constant), 1.5);

    ZDataValue out;
    EXPECT_EQ(constant.GetValueInUnit(out, UnitIds::Hertz), ZDataResultCode::InvalidOperation);
    // The refused read still fills the output, with the unconverted 1.5. A caller must look at the
    // result code, not at the output, to learn whether the unit was honoured.
    EXPECT_EQ(out.ToDouble(), 1.5);
    EXPECT_EQ(constant.GetValueInDefaultUnits(out), ZDataResultCode::NoError);
    EXPECT_EQ(out.ToDouble(), 1.5);
    EXPECT_EQ(constant.SetValueInDefaultUnits(ZDataValue(2.5)), ZDataResultCode::NoError);
    EXPECT_EQ(ValueOf(constant), 2.5);
}

TEST(ExperimentalConstantTest, TakesAutomaticSymbolsOnFirstReadAndAnnouncesOnlyRealChanges)
{
    // The sequence is shared by all symbols, so it is restarted to make this test independent of
    // those that ran before.
    ZDataSymbol::ResetAutomaticSequence();
    ZExperimentalConstant first(QUuid::createUuid(), true);
    ZExperimentalConstant second(QUuid::createUuid(), true);
    EventLog log;
    log.Follow(first);

    // The first read chooses the symbol and the next one must return the same. The second constant
    // then draws another shape, and none of these reads counts as a change.
    const ZDataSymbol firstSymbol = first.GetDataSymbol();
    EXPECT_FALSE(first.GetDataSymbol() != firstSymbol);
    EXPECT_NE(second.GetDataSymbol().GetShape(), firstSymbol.GetShape());
    EXPECT_TRUE(log.events.isEmpty());

    // Writing back the symbol that was assigned automatically is no change and stays silent.
    first.SetDataSymbol(firstSymbol);
    EXPECT_TRUE(log.events.isEmpty());
    ZDataSymbol other = firstSymbol;
    // The remainder keeps the shape within 0 to 8 and still different from the first: shape 3
    // becomes 4, and shape 8 wraps to 0.
    other.SetShape((firstSymbol.GetShape() + 1) % 9);
    first.SetDataSymbol(other);
    EXPECT_EQ(log.events, QStringList({"symbol"}));
}

TEST(ExperimentalConstantTest, SavesAndReloadsItsValueSymbolAndKind)
{
    ZExperimentalConstant constant(QUuid::createUuid(), false);
    constant.SetConstantType(7);
    // 0.1 has no exact binary form. The test expects the short text "0.1" in the XML and, after
    // loading, exactly the same double.
    constant.SetValue(ZDataValue(0.1));
    ZDataSymbol symbol;
    symbol.SetShape(3);
    constant.SetDataSymbol(symbol);

    QDomDocument document;
    QDomElement element = document.createElement("DataSource");
    constant.SaveToXml(element);
    EXPECT_EQ(element.attribute("Value"), "0.1");
    EXPECT_EQ(element.attribute("ConstantType"), "7");
    EXPECT_EQ(element.attribute("IsUserDefined"), "FALSE");
    // Asserted rather than expected, since the reload below needs this child element to restore
    // the shape.
    ASSERT_FALSE(element.firstChildElement("DataSymbol").isNull());

    ZExperimentalConstant loaded;
    EventLog log;
    // Follows before loading, so the empty list at the end shows that LoadFromXml restores the
    // value and symbol without announcing either.
    log.Follow(loaded);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(ValueOf(loaded), 0.1);
    EXPECT_EQ(loaded.GetConstantType(), 7);
    EXPECT_FALSE(loaded.IsUserDefined());
    EXPECT_EQ(loaded.GetDataSymbol().GetShape(), 3);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST(ExperimentalConstantTest, LoadsAMissingValueAsZeroAndASavedNaNAsNaN)
{
    QDomDocument document;
    QDomElement element = document.createElement("DataSource");
    element.setAttribute("IsUserDefined", "TRUE");
    ZExperimentalConstant missing;
    ASSERT_TRUE(missing.LoadFromXml(element));
    // Read directly because ValueOf would drop the kind: a missing attribute must load as a real
    // number 0, not merely as something that converts to 0.
    ZDataValue value;
    missing.GetValue(value);
    EXPECT_EQ(value.GetKind(), ZDataValue::KindReal);
    EXPECT_EQ(value.ToDouble(), 0.0);
    EXPECT_TRUE(missing.IsUserDefined());
    EXPECT_EQ(missing.GetConstantType(), 0);

    element.setAttribute("Value", "nan");
    ZExperimentalConstant saved;
    ASSERT_TRUE(saved.LoadFromXml(element));
    // NaN compares unequal even to itself, so an equality check would fail here.
    EXPECT_TRUE(std::isnan(ValueOf(saved)));
}

TEST(ExperimentalConstantTest, AnnouncesItsDestruction)
{
    // Declared outside the inner block so that it outlives the constant and receives the event
    // raised during destruction.
    EventLog log;
    {
        ZExperimentalConstant constant(QUuid::createUuid(), true);
        log.Follow(constant);
    }
    // Plain "deleted" means that the event did not claim the column is kept for an undelete.
    EXPECT_EQ(log.events, QStringList({"deleted"}));
}

// ---- Immediate calculations ----

class ImmediateCalculationTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so each starts with a calculation that has no
    // formula and a log that follows nothing yet.
    ZImmediateCalculation calculation{QUuid::createUuid()};
    EventLog log;
};

TEST_F(ImmediateCalculationTest, RefusesOutsideWrites)
{
    EXPECT_EQ(calculation.GetDataSourceType(), 101);
    EXPECT_EQ(calculation.SetValue(ZDataValue(1.0)), ZDataResultCode::DataIsReadOnly);
    EXPECT_EQ(calculation.SetValueInDefaultUnits(ZDataValue(1.0)), ZDataResultCode::DataIsReadOnly);
    EXPECT_EQ(calculation.SetValueInUnit(ZDataValue(1.0), 0), ZDataResultCode::DataIsReadOnly);
    ZDataValue value;
    calculation.GetValue(value);
    // The value is still absent, which shows that none of the three refused writes got through
    // before its error was returned.
    EXPECT_FALSE(value.IsPresent());
}

TEST_F(ImmediateCalculationTest, AttachingTakesTheValueThenAnnouncesTheFormula)
{
    FakeCalculationExpression expression;
    expression.value = ZDataValue(5.0);
    expression.hasFormat = true;
    expression.fixedDecimals = 3;
    log.Follow(calculation);

    // The value event must come first, so that a handler of the two formula events already reads 5
    // from the column. The three decimals come from the formula's suggested format.
    calculation.SetExpression(&expression, true, true);

    EXPECT_EQ(log.events, QStringList({"value 5", "expression", "immediate"}));
    EXPECT_EQ(calculation.GetExpression(), &expression);
    EXPECT_EQ(calculation.GetNumberFormatter().GetFixedDecimals(), 3);
    // The first value was fetched when attaching; this one can arrive only through the change
    // event that attaching hooked.
    expression.SetValue(ZDataValue(6.0));
    EXPECT_EQ(ValueOf(calculation), 6.0);
}

TEST_F(ImmediateCalculationTest, AFormulaWithoutANumberKeepsThePreviousValue)
{
    FakeCalculationExpression first;
    first.value = ZDataValue(5.0);
    calculation.SetExpression(&first, true, true);
    FakeCalculationExpression text;
    // Makes GetConstantValue return false, so the column has nothing to take over and stays at 5.0
    // from the first formula.
    text.evaluable = false;
    calculation.SetExpression(&text, true, true);
    EXPECT_EQ(ValueOf(calculation), 5.0);
}

TEST_F(ImmediateCalculationTest, ReattachingAndDetachingStopUpdatesFromTheOldFormula)
{
    FakeCalculationExpression first;
    FakeCalculationExpression second;
    second.value = ZDataValue(2.0);
    calculation.SetExpression(&first, true, true);
    calculation.SetExpression(&second, true, true);
    // The first formula still announces 9.0 after being replaced. A handler left on it would
    // overwrite the 2.0 of the second.
    first.SetValue(ZDataValue(9.0));
    EXPECT_EQ(ValueOf(calculation), 2.0);

    // Following starts only now, which keeps the events of the two attachments out of the list.
    log.Follow(calculation);
    calculation.SetExpression(nullptr, true, false);
    // Detaching announces the missing formula but no new value.
    EXPECT_EQ(log.events, QStringList({"expression", "immediate"}));
    EXPECT_EQ(calculation.GetExpression(), nullptr);
    // Checks both formulas, since a handler could be left behind by the replacement as well as by
    // the detaching.
    EXPECT_EQ(first.ImmediateCalculationValueChanged.HandlerCount(), 0);
    EXPECT_EQ(second.ImmediateCalculationValueChanged.HandlerCount(), 0);
}

TEST_F(ImmediateCalculationTest, NotifiesCalculationChangesAndKeepsTheFlag)
{
    log.Follow(calculation);
    calculation.NotifyCalculationChanged();
    // Setting the flag is silent; the single "calculation" entry comes from the notification
    // before it.
    calculation.SetCalculationFlag(true);
    EXPECT_EQ(log.events, QStringList({"calculation"}));
    EXPECT_TRUE(calculation.GetCalculationFlag());
}

// The calculator may destroy a formula before the column it drives; the
// column must then neither call it nor unhook from it later.
TEST(ImmediateCalculationLifetimeTest, ForgetsAFormulaDestroyedBeforeIt)
{
    // Both objects are held by pointer so that the test, not the order of declaration, decides
    // which is destroyed first.
    auto calculation = std::make_unique<ZImmediateCalculation>(QUuid::createUuid());
    auto expression = std::make_unique<FakeCalculationExpression>();
    expression->value = ZDataValue(4.0);
    calculation->SetExpression(expression.get(), true, true);

    expression.reset();
    // The pointer must be cleared as the formula goes, because the column has no other way to tell
    // a dead formula from a live one.
    EXPECT_EQ(calculation->GetExpression(), nullptr);
    calculation.reset();  // must not touch the destroyed formula
    SUCCEED();
}

TEST(ImmediateCalculationLifetimeTest, UnhooksFromALiveFormulaWhenDestroyed)
{
    FakeCalculationExpression expression;
    {
        ZImmediateCalculation calculation(QUuid::createUuid());
        calculation.SetExpression(&expression, true, true);
        // Proves that the hook existed, without which the zero after the block would mean nothing.
        EXPECT_EQ(expression.ImmediateCalculationValueChanged.HandlerCount(), 1);
    }
    EXPECT_EQ(expression.ImmediateCalculationValueChanged.HandlerCount(), 0);
    // Destruction is hooked as well as value changes. A handler left on either event would later
    // be called for a column that is gone.
    EXPECT_EQ(expression.ExpressionDestroyed.HandlerCount(), 0);
}

// ---- Evaluation storage ----

struct EvaluationCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    bool withEvaluator;
    int status;
    ZDataResultCode expected;
    // Whether the output holds a value after the call, which is checked apart from the result
    // code.
    bool present;
};

class EvaluationCacheTest : public testing::TestWithParam<EvaluationCase> {};

TEST_P(EvaluationCacheTest, EvaluatesTheFormulaAtTheIndependentValue)
{
    const EvaluationCase& test = GetParam();
    FakeCalculationExpression expression;
    expression.status = test.status;
    // A null evaluator is allowed and must give a result code of its own, distinct from a formula
    // that fails.
    ZEvaluationCache cache(test.withEvaluator ? &expression : nullptr);
    // Starts with a value on purpose. The fake leaves its result untouched on a failing status, so
    // the cache itself must clear the 99.0 for the output to end up absent.
    ZDataValue out(99.0);
    EXPECT_EQ(cache.Evaluate(ZDataValue(1.5), out), test.expected);
    EXPECT_EQ(out.IsPresent(), test.present);
    if (test.present) {
        // The fake doubles its argument, so 1.5 gives 3.0; the next check confirms that the
        // argument reached the formula unchanged.
        EXPECT_EQ(out.ToDouble(), 3.0);
        EXPECT_EQ(expression.lastEvaluatedAt.ToDouble(), 1.5);
    }
}

// Statuses 0 and 2 count as success, while 1 and 5 both become InvalidValue. The lambda names each
// case, so a failure shows "OutOfRange" rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Statuses, EvaluationCacheTest,
    testing::Values(EvaluationCase{"NoEvaluator", false, 0, ZDataResultCode::NoDataConnection, false},
                    EvaluationCase{"Ok", true, 0, ZDataResultCode::NoError, true},
                    EvaluationCase{"SingleValue", true, 2, ZDataResultCode::NoError, true},
                    EvaluationCase{"NoValue", true, 1, ZDataResultCode::InvalidValue, false},
                    EvaluationCase{"OutOfRange", true, 5, ZDataResultCode::InvalidValue, false}),
    [](const testing::TestParamInfo<EvaluationCase>& info) { return info.param.name; });

TEST(EvaluationCacheStorageTest, IsAnEmptyStorageThatCannotChange)
{
    FakeCalculationExpression expression;
    ZEvaluationCache cache(&expression);
    EXPECT_EQ(cache.GetStorageType(), 5);
    EXPECT_EQ(cache.GetCount(), 0u);
    // Ignored without an error, unlike the reads and edits below, which report InvalidOperation.
    cache.SetCount(10);
    EXPECT_EQ(cache.GetCount(), 0u);
    ZDataValue value;
    EXPECT_EQ(cache.GetValue(0, value), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.AppendValue(ZDataValue(1.0)), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.RemoveRange(0, 1), ZDataResultCode::InvalidOperation);
    // The search reports a miss through its index and does not ask the formula, although one is
    // attached.
    EXPECT_EQ(cache.FindValue(ZDataValue(1.0)), IDataStorage::NoIndex);
    EXPECT_EQ(cache.GetInterval(), 0.0);
    EXPECT_FALSE(cache.HasExcludedInRange(0, 5));
}

using EvaluationCacheRepositoryTest = TestSupport::RepositoryTest;

TEST(EvaluationCacheStorageTest, ClonesAndLoadsWithTheirOwnEpsilons)
{
    FakeCalculationExpression expression;
    ZEvaluationCache cache(&expression);
    // Three defaults meet in this test: a new cache and a clone start at 1e-7, and loading without
    // the attribute gives 1e-8.
    EXPECT_EQ(cache.GetEpsilon(), 1e-7);
    cache.SetEpsilon(0.5);

    std::unique_ptr<IDataStorage> clone = cache.Clone();
    auto* copy = dynamic_cast<ZEvaluationCache*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The clone does not take over the 0.5 set on its source.
    EXPECT_EQ(copy->GetEpsilon(), 1e-7);
    ZDataValue out;
    // The clone has no formula either, so it cannot evaluate until it is given one.
    EXPECT_EQ(copy->Evaluate(ZDataValue(1.0), out), ZDataResultCode::NoDataConnection);

    QDomDocument document;
    QDomElement element = document.createElement("Storage");
    cache.SaveToXml(element);
    EXPECT_EQ(element.attribute("CacheEpsilon"), "0.5");
    ZEvaluationCache loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetEpsilon(), 0.5);
    element.removeAttribute("CacheEpsilon");
    // The same object held 0.5 from the load before, so 1e-8 shows that a missing attribute sets
    // the fallback and does not keep the old number.
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetEpsilon(), 1e-8);
}

// Data sets copy their storages through the repository's factory.
TEST_F(EvaluationCacheRepositoryTest, TheRepositoryCopiesItWithoutItsFormula)
{
    FakeCalculationExpression expression;
    ZEvaluationCache cache(&expression);
    cache.SetEpsilon(0.5);
    // The unique_ptr takes ownership of the storage that the factory returns.
    std::unique_ptr<IDataStorage> copy(repository->CreateStorageCache(&cache));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetStorageType(), IDataStorage::EvaluationCacheType);
    // Same outcome as Clone: the epsilon is back at 1e-7 and the formula is left behind, so both
    // ways of copying have to stay in step.
    EXPECT_EQ(copy->GetEpsilon(), 1e-7);
    ZDataValue out;
    EXPECT_EQ(static_cast<ZEvaluationCache*>(copy.get())->Evaluate(ZDataValue(1.0), out),
              ZDataResultCode::NoDataConnection);
}

}  // namespace
