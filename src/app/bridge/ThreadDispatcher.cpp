/*
 * Routes each request to its handler's thread and brings the answer back to the back-end thread.
 * _DispatchRequest parses the text, finds the handler, records the request in m_inFlight under a
 * sequence number and posts it to the data-engine thread or a pooled worker, or parks it in
 * m_waiting when the pool is full. The answer comes through a CompletionTarget to
 * OnRequestCompleted, which drops the record, passes the freed worker on and calls the reply
 * callback. m_threadsMutex guards the records, the pool and the waiting requests. BeginShutdown
 * then polls the records until none is left or the time limit passes.
 */
#include "app/bridge/ThreadDispatcher.h"

#include "app/bridge/AnswerInTransit.h"
#include "app/bridge/BatchedPoster.h"
#include "app/bridge/ApplicationService.h"
#include "app/bridge/GuardedRequestWork.h"
#include "app/bridge/WindowsService.h"
#include "app/bridge/files/FileHandler.h"
#include "app/bridge/firmware/FirmwareUpdaterHandler.h"
#include "app/bridge/transfers/FileTransferHandler.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/handler/DataEngineHandler.h"
#include "app/engine/meltingpoint/MeltingpointModuleHandler.h"
#include "app/engine/sensorhandler/SensorHandler.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/events/ZDelegate.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/ZTimer.h"

#include <QtCore/QThread>
#include <QtCore/QtGlobal>

std::atomic<ThreadDispatcher*> ThreadDispatcher::s_instance{nullptr};

// Hands an answer to the dispatcher with the sequence number of its request.
// On another thread it posts the answer to the back-end thread and returns:
// the answering thread goes on at once, and only its next script waits for
// the answer to arrive (AnswerInTransit). It keeps its own hold on the
// poster, so an answer given after the dispatcher went is dropped.
class ThreadDispatcher::CompletionTarget : public ICallbackWithOutput<HandlerArgs> {
public:
    // Copies the poster and the thread pointer out of the dispatcher, so that Invoke on another
    // thread never has to read the dispatcher itself.
    CompletionTarget(ThreadDispatcher* dispatcher, std::uint64_t sequence)
        : m_dispatcher(dispatcher),
          m_sequence(sequence),
          m_answers(dispatcher->m_answers),
          m_backEndThread(dispatcher->m_backEndThread)
    {
    }

    void Invoke(HandlerArgs payload) override
    {
        if (QThread::currentThread() == m_backEndThread) {
            m_dispatcher->OnRequestCompleted(m_sequence, payload);
            return;
        }
        // The raw dispatcher pointer is used only when the posted item runs, and the destructor
        // closes the poster before anything else goes. The AnswerInTransit is held by the item, so
        // it lives until the item is destroyed, whether it was run or dropped.
        auto deliver = [dispatcher = m_dispatcher, sequence = m_sequence, payload = std::move(payload),
                        transit = AnswerInTransit()]() mutable { dispatcher->OnRequestCompleted(sequence, payload); };
        m_answers->Post(ZCallback(std::make_unique<ZCallbackLambda<decltype(deliver)>>(std::move(deliver))));
    }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        // The copy keeps the sequence number, so an answer through a clone completes the same
        // request.
        return std::make_unique<CompletionTarget>(*this);
    }

private:
    ThreadDispatcher* m_dispatcher;
    std::uint64_t m_sequence;
    std::shared_ptr<BatchedPoster> m_answers;
    QThread* m_backEndThread;
};

// A request's guard and the completion it answers through, made in one
// allocation; the completion is declared first, so it outlives the guard.
struct ThreadDispatcher::RequestAnswer {
    RequestAnswer(ThreadDispatcher* dispatcher, std::uint64_t sequence, std::string requestId)
        : completion(dispatcher, sequence), guard(std::move(requestId), completion)
    {
    }

    CompletionTarget completion;
    RequestReplyGuard guard;
};

namespace {

using DrainTimerDelegate = ZTwoArgDelegate<ThreadDispatcher, ThreadDispatcher, ZTimer&, ZTimerElapsedEventArgs&>;

}  // namespace

