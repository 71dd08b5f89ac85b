#include "app/bridge/AnswerInTransit.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The answers one thread sent and those of them that arrived. Shared by the
// thread and its answers under way, since an answer may arrive after its
// thread ended.
class AnswerInTransit::ThreadRecord {
public:
    void Sent()
    {
        std::scoped_lock lock(m_mutex);
        ++m_sent;
    }

    void Arrived()
    {
        std::scoped_lock lock(m_mutex);
        ++m_arrived;
        if (m_arrived == m_sent)
            m_allArrived.notify_all();
    }

    void WaitForAll()
    {
        std::unique_lock lock(m_mutex);
        m_allArrived.wait(lock, [this] { return m_arrived == m_sent; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_allArrived;
    std::uint64_t m_sent = 0;
    std::uint64_t m_arrived = 0;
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
