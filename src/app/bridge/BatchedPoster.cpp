#include "app/bridge/BatchedPoster.h"

#include "core/threads/ZCallbackLambda.h"
#include "core/threads/_ThreadWithMessageQueueQT.h"

#include <QtCore/QtGlobal>

#include <exception>
#include <utility>

std::shared_ptr<BatchedPoster> BatchedPoster::Create(_ThreadWithMessageQueueQT* queue)
{
    return std::shared_ptr<BatchedPoster>(new BatchedPoster(queue));
}

bool BatchedPoster::Post(ZCallback&& work)
{
    ZCallback item(std::move(work));
    if (m_queue == nullptr)
        return false;
    {
        std::scoped_lock lock(m_mutex);
        if (m_closed)
            return false;
        m_waiting.push_back(std::move(item));
        if (m_waiting.size() > 1)
            return true;
    }
    auto run = [poster = shared_from_this()] { poster->RunBatch(); };
    if (m_queue->PostWork(ZCallback(std::make_unique<ZCallbackLambda<decltype(run)>>(std::move(run)))))
        return true;
    Close();
    return false;
}

void BatchedPoster::Close()
{
    // Destroyed after the lock is let go: unrun work may post elsewhere.
    std::vector<ZCallback> dropped;
    std::scoped_lock lock(m_mutex);
    m_closed = true;
    dropped.swap(m_waiting);
}

void BatchedPoster::RunBatch()
{
    std::vector<ZCallback> batch;
    {
        std::scoped_lock lock(m_mutex);
        batch.swap(m_waiting);
    }
    // One item's exception must not cost the others their run.
    for (ZCallback& work : batch) {
        try {
            work.Invoke();
        } catch (const std::exception& exception) {
            qWarning("Exception caught: %s", exception.what());
        }
    }
}
