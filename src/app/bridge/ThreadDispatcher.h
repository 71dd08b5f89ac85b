#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/threads/ZCallback.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class BatchedPoster;
class QThread;
class RequestReplyGuard;
class WinThreadWithMessageQueue;
class ZTimer;
struct ZTimerElapsedEventArgs;

namespace ThreadDispatcherError {
enum Enum {
    Success = 0,
    InvalidRequest = 2,  // the text is not a request
    Rejected = 7,        // shutting down, unknown object, or no thread to run on
};
}

// A handler's entry: the request, and the out-callback it answers through once.
using HandlerEntry = void (*)(const JSONRPCRequest& request, HandlerCallback out);

struct HandlerInfo {
    std::string name;
    bool runOnDataEngineThread = false;
    HandlerEntry entry = nullptr;
};

// The back end's front door. Lives on the back-end thread: reads each request
// text of the page, hands it to its handler on the data-engine thread or on a
// pooled worker, and brings each answer back to the back-end thread for the
// reply callback. Requests for the data-engine thread and the answers travel
// in batches (BatchedPoster), so a burst wakes each thread once. A handler's
// thread does not wait for its answer to be delivered; its later scripts
// wait for it instead (AnswerInTransit), so the page still sees them after
// the answer. Every request handed over gets
// exactly one answer: a
// handler that throws, or lets its out-callback go without answering, is
// answered with a null result. At shut-down it drains the requests in flight.
class ThreadDispatcher : public ZEventHandlerHost {
public:
    // Pooled workers never exceed this; later pooled requests wait for one,
    // in arrival order, and count as in flight meanwhile.
    static constexpr int kMaximumPooledThreads = 32;
    static constexpr std::chrono::milliseconds kDefaultDrainTimeLimit{10000};

    // Registers the nine handlers of the page's objects.
    ThreadDispatcher();
    // Stops the idle workers; a worker still busy is left alone (logged).
    ~ThreadDispatcher() override;
    ThreadDispatcher(const ThreadDispatcher&) = delete;
    ThreadDispatcher& operator=(const ThreadDispatcher&) = delete;

    // The process-wide dispatcher; the shell sets and clears it on the
    // back-end thread.
    static ThreadDispatcher* Instance();
    static void SetInstance(ThreadDispatcher* dispatcher);

    // Adds the handler, or replaces the flag and entry of one of that name.
    void RegisterHandler(const std::string& name, bool runOnDataEngineThread, HandlerEntry entry);

    // Receives every answer on the back-end thread; replaces the one before.
    void SetReplyCallback(HandlerCallback callback);

    // Back-end thread. Parses, looks up, records and posts; no handler work.
    ThreadDispatcherError::Enum _DispatchRequest(std::string_view requestText);

    // Back-end thread: refuses new requests from now on and calls drained,
    // once, when no request is in flight any more, or when the time limit
    // passed with some still in flight (each logged; DrainTimedOut tells).
    void BeginShutdown(ZCallback&& drained);
    bool IsShuttingDown() const { return m_shuttingDown; }
    bool DrainTimedOut() const { return m_drainTimedOut; }
    void SetDrainTimeLimit(std::chrono::milliseconds limit) { m_drainTimeLimit = limit; }

    int RequestsInFlight() const;
    int IdleThreadCount() const;

private:
    struct InFlight {
        std::string requestId;
        std::string object;
        // The pooled worker serving it; null for the data-engine thread and
        // while the request waits for a worker.
        std::unique_ptr<WinThreadWithMessageQueue> worker;
    };
    struct WaitingRequest {
        std::uint64_t sequence;
        ZCallback work;
    };
    class CompletionTarget;
    struct RequestAnswer;

    void OnRequestCompleted(std::uint64_t sequence, HandlerArgs& payload);
    void OnShutdownTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void FinishDrain();

    // Under m_threadsMutex: the batches of requests for the data-engine
    // thread, made again when that thread changed or refused a batch.
    BatchedPoster& EngineWork(WinThreadWithMessageQueue& engine);
    // Under m_threadsMutex: an idle worker, a new one below the cap, or null.
    std::unique_ptr<WinThreadWithMessageQueue> TakeWorker();
    // The request's work item; guard is the one its answers pass.
    ZCallback MakeWork(HandlerEntry entry, JSONRPCRequest request, std::uint64_t sequence,
                       std::shared_ptr<RequestReplyGuard>& guard);

    static std::atomic<ThreadDispatcher*> s_instance;

    // The thread the dispatcher was made on, which dispatches and receives
    // the answers, and the carrier of answers from other threads to it.
    QThread* const m_backEndThread;
    const std::shared_ptr<BatchedPoster> m_answers;
    HandlerCallback m_replyCallback;
    std::mutex m_drainedMutex;
    ZCallback m_drained;
    std::unique_ptr<ZTimer> m_drainTimer;
    std::chrono::steady_clock::time_point m_drainStart;
    std::chrono::milliseconds m_drainTimeLimit = kDefaultDrainTimeLimit;
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<bool> m_drainTimedOut{false};

    mutable std::mutex m_handlersMutex;
    std::unordered_map<std::string, HandlerInfo> m_handlers;

    mutable std::mutex m_threadsMutex;
    std::deque<std::unique_ptr<WinThreadWithMessageQueue>> m_idleThreads;
    std::map<std::uint64_t, InFlight> m_inFlight;
    std::deque<WaitingRequest> m_waiting;
    std::shared_ptr<BatchedPoster> m_engineWork;
    int m_pooledThreadCount = 0;
    std::uint64_t m_nextSequence = 1;
};
