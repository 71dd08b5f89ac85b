#pragma once

#include "core/threads/ZGuardedCompletionCallback.h"
#include "core/threads/ZJoinableThread.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "data/calculated/ZCalculationWorkOrder.h"
#include "data/calculator/evaluation/EvaluationResult.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class ICalculationThreadOwner;
class ZDataSet;

namespace ZCalculationSupport {
class ICalculationExpression;
}

namespace ZData {
class IDataBundle;
}

// The worker of one output data set of a calculated column. The column
// queues row ranges (work orders); the worker evaluates the formula over the
// bundle's aligned rows, order after order, and hands each finished order back
// to the thread that made this object, where the values are written into the
// data set and the owner is told. Adjacent ranges of one kind merge while
// they wait.
//
// A synchronous thread never starts a worker: each order is computed and
// written at once on the caller's thread.
//
// Made, started, stopped and destroyed on the data-engine thread. The worker
// reads only what Start handed it; the formula serialises its own row
// evaluations. The four mutexes are each held alone (the end decision takes
// the queue mutex, then the running one), and standard ones, so that
// ThreadSanitizer sees them.
class ZCalculationThread final : public ZJoinableThread {
public:
    // What Stop waits for at most.
    static constexpr unsigned long StopWaitMilliseconds = 5000;
    // How long an idle worker waits for work before it looks whether its
    // inputs are still being recorded or computed.
    static constexpr int IdleMilliseconds = 250;
    // Rows a worker asks the formula for at once; a stop is looked at
    // between such blocks (and by the formula after each row it leaves to
    // the slow path).
    static constexpr int BlockRows = 256;

    // A queued order as the queue holds it, without its values.
    struct QueuedRange {
        qint32 kind;
        quint32 start;
        quint32 end;
        bool live;

        bool operator==(const QueuedRange& other) const = default;
    };

    ZCalculationThread(bool synchronous, ICalculationThreadOwner* owner);
    // Ends the worker and waits until it has really ended, however long its
    // current row takes; a completion still queued for this thread is dropped.
    ~ZCalculationThread() override;
    ZCalculationThread(const ZCalculationThread&) = delete;
    ZCalculationThread& operator=(const ZCalculationThread&) = delete;

    // Takes the inputs and starts the worker; false, changing nothing, while
    // it runs. The scratch values stand for the formula's inputs that are no
    // bundle inputs.
    bool Start(ZCalculationSupport::ICalculationExpression* expression, ZData::IDataBundle* bundle,
               const QVector<ZDataValue>& scratch, ZDataSet* dataSet);
    // Asks the worker to end after its current row (a block of rows on plain
    // numbers at most), waits at most
    // StopWaitMilliseconds and empties both order lists; the wait's answer.
    // The order being computed is dropped unwritten.
    bool Stop();
    // Queues a range, merged into the last queued one where they touch (see
    // the .cpp); a synchronous thread computes and writes it at once.
    void QueueOrder(int kind, unsigned start, unsigned end, bool live, bool rowIndexed);

    bool IsRunning() const;
    bool IsSynchronous() const { return m_synchronous; }
    // True while the write-back of a live order runs.
    bool IsWritingLive() const { return m_writingLive; }
    ZDataSet* GetDataSet() const { return m_dataSet; }
    ZData::IDataBundle* GetBundle() const { return m_bundle; }
    // The orders waiting for the worker, oldest first.
    QVector<QueuedRange> GetQueuedRanges() const;
    // Runs call once on this (the data-engine) thread, after the write-back
    // of the last order: when no order is queued, computed or waiting to be
    // written. At once only when an order was written since the last stop
    // and none is left; otherwise at the next write-back that leaves none,
    // since the orders of a refresh may arrive after the call. A call already
    // waiting is replaced. A stop keeps it waiting for the orders queued after
    // it; destroying the thread drops it.
    void WhenAllWrittenBack(std::function<void()> call);
    bool IsAwaitingWriteBack() const { return static_cast<bool>(m_afterWriteBack); }

protected:
    void Work() override;

private:
    enum class Outcome { Finished, Dropped };

    // Merges next into last when they touch; false when next must be appended.
    static bool Absorb(ZCalculationWorkOrder& last, const ZCalculationWorkOrder& next);
    Outcome Compute(ZCalculationWorkOrder& order, bool stoppable);
    // Evaluates rows start..end into the order, a block of rows at a time;
    // Dropped once a stop was asked.
    Outcome EvaluateRows(ZCalculationWorkOrder& order, bool stoppable);
    // Puts one row's answer into the order; false when it ends the order.
    static bool TakeAnswer(ZCalculationWorkOrder& order, const EvaluationResult& answer);
    bool TakeNextOrder(ZCalculationWorkOrder& order);
    // Decides, after an idle wait, whether the worker ends; ends it then.
    bool EndWhenIdle();
    bool AnyInputBeingFilled() const;
    bool StopRequested() const { return m_stopRequested.load(); }
    void Finish(ZCalculationWorkOrder&& order);
    void OnOrderDone(ZThreadCompletionArgs args);
    void WriteBack(ZCalculationWorkOrder& order);
    void Apply(ZCalculationWorkOrder& order);
    void ClearBusyFlag();
    bool AllWrittenBack() const;
    void RunAfterWriteBackIfDone();
    void ClearLists();
    void EndWorker();
    void Launch();

    ZGuardedCompletionCallback<ZThreadCompletionArgs> m_completion;
    const bool m_synchronous;
    mutable std::mutex m_runningMutex;
    bool m_running = false;
    // Read by every row evaluation, so a long row ends early too.
    std::atomic<bool> m_stopRequested{false};
    mutable std::mutex m_queueMutex;
    std::condition_variable m_workArrived;
    std::deque<ZCalculationWorkOrder> m_pending;
    // An order taken from m_pending and not yet finished or dropped, under
    // m_queueMutex.
    bool m_computing = false;
    mutable std::mutex m_doneMutex;
    std::deque<ZCalculationWorkOrder> m_done;
    // Finished orders whose rows are not written back yet, under m_doneMutex.
    int m_unwrittenOrders = 0;
    // The worker's own; no lock.
    ZCalculationWorkOrder m_current;
    ICalculationThreadOwner* m_owner;
    ZCalculationSupport::ICalculationExpression* m_expression = nullptr;
    ZData::IDataBundle* m_bundle = nullptr;
    QVector<ZDataValue> m_scratch;
    ZDataSet* m_dataSet = nullptr;
    QUuid m_dataSetId;
    std::atomic<bool> m_writingLive{false};
    std::function<void()> m_afterWriteBack;
    // An order was written back since the last stop; data-engine thread.
    bool m_writtenSinceStop = false;
};
