#pragma once

#include "core/threads/ZCallback.h"

#include <memory>
#include <mutex>
#include <vector>

class _ThreadWithMessageQueueQT;

// Posts work to one queue thread in batches: the first item of a batch posts
// one run to the queue, which runs every item waiting by the time it starts,
// in the order posted; items posted meanwhile start the next batch. A burst
// of work thus costs the queue one hand-over and its thread one wake-up, not
// one per item. Work waiting when the poster is closed, or when the queue
// lets the run go unrun (which closes the poster), is destroyed unrun.
//
// Each item is destroyed as soon as it ran; or, with a disposal poster, the
// items of a batch are handed to it after the batch and destroyed on its
// thread: the thread that made them, so their memory is freed where it was
// allocated rather than across threads. The poster keeps its items out of
// their holders, so no holder's lock is taken under its own, and destroys
// them only with its lock let go: a callback's destructor may post again.
class BatchedPoster : public std::enable_shared_from_this<BatchedPoster> {
public:
    // A null queue takes no work.
    static std::shared_ptr<BatchedPoster> Create(_ThreadWithMessageQueueQT* queue,
                                                 std::shared_ptr<BatchedPoster> disposal = nullptr);

    _ThreadWithMessageQueueQT* GetQueue() const { return m_queue; }
    // Any thread. False, with the work destroyed unrun, when the poster is
    // closed or the queue refuses the batch's run.
    bool Post(ZCallback&& work);
    // Destroys the waiting work unrun; later work is refused.
    void Close();
    bool IsClosed() const;

private:
    class BatchRun;

    BatchedPoster(_ThreadWithMessageQueueQT* queue, std::shared_ptr<BatchedPoster> disposal)
        : m_queue(queue), m_disposal(std::move(disposal))
    {
    }
    void RunBatch();
    // Hands the batch's items to the disposal poster; when it refuses them
    // they are destroyed here.
    void Dispose(std::vector<std::unique_ptr<ICallback>>&& batch);

    _ThreadWithMessageQueueQT* const m_queue;
    const std::shared_ptr<BatchedPoster> m_disposal;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    std::vector<std::unique_ptr<ICallback>> m_waiting;
    // Empty, with room: the vector the last batch ran from, kept for the
    // batch after next. Never kept with a disposal poster, which takes it.
    std::vector<std::unique_ptr<ICallback>> m_spare;
    bool m_closed = false;
};
