/*
 * Checks which result codes a pair bundle and a table bundle give for their latest values in
 * collection states 0 to 4. Both requests are built to fail even where reading is allowed, so the
 * code returned tells whether the state or the read itself stopped the call.
 */
#include "data/bundles/kinds/BundleKindsTestSupport.h"
#include "data/bundles/kinds/ZDataBundle2D.h"
#include "data/bundles/kinds/ZDataBundlenD.h"

#include "data/repository/RepositoryFake.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

namespace {

using namespace BundleTests;

// A repository whose collection state the test sets, with two recorded
// columns of 4 and 6 rows.
class LatestValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = new TestSupport::RepositoryFake();
        for (int k = 0; k < 2; ++k) {
            columns[k] = new InputTests::FakeMeasurement();
            columns[k]->currentDataSet = columns[k]->AddDataSet(4 + 2 * k);
            repository->AddDataSource(columns[k]);
        }
    }
    void TearDown() override
    {
        // Bundles are locals of the test body, so they are destroyed before this runs.
        ZDataRepository::Destroy();
    }
    ZDataToken TokenOf(int k) const
    {
        return ZDataToken(columns[k]->GetEUID(), columns[k]->currentDataSet, 1000, -1);
    }

    TestSupport::RepositoryFake* repository = nullptr;
    InputTests::FakeMeasurement* columns[2] = {};
    RecordingOwner owner;
};

// The state is asked before anything is read: outside collection no read is
// tried, so neither an unbound pair nor a bad index is noticed.
TEST_F(LatestValuesTest, LatestValuesAreOnlyReadInCollectionStatesTwoAndFour)
{
    ZDataBundle2D unboundPair(&owner);
    ZDataBundlenD table(&owner);
    // With a single input, at index 0, the index 1 asked for below is out of range.
    table.AddInput(TokenOf(0));
    for (int state : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(state);
        repository->collectionState = state;
        const bool collecting = state == 2 || state == 4;
        // Both start present, so finding them absent afterwards proves the call cleared them,
        // whichever code it returned.
        ZDataValue x(1.0);
        ZDataValue y(1.0);
        EXPECT_EQ(unboundPair.GetLatestPoint(x, y),
                  collecting ? CodeNumber(ZDataResultCode::NoDataConnection)
                             : CodeNumber(ZDataResultCode::ValueNotFound));
        EXPECT_FALSE(x.IsPresent());
        EXPECT_FALSE(y.IsPresent());

        // Unlike the pair, the table leaves the caller's value alone on failure: 7.0 must survive
        // in all five states.
        ZDataValue latest(7.0);
        EXPECT_EQ(table.GetInputLatestValue(1, latest),
                  collecting ? CodeNumber(ZDataResultCode::InputIndexInvalid)
                             : CodeNumber(ZDataResultCode::ValueNotFound));
        EXPECT_DOUBLE_EQ(latest.ToDouble(), 7.0);
    }
}

}  // namespace
