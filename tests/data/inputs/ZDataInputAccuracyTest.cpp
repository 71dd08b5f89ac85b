#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/inputs/InputTestSupport.h"
#include "data/measurements/single/FakeSingleValueSource.h"
#include "data/repository/FakeSourceRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/UnitTestUnits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZDataInputAccuracyTests {

namespace {

using namespace InputTests;
using Code = ZDataResultCode;
using AdapterTests::Celsius;
using AdapterTests::Fahrenheit;

class AccuracyTest : public InputTest {
protected:
    AccuracyTest()
    {
        input.SetBundleIndex(2);
        input.SetDataSource(&measurement, measurement.AddDataSet(10), false);
    }

    AdapterTests::UnitTestUnits units;
    ZDataInput input{&owner};
};

TEST_F(AccuracyTest, ErrorBarsFollowTheAccuracyType)
{
    // Row 4 holds 40.
    struct Case {
        int type;
        double lower;
        double upper;
        double lowerBar;
        double upperBar;
    } cases[] = {
        {1, 5.0, 10.0, 2.0, 4.0},
        {1, -5.0, 10.0, 2.0, 4.0},
        {2, 0.25, -0.75, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        input.SetAccuracyType(c.type);
        input.SetAccuracyLimit(ZDataInput::LowerLimit, c.lower);
        input.SetAccuracyLimit(ZDataInput::UpperLimit, c.upper);
        EXPECT_DOUBLE_EQ(input.GetErrorBarValue(4, ZDataInput::LowerLimit), c.lowerBar) << c.type;
        EXPECT_DOUBLE_EQ(input.GetErrorBarValue(4, ZDataInput::UpperLimit), c.upperBar) << c.type;
        EXPECT_EQ(input.GetErrorBarValue(4, 7), 0.0) << c.type;
        EXPECT_EQ(input.GetAccuracyValue(7), 0.0) << c.type;
    }
}

TEST_F(AccuracyTest, APercentageOfANegativeValueIsAPositiveHalfWidth)
{
    FakeMeasurement column;
    ZDataInput negative(&owner);
    const QUuid dataSetId = column.AddDataSet(5);
    negative.SetDataSource(&column, dataSetId, false);
    ASSERT_EQ(negative.WritePoint(1, Real(1.0), Real(-40.0)), Code::NoError);
    negative.SetAccuracyType(1);
    negative.SetAccuracyLimit(ZDataInput::UpperLimit, 5.0);
    EXPECT_DOUBLE_EQ(negative.GetErrorBarValue(1, ZDataInput::UpperLimit), 2.0);
}

TEST_F(AccuracyTest, TypeZeroIsTheSourcesDefaultAccuracyInItsDisplayUnit)
{
    measurement.SetGenericTypeAndBaseUnit(measurement.GetGenericType(), Celsius, false, 0);
    measurement.SetDefaultUnit(Fahrenheit);
    measurement.SetDefaultAccuracy(0.5);
    input.SetAccuracyType(0);
    // A half-width has no zero point: 0.5 degrees Celsius are 0.9 degrees
    // Fahrenheit, not 32.9.
    EXPECT_NEAR(input.GetAccuracyValue(ZDataInput::LowerLimit), 0.9, 1e-12);
    EXPECT_NEAR(input.GetAccuracyValue(ZDataInput::UpperLimit), 0.9, 1e-12);
    EXPECT_NEAR(input.GetErrorBarValue(3, ZDataInput::UpperLimit), 0.9, 1e-12);

    measurement.SetMaxAccuracy(2.0, 2);
    EXPECT_NEAR(input.GetSourceAccuracyLimit(2, ZDataInput::UpperLimit), 3.6, 1e-12);
    EXPECT_EQ(input.GetSourceAccuracyLimit(2, 5), 0.0);
}

TEST_F(AccuracyTest, TypeThreeReadsTheErrorInputs)
{
    FakeMeasurement errors;
    const QUuid errorSet = errors.AddDataSet(10);
    QStringList log;
    TestSupport::FakeSourceRepository repository(log);
    repository.Register(errors);
    input.SetAccuracyType(3);
    EXPECT_EQ(input.GetErrorBarValue(2, ZDataInput::UpperLimit), 0.0) << "no error input yet";
    input.SetErrorDataSets(ZDataToken(errors.GetEUID(), errorSet, ZDataSourceType::SensorMeasurement, -1),
                           ZDataInput::UpperLimit);
    ASSERT_EQ(input.GetErrorInput(ZDataInput::UpperLimit)->WritePoint(2, Real(2.0), Real(-3.0)), Code::NoError);
    EXPECT_EQ(input.GetErrorBarValue(2, ZDataInput::UpperLimit), 3.0);
    EXPECT_EQ(input.GetErrorBarValue(20, ZDataInput::UpperLimit), 0.0) << "a failed read";
    EXPECT_EQ(input.GetErrorBarValue(2, 9), 0.0);
    input.SetDataSource(nullptr, QUuid(), false);
}

TEST_F(AccuracyTest, ChangesAreReportedOnlyWhenTheyChangeSomething)
{
    input.SetAccuracyType(2);
    input.SetAccuracyLimit(ZDataInput::UpperLimit, 1.5);
    input.SetErrorBarsShown(true);
    ASSERT_EQ(owner.errorNotices.size(), 3);
    const ZData::ZErrorOptionsChangedEventArgs& type = owner.errorNotices[0];
    EXPECT_EQ(type.bundleIndex, 2);
    EXPECT_TRUE(type.accuracyChanged);
    EXPECT_EQ(type.accuracyType, 2);
    const ZData::ZErrorOptionsChangedEventArgs& limit = owner.errorNotices[1];
    EXPECT_EQ(limit.limit, 0);
    EXPECT_EQ(limit.value, 1.5);
    const ZData::ZErrorOptionsChangedEventArgs& shown = owner.errorNotices[2];
    EXPECT_FALSE(shown.accuracyChanged);
    EXPECT_TRUE(shown.errorBarsShown);

    input.ReloadAccuracyFromSource();
    input.SetAccuracyType(2);
    owner.errorNotices.clear();
    input.SetAccuracyType(2);
    input.SetErrorBarsShown(true);
    input.SetAccuracyLimit(ZDataInput::UpperLimit, input.GetAccuracyValue(ZDataInput::UpperLimit));
    EXPECT_TRUE(owner.errorNotices.isEmpty());
    EXPECT_FALSE(input.IsUsingGlobalDefaultAccuracy()) << "setting a limit stops following the source";

    input.SetAccuracyType(5);
    owner.errorNotices.clear();
    input.SetAccuracyLimit(ZDataInput::UpperLimit, 0.0);
    EXPECT_TRUE(owner.errorNotices.isEmpty()) << "a type without limits compares with 0";
    input.SetAccuracyLimit(ZDataInput::UpperLimit, NAN);
    EXPECT_EQ(owner.errorNotices.size(), 1);
}

TEST_F(AccuracyTest, TheSourcesSettingsAreReadWithoutASourceTheInputsOwn)
{
    measurement.SetAccuracyType(1);
    const ZDataToken reference(QUuid::createUuid(), QUuid::createUuid(), 1000, -1);
    measurement.SetMaxAccuracyReference(reference);
    EXPECT_EQ(input.GetSourceAccuracyType(), 1);
    EXPECT_EQ(input.GetSourceErrorReference(ZDataInput::UpperLimit).GetEUID(), reference.GetEUID());
    EXPECT_TRUE(input.GetSourceErrorReference(ZDataInput::LowerLimit).GetEUID().isNull());

    ZDataInput unbound(&owner);
    unbound.SetAccuracyType(2);
    EXPECT_EQ(unbound.GetSourceAccuracyType(), 2);
    EXPECT_EQ(unbound.GetSourceAccuracyLimit(2, ZDataInput::UpperLimit), 0.0);
    EXPECT_TRUE(unbound.GetSourceErrorReference(ZDataInput::UpperLimit).GetEUID().isNull());
    EXPECT_TRUE(unbound.GetErrorDataSetToken(3).GetEUID().isNull());
}

// ---- Units ----

TEST_F(AccuracyTest, ValuesConvertBetweenTheSourcesUnitAndTheInputs)
{
    ZDataValue value = Real(100.0);
    input.ToInputUnits(value);
    EXPECT_EQ(value.ToDouble(), 100.0) << "unchanged without a converter";

    auto* converter = new ZUnitConverterAdapter();
    converter->GetConverter().SetBaseUnit(Celsius);
    converter->GetConverter().SetConverterUnit(Fahrenheit);
    input.AddUpstreamAdapter(converter);
    input.ToInputUnits(value);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 212.0);
    input.ToSourceUnits(value);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 100.0);
}

