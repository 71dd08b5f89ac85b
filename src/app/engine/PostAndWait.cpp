#include "app/engine/PostAndWait.h"

#include "core/threads/ICallback.h"
#include "core/threads/WinThreadWithMessageQueue.h"

#include <QtCore/QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// What the waiting caller and the posted item share: a done flag, so a
// wake-up before the wait is not lost.
struct WaitedWorkState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;

    void Finish(bool workRan)
    {
        std::scoped_lock lock(mutex);
        if (done)
            return;
        done = true;
        ran = workRan;
        finished.notify_all();
    }
};

// Reports its run, or, when destroyed unrun, that it did not run.
class WaitedWork : public ICallback {
public:
    WaitedWork(std::shared_ptr<WaitedWorkState> state, std::function<void()> work)
        : m_state(std::move(state)), m_work(std::move(work))
    {
    }
    ~WaitedWork() override { m_state->Finish(false); }

    void Invoke() override
    {
        // Marked done also when the work throws; the queue logs the exception.
        struct Done {
            WaitedWorkState& state;
            bool ran = false;
            ~Done() { state.Finish(ran); }
        } done{*m_state};
        m_work();
        done.ran = true;
    }
    bool Matches(const void*, const ZCallbackMemberKey& member) const override { return member.IsAt(this); }
    bool IsSameAs(const ICallback& other) const override
    {
        return other.Matches(nullptr, ZCallbackMemberKey::Of(*this));
    }

private:
    std::shared_ptr<WaitedWorkState> m_state;
    std::function<void()> m_work;
};

}  // namespace

bool PostAndWait(WinThreadWithMessageQueue* thread, std::function<void()> work)
{
    if (thread == nullptr || thread->GetQueue()->GetThread() == nullptr)
        return false;
    if (thread->GetQueue()->GetThread() == QThread::currentThread()) {
        work();
        return true;
    }
    auto state = std::make_shared<WaitedWorkState>();
    if (!thread->PostWork(ZCallback(std::make_unique<WaitedWork>(state, std::move(work)))))
        return false;
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&state] { return state->done; });
    return state->ran;
}
