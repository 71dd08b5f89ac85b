/*
 * Tests the bundle that has exactly one input, from its unbound state through binding, reading and
 * offsetting to its handling of time columns. Most tests bind a fake column whose values are ten
 * times the row index, so expected readings follow from the row. The last two use an initialized
 * repository instead, where choosing the master time gives the bundle a time column of its own,
 * registered under another id.
 */
#include "data/bundles/kinds/BundleKindsTestSupport.h"
#include "data/bundles/kinds/ZDataBundle1D.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionManager.h"

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/FakeDataMeasurement.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace BundleTests;

// Puts a new bundle on top of the base fixture for each test. The bundle holds on to the address
// of owner, so it is made after the base set-up and destroyed before the base tear-down.
class Bundle1DTest : public BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        single = std::make_unique<ZDataBundle1D>(&owner);
    }
    void TearDown() override
    {
        single.reset();
        BundleTest::TearDown();
    }
    void Bind(InputTests::FakeMeasurement& column)
    {
        // The token takes the column's current data set as it is at this moment, so the column
        // needs its data before it is bound. Processing the pending changes settles the new
        // binding before the test reads from it.
        single->SetInputSource(0, ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1));
        single->ProcessPendingChanges();
    }

    std::unique_ptr<ZDataBundle1D> single;
};

TEST_F(Bundle1DTest, ANewBundleHoldsOneUnboundInputForLife)
{
    EXPECT_EQ(single->GetInputCount(), 1);
    ASSERT_NE(single->GetTheInput(), nullptr);
    EXPECT_EQ(single->GetTheInput()->GetDataSource(), nullptr);
    EXPECT_EQ(single->GetSampleCount(), 0u);
    EXPECT_EQ(static_cast<const IBundleDetail&>(*single).GetBundleKind(), 0);

    auto* column = AddColumn(3);
    ZData::IDataBundle& face = *single;
    // The single input can be neither joined by another nor removed: adding answers -1, and
    // removing index 0 leaves the count at 1.
    EXPECT_EQ(face.AddInput(ZDataToken(column->GetEUID(), column->currentDataSet, 1000, -1)), -1);
    face.RemoveInput(0);
    EXPECT_EQ(single->GetInputCount(), 1);
    // Selections play no part, whatever the input reads.
    Bind(*column);
    EXPECT_FALSE(single->HasSelections());
    const QUuid scope = QUuid::createUuid();
    face.SetSelectionScope(scope);
    EXPECT_TRUE(single->GetSelectionScopeId().isNull());
    // A selection now exists for the very source the input reads, so the empty answers below come
    // from the bundle and not from a lack of selections.
    ZSelectionManager::Instance()->CreateSelection(single->GetTheInput()->GetSourceToken(), scope);
    EXPECT_EQ(face.GetInputSelection(0, 0, 1).GetType(), ZSelection::None);
    EXPECT_TRUE(face.GetInputSelection(0).GetId().isNull());
    EXPECT_TRUE(face.GetInputSelections(0).empty());
    EXPECT_FALSE(face.InputHasActiveSelection(0));

    QString text;
    ZDataValue last;
    EXPECT_EQ(single->GetLastValue(last), 0);
    // Three rows hold 0, 10 and 20, so the last value is 20.
    EXPECT_DOUBLE_EQ(last.ToDouble(), 20.0);
    EXPECT_EQ(single->GetLastValueText(text), 0);
    EXPECT_FALSE(text.isEmpty());
}

// One read of five rows. The count goes in as the number wanted and comes back as the number
// delivered, which expectedCount holds.
struct ValuesCase {
    const char* name;
    unsigned first;
    unsigned count;
    int expectedCode;
    unsigned expectedCount;
};

TEST_F(Bundle1DTest, ValueReadsStopAtTheColumnsCount)
{
    auto* column = AddColumn(5);
    Bind(*column);
    ASSERT_EQ(single->GetSampleCount(), 5u);
    // Starting at row 3, only rows 3 and 4 are left, so a request for 10 is cut to 2. A start at 5
    // is already past the last row; it gives an error and leaves the count at 1.
    const ValuesCase cases[] = {
        {"inside", 1, 3, 0, 3},
        {"cut", 3, 10, 0, 2},
        {"first at the count", 5, 1, CodeNumber(ZDataResultCode::InvalidIndex), 1},
    };
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned count = c.count;
        QVector<ZDataValue> values;
        EXPECT_EQ(single->GetValues(c.first, count, values), c.expectedCode);
        EXPECT_EQ(count, c.expectedCount);
        if (c.expectedCode == 0) {
            ASSERT_EQ(values.size(), static_cast<int>(c.expectedCount));
            EXPECT_DOUBLE_EQ(values.first().ToDouble(), 10.0 * c.first);
        }
    }
}

