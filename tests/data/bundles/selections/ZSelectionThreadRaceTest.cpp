// The selection worker against the owner's thread: rows appended to the
// scanned data sets, boxes changed and the bundle torn down while it scans.
// Run under ThreadSanitizer as well as in the normal suite.
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/selections/SelectionTestSupport.h"
#include "data/bundles/selections/SelectionWorkerSupport.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/bundles/selections/ZSelectionThread.h"
#include "data/datasets/EditTestSupport.h"
#include "data/inputs/ZDataInput.h"
#include "data/storage/StagingFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <vector>

namespace {

using namespace SelectionTests;

// Each value equals its row number, so a box from 0 to n takes in exactly n + 1 rows.
std::vector<double> Counting(int count)
{
    std::vector<double> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

// The owner appends rows and replaces the box without waiting for the worker. Intermediate boxes
// may or may not publish, so only the last one is awaited, and the others are checked for being
// consistent in themselves.
TEST(SelectionWorkerRaceTest, RowsAppendedAndBoxesChangedWhileItScans)
{
    TestSupport::StagingFolder staging;
    ZSelectionManager manager;
    const QUuid scope = QUuid::createUuid();
    const QUuid xId = manager.CreateSelection(SomeToken(), scope);
    const QUuid yId = manager.CreateSelection(SomeToken(), scope);
    const int start = 30000;
    auto x = TestSupport::MakeDataSetOf(TestSupport::NumberCache(Counting(start), 0),
                                        TestSupport::NumberCache(Counting(start), 0));
    auto y = TestSupport::MakeDataSetOf(TestSupport::NumberCache(Counting(start), 0),
                                        TestSupport::NumberCache(Counting(start), 0));
    ResultCollector collector;
    {
        // The inner block ends the worker's life while the manager, both data sets and the
        // collector still exist. The results read afterwards can no longer change.
        ZSelectionThread worker(manager);
        worker.SetCompletion(collector.Clone());
        // Starts from the manager's selection, so the id and token stay those of the registered
        // set and only the range is new.
        const auto box = [&](const QUuid& id, double high) {
            ZSelection selection = manager.GetSelection(id);
            selection.SetValueRange(ZDataValue(0.0), ZDataValue(high));
            return selection;
        };
        for (int round = 0; round < 20; ++round) {
            // The X bound grows by one each round, so each start brings a different box. Y reaches
            // to 1e9 and excludes nothing, which leaves X to decide.
            worker.StartUpdate(box(xId, 1000.0 + round), box(yId, 1e9), x.get(), y.get());
            for (int k = 0; k < 50; ++k) {
                // The appended values continue the count from 30000 to 30999. They all lie above
                // the highest X bound, 1019, so the expected counts do not depend on how many of
                // them a scan sees.
                const double row = start + round * 50 + k;
                ASSERT_EQ(x->AppendPoint(ZDataValue(row), ZDataValue(row)), ZDataResultCode::NoError);
                ASSERT_EQ(y->AppendPoint(ZDataValue(row), ZDataValue(row)), ZDataResultCode::NoError);
            }
        }
        // Earlier boxes may publish before the next one comes; the last box
        // publishes in any case.
        const auto lastBoxPublished = [&] {
            // One local list serves both the empty check and the look at the last entry, as the
            // worker may publish in between. The last round has the bound 1019, hence 1020 points.
            const std::vector<ResultCollector::Args> results = collector.Results();
            return !results.empty() && results.back().summary.pointCount == 1020;
        };
        // Waits five seconds at most. Running out of time is not an error here; the expectations
        // after the block report it.
        for (int wait = 0; wait < 500 && !lastBoxPublished(); ++wait)
            QThread::msleep(10);
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
    }
    // Every result holds the rows 0..1000 + round of its box.
    for (const ResultCollector::Args& result : collector.Results()) {
        EXPECT_EQ(result.summary.startIndex, 0);
        // The rows start at 0 without gaps, so the count must be the end row plus one whichever
        // box was published.
        EXPECT_EQ(result.summary.pointCount, result.summary.endIndex + 1);
    }
    ASSERT_FALSE(collector.Results().empty());
    EXPECT_EQ(collector.Results().back().summary.pointCount, 1020);
}

class SelectionTeardownRaceTest : public BundleTests::BundleTest {};

TEST_F(SelectionTeardownRaceTest, TheBundleStopsTheWorkerBeforeItsInputsGo)
{
    InputTests::FakeMeasurement* column = AddColumn(300000);
    const ZDataToken token(column->GetEUID(), column->currentDataSet, column->GetDataSourceType(), -1);
    // The same column goes in twice, so inputs 0 and 1 can serve as the X and Y of one box.
    bundle->AddInput(token);
    bundle->AddInput(token);
    bundle->SetSelectionScope(QUuid::createUuid());
    ZSelectionManager& manager = *ZSelectionManager::Instance();
    const QUuid xId = bundle->GetInputSelectionSetId(0);
    const QUuid yId = bundle->GetInputSelectionSetId(1);
    ZSelectionSet& ySet = *manager.FindSelectionSet(yId);
    // The worker is placed in the Y set beforehand because the manager reuses a worker it finds
    // there. This way the collector is attached before the first scan starts.
    ySet.SetWorker(std::make_unique<ZSelectionThread>(manager));
    ResultCollector collector;
    ySet.GetWorker()->SetCompletion(collector.Clone());
    for (int round = 0; round < 5; ++round) {
        ZSelection xBox = manager.GetSelection(xId);
        ZSelection yBox = manager.GetSelection(yId);
        // Only the X bound moves, which makes each of the five starts a new box.
        xBox.SetValueRange(ZDataValue(0.0), ZDataValue(1e7 + round));
        yBox.SetValueRange(ZDataValue(0.0), ZDataValue(1e7));
        manager.StartSelectionUpdate(xBox, yBox, bundle->GetInput(0), bundle->GetInput(1));
    }
    // This pointer is read after the bundle is gone. The Y set owns the worker, so the check
    // relies on the teardown stopping the worker without destroying it.
    ZSelectionThread* worker = ySet.GetWorker();
    // Nothing waits for a scan to finish, so the teardown may meet one still reading the inputs.
    bundle.reset();
    EXPECT_FALSE(worker->IsRunning()) << "the torn-down bundle's inputs are no longer read";
}

}  // namespace