// Has to run on the thread that will dispatch, because that thread and its queue are taken here as
// the destination of the answers.
ThreadDispatcher::ThreadDispatcher()
    : m_backEndThread(QThread::currentThread()),
      m_answers(BatchedPoster::Create(WinThreadWithMessageQueue::CurrentThreadQueue())),
      m_drainTimer(std::make_unique<ZTimer>(false))
{
    if (m_answers->GetQueue() == nullptr)
        qWarning("ThreadDispatcher::ThreadDispatcher: Error, the back-end thread has no queue; answers from other "
                 "threads are not delivered");
    // The flag chooses the thread: true sends the object's requests to the data-engine thread,
    // false takes a pooled worker for each request, so two requests to the same pooled handler can
    // run at the same time.
    RegisterHandler("DataEngineHandler", true, &DataEngineHandler::OnDispatch);
    RegisterHandler("FileHandler", false, &FileHandler::OnDispatch);
    RegisterHandler("FileTransferHandler", false, &FileTransferHandler::OnDispatch);
    RegisterHandler("FirmwareUpdaterHandler", false, &FirmwareUpdaterHandler::OnDispatch);
    RegisterHandler("SensorHandler", true, &SensorHandler::dohandle);
    RegisterHandler("ViewModelHandler", true, &ViewModelHandler::OnDispatch);
    RegisterHandler("ApplicationService", false, &ApplicationService::handle);
    RegisterHandler("MeltingpointModuleHandler", true, &MeltingpointModuleHandler::OnDispatch);
    RegisterHandler("WindowsService", false, &WindowsService::handle);
}

// Closes both posters before the records go, then ends the idle workers. Requests without a
// worker, on the data-engine thread or still waiting, are not logged.
ThreadDispatcher::~ThreadDispatcher()
{
    // Answers still on their way to this dispatcher are dropped.
    m_answers->Close();
    if (m_engineWork)
        m_engineWork->Close();
    std::scoped_lock lock(m_threadsMutex);
    // Deleting a queue quits its thread and waits for it; idle ones end at once.
    m_idleThreads.clear();
    for (auto& [sequence, request] : m_inFlight) {
        if (request.worker) {
            qWarning("ThreadDispatcher::~ThreadDispatcher: request %s of %s is still running; its worker is left",
                     request.requestId.c_str(), request.object.c_str());
            // Deleting the worker would wait for a handler that may not return, so its ownership
            // is given up and the thread is left to run.
            static_cast<void>(request.worker.release());
        }
    }
}

ThreadDispatcher* ThreadDispatcher::Instance()
{
    return s_instance;
}

void ThreadDispatcher::SetInstance(ThreadDispatcher* dispatcher)
{
    s_instance = dispatcher;
}

void ThreadDispatcher::RegisterHandler(const std::string& name, bool runOnDataEngineThread, HandlerEntry entry)
{
    std::scoped_lock lock(m_handlersMutex);
    // A request dispatched earlier has already copied the old entry; a replacement counts for
    // later requests only.
    m_handlers[name] = HandlerInfo{name, runOnDataEngineThread, entry};
}

void ThreadDispatcher::SetReplyCallback(HandlerCallback callback)
{
    m_replyCallback = std::move(callback);
}

// Reuses the worker that has been idle longest before starting a new one. With 30 busy and 2 idle
// no thread is started; with all 32 busy the result is null and the caller has to queue the
// request.
std::unique_ptr<WinThreadWithMessageQueue> ThreadDispatcher::TakeWorker()
{
    if (!m_idleThreads.empty()) {
        std::unique_ptr<WinThreadWithMessageQueue> worker = std::move(m_idleThreads.front());
        m_idleThreads.pop_front();
        return worker;
    }
    if (m_pooledThreadCount >= kMaximumPooledThreads)
        return nullptr;
    auto worker = std::make_unique<WinThreadWithMessageQueue>();
    worker->GetQueue()->Start(QThread::InheritPriority);
    // Counts idle and busy workers together, so taking or returning one leaves it unchanged.
    ++m_pooledThreadCount;
    return worker;
}

