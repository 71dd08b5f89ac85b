#include "app/bridge/AnswerInTransit.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The answers one thread sent and those of them that arrived. Shared by the
// thread and its answers under way, since an answer may arrive after its
// thread ended. Counting takes no lock, as the thread and the back-end
// thread count every answer; only a thread that waits takes the lock.
class AnswerInTransit::ThreadRecord {
public:
    // Only the thread itself sends.
    void Sent() { m_sent.fetch_add(1); }

    void Arrived()
    {
        m_arrived.fetch_add(1);
        // Sequentially consistent with the waiter's store of m_waiting and
        // load of m_arrived: one of the two sees the other, so a wake-up is
        // never lost.
        if (m_waiting.load()) {
            std::scoped_lock lock(m_mutex);
            m_allArrived.notify_all();
        }
    }

    void WaitForAll()
    {
        const std::uint64_t sent = m_sent.load();
        if (m_arrived.load() == sent)
            return;
        std::unique_lock lock(m_mutex);
        m_waiting.store(true);
        m_allArrived.wait(lock, [&] { return m_arrived.load() == sent; });
        m_waiting.store(false);
    }

private:
    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<std::uint64_t> m_arrived{0};
    std::atomic<bool> m_waiting{false};
    std::mutex m_mutex;
    std::condition_variable m_allArrived;
};

std::shared_ptr<AnswerInTransit::ThreadRecord>& AnswerInTransit::CallingThreadsRecord()
{
    thread_local std::shared_ptr<ThreadRecord> record;
    return record;
}

AnswerInTransit::AnswerInTransit()
{
    std::shared_ptr<ThreadRecord>& record = CallingThreadsRecord();
    if (!record)
        record = std::make_shared<ThreadRecord>();
    m_record = record;
    m_record->Sent();
}

AnswerInTransit::~AnswerInTransit()
{
    if (m_record)
        m_record->Arrived();
}

AnswerInTransit::AnswerInTransit(AnswerInTransit&& other) noexcept : m_record(std::move(other.m_record)) {}

void AnswerInTransit::WaitForCallingThreadsAnswers()
{
    if (const std::shared_ptr<ThreadRecord>& record = CallingThreadsRecord())
        record->WaitForAll();
}
