#pragma once

#include "data/adapters/FakeSourceAdapter.h"
#include "data/bundles/selections/ZSelectionThread.h"

#include <QtCore/QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace SelectionTests {

// Collects the results a worker publishes, on the worker's thread, so that
// the test can hand them to OnUpdateComplete on its own thread.
class ResultCollector final : public ZSelectionThread::Completion {
public:
    using Args = ZSelectionThread::ZUpdateSelectionArgs;
    struct Shared {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<Args> results;
    };

    ResultCollector() : m_shared(std::make_shared<Shared>()) {}

    void Invoke(Args& args) override;
    std::unique_ptr<ZSelectionThread::Completion> Clone() const override;

    // Waits up to five seconds for the count of results; false when they did
    // not come.
    bool WaitFor(std::size_t count) const;
    std::vector<Args> Results() const;

private:
    explicit ResultCollector(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    std::shared_ptr<Shared> m_shared;
};

// A column whose block reads succeed and give nothing.
class EmptyReadingSource final : public AdapterTests::FakeSourceAdapter {
public:
    using FakeSourceAdapter::FakeSourceAdapter;

    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;

    mutable std::atomic<int> reads{0};
};

}  // namespace SelectionTests
