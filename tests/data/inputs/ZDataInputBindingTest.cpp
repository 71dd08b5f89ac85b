#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZConstantDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/inputs/InputTestSupport.h"
#include "data/measurements/single/FakeSingleValueSource.h"
#include "data/repository/FakeSourceRepository.h"
#include "data/values/UnitTestUnits.h"

#include <gtest/gtest.h>

#include <functional>

namespace ZDataInputBindingTests {

namespace {

using namespace InputTests;
using Code = ZDataResultCode;

// How many adapters of the type stand above the input.
int CountAdapters(const ZDataInput& input, qint32 type)
{
    int count = 0;
    for (const ZDataAdapter* adapter = input.GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream())
        count += adapter->GetAdapterType() == type ? 1 : 0;
    return count;
}

qint32 TopType(ZDataInput& input)
{
    ZDataAdapter* top = input.GetChainEnd(true);
    return top == &input ? 0 : top->GetAdapterType();
}

using BindingTest = InputTest;

TEST_F(BindingTest, BindingAMeasurementPutsItsDataSetAtTheTopAndCountsTheColumnIn)
{
    const QUuid dataSetId = measurement.AddDataSet(4);
    ZDataInput input(&owner);
    input.SetDataSource(&measurement, dataSetId, false);

    EXPECT_EQ(TopType(input), ZDataAdapterType::DataSet);
    EXPECT_EQ(input.GetDataInfo(), measurement.GetDataSet(dataSetId));
    EXPECT_EQ(input.GetDataSource(), &measurement);
    EXPECT_EQ(measurement.GetUseCount(), 1);
    EXPECT_TRUE(input.GetPendingDataSetId().isNull());
    EXPECT_EQ(input.GetSampleCount(), 4u);
    EXPECT_TRUE(input.IsUsingSourceNumberFormatter());

    input.SetDataSource(nullptr, QUuid(), false);
    EXPECT_EQ(TopType(input), 0);
    EXPECT_EQ(input.GetDataSource(), nullptr);
    EXPECT_EQ(input.GetDataInfo(), nullptr);
    EXPECT_EQ(measurement.GetUseCount(), 0);
}

TEST_F(BindingTest, VideoSourcesAreRefusedWithoutChangingAnything)
{
    FakeMeasurement video(ZDataSourceType::VideoReserved);
    ZNumberFormatter formatter;
    formatter.SetFixedDecimals(7);
    video.SetNumberFormatter(formatter);
    ZDataInput input(&owner);
    input.SetDataSource(&video, video.AddDataSet(2), false);
    EXPECT_EQ(input.GetDataSource(), nullptr);
    EXPECT_EQ(video.GetUseCount(), 0);
    EXPECT_NE(input.GetEffectiveNumberFormatter(-1).GetFixedDecimals(), 7);
    EXPECT_TRUE(owner.notices.isEmpty());
}

TEST_F(BindingTest, AMissingDataSetStaysPendingUntilABindingFindsIt)
{
    const QUuid later = QUuid::createUuid();
    ZDataInput input(&owner);
    input.SetDataSource(&measurement, later, false);
    EXPECT_EQ(input.GetPendingDataSetId(), later);
    EXPECT_FALSE(input.HasDataSetSource());

    input.SetDataSource(&measurement, QUuid(), false);
    EXPECT_EQ(input.GetPendingDataSetId(), later) << "a null id keeps what is pending";

    const QUuid dataSetId = measurement.AddDataSet(3);
    input.SetDataSource(&measurement, dataSetId, false);
    EXPECT_TRUE(input.GetPendingDataSetId().isNull());
    EXPECT_TRUE(input.HasDataSetSource());
    EXPECT_EQ(measurement.GetUseCount(), 1);
}

TEST_F(BindingTest, TheIndependentColumnsFollowTheBinding)
{
    FakeIndependent independent;
    FakeMeasurement other;
    const QUuid first = measurement.AddDataSet(3);
    const QUuid second = measurement.AddDataSet(3);
    ZDataInput input(&owner);
    input.SetIndependentSources({&independent, nullptr});

    input.SetDataSource(&measurement, first, false);
    EXPECT_EQ(independent.calls, QStringList{QStringLiteral("Add ") + first.toString()});

    independent.calls.clear();
    input.SetDataSource(&measurement, first, false);
    EXPECT_TRUE(independent.calls.isEmpty()) << "the same binding changes nothing";

    input.SetDataSource(&measurement, second, false);
    EXPECT_EQ(independent.calls,
              QStringList{QStringLiteral("Update ") + first.toString() + QStringLiteral(" to ") + second.toString()});

    independent.calls.clear();
    const QUuid otherSet = other.AddDataSet(2);
    input.SetDataSource(&other, otherSet, false);
    EXPECT_EQ(independent.calls, (QStringList{QStringLiteral("Remove ") + second.toString(),
                                              QStringLiteral("Add ") + otherSet.toString()}));
    EXPECT_EQ(measurement.GetUseCount(), 0);
    EXPECT_EQ(other.GetUseCount(), 1);
}

// One source event, raised by the test, and the notice the bundle gets.
struct SourceEventCase {
    const char* name;
    std::function<void(FakeMeasurement&, const QUuid& boundSet)> raise;
    QStringList notices;
};

TEST_F(BindingTest, TheSourcesEventsReachTheBundle)
{
    const SourceEventCase cases[] = {
        {"type changing", [](FakeMeasurement& m, const QUuid&) { m.RaiseTypeChanging(); },
         {QStringLiteral("DataSourceTypeChanging")}},
        {"unit", [](FakeMeasurement& m, const QUuid&) { m.SetDefaultUnit(0x0101); }, {QStringLiteral("UnitChanged")}},
        {"deleted", [](FakeMeasurement& m, const QUuid&) { m.RaiseSourceDeleted(); },
         {QStringLiteral("DataSourceDeleted")}},
        {"data set added", [](FakeMeasurement& m, const QUuid&) { m.RaiseDataSetAdded(m.AddDataSet(1)); },
         {QStringLiteral("DataSetAdded")}},
        {"bound data set deleted", [](FakeMeasurement& m, const QUuid& bound) { m.RaiseDataSetDeleted(bound); },
         {QStringLiteral("DataSetDeleted")}},
        {"other data set deleted", [](FakeMeasurement& m, const QUuid&) { m.RaiseDataSetDeleted(m.AddDataSet(1)); },
         {}},
        {"singleton value", [](FakeMeasurement& m, const QUuid&) { m.RaiseSingletonValueChanged(); },
         {QStringLiteral("SingletonValueChanged")}},
        {"independent type", [](FakeMeasurement& m, const QUuid&) { m.RaiseIndependentVariableTypeChanged(); },
         {QStringLiteral("IndependentVariableTypeChanged")}},
        {"accuracy", [](FakeMeasurement& m, const QUuid&) { m.NotifyAccuracyChanged(); },
         {QStringLiteral("ErrorOptionsChanged")}},
    };
    for (const SourceEventCase& c : cases) {
        FakeInputOwner bundle;
        FakeMeasurement column;
        const QUuid bound = column.AddDataSet(2);
        ZDataInput input(&bundle);
        input.SetDataSource(&column, bound, false);
        bundle.notices.clear();
        c.raise(column, bound);
        EXPECT_EQ(bundle.notices, c.notices) << c.name;
    }
}

TEST_F(BindingTest, AUserEnteredColumnAlsoReportsItsDataType)
{
    FakeMeasurement entered(ZDataSourceType::UserEnteredData);
    ZDataInput input(&owner);
    input.SetDataSource(&entered, entered.AddDataSet(2), false);
    entered.RaiseDataTypeChanged();
    EXPECT_EQ(owner.notices, QStringList{QStringLiteral("DataTypeChanged")});

    input.SetDataSource(nullptr, QUuid(), false);
    owner.notices.clear();
    entered.RaiseDataTypeChanged();
    entered.RaiseSourceDeleted();
    EXPECT_TRUE(owner.notices.isEmpty()) << "unbinding unsubscribes";
}

TEST_F(BindingTest, WithoutABundleTheInputLetsGoOfADeletedSourceOrDataSet)
{
    const QUuid bound = measurement.AddDataSet(2);
    ZDataInput input(nullptr);
    input.SetDataSource(&measurement, bound, false);
    measurement.RaiseDataSetDeleted(bound);
    EXPECT_EQ(input.GetDataInfo(), nullptr);
    EXPECT_FALSE(input.HasDataSetSource());
    EXPECT_EQ(input.GetDataSource(), &measurement);

    measurement.RaiseSourceDeleted();
    EXPECT_EQ(input.GetDataSource(), nullptr);
}

TEST_F(BindingTest, AConstantIsReadThroughAConstantAdapter)
{
    TestSupport::FakeSingleValueSource constant;
    constant.SetValue(Real(2.5));
    ZDataInput input(&owner);
    input.SetDataSource(&constant, QUuid(), false);

    EXPECT_EQ(TopType(input), ZDataAdapterType::Constant);
    EXPECT_EQ(constant.GetUseCount(), 1);
    ZDataValue value;
    ASSERT_EQ(input.GetDependentValue(0, value), Code::NoError);
    EXPECT_EQ(value.ToDouble(), 2.5);
    QUuid sourceId;
    EXPECT_EQ(input.GetIndependentVariable(sourceId), 2);
    EXPECT_FALSE(input.HasDataSetSource());

    // Without a data set the input's symbol is the constant's own.
    ZDataSymbol symbol;
    symbol.SetShape(4);
    constant.SetDataSymbol(symbol);
    ZDataSymbol read;
    ASSERT_TRUE(input.GetDataSymbol(read));
    EXPECT_EQ(read.GetShape(), 4);
    owner.notices.clear();

    constant.SetDefaultUnit(0x0101);
    EXPECT_EQ(owner.notices, QStringList{QStringLiteral("UnitChanged")});

    const QUuid dataSetId = measurement.AddDataSet(3);
    input.SetDataSource(&measurement, dataSetId, false);
    EXPECT_EQ(constant.GetUseCount(), 0);
    EXPECT_EQ(TopType(input), ZDataAdapterType::DataSet);
    EXPECT_EQ(CountAdapters(input, ZDataAdapterType::Constant), 0);
}

TEST_F(BindingTest, UnlinkedTheDataSetIsKnownButNotRead)
{
    const QUuid bound = measurement.AddDataSet(3);
    ZDataInput input(&owner);
    input.SetDataSource(&measurement, bound, false);
    input.EnsureReferenceCache(false);

    input.SetUnlinked(true);
    EXPECT_EQ(input.GetDataInfo(), measurement.GetDataSet(bound));
    EXPECT_FALSE(input.HasDataSetSource());
    EXPECT_FALSE(input.HasOutput());
    EXPECT_EQ(input.GetSamplePeriod(), 0.0);

    input.SetUnlinked(false);
    EXPECT_TRUE(input.HasDataSetSource());
    EXPECT_EQ(input.GetSampleCount(), 3u);
}

TEST_F(BindingTest, TheReadAccessModeSwitchesTheDataSetAdapter)
{
    ZDataInput input(&owner);
    input.SetDataSource(&measurement, measurement.AddDataSet(3), false);
    auto* adapter = dynamic_cast<ZDataSetAdapter*>(input.GetUpstream());
    ASSERT_NE(adapter, nullptr);
    input.SetReadAccessMode(2);
    EXPECT_EQ(adapter->GetAccessMode(), 2);
}

// ---- Number format ----

TEST_F(BindingTest, TheFormatterFollowsTheSourceUntilTheBundleSetsOne)
{
    ZNumberFormatter sourceFormat;
    sourceFormat.SetFixedDecimals(6);
    measurement.SetNumberFormatter(sourceFormat);
    ZDataInput input(&owner);
    input.SetBundleIndex(3);
    input.SetDataSource(&measurement, measurement.AddDataSet(1), false);
    EXPECT_EQ(input.GetEffectiveNumberFormatter(-1).GetFixedDecimals(), 6);
    ASSERT_EQ(owner.formatterNotices.size(), 1);
    EXPECT_EQ(owner.formatterNotices[0].bundleIndex, 3);
    EXPECT_TRUE(owner.formatterNotices[0].useSource);

    sourceFormat.SetFixedDecimals(4);
    measurement.SetNumberFormatter(sourceFormat);
    EXPECT_EQ(input.GetEffectiveNumberFormatter(-1).GetFixedDecimals(), 4);

    ZNumberFormatter own = input.GetEffectiveNumberFormatter(-1);
    own.SetFixedDecimals(9);
    input.SetNumberFormatter(own, false);
    EXPECT_FALSE(input.IsUsingSourceNumberFormatter());
    sourceFormat.SetFixedDecimals(1);
    measurement.SetNumberFormatter(sourceFormat);
    EXPECT_EQ(input.GetEffectiveNumberFormatter(-1).GetFixedDecimals(), 9) << "the bundle's formatter stays";

    owner.formatterNotices.clear();
    input.SetNumberFormatter(own, true);
    EXPECT_TRUE(owner.formatterNotices.isEmpty()) << "an equal formatter raises nothing";
    EXPECT_TRUE(input.IsUsingSourceNumberFormatter());
}

// ---- Error inputs ----

class ErrorInputTest : public InputTest {
protected:
    ErrorInputTest()
    {
        repository.Register(errors);
        repository.Register(otherErrors);
        input.SetBundleIndex(4);
        input.SetDataSource(&measurement, measurement.AddDataSet(5), false);
        auto* converter = new ZUnitConverterAdapter();
        converter->GetConverter().SetBaseUnit(AdapterTests::Metre);
        converter->GetConverter().SetConverterUnit(AdapterTests::Centimetre);
        input.AddUpstreamAdapter(converter);
    }

