#pragma once

#include "core/ZCallback.h"
#include "core/ZCallbackLambda.h"

#include <atomic>
#include <functional>
#include <memory>

namespace CoreTests {

// Counts, from any thread, how often the callbacks it made ran and how many of
// them are still alive, so tests see work that was dropped or leaked.
class CallbackProbe {
public:
    // A callback that runs work (if any) and counts the run.
    ZCallback Make(std::function<void()> work = {});

    int Runs() const { return m_counts->runs; }
    int Alive() const { return m_counts->alive; }

private:
    struct Counts {
        std::atomic<int> runs{0};
        std::atomic<int> alive{0};
    };
    class Callback;

    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

// Work from a function object, the shortest way to post test work.
inline ZCallback Work(std::function<void()> work)
{
    return ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>(std::move(work)));
}

}  // namespace CoreTests
