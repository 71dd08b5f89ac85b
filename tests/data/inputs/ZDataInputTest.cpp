/*
 * Exercises ZDataInput on a single thread: unbound, bound to a measurement, with a converter above
 * it, and as it is destroyed. The first two tests need nothing but an input with a null owner,
 * while the TEST_F cases bind to the measurement held by the InputTest fixture. Those call
 * SetDataSource first and read the answers back afterwards. Adapters made with new and added
 * upstream are left to the input, which deletes its chain.
 */
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/inputs/InputTestSupport.h"
#include "data/storage/ZReferenceCache.h"
#include "data/values/UnitTestUnits.h"

#include <gtest/gtest.h>

namespace ZDataInputTests {

namespace {

using namespace InputTests;
using Code = ZDataResultCode;

TEST(DataInputTest, AFreshInputIsUnboundAndTheBottomOfItsChain)
{
    ZDataInput input(nullptr);

    EXPECT_EQ(input.GetUnitID(), -1);
    const ZDataToken token = input.GetSourceToken();
    EXPECT_TRUE(token.GetEUID().isNull());
    EXPECT_TRUE(token.GetDataSetID().isNull());
    EXPECT_EQ(token.GetDataSourceType(), 0u);
    EXPECT_EQ(token.GetUnitType(), -1);
    EXPECT_TRUE(input.IsSourceReady());
    EXPECT_TRUE(input.MatchesSourceToken(ZDataToken()));
    // The empty token matches an unbound input but the wildcard EUID does not; the wildcard takes
    // effect once a source is bound, as TokensMatchByEUID shows.
    EXPECT_FALSE(input.MatchesSourceToken(ZDataToken(ZData::AnySourceEUID(), QUuid(), 0, -1)));
    EXPECT_FALSE(input.HasDataSetSource());
    EXPECT_EQ(input.IsSourceMeasurement(), nullptr);
    EXPECT_TRUE(input.GetCurrentDataSetId().isNull());
    EXPECT_EQ(input.GetBundleIndex(), -1);
    EXPECT_EQ(input.GetTrackingMode(), 3);
    EXPECT_TRUE(input.IsFillComplete());

    EXPECT_EQ(input.GetAdapterType(), 1004);
    // This is the largest signed 32-bit value, so the same rank fits the signed field of the
    // settings below unchanged.
    EXPECT_EQ(input.GetRank(), 2147483647u);
    EXPECT_FALSE(input.IsOwnedByChain());
    EXPECT_EQ(input.Clone(), nullptr);
    EXPECT_EQ(input.GetSettingCount(), 0);
    EXPECT_TRUE(input.PassesLiveData());
    const ZAdapterSettings settings = input.GetAdapterSettings();
    EXPECT_EQ(settings.adapterType, 1004);
    EXPECT_EQ(settings.rank, 2147483647);
    EXPECT_EQ(settings.first.toDouble(), 0.0);
    EXPECT_FALSE(settings.third.isValid());
}

TEST(DataInputTest, StaysTheBottomOfItsChain)
{
    ZDataInput input(nullptr);
    ZUnitConverterAdapter below;
    // The link must be refused at both ends, so the input and the local adapter are each checked
    // for null.
    input.AddDownstreamAdapter(&below);
    EXPECT_EQ(input.GetDownstream(), nullptr);
    EXPECT_EQ(below.GetUpstream(), nullptr);

    auto* converter = new ZUnitConverterAdapter();
    input.AddUpstreamAdapter(converter);
    // Removing the bottom must change nothing: the converter is still found above the input
    // afterwards.
    input.RemoveFromChain();
    EXPECT_EQ(input.GetUpstream(), converter);
}

TEST_F(InputTest, TokensMatchByEUID)
{
    const QUuid dataSetId = measurement.AddDataSet(3);
    ZDataInput input(nullptr);
    input.SetDataSource(&measurement, dataSetId, false);

    struct Case {
        QUuid euid;
        bool matches;
    } cases[] = {
        {QUuid(), false},
        {ZData::AnySourceEUID(), true},
        {measurement.GetEUID(), true},
        {QUuid::createUuid(), false},
    };
    // Only the EUID varies. Data set, type and unit stay at null, 0 and -1, which differ from the
    // bound source's own values, so a match shows that these blanks do not prevent it. The null
    // EUID that matched an unbound input fails here.
    for (const Case& c : cases)
        EXPECT_EQ(input.MatchesSourceToken(ZDataToken(c.euid, QUuid(), 0, -1)), c.matches) << qPrintable(c.euid.toString());

    const ZDataToken token = input.GetSourceToken();
    EXPECT_EQ(token.GetEUID(), measurement.GetEUID());
    EXPECT_EQ(token.GetDataSetID(), dataSetId);
    EXPECT_EQ(token.GetDataSourceType(), 1000u);
    EXPECT_EQ(token.GetUnitType(), measurement.GetDefaultUnit());
    EXPECT_EQ(input.IsSourceMeasurement(), &measurement);
    EXPECT_TRUE(input.HasDataSetSource());
}

TEST_F(InputTest, TheUnitIsTheConvertersWhenTheChainHasOne)
{
    AdapterTests::UnitTestUnits units;
    measurement.SetDefaultUnit(AdapterTests::Metre);
    ZDataInput input(nullptr);
    input.SetDataSource(&measurement, measurement.AddDataSet(3), false);
    EXPECT_EQ(input.GetUnitID(), AdapterTests::Metre);

    auto* converter = new ZUnitConverterAdapter();
    converter->GetConverter().SetBaseUnit(AdapterTests::Metre);
    converter->GetConverter().SetConverterUnit(AdapterTests::Centimetre);
    // Adding the converter moves the answer from Metre to Centimetre without binding again, and
    // the source token must report the same unit as GetUnitID.
    input.AddUpstreamAdapter(converter);
    EXPECT_EQ(input.GetUnitID(), AdapterTests::Centimetre);
    EXPECT_EQ(input.GetSourceToken().GetUnitType(), AdapterTests::Centimetre);
}

TEST_F(InputTest, ReadinessIsTheSourcesValidity)
{
    measurement.valid = false;
    ZDataInput input(nullptr);
    input.SetDataSource(&measurement, QUuid(), false);
    EXPECT_FALSE(input.IsSourceReady());
    // The flag flips after binding and the input is not told, so readiness has to be asked of the
    // source at each call rather than remembered.
    measurement.valid = true;
    EXPECT_TRUE(input.IsSourceReady());
}

TEST_F(InputTest, ResettingTheCachesKeepsTheOutputClearingItEmptiesIt)
{
    ZDataInput input(nullptr);
    input.SetDataSource(&measurement, measurement.AddDataSet(5), false);
    input.EnsureReferenceCache(false);
    for (int row = 0; row < 3; ++row)
        input.QueueWriteReference(Real(0.0), row);
    // Flushing the rows numbered 0 to 2 gives the count of 3 checked below.
    input.FlushWriteCache();
    input.SetLastOutputIndex(2);
    // This row stays unflushed, so ResetCaches has a pending write to discard.
    input.QueueWrite(Real(7.0));

    input.ResetCaches();
    EXPECT_EQ(input.GetOutputRowCount(), 3u);
    // A row that had survived the reset would be written now and raise the count to 4.
    input.FlushWriteCache();
    EXPECT_EQ(input.GetOutputRowCount(), 3u) << "the queued row was dropped";
    EXPECT_EQ(input.GetLastOutputIndex(), 2);

    input.ClearOutput();
    EXPECT_EQ(input.GetOutputRowCount(), 0u);
    EXPECT_EQ(input.GetLastOutputIndex(), -1);
}

TEST_F(InputTest, DestroyingABoundInputGivesBackItsUseCountAndDeletesItsChain)
{
    const QUuid dataSetId = measurement.AddDataSet(3);
    {
        // The inner scope runs the input's destructor before the checks, while the measurement
        // belongs to the fixture and outlives it.
        ZDataInput input(nullptr);
        input.SetDataSource(&measurement, dataSetId, false);
        EXPECT_EQ(measurement.GetUseCount(), 1);
        input.AddUpstreamAdapter(new ZUnitConverterAdapter());
    }
    EXPECT_EQ(measurement.GetUseCount(), 0);
    // A handler left behind could be called on a deleted object at the next change of the data
    // set.
    EXPECT_EQ(measurement.DataSet(dataSetId)->DataSetChanged.HandlerCount(), 0)
        << "the data-set adapter is gone";
}

}  // namespace

}  // namespace ZDataInputTests