TEST_F(AccuracyTest, TheErrorInputsShowAUnitTheyCanConvertTo)
{
    auto* converter = new ZUnitConverterAdapter();
    converter->GetConverter().SetBaseUnit(Celsius);
    converter->GetConverter().SetConverterUnit(Celsius);
    input.AddUpstreamAdapter(converter);
    input.LoadAccuracyFromSource();

    input.SetErrorInputsUnit(Fahrenheit);
    EXPECT_EQ(input.GetErrorInput(ZDataInput::UpperLimit)->GetUnitID(), Fahrenheit);
    EXPECT_EQ(input.GetErrorInput(ZDataInput::LowerLimit)->GetUnitID(), Fahrenheit);
    input.SetErrorInputsUnit(AdapterTests::Metre);
    EXPECT_EQ(input.GetErrorInput(ZDataInput::UpperLimit)->GetUnitID(), Fahrenheit) << "not a temperature";
}

// ---- Statistics ----

class StatisticsTest : public AccuracyTest {
protected:
    FakeStatsMaker maker;
};

TEST_F(StatisticsTest, StartingMakesTheStatisticsOnceAndNamesTheSource)
{
    measurement.SetLongName(QStringLiteral("Pressure"));
    input.StartStatistics();
    ASSERT_NE(maker.last, nullptr);
    EXPECT_EQ(FakeStats::Calls(),
              (QStringList{QStringLiteral("SetInput 2"), QStringLiteral("HandleInputChange 1 Pressure")}));
    EXPECT_EQ(maker.last->input, &input);

    // Existing statistics without results are not reported.
    FakeStats* made = maker.last;
    input.StartStatistics();
    EXPECT_EQ(maker.last, made);
    EXPECT_TRUE(owner.statistics.isEmpty());

    made->state = 1;
    made->results.State = 1;
    made->results.Progress = 100;
    input.StartStatistics();
    ASSERT_EQ(owner.statistics.size(), 1);
    EXPECT_EQ(owner.statistics[0].inputIndex, 2);
    EXPECT_EQ(owner.statistics[0].result.Progress, 100);
    EXPECT_EQ(owner.statistics[0].result.Id, input.GetDataInfo()->GetDataSetID());
}