ZCallback ThreadDispatcher::MakeWork(HandlerEntry entry, JSONRPCRequest request, std::uint64_t sequence,
                                     std::shared_ptr<RequestReplyGuard>& guard)
{
    // The id is copied here, before the request is moved into the work item below.
    const auto answer = std::make_shared<RequestAnswer>(this, sequence, request.requestId);
    // This pointer shares ownership of the whole RequestAnswer while pointing at its guard, so the
    // completion stays alive as long as anyone holds the guard.
    guard = std::shared_ptr<RequestReplyGuard>(answer, &answer->guard);
    return ZCallback(std::make_unique<GuardedRequestWork>(entry, std::move(request), guard));
}

// The reference is good only while m_threadsMutex is held, as a later call may replace the poster.
BatchedPoster& ThreadDispatcher::EngineWork(WinThreadWithMessageQueue& engine)
{
    // A closed poster refused a run of a thread that was stopping; a queue
    // made since may sit at the same address.
    if (!m_engineWork || m_engineWork->GetQueue() != engine.GetQueue() || m_engineWork->IsClosed())
        m_engineWork = BatchedPoster::Create(engine.GetQueue(), m_answers);
    return *m_engineWork;
}

// Every check that can refuse a request outright comes before the record is made, so those returns
// have nothing to undo. Success means accepted: the request may still be waiting for a worker.
ThreadDispatcherError::Enum ThreadDispatcher::_DispatchRequest(std::string_view requestText)
{
    if (m_shuttingDown)
        return ThreadDispatcherError::Rejected;
    JSONRPCRequest request;
    if (!ReadJSONRPCRequest(requestText, request))
        return ThreadDispatcherError::InvalidRequest;

    HandlerEntry handlerEntry = nullptr;
    bool runOnDataEngineThread = false;
    {
        // The entry and flag are copied out and this lock ends with the block, so the two mutexes
        // are never held together.
        std::scoped_lock lock(m_handlersMutex);
        const auto found = m_handlers.find(request.object);
        if (found == m_handlers.end()) {
            qWarning("ThreadDispatcher::DispatchRequest, unknown object name, %s", request.object.c_str());
            return ThreadDispatcherError::Rejected;
        }
        handlerEntry = found->second.entry;
        runOnDataEngineThread = found->second.runOnDataEngineThread;
    }

    WinThreadWithMessageQueue* engine = nullptr;
    if (runOnDataEngineThread) {
        engine = DataEngineController::GetDataEngineThread();
        if (engine == nullptr) {
            qWarning("ThreadDispatcher::DispatchRequest: no worker thread found");
            return ThreadDispatcherError::Rejected;
        }
    }

    // Declared before the lock, so it is let go after the lock: the last
    // hold on it may answer, and the answer takes the lock.
    std::shared_ptr<RequestReplyGuard> guard;
    std::scoped_lock lock(m_threadsMutex);
    // Records are keyed by this number and not by the page's request id, so two requests with the
    // same id stay apart.
    const std::uint64_t sequence = m_nextSequence++;
    // Takes copies of the id and object name, since the next line moves the request away.
    InFlight entry{request.requestId, request.object, nullptr};
    ZCallback work = MakeWork(handlerEntry, std::move(request), sequence, guard);

    WinThreadWithMessageQueue* target = engine;
    if (target == nullptr) {
        entry.worker = TakeWorker();
        target = entry.worker.get();
    }
    // The record is in place before the work is posted, so the answer can find it. Moving the
    // entry does not move the thread object, and target stays valid.
    m_inFlight.emplace(sequence, std::move(entry));
    if (target == nullptr) {
        // Every pooled worker is busy: the first to answer takes it.
        m_waiting.push_back(WaitingRequest{sequence, std::move(work)});
        return ThreadDispatcherError::Success;
    }
    if (!(target == engine ? EngineWork(*engine).Post(std::move(work)) : target->PostWork(std::move(work)))) {
        // The thread is stopping: the work item went unrun, no answer is owed.
        guard->Withdraw();
        // A refused worker is destroyed with its record just below; lowering the count lets
        // TakeWorker start another in its place.
        if (target != engine)
            --m_pooledThreadCount;
        m_inFlight.erase(sequence);
        qWarning("ThreadDispatcher::DispatchRequest: no worker thread found");
        return ThreadDispatcherError::Rejected;
    }
    return ThreadDispatcherError::Success;
}

