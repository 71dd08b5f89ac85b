#include "app/bridge/BatchedPoster.h"

#include "core/threads/ZCallbackLambda.h"
#include "core/threads/_ThreadWithMessageQueueQT.h"

#include <QtCore/QtGlobal>

#include <exception>
#include <utility>

// The queue's item that runs a batch. Let go unrun (the queue ended first),
// it closes the poster, so the work waiting behind it is dropped rather than
// left waiting for a run that never comes.
class BatchedPoster::BatchRun : public ICallback {
public:
    explicit BatchRun(std::shared_ptr<BatchedPoster> poster) : m_poster(std::move(poster)) {}
    ~BatchRun() override
    {
        if (!m_ran)
            m_poster->Close();
    }
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    void Invoke() override
    {
        m_ran = true;
        m_poster->RunBatch();
    }
    bool Matches(const void*, const ZCallbackMemberKey& member) const override { return member.IsAt(this); }
    bool IsSameAs(const ICallback& other) const override
    {
        return other.Matches(nullptr, ZCallbackMemberKey::Of(*this));
    }

private:
    const std::shared_ptr<BatchedPoster> m_poster;
    bool m_ran = false;
};

std::shared_ptr<BatchedPoster> BatchedPoster::Create(_ThreadWithMessageQueueQT* queue,
                                                     std::shared_ptr<BatchedPoster> disposal)
{
    return std::shared_ptr<BatchedPoster>(new BatchedPoster(queue, std::move(disposal)));
}

bool BatchedPoster::Post(ZCallback&& work)
{
    std::unique_ptr<ICallback> item = work.Release();
    if (m_queue == nullptr)
        return false;
    {
        std::scoped_lock lock(m_mutex);
        // Refused work goes with the item, after the lock.
        if (m_closed)
            return false;
        m_waiting.push_back(std::move(item));
        if (m_waiting.size() > 1)
            return true;
    }
    if (m_queue->PostWork(ZCallback(std::make_unique<BatchRun>(shared_from_this()))))
        return true;
    Close();
    return false;
}

void BatchedPoster::Close()
{
    // Destroyed after the lock is let go: unrun work may post elsewhere.
    std::vector<std::unique_ptr<ICallback>> dropped;
    std::scoped_lock lock(m_mutex);
    m_closed = true;
    dropped.swap(m_waiting);
}

bool BatchedPoster::IsClosed() const
{
    std::scoped_lock lock(m_mutex);
    return m_closed;
}

void BatchedPoster::RunBatch()
{
    std::vector<std::unique_ptr<ICallback>> batch;
    {
        std::scoped_lock lock(m_mutex);
        batch.swap(m_waiting);
        // The next batch fills the vector an earlier one ran from, if any,
        // rather than growing a new one item by item.
        m_waiting.swap(m_spare);
    }
    for (std::unique_ptr<ICallback>& work : batch) {
        // One item's exception must not cost the others their run.
        try {
            if (work)
                work->Invoke();
        } catch (const std::exception& exception) {
            qWarning("Exception caught: %s", exception.what());
        }
        // Without a disposal poster an item goes as soon as it ran, while
        // its memory is still in this thread's cache.
        if (!m_disposal)
            work.reset();
    }
    if (m_disposal) {
        Dispose(std::move(batch));
        return;
    }
    batch.clear();
    std::scoped_lock lock(m_mutex);
    if (m_spare.capacity() < batch.capacity())
        m_spare.swap(batch);
}

void BatchedPoster::Dispose(std::vector<std::unique_ptr<ICallback>>&& batch)
{
    auto destroy = [items = std::move(batch)] {};
    m_disposal->Post(ZCallback(std::make_unique<ZCallbackLambda<decltype(destroy)>>(std::move(destroy))));
}