TEST_F(StatisticsTest, TheOperationsPassOnToTheStatistics)
{
    input.SetStatisticsOption(4);
    input.ResumeStatistics();
    EXPECT_TRUE(FakeStats::Calls().isEmpty()) << "nothing to pass on to yet";

    input.AttachStatisticsToBundle(nullptr);
    input.SetStatisticsActive(false);
    input.SetStatisticsOption(4);
    input.ResumeStatistics();
    input.RestartStatistics();
    input.RefreshStatisticsSource();
    input.StopStatistics();
    EXPECT_EQ(FakeStats::Calls(),
              (QStringList{QStringLiteral("SetBundle"), QStringLiteral("SetActive 0"), QStringLiteral("SetOption 4"),
                           QStringLiteral("ResumeCalculation"), QStringLiteral("HandleInputChange 1 "),
                           QStringLiteral("HandleInputChange 1 ") + measurement.GetLongName(),
                           QStringLiteral("StopThread")}));
}

TEST_F(StatisticsTest, UnlinkedNoStatisticsAreMade)
{
    input.SetUnlinked(true);
    input.StartStatistics();
    input.SubscribeStatistics(nullptr);
    input.AttachStatisticsToBundle(nullptr);
    input.SetStatisticsActive(true);
    EXPECT_EQ(maker.last, nullptr);
    EXPECT_TRUE(FakeStats::Calls().isEmpty());
}

TEST_F(StatisticsTest, DeliveredStatisticsAreCompletedAndHandedToTheBundle)
{
    ZDataInput companion(&owner);
    input.SubscribeStatistics(&companion);
    ASSERT_NE(maker.last, nullptr);
    EXPECT_EQ(maker.last->companion, &companion);
    maker.last->results.State = 1;
    FakeStats::Calls().clear();

    ZData::ZDataStatsEventArgs args;
    input.DataStats.Raise(input, args);
    ASSERT_EQ(owner.statistics.size(), 1);
    EXPECT_EQ(owner.statistics[0].inputIndex, 2);
    EXPECT_EQ(owner.statistics[0].result.State, 1);
    EXPECT_EQ(owner.statistics[0].result.Id, input.GetDataInfo()->GetDataSetID());
    EXPECT_EQ(FakeStats::Calls(), QStringList{QStringLiteral("ResumeCalculation")});

    input.ReleaseStatistics();
    input.DataStats.Raise(input, args);
    EXPECT_EQ(owner.statistics.size(), 1) << "released statistics are no longer heard";
}

TEST_F(StatisticsTest, TheStatisticsCarryTheDataSetsState)
{
    owner.alignmentIdle = false;
    ZDataStatsResult result = input.GetStatistics();
    EXPECT_EQ(result.Updating, 1) << "the bundle is still aligning";
    EXPECT_EQ(result.Live, 0);
    EXPECT_EQ(result.Id, input.GetDataInfo()->GetDataSetID());

    owner.alignmentIdle = true;
    EXPECT_EQ(input.GetStatistics().Updating, 0);

    // The row-index column's statistics are complete without a worker.
    FakeMeasurement rows(ZDataSourceType::Index);
    rows.AddDataSet(11, 2, IndexDataSetID);
    ZDataInput rowInput(&owner);
    rowInput.SetDataSource(&rows, IndexDataSetID, false);
    result = rowInput.GetStatistics();
    EXPECT_EQ(result.State, 1);
    EXPECT_EQ(result.Progress, 100);
    EXPECT_EQ(result.Id, IndexDataSetID);
    // Rows 0 to 10: minimum, maximum, mean, deviation, count, and nothing in
    // the next two; so a graph scales a row-number axis without a worker.
    const double expected[] = {0.0, 10.0, 5.0, 0.0, 11.0, 0.0, 0.0};
    ASSERT_EQ(result.Quantities.size(), ZDataStatsResult::QuantityCount);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(result.Quantities[i].IsValid()) << "entry " << i;
        EXPECT_EQ(result.Quantities[i].ToDouble(), expected[i]) << "entry " << i;
    }
    EXPECT_EQ(result.Quantities[8].ToDouble(), ZDataStatsResult().Quantities[8].ToDouble())
        << "the last entries keep their defaults";

    rowInput.SetUnlinked(true);
    EXPECT_EQ(rowInput.GetStatistics().State, 0);
}

}  // namespace

}  // namespace ZDataInputAccuracyTests
