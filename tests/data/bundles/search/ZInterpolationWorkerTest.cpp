#include "data/bundles/search/ZInterpolationWorker.h"

#include "core/threads/ZCallbackWithOutput1.h"
#include "data/bundles/search/ZInterpolationRecords.h"
#include "data/bundles/search/ZInterpolationSearch.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

// Learns that a scan answered; the worker answers before it marks the scan
// ended.
class AnswerSignal {
public:
    void OnAnswer(InterpolationThreadCompletionArgs& args)
    {
        code = args.resultCode;
        answered = true;
    }

    std::atomic<int> code{-1};
    std::atomic<bool> answered{false};
};

using AnswerTarget = ZCallbackWithOutput1<AnswerSignal, AnswerSignal, InterpolationThreadCompletionArgs&>;

TEST(InterpolationWorkerTest, AWorkerDestroyedAsSoonAsItAnsweredWaitsUntilItsScanHasEnded)
{
    // A worker freed while its thread still marks the scan ended would be
    // written after it went: the sanitizer builds report that, a plain build
    // rarely crashes on it. Many rounds, since the window is short.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        AnswerSignal signal;
        auto worker = std::make_unique<ZInterpolationWorker>();
        worker->SetCompletion(
            std::make_unique<ZInterpolationWorker::Completion>(std::make_unique<AnswerTarget>(&signal, &AnswerSignal::OnAnswer), false));
        const std::uint64_t number = worker->NextRequest();
        ZInterpolationWorker* scanning = worker.get();
        // Method 0 is answered at once, without inputs.
        std::thread queue([scanning, number] { scanning->Interpolate(InterpolationParameters{}, number); });
        // The answer comes through this thread's queue.
        while (!signal.answered)
            QCoreApplication::processEvents();
        worker.reset();
        queue.join();
        EXPECT_EQ(signal.code, ZInterpolation::InvalidRequest);
    }
}

}  // namespace
