#include "data/bundles/search/InterpolationTestSupport.h"
#include "data/bundles/search/NearestPointTestSupport.h"
#include "data/bundles/search/ZInterpolationController.h"
#include "data/bundles/search/ZNearestDataPointThread.h"
#include "data/datasets/OwnerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using InterpolationTests::BoundColumn;
using NearestPointTests::NearestPointTest;
using NearestPointTests::ReportRecorder;

namespace {

// Counts the interpolation answers, which arrive on the engine thread.
class AnswerCounter : public ZEventHandlerHost {
public:
    void OnResult(ZInterpolationController&, ZData::ZInterpolatedValuesResultArgs& args)
    {
        lastCode = args.resultCode;
        ++count;
    }
    std::atomic<int> count{0};
    std::atomic<int> lastCode{-1};
};

// Rows are appended to both inputs while the interpolation worker scans
// them, and to both columns of a pair while the nearest-point worker reads
// it; run under ThreadSanitizer.
class BundleWorkersRaceTest : public NearestPointTest {};

TEST_F(BundleWorkersRaceTest, RowsAppendedWhileTheInterpolationWorkerScans)
{
    InputTests::FakeInputOwner inputOwner;
    BoundColumn xs(inputOwner, InterpolationTests::ZigZag(20000));
    BoundColumn ys(inputOwner, InterpolationTests::ZigZag(20000));
    AnswerCounter answers;
    std::unique_ptr<ZInterpolationController> controller;
    {
        TestSupport::OwnerThread engine;
        ASSERT_TRUE(engine.Run([&] {
            controller = std::make_unique<ZInterpolationController>();
            controller->InterpolatedValuesResult.AddHandler(
                ZTwoArgDelegate<AnswerCounter, AnswerCounter, ZInterpolationController&,
                                ZData::ZInterpolatedValuesResultArgs&>(&answers, &AnswerCounter::OnResult));
        }));
        for (int round = 0; round < 20; ++round) {
            engine.Post([&, round] {
                controller->RequestInterpolation(1, &ys.input, &xs.input, ZDataValue(0.5 + round));
            });
            for (int row = 0; row < 50; ++row) {
                xs.Append(row % 7);
                ys.Append(row % 5);
            }
        }
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return answers.count.load() >= 1; }));
        ASSERT_TRUE(engine.Run([&] { controller.reset(); }));
    }
    EXPECT_EQ(answers.lastCode.load(), 0);
}

TEST_F(BundleWorkersRaceTest, RowsAppendedWhileTheNearestPointWorkerReads)
{
    std::vector<double> values;
    for (int row = 0; row < 30000; ++row)
        values.push_back(row);
    BindPoints(*pair, values, values);
    // Declared first, so the finder's worker, which raises the reports,
    // has ended before the recorder goes.
    ReportRecorder recorder;
    ZNearestDataPoint finder;
    recorder.Watch(finder);
    finder.SetBundle(pair.get());
    for (int round = 0; round < 20; ++round) {
        finder.FindNearestPoint(100.0 * round, 100.0 * round, 1, 1, false);
        finder.GetWorker()->SetChunkPauseMs(1);
        for (int row = 0; row < 50; ++row)
            AppendPoint(30000 + round * 50 + row, 30000 + round * 50 + row);
        pair->ProcessPendingChanges();
    }
    ASSERT_TRUE(recorder.WaitFor(1));
    // The last appended row, 30999, is aligned and searched.
    finder.FindNearestPoint(31000, 31000, 1, 1, false);
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
        const auto reports = recorder.Reports();
        return !reports.empty() && reports.back().found && reports.back().index == 30999;
    }));
}

}  // namespace
