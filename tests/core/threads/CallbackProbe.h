#pragma once

#include "core/threads/ZCallback.h"
#include "core/threads/ZCallbackLambda.h"

#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

// What arrived, in order, and on which thread, from any thread. Standard
// types throughout: ThreadSanitizer cannot see into Qt's mutex and implicit
// sharing, which live in the uninstrumented Qt library.
template <typename T>
class ThreadRecord {
public:
    void Add(const T& value)
    {
        std::scoped_lock lock(m_mutex);
        m_values.push_back(value);
        m_threads.push_back(QThread::currentThread());
    }
    std::vector<T> Values() const
    {
        std::scoped_lock lock(m_mutex);
        return m_values;
    }
    std::vector<QThread*> Threads() const
    {
        std::scoped_lock lock(m_mutex);
        return m_threads;
    }
    bool HasCount(std::size_t count) const { return Values().size() == count; }

private:
    mutable std::mutex m_mutex;
    std::vector<T> m_values;
    std::vector<QThread*> m_threads;
};

// Work from a function object, the shortest way to post test work.
inline ZCallback Work(std::function<void()> work)
{
    return ZCallback(std::make_unique<ZCallbackLambda<std::function<void()>>>(std::move(work)));
}

}  // namespace CoreTests