    AdapterTests::UnitTestUnits units;
    FakeMeasurement errors;
    FakeMeasurement otherErrors;
    QStringList repositoryLog;
    TestSupport::FakeSourceRepository repository{repositoryLog};
    ZDataInput input{&owner};
};

// Calls that make or reach the error inputs, each more than once.
struct ErrorInputCalls {
    const char* name;
    std::function<void(ZDataInput&, const ZDataToken& errorToken)> call;
};

TEST_F(ErrorInputTest, AnErrorInputCarriesOneCopyOfTheChainHoweverOftenItIsReached)
{
    const ErrorInputCalls cases[] = {
        {"GetErrorInput", [](ZDataInput& in, const ZDataToken&) { in.GetErrorInput(ZDataInput::UpperLimit); }},
        {"GetEffectiveNumberFormatter",
         [](ZDataInput& in, const ZDataToken&) { in.GetEffectiveNumberFormatter(ZDataInput::UpperLimit); }},
        {"LoadAccuracyFromSource", [](ZDataInput& in, const ZDataToken&) { in.LoadAccuracyFromSource(); }},
        {"SetErrorDataSets",
         [](ZDataInput& in, const ZDataToken& token) { in.SetErrorDataSets(token, ZDataInput::UpperLimit); }},
    };
    const ZDataToken errorToken(errors.GetEUID(), errors.AddDataSet(5), ZDataSourceType::SensorMeasurement, -1);
    for (const ErrorInputCalls& c : cases) {
        FakeInputOwner bundle;
        ZDataInput column(&bundle);
        column.SetDataSource(&measurement, measurement.AddDataSet(5), false);
        column.AddUpstreamAdapter(new ZUnitConverterAdapter());
        for (int i = 0; i < 3; ++i)
            c.call(column, errorToken);
        ZDataInput* upper = column.GetErrorInput(ZDataInput::UpperLimit);
        EXPECT_EQ(CountAdapters(*upper, ZDataAdapterType::UnitConverter), 1) << c.name;
    }
}

TEST_F(ErrorInputTest, ABoundErrorInputReadsTheErrorDataSetBelowItsCopyOfTheChain)
{
    const QUuid errorSet = errors.AddDataSet(5);
    input.SetErrorDataSets(ZDataToken(errors.GetEUID(), errorSet, ZDataSourceType::SensorMeasurement, -1),
                           ZDataInput::LowerLimit);
    ZDataInput* lower = input.GetErrorInput(ZDataInput::LowerLimit);
    EXPECT_EQ(lower->GetDataInfo(), errors.GetDataSet(errorSet));
    EXPECT_EQ(lower->GetBundleIndex(), 0);
    EXPECT_EQ(lower->GetTrackingMode(), 0);
    EXPECT_EQ(CountAdapters(*lower, ZDataAdapterType::UnitConverter), 1);
    EXPECT_FALSE(input.IsUsingGlobalDefaultAccuracy());
    ASSERT_EQ(owner.errorNotices.size(), 1);
    EXPECT_EQ(owner.errorNotices[0].bundleIndex, 4);
    EXPECT_EQ(owner.errorNotices[0].limit, 1);
    EXPECT_TRUE(owner.errorNotices[0].accuracyChanged);

    // Another error column takes the chain of the first with it; the copy is
    // made again, once.
    owner.resolvedErrorDataSet = otherErrors.AddDataSet(5);
    input.SetErrorDataSets(ZDataToken(otherErrors.GetEUID(), QUuid(), ZDataSourceType::SensorMeasurement, -1),
                           ZDataInput::LowerLimit);
    EXPECT_EQ(lower->GetDataInfo(), otherErrors.GetDataSet(owner.resolvedErrorDataSet));
    EXPECT_EQ(CountAdapters(*lower, ZDataAdapterType::UnitConverter), 1);
    EXPECT_EQ(errors.GetUseCount(), 0);

    owner.errorNotices.clear();
    input.SetErrorDataSets(input.GetErrorDataSetToken(ZDataInput::LowerLimit), ZDataInput::LowerLimit);
    EXPECT_TRUE(owner.errorNotices.isEmpty()) << "the same token changes nothing";
}

TEST_F(ErrorInputTest, NewAdaptersAreCopiedIntoBothErrorInputs)
{
    input.LoadAccuracyFromSource();
    input.AddUpstreamAdapter(new ZAdapterOffset(ZDataAdapterType::UserOffset, 1.0));
    for (int limit : {ZDataInput::UpperLimit, ZDataInput::LowerLimit})
        EXPECT_EQ(CountAdapters(*input.GetErrorInput(limit), ZDataAdapterType::UserOffset), 1) << limit;

    input.RemoveErrorInputAdapter(ZDataAdapterType::UserOffset);
    for (int limit : {ZDataInput::UpperLimit, ZDataInput::LowerLimit})
        EXPECT_EQ(CountAdapters(*input.GetErrorInput(limit), ZDataAdapterType::UserOffset), 0) << limit;
    EXPECT_EQ(CountAdapters(input, ZDataAdapterType::UserOffset), 1);
}

TEST_F(ErrorInputTest, ReloadingFromTheSourceNamesNoInputLimitOrType)
{
    measurement.SetAccuracyType(2);
    measurement.SetMaxAccuracy(0.5, 2);
    owner.errorNotices.clear();
    input.ReloadAccuracyFromSource();
    EXPECT_EQ(input.GetAccuracyType(), 2);
    EXPECT_TRUE(input.IsUsingGlobalDefaultAccuracy());
    ASSERT_EQ(owner.errorNotices.size(), 1);
    const ZData::ZErrorOptionsChangedEventArgs& notice = owner.errorNotices[0];
    EXPECT_EQ(notice.bundleIndex, 0);
    EXPECT_EQ(notice.accuracyType, 0);
    EXPECT_EQ(notice.limit, 0);
    EXPECT_FALSE(notice.accuracyChanged);
}

TEST_F(ErrorInputTest, ReloadingBindsTheSourcesErrorDataSets)
{
    const QUuid upper = errors.AddDataSet(5);
    const QUuid lower = errors.AddDataSet(5);
    measurement.SetMaxAccuracyReference(ZDataToken(errors.GetEUID(), upper, ZDataSourceType::SensorMeasurement, -1));
    measurement.SetMinAccuracyReference(ZDataToken(errors.GetEUID(), lower, ZDataSourceType::SensorMeasurement, -1));
    measurement.SetAccuracyType(3);
    measurement.NotifyAccuracyChanged();

    EXPECT_EQ(input.GetErrorInput(ZDataInput::UpperLimit)->GetDataInfo(), errors.GetDataSet(upper));
    EXPECT_EQ(input.GetErrorInput(ZDataInput::LowerLimit)->GetDataInfo(), errors.GetDataSet(lower));
    EXPECT_TRUE(input.IsUsingGlobalDefaultAccuracy());
    EXPECT_EQ(errors.GetUseCount(), 2);
}

TEST_F(ErrorInputTest, DetachingTheSourceDetachesTheErrorInputs)
{
    input.SetErrorDataSets(ZDataToken(errors.GetEUID(), errors.AddDataSet(5), ZDataSourceType::SensorMeasurement, -1),
                           ZDataInput::UpperLimit);
    input.SetDataSource(nullptr, QUuid(), false);
    EXPECT_EQ(input.GetErrorInput(ZDataInput::UpperLimit)->GetDataSource(), nullptr);
    EXPECT_EQ(errors.GetUseCount(), 0);
}

}  // namespace

}  // namespace ZDataInputBindingTests