// Runs on the back-end thread for each answer. An answer without a record still reaches the reply
// callback.
void ThreadDispatcher::OnRequestCompleted(std::uint64_t sequence, HandlerArgs& payload)
{
    {
        std::scoped_lock lock(m_threadsMutex);
        const auto found = m_inFlight.find(sequence);
        if (found != m_inFlight.end()) {
            std::unique_ptr<WinThreadWithMessageQueue> worker = std::move(found->second.worker);
            m_inFlight.erase(found);
            if (worker) {
                // Only the answer of a pooled request frees a worker. With 32 busy and requests 33
                // and 34 waiting, the first such answer gives its worker to 33, and 34 moves to
                // the front.
                if (!m_waiting.empty()) {
                    WaitingRequest next = std::move(m_waiting.front());
                    m_waiting.pop_front();
                    WinThreadWithMessageQueue* nextWorker = worker.get();
                    // A waiting request was recorded with a null worker before it was queued, so
                    // at() finds it; from here on its record owns the worker.
                    m_inFlight.at(next.sequence).worker = std::move(worker);
                    nextWorker->PostWork(std::move(next.work));
                } else {
                    // Idle means that the request was answered; the handler may still be returning
                    // on that thread.
                    m_idleThreads.push_back(std::move(worker));
                }
            }
        }
    }
    // Called after the lock is let go, so the callback may dispatch another request without
    // blocking on m_threadsMutex.
    m_replyCallback.Invoke(std::move(payload));
}

void ThreadDispatcher::BeginShutdown(ZCallback&& drained)
{
    {
        std::scoped_lock lock(m_drainedMutex);
        m_drained = std::move(drained);
    }
    // Set before the timer starts: with new requests refused, the records can only become fewer
    // while the drain polls them.
    m_shuttingDown = true;
    m_drainStart = std::chrono::steady_clock::now();
    m_drainTimer->Elapsed.AddHandler(DrainTimerDelegate(this, &ThreadDispatcher::OnShutdownTimer));
    // Polls every 5 ms. Even with nothing in flight, drained is called from a tick and not from
    // inside this call.
    m_drainTimer->QtTimer().setInterval(5);
    m_drainTimer->Start();
}

void ThreadDispatcher::OnShutdownTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    {
        std::scoped_lock lock(m_threadsMutex);
        if (!m_inFlight.empty()) {
            // Before the limit a tick with open requests just returns. Waiting requests count too,
            // and still get workers as others answer.
            if (std::chrono::steady_clock::now() - m_drainStart < m_drainTimeLimit)
                return;
            for (const auto& [sequence, request] : m_inFlight)
                qWarning("ThreadDispatcher::OnShutdownTimer: request %s of %s still in flight after %lld ms",
                         request.requestId.c_str(), request.object.c_str(),
                         static_cast<long long>(m_drainTimeLimit.count()));
            m_drainTimedOut = true;
        }
    }
    FinishDrain();
}

// Reached when the records are empty or the limit has passed, with m_threadsMutex already
// released.
void ThreadDispatcher::FinishDrain()
{
    // The timer is stopped and its handler removed before the callback runs, so no later tick can
    // finish the drain twice.
    m_drainTimer->Stop();
    m_drainTimer->Elapsed.RemoveHandler(DrainTimerDelegate(this, &ThreadDispatcher::OnShutdownTimer));
    ZCallback drained;
    {
        std::scoped_lock lock(m_drainedMutex);
        // Moved out under the lock and invoked after it, so the callback does not run with
        // m_drainedMutex held.
        drained = std::move(m_drained);
    }
    drained.Invoke();
}

int ThreadDispatcher::RequestsInFlight() const
{
    std::scoped_lock lock(m_threadsMutex);
    return static_cast<int>(m_inFlight.size());
}

int ThreadDispatcher::IdleThreadCount() const
{
    std::scoped_lock lock(m_threadsMutex);
    return static_cast<int>(m_idleThreads.size());
}
