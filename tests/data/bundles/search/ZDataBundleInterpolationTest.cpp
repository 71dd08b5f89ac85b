/*
 * Checks how a bundle runs interpolation requests through its controller, from the answer to the
 * controller's disposal or the cancelling of a request. The fixture puts value columns into the
 * repository and adds them to the bundle as inputs by token. The bundle under test stores the
 * answers handed to its override, so the tests can compare them after a request. Small columns
 * serve the checks on values, and long unsorted ones keep a request pending while an input is
 * taken away.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/search/InterpolationTestSupport.h"
#include "data/bundles/search/ZInterpolationController.h"
#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/inputs/ZDataInput.h"

#include <gtest/gtest.h>

#include <vector>

using BundleTests::BundleTest;
using BundleTests::TestBundle;

namespace {

// A bundle kind that keeps the interpolation answers it is given.
class CursorBundle final : public TestBundle {
public:
    using TestBundle::TestBundle;
    std::vector<ZData::ZInterpolatedValuesResultArgs> answers;

protected:
    void HandleInterpolatedValues(ZInterpolationController&, ZData::ZInterpolatedValuesResultArgs& args) override
    {
        answers.push_back(args);
    }
};

class BundleInterpolationTest : public BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        cursor = std::make_unique<CursorBundle>(&owner);
    }
    void TearDown() override
    {
        // The bundle was constructed with the base fixture's owner, so it is destroyed before the
        // base teardown.
        cursor.reset();
        BundleTest::TearDown();
    }
    int AddInput(InputTests::FakeMeasurement& column)
    {
        // The token names the column's current data set, so that must be set before this call, as
        // NewValueColumn does. The returned index is what GetInput and RemoveInput take.
        return cursor->AddInput(ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1));
    }
    InputTests::FakeMeasurement* AddValues(const std::vector<double>& values)
    {
        InputTests::FakeMeasurement* column = InterpolationTests::NewValueColumn(values);
        repository->AddDataSource(column);
        return column;
    }

    std::unique_ptr<CursorBundle> cursor;
};

TEST_F(BundleInterpolationTest, AnswersReachTheKindAndAnIdleControllerIsDisposedOfByATask)
{
    const int x = AddInput(*AddValues({0, 1, 2, 3}));
    const int y = AddInput(*AddValues({0, 10, 20, 30}));
    // An x of 1.5 lies halfway between rows 1 and 2, whose y values are 10 and 20, so the answer
    // is 15. It is expected by the time the call returns, with no wait.
    cursor->RequestInterpolation(1, cursor->GetInput(y), cursor->GetInput(x), ZDataValue(1.5));
    ASSERT_EQ(cursor->answers.size(), 1u);
    EXPECT_DOUBLE_EQ(cursor->answers[0].values.value(0).ToDouble(), 15.0);
    ZInterpolationController* controller = cursor->GetInterpolationController();
    ASSERT_NE(controller, nullptr);

    // The idle notice only queues a task, so the controller passed to it is still there
    // afterwards. It goes when the task runs, and the task timer is then expected to be inactive.
    cursor->OnInterpolationIdle(*controller);
    EXPECT_EQ(cursor->GetInterpolationController(), controller);
    EXPECT_EQ(cursor->GetQueuedTaskCount(), 1);
    cursor->RunNextTask();
    EXPECT_EQ(cursor->GetInterpolationController(), nullptr);
    EXPECT_FALSE(cursor->IsTaskTimerActive());

    // A new request after the disposal must create a controller again. With 3 as the first
    // argument, the same x of 1.5 gives 10, the y value at row 1, and not 15.
    cursor->RequestInterpolation(3, cursor->GetInput(y), cursor->GetInput(x), ZDataValue(1.5));
    ASSERT_NE(cursor->GetInterpolationController(), nullptr);
    ASSERT_EQ(cursor->answers.size(), 2u);
    EXPECT_DOUBLE_EQ(cursor->answers[1].values.value(0).ToDouble(), 10.0);
}

TEST_F(BundleInterpolationTest, LosingAnInputTheWorkerReadsCancelsTheRequestAndWaitsForTheScan)
{
    struct Case {
        const char* name;
        void (*lose)(CursorBundle& bundle, int x);
    } const cases[] = {
        {"the input is removed", [](CursorBundle& bundle, int x) { bundle.RemoveInput(x); }},
        {"the alignment is reset", [](CursorBundle& bundle, int) { bundle.ResetAlignment(3, 0, false); }},
    };
    // The values span three blocks and are not ascending, so the scan is still under way when the
    // test takes the input away. With a few rows the answer could be there at once, as in the test
    // above, and nothing would be left to cancel.
    const std::vector<double> values = InterpolationTests::ZigZag(3 * ZInterpolation::BlockRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursor = std::make_unique<CursorBundle>(&owner);
        const int x = AddInput(*AddValues(values));
        const int y = AddInput(*AddValues(values));
        cursor->RequestInterpolation(1, cursor->GetInput(y), cursor->GetInput(x), ZDataValue(0.5));
        ZInterpolationController* controller = cursor->GetInterpolationController();
        ASSERT_NE(controller, nullptr);
        InterpolationParameters pending;
        ASSERT_TRUE(controller->GetPendingRequest(pending));

        c.lose(*cursor, x);
        // The controller is read again after the loss, which relies on the loss leaving it in
        // place. By the time the call returns, the request must be gone, the scan ended and no
        // answer delivered, so these checks do not poll.
        EXPECT_FALSE(controller->GetPendingRequest(pending));
        EXPECT_FALSE(controller->IsScanning());
        EXPECT_TRUE(cursor->answers.empty());
    }
}

}  // namespace
