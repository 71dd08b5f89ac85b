/*
 * Hands a function to a queue thread and blocks the caller until it has run or been let go.
 * PostWaitedWork wraps the function in a WaitedWork item that shares a DoneFlag with the waiting
 * caller. The first Set, made by the run or by the item's destruction, ends the wait and fixes the
 * answer.
 */
#include "app/engine/PostAndWait.h"

#include "core/threads/ICallback.h"
#include "core/threads/WinThreadWithMessageQueue.h"

#include <QtCore/QThread>

#include <memory>

void DoneFlag::Set(bool succeeded)
{
    std::scoped_lock lock(m_mutex);
    if (m_done)
        return;
    m_done = true;
    m_succeeded = succeeded;
    m_changed.notify_all();
}

bool DoneFlag::Wait()
{
    std::unique_lock lock(m_mutex);
    // The predicate covers both a Set that came before the wait and a spurious wake-up.
    m_changed.wait(lock, [this] { return m_done; });
    return m_succeeded;
}

namespace {

// Reports its run, or, when destroyed unrun, that it did not run.
class WaitedWork : public ICallback {
public:
    WaitedWork(std::shared_ptr<DoneFlag> state, std::function<void()> work)
        : m_state(std::move(state)), m_work(std::move(work))
    {
    }
    // After a run this changes nothing, because Done has already called Set.
    ~WaitedWork() override { m_state->Set(false); }

    void Invoke() override
    {
        // Marked done also when the work throws; the queue logs the exception.
        struct Done {
            DoneFlag& state;
            bool ran = false;
            ~Done() { state.Set(ran); }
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
    // Shared, since the caller can wake and leave while the queue still holds the item, whose
    // destructor calls Set once more.
    std::shared_ptr<DoneFlag> m_state;
    std::function<void()> m_work;
};

bool PostWaitedWork(WinThreadWithMessageQueue* thread, std::function<void()> work, bool asLastItem)
{
    if (thread == nullptr || thread->GetQueue()->GetThread() == nullptr)
        return false;
    if (thread->GetQueue()->GetThread() == QThread::currentThread()) {
        // Here an exception from the work goes straight to the caller.
        work();
        return true;
    }
    auto state = std::make_shared<DoneFlag>();
    ZCallback item(std::make_unique<WaitedWork>(state, std::move(work)));
    if (asLastItem)
        thread->PostQuit(std::move(item));
    else if (!thread->PostWork(std::move(item)))
        return false;
    // An item the thread let go unrun marks itself done as it is destroyed.
    return state->Wait();
}

}  // namespace

bool PostAndWait(WinThreadWithMessageQueue* thread, std::function<void()> work)
{
    return PostWaitedWork(thread, std::move(work), false);
}

bool PostQuitAndWait(WinThreadWithMessageQueue* thread, std::function<void()> work)
{
    return PostWaitedWork(thread, std::move(work), true);
}
