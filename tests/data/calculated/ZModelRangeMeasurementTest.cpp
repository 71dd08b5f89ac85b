/*
 * Checks a range column that fills one data set with evenly stepped values, plus an index row for
 * each value. The range is set directly, by count, by increment or by its two ends, or it comes
 * from an attached formula whose fields a test changes between steps. The fixture's helpers read
 * values and index rows back through the column's data set, so the tests judge stored results.
 * Later tests cover when the formula's events cause a new read of the range, and what survives
 * saving, loading and deleting.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/DataSourceTypes.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A range formula that answers its form and range as told.
class RangeFormula : public TestSupport::NeutralCalculationExpression {
public:
    bool IsValid(bool) const override { return true; }
    bool GetRangeForm(bool& outWithoutStep, bool& outUnbounded) const override
    {
        outWithoutStep = withoutStep;
        outUnbounded = false;
        return true;
    }
    bool GetModelRange(bool& outByStep, double& from, double& to, double& outStep, int& outCount) const override
    {
        ++rangeReads;
        outByStep = byStep;
        from = begin;
        to = end;
        outStep = step;
        outCount = count;
        return true;
    }

    // Tests change these fields to steer the column. The defaults describe 0 to 10 in 5 steps of
    // 2, which is six values, because count numbers the steps and not the values. The step field
    // plays no part in that result.
    bool withoutStep = false;
    bool byStep = false;
    double begin = 0.0;
    double end = 10.0;
    double step = 1.0;
    int count = 5;
    mutable int rangeReads = 0;
};

// Counts the range-changed events of a column.
class RangeListener : public ZEventHandlerHost {
public:
    explicit RangeListener(ZData::IModelRangeMeasurement& column)
    {
        column.RangeChanged.AddHandler(
            ZOneArgDelegate<RangeListener, RangeListener, ZData::IModelRangeMeasurement&>(this,
                                                                                          &RangeListener::OnRange));
    }
    int changes = 0;

private:
    void OnRange(ZData::IModelRangeMeasurement&) { ++changes; }
};

class ModelRange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The repository is created before the column and destroyed after it, so the column lives
        // entirely within the repository's lifetime. The formula is a fixture member and outlives
        // the column, which TearDown resets first.
        ZDataRepository::Create();
        column = std::make_unique<ZModelRangeMeasurement>(QUuid::createUuid());
    }
    void TearDown() override
    {
        column.reset();
        ZDataRepository::Destroy();
    }

    ZDataSet* Range() const { return column->GetDataSetByID(column->GetRangeDataSetID()); }

    // Gives an empty list while the column has no data set yet.
    QVector<double> Values() const
    {
        QVector<double> values;
        ZDataSet* dataSet = Range();
        for (unsigned i = 0; dataSet != nullptr && i < dataSet->GetSampleCount(); ++i) {
            ZDataValue y;
            dataSet->GetDependentValue(i, y);
            values.append(y.GetStoredValue());
        }
        return values;
    }

    // Rows of the index storage: the last index it numbers, plus one.
    unsigned IndexRows() const
    {
        ZDataSet* dataSet = Range();
        unsigned rows = 0;
        ZDataValue x;
        // Reads until the first row that fails instead of asking for the sample count, so an index
        // storage longer or shorter than the values shows up as a mismatch.
        while (dataSet != nullptr && dataSet->GetIndependentValue(rows, x) == ZDataResultCode::NoError)
            ++rows;
        return rows;
    }

    TestSupport::StagingFolder staging;
    std::unique_ptr<ZModelRangeMeasurement> column;
    RangeFormula formula;
};

TEST_F(ModelRange, AnswersAsAModelRange)
{
    EXPECT_EQ(column->GetDataSourceType(), ZDataSourceType::ModelRange);
    EXPECT_EQ(column->GetDataGroup(), 7);
    EXPECT_EQ(column->GetIndependentVariableType(), 2);
    EXPECT_TRUE(column->IsLive());
    EXPECT_TRUE(column->IsDataSetLive(QUuid::createUuid()));
    EXPECT_DOUBLE_EQ(column->GetSamplePeriod(), 1.0);
    EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 2);
    EXPECT_TRUE(column->IsValid());
    // The ID exists from construction, although the data set it names appears only with the first
    // range.
    EXPECT_FALSE(column->GetRangeDataSetID().isNull());
    EXPECT_EQ(column->GetRangeGroupNumber(), 1);
    EXPECT_EQ(Range(), nullptr) << "no data set before the first range";
}

struct RangeCase {
    const char* name;
    bool byIncrement;
    double begin;
    double end;
    // The number of steps when byIncrement is false, cast to unsigned before use; otherwise the
    // distance between values.
    double stepOrIncrement;
    QVector<double> values;
};

// By increment, the end is a limit and not necessarily a value: 0 to 1 by 0.3 stops at 0.9,
// because 1.2 would pass it. An infinite end or a zero increment would never reach the end by
// stepping, so such a range holds just its begin and its end.
const RangeCase RangeCases[] = {
    {"ByCount", false, 0.0, 10.0, 5, {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}},
    {"ByIncrement", true, 0.0, 1.0, 0.3, {0.0, 0.3, 0.6, 0.9}},
    {"AnInfiniteEndIsOneStep", true, 0.0, std::numeric_limits<double>::infinity(), 0.5,
     {0.0, std::numeric_limits<double>::infinity()}},
    {"AZeroIncrementIsOneStep", true, 2.0, 5.0, 0.0, {2.0, 5.0}},
};

class RangeTable : public ModelRange, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTable, GivesItsValuesAndAsManyIndexRows)
{
    const RangeCase& c = GetParam();
    if (c.byIncrement)
        column->SetRangeByIncrement(c.begin, c.end, c.stepOrIncrement);
    else
        column->SetRangeByCount(c.begin, c.end, static_cast<unsigned>(c.stepOrIncrement));
    const QVector<double> values = Values();
    // Stops the test on a size mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(values.size(), c.values.size());
    for (int i = 0; i < values.size(); ++i) {
        // Infinity minus infinity is NaN, which is within no tolerance, so infinities are compared
        // for equality.
        if (std::isinf(c.values[i]))
            EXPECT_EQ(values[i], c.values[i]) << i;
        else
            EXPECT_NEAR(values[i], c.values[i], 1e-9) << i;
    }
    EXPECT_EQ(IndexRows(), static_cast<unsigned>(c.values.size()));
    EXPECT_EQ(column->IsByIncrement(), c.byIncrement);
    EXPECT_EQ(Range()->GetDataGroupType(), 7);
    EXPECT_EQ(Range()->GetName(), QStringLiteral("!Range!"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeTable, ::testing::ValuesIn(RangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST_F(ModelRange, TheTwoEndFormHasAnIndexRowForEachOfItsValues)
{
    column->SetRangeEnds(3.0, 8.0);
    EXPECT_EQ(Values().size(), static_cast<int>(IndexRows()));
    EXPECT_EQ(Values().last(), 8.0);
}

TEST_F(ModelRange, ANewRangeRefillsTheSameDataSet)
{
    column->SetRangeByCount(0.0, 10.0, 5);
    ZDataSet* first = Range();
    column->SetRangeByIncrement(0.0, 1.0, 0.5);
    // The same pointer must come back: a holder of the data set sees the new values without
    // looking it up again.
    EXPECT_EQ(Range(), first);
    EXPECT_EQ(Values(), (QVector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
}

TEST_F(ModelRange, AttachingAFormulaAppliesItsRangeEveryTime)
{
    RangeListener listener(*column);
    column->SetExpression(&formula, true, false);
    EXPECT_EQ(Values(), (QVector<double>{0.0, 2.0, 4.0, 6.0, 8.0, 10.0}));
    EXPECT_EQ(column->GetCurrentDataSetID(), column->GetRangeDataSetID());
    EXPECT_EQ(listener.changes, 1);

    formula.count = 2;
    // Attaching the same formula object again must still read its range. With count 2 the step
    // becomes 5, and a second event is raised.
    column->SetExpression(&formula, true, false);
    EXPECT_EQ(Values(), (QVector<double>{0.0, 5.0, 10.0}));
    EXPECT_EQ(listener.changes, 2);
}

TEST_F(ModelRange, AFormulaWithoutStepUsesTheTwoEndsAndIsNotValid)
{
    formula.withoutStep = true;
    formula.begin = 1.0;
    formula.end = 4.0;
    column->SetExpression(&formula, true, false);
    // The formula itself answers that it is valid, so the missing step alone makes the column
    // invalid. Of the ends 1 and 4 only the 4 is stored, and the count of 5 is ignored.
    EXPECT_FALSE(column->IsValid());
    EXPECT_EQ(Values(), (QVector<double>{4.0}));
    EXPECT_EQ(IndexRows(), 1u);
}

TEST_F(ModelRange, ASettingsChangeReappliesTheRangeOnlyWhenItsFormChanges)
{
    column->SetExpression(&formula, true, false);
    ZCalculationSupport::ZExpressionChangedEventArgs settings(ZCalculationSupport::SettingsChanged, false, false);
    // Only the end moves here while byStep stays false, so the event must not bring in the 20.
    formula.end = 20.0;
    formula.ExpressionChanged.Raise(formula, settings);
    EXPECT_EQ(Values().last(), 10.0) << "the same form keeps the storages";

    // Switching to steps changes the form, so the whole range is read again, including the end of
    // 20 that was passed over before.
    formula.byStep = true;
    formula.step = 10.0;
    formula.ExpressionChanged.Raise(formula, settings);
    EXPECT_TRUE(column->IsByIncrement());
    EXPECT_EQ(Values(), (QVector<double>{0.0, 10.0, 20.0}));

    ZCalculationSupport::ZExpressionChangedEventArgs symbols(ZCalculationSupport::SymbolsChanged, false, false);
    // A step of 5 would give five values from 0 to 20, so a size of 3 proves the range was not
    // read again.
    formula.step = 5.0;
    formula.ExpressionChanged.Raise(formula, symbols);
    EXPECT_EQ(Values().size(), 3) << "other changes leave the range";
}

TEST_F(ModelRange, SavesItsDataSetsIdentityAndComesBackWithAPlaceholderRange)
{
    column->SetRangeByCount(0.0, 1.0, 4);
    const QUuid id = column->GetRangeDataSetID();
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    column->SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("DataGroup")), QStringLiteral("7"));
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("DataSetAttributes")).size(), 1);
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("ModelRangeCacheBegin")));

    ZModelRangeMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetRangeDataSetID(), id);
    EXPECT_EQ(loaded.GetRangeGroupNumber(), 1);
    EXPECT_EQ(loaded.GetDataGroup(), 7);
    ZDataSet* dataSet = loaded.GetDataSetByID(id);
    ASSERT_NE(dataSet, nullptr);
    // The saved range had five values from 0 to 1, yet loading gives eleven ending at 10: the
    // identity is restored, the range is not.
    ASSERT_EQ(dataSet->GetSampleCount(), 11u);
    ZDataValue last;
    dataSet->GetDependentValue(10, last);
    EXPECT_DOUBLE_EQ(last.GetStoredValue(), 10.0);

    // The formula brings the real range into the same data set.
    loaded.SetExpression(&formula, true, false);
    EXPECT_EQ(loaded.GetDataSetByID(id), dataSet);
    EXPECT_EQ(dataSet->GetSampleCount(), 6u);
}

TEST_F(ModelRange, ADeletedDataSetIsNeverKeptForUndelete)
{
    column->SetRangeByCount(0.0, 1.0, 1);
    const QUuid id = column->GetRangeDataSetID();
    column->DeleteDataSet(id, true);
    EXPECT_EQ(column->GetDataSetByID(id), nullptr);
    // A data set kept for undelete would be found by this second lookup, even though the first no
    // longer finds it.
    EXPECT_EQ(column->GetDeletedDataSet(id), nullptr);
}

}  // namespace