TEST_F(Bundle1DTest, AValueOffsetKeepsOneAdapterHoldingTheLatestOffset)
{
    // Without a source the offset is dropped, not kept for a later binding.
    single->SetInputValueOffset(0, 5.0);
    EXPECT_EQ(single->GetTheInput()->FindAdapterOfType(ZDataAdapterType::UserOffset, true), nullptr);

    auto* column = AddColumn(3);
    Bind(*column);
    single->SetInputValueOffset(0, 5.0);
    single->SetInputValueOffset(0, 7.0);
    // Index 4 names no input, so the 9.0 must not reach input 0.
    single->SetInputValueOffset(4, 9.0);
    auto* adapter = dynamic_cast<ZAdapterOffset*>(
        single->GetTheInput()->FindAdapterOfType(ZDataAdapterType::UserOffset, true));
    ASSERT_NE(adapter, nullptr);
    EXPECT_DOUBLE_EQ(adapter->GetOffset(), 7.0);
    // The search begins above the adapter just found, since a second offset adapter further up
    // would be added to the first.
    ZDataAdapter* above = adapter->GetUpstream();
    EXPECT_TRUE(above == nullptr || above->FindAdapterOfType(ZDataAdapterType::UserOffset, true) == nullptr);
    ZDataValue last;
    ASSERT_EQ(single->GetLastValue(last), 0);
    // The last row holds 20, and 20 + 7 = 27. Had both offsets stayed in the chain, the result
    // would be 32.
    EXPECT_DOUBLE_EQ(last.ToDouble(), 27.0);
}

TEST_F(Bundle1DTest, LeavingThePrivateTimeColumnHandsItToTheRepository)
{
    repository->Initialize();
    single->SetInputSource(0, repository->GetMasterTimeToken());
    ZData::IDataSource* privateTime = single->GetTheInput()->GetDataSource();
    ASSERT_NE(privateTime, nullptr);
    ASSERT_EQ(privateTime->GetDataSourceType(), ZDataSourceType::Time);
    // The id is taken while the column is still in use, because after the rebinding the test can
    // only ask the repository whether that id is still known.
    const QUuid privateId = privateTime->GetEUID();
    ASSERT_NE(privateId, repository->GetMasterTimeToken().GetEUID());
    ASSERT_EQ(repository->GetDataSource(privateId), privateTime);

    auto* column = AddColumn(3);
    Bind(*column);
    EXPECT_EQ(single->GetTheInput()->GetDataSource(), column);
    EXPECT_EQ(repository->GetDataSource(privateId), nullptr);
}

TEST_F(Bundle1DTest, TheOwnTimeColumnHoldsADataSetForTheRunItsMasterFollows)
{
    repository->Initialize();
    auto* sensor = new TestSupport::FakeDataMeasurement();
    repository->AddDataSource(sensor);
    // This 3 is the group number checked at the end; the sample count of 3 comes from the three
    // points appended below.
    const QUuid run = sensor->Add(ZDataMeasurement::RunGroupType, 3);
    ZDataSet* recorded = sensor->GetDataSetByID(run);
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(recorded->AppendPoints(TestSupport::Values({0.0, 0.5, 1.0}), TestSupport::Values({1.0, 2.0, 3.0}), true),
              ZDataResultCode::NoError);
    ZDataToken token = sensor->GetDataToken();
    token.SetDataSetID(run);
    auto* master = dynamic_cast<ZTimeMeasurement*>(repository->GetDataSource(repository->GetMasterTimeToken().GetEUID()));
    ASSERT_NE(master, nullptr);
    // The association gives the master a data set under the run's own id, which is why the same id
    // serves for the lookup in the sensor, the master and the bundle's column.
    master->AddAssociation(token);
    ASSERT_NE(master->GetDataSetByID(run), nullptr);
    single->SetInputSource(0, token);

    single->SetInputSource(0, repository->GetMasterTimeToken());
    auto* time = dynamic_cast<ZTimeMeasurement*>(single->GetTheInput()->GetDataSource());
    ASSERT_NE(time, nullptr);
    // If the input had simply been given the master, the checks below would pass on the master's
    // data set and prove nothing about the bundle's.
    ASSERT_NE(time->GetEUID(), repository->GetMasterTimeToken().GetEUID()) << "the bundle's own time column";
    const ZDataSet* made = time->GetDataSetByID(run);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataGroupNumber(), 3);
    EXPECT_EQ(made->GetSampleCount(), 3u);
}

}  // namespace
