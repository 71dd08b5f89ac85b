#include "data/calculated/ZCalculationThread.h"

#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZThreadCompletionCallback.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/calculated/ICalculationThreadOwner.h"
#include "data/calculator/evaluation/EvaluationContext.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <utility>

namespace {

bool IsEvaluatedKind(qint32 kind)
{
    return kind == ZCalculationWorkOrder::AppendRows || kind == ZCalculationWorkOrder::RowsChanged ||
           kind == ZCalculationWorkOrder::RecomputeRows;
}

}  // namespace

ZCalculationThread::ZCalculationThread(bool synchronous, ICalculationThreadOwner* owner)
    : m_synchronous(synchronous), m_owner(owner)
{
    using Target = ZCallbackWithOutput1<ZCalculationThread, ZCalculationThread, ZThreadCompletionArgs>;
    m_completion.Reset(std::make_unique<ZThreadCompletionCallback<ZThreadCompletionArgs>>(
        std::make_unique<Target>(this, &ZCalculationThread::OnOrderDone), false));
}

ZCalculationThread::~ZCalculationThread()
{
    {
        std::scoped_lock lock(m_runningMutex);
        m_running = false;
    }
    {
        std::scoped_lock lock(m_queueMutex);
        m_stopRequested = true;
        m_workArrived.notify_all();
    }
    // The worker reads the bundle, the formula and the data set: none of them
    // may go before it has ended, so a row past the time limit is waited for.
    if (!Join(StopWaitMilliseconds)) {
        qWarning() << "ZCalculationThread::~ZCalculationThread: the worker outlived the stop wait; waiting for it";
        Join();
    }
    ClearLists();
    // A completion still queued for this thread runs nothing from now on.
    m_completion.Reset();
}

bool ZCalculationThread::Start(ZCalculationSupport::ICalculationExpression* expression, ZData::IDataBundle* bundle,
                               const QVector<ZDataValue>& scratch, ZDataSet* dataSet)
{
    if (IsRunning())
        return false;
    // A worker that has just decided to end may still be returning.
    Join();
    m_expression = expression;
    m_bundle = bundle;
    m_scratch = scratch;
    m_dataSet = dataSet;
    m_dataSetId = dataSet != nullptr ? dataSet->GetDataSetID() : QUuid();
    m_stopRequested = false;
    if (!m_synchronous)
        Launch();
    return true;
}

bool ZCalculationThread::Stop()
{
    {
        std::scoped_lock lock(m_runningMutex);
        m_running = false;
    }
    {
        std::scoped_lock lock(m_queueMutex);
        m_stopRequested = true;
        m_workArrived.notify_all();
    }
    const bool ended = Join(StopWaitMilliseconds);
    ClearLists();
    m_writtenSinceStop = false;
    // The dropped orders will never be written back.
    if (ended)
        ClearBusyFlag();
    return ended;
}

bool ZCalculationThread::IsRunning() const
{
    std::scoped_lock lock(m_runningMutex);
    return m_running;
}

void ZCalculationThread::Launch()
{
    {
        std::scoped_lock lock(m_runningMutex);
        m_running = true;
    }
    start(QThread::InheritPriority);
}

// Merging rules, with L the last queued order and N the new one (all
// comparisons unsigned): N before L joins it when it overlaps L or ends just
// before it; N from L's start on joins when it continues L or reaches past
// its end. Orders of kind 4 never merge, and no merged order grows past
// MaximumRows (N before L included, so no order is ever longer).
bool ZCalculationThread::Absorb(ZCalculationWorkOrder& last, const ZCalculationWorkOrder& next)
{
    if (next.kind != last.kind || next.kind == ZCalculationWorkOrder::DeleteRows)
        return false;
    if (next.start < last.start) {
        const quint32 end = std::max(last.end, next.end);
        const bool joins = next.end >= last.start || next.end == last.start - 1;
        if (!joins || end - next.start >= ZCalculationWorkOrder::MaximumRows)
            return false;
        last.start = next.start;
        last.end = end;
    } else {
        const bool continues = last.end < next.start && next.start == last.end + 1;
        const bool reachesPast = last.end >= next.start && last.end < next.end;
        if (!(continues || reachesPast) || next.end == 0 ||
            next.end - last.start >= ZCalculationWorkOrder::MaximumRows)
            return false;
        last.end = next.end;
    }
    if (next.live)
        last.live = true;
    return true;
}

void ZCalculationThread::QueueOrder(int kind, unsigned start, unsigned end, bool live, bool rowIndexed)
{
    ZCalculationWorkOrder order;
    order.live = live;
    order.rowIndexed = rowIndexed;
    order.kind = kind;
    order.start = start;
    order.end = end;
    if (m_synchronous) {
        if (Compute(order, false) == Outcome::Finished && m_dataSet != nullptr)
            WriteBack(order);
        RunAfterWriteBackIfDone();
        return;
    }
    {
        std::scoped_lock lock(m_queueMutex);
        if (m_pending.empty() || !Absorb(m_pending.back(), order))
            m_pending.push_back(std::move(order));
        m_workArrived.notify_all();
    }
    // The worker may have ended between the owner's Start and this order;
    // the order must not wait for the next change.
    if (m_expression != nullptr && !StopRequested() && !IsRunning()) {
        Join();
        Launch();
    }
}

QVector<ZCalculationThread::QueuedRange> ZCalculationThread::GetQueuedRanges() const
{
    std::scoped_lock lock(m_queueMutex);
    QVector<QueuedRange> ranges;
    ranges.reserve(static_cast<int>(m_pending.size()));
    for (const ZCalculationWorkOrder& order : m_pending)
        ranges.append({order.kind, order.start, order.end, order.live});
    return ranges;
}

void ZCalculationThread::Work()
{
    for (;;) {
        if (TakeNextOrder(m_current)) {
            if (Compute(m_current, true) == Outcome::Finished) {
                Finish(std::move(m_current));
            } else {
                std::scoped_lock lock(m_queueMutex);
                m_computing = false;
            }
        } else {
            {
                std::unique_lock lock(m_queueMutex);
                m_workArrived.wait_for(lock, std::chrono::milliseconds(IdleMilliseconds),
                                       [this] { return !m_pending.empty() || StopRequested(); });
            }
            if (!StopRequested() && EndWhenIdle())
                return;
        }
        if (StopRequested() || !IsRunning()) {
            EndWorker();
            return;
        }
    }
}

bool ZCalculationThread::TakeNextOrder(ZCalculationWorkOrder& order)
{
    std::scoped_lock lock(m_queueMutex);
    if (m_pending.empty())
        return false;
    order = std::move(m_pending.front());
    m_pending.pop_front();
    m_computing = true;
    return true;
}

bool ZCalculationThread::EndWhenIdle()
{
    if (AnyInputBeingFilled())
        return false;
    // Decided under the queue mutex, so an order queued meanwhile either is
    // seen here or finds the worker ended and launches it again.
    std::scoped_lock lock(m_queueMutex);
    if (!m_pending.empty())
        return false;
    // Rows computed but not yet written back keep the output busy; the
    // write-back of the last of them clears it.
    std::scoped_lock done(m_doneMutex);
    {
        std::scoped_lock running(m_runningMutex);
        m_running = false;
    }
    if (m_unwrittenOrders == 0)
        ClearBusyFlag();
    return true;
}

bool ZCalculationThread::AnyInputBeingFilled() const
{
    if (m_bundle == nullptr)
        return false;
    const int count = m_bundle->GetInputCount();
    for (int i = 0; i < count; ++i) {
        ZData::IDataRead* upstream = m_bundle->GetInputUpstream(i);
        ZData::IDataInfo* info = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
        if (info == nullptr)
            continue;
        if (info->IsLive())
            return true;
        auto* dataSet = dynamic_cast<ZDataSet*>(info);
        if (dataSet != nullptr && dataSet->IsCalculationBusy())
            return true;
    }
    return false;
}

void ZCalculationThread::EndWorker()
{
    std::scoped_lock done(m_doneMutex);
    {
        std::scoped_lock lock(m_runningMutex);
        m_running = false;
    }
    if (m_unwrittenOrders == 0)
        ClearBusyFlag();
}

void ZCalculationThread::ClearBusyFlag()
{
    if (m_dataSet != nullptr)
        m_dataSet->SetCalculationBusy(false);
}

ZCalculationThread::Outcome ZCalculationThread::Compute(ZCalculationWorkOrder& order, bool stoppable)
{
    if (IsEvaluatedKind(order.kind))
        return EvaluateRows(order, stoppable);
    if (order.kind == ZCalculationWorkOrder::DeleteRows || order.kind == ZCalculationWorkOrder::CommitPendingRows)
        return Outcome::Finished;
    return Outcome::Dropped;
}

ZCalculationThread::Outcome ZCalculationThread::EvaluateRows(ZCalculationWorkOrder& order, bool stoppable)
{
    if (order.end < order.start || m_expression == nullptr)
        return Outcome::Finished;
    const int rows = static_cast<int>(order.end - order.start + 1);
    order.independentValues.reserve(rows);
    order.dependentValues.reserve(rows);
    std::array<EvaluationResult, BlockRows> answers;
    for (quint64 row = order.start;;) {
        const int count = static_cast<int>(std::min<quint64>(BlockRows, order.end - row + 1));
        const int answered = m_expression->EvaluateRows(m_dataSetId, static_cast<int>(row), count, m_bundle,
                                                        &m_scratch, order.rowIndexed, answers.data(),
                                                        &m_stopRequested);
        for (int i = 0; i < answered; ++i) {
            if (!TakeAnswer(order, answers[static_cast<std::size_t>(i)]))
                return Outcome::Finished;
        }
        if (stoppable && StopRequested())
            return Outcome::Dropped;
        row += static_cast<quint64>(answered);
        if (answered <= 0 || row > order.end)
            return Outcome::Finished;
    }
}

bool ZCalculationThread::TakeAnswer(ZCalculationWorkOrder& order, const EvaluationResult& answer)
{
    if (answer.status == Ok) {
        order.independentValues.append(answer.independentValue);
        order.dependentValues.append(answer.value);
    } else if (answer.status == SingleValue) {
        if (order.dependentValues.isEmpty()) {
            order.independentValues.append(answer.independentValue);
            order.dependentValues.append(answer.value);
        } else {
            order.independentValues[0] = answer.independentValue;
            order.dependentValues[0] = answer.value;
        }
        order.replaceFromStart = true;
    }
    // An answer above SingleValue ends the order.
    return answer.status <= SingleValue;
}

void ZCalculationThread::Finish(ZCalculationWorkOrder&& order)
{
    {
        std::scoped_lock lock(m_doneMutex);
        m_done.push_back(std::move(order));
        ++m_unwrittenOrders;
    }
    // Only now: whoever sees the order no longer computed sees it unwritten.
    {
        std::scoped_lock lock(m_queueMutex);
        m_computing = false;
    }
    m_completion.Invoke(ZThreadCompletionArgs());
}

void ZCalculationThread::OnOrderDone(ZThreadCompletionArgs)
{
    ZCalculationWorkOrder order;
    {
        std::scoped_lock lock(m_doneMutex);
        if (m_done.empty())
            return;
        order = std::move(m_done.front());
        m_done.pop_front();
    }
    WriteBack(order);
    bool lastWritten = false;
    {
        std::scoped_lock lock(m_doneMutex);
        lastWritten = m_unwrittenOrders > 0 && --m_unwrittenOrders == 0;
    }
    // A worker that ended meanwhile left the flag to this write-back.
    if (lastWritten && !IsRunning())
        ClearBusyFlag();
    RunAfterWriteBackIfDone();
}

void ZCalculationThread::WhenAllWrittenBack(std::function<void()> call)
{
    m_afterWriteBack = std::move(call);
    if (m_writtenSinceStop)
        RunAfterWriteBackIfDone();
}

bool ZCalculationThread::AllWrittenBack() const
{
    // Each mutex alone: an order no longer computed was counted unwritten
    // before (see Finish), and nothing is queued meanwhile, because orders
    // are queued on this thread.
    {
        std::scoped_lock lock(m_queueMutex);
        if (!m_pending.empty() || m_computing)
            return false;
    }
    std::scoped_lock lock(m_doneMutex);
    return m_unwrittenOrders == 0;
}

void ZCalculationThread::RunAfterWriteBackIfDone()
{
    if (!m_afterWriteBack || !AllWrittenBack())
        return;
    const std::function<void()> call = std::move(m_afterWriteBack);
    m_afterWriteBack = nullptr;
    call();
}

void ZCalculationThread::WriteBack(ZCalculationWorkOrder& order)
{
    m_writingLive = order.live;
    Apply(order);
    m_writingLive = false;
    m_writtenSinceStop = true;
    if (m_owner != nullptr && m_owner->OnWorkOrderCompleted(m_bundle, m_dataSet, order.start, order.end))
        m_owner = nullptr;
}

void ZCalculationThread::Apply(ZCalculationWorkOrder& order)
{
    if (m_dataSet == nullptr)
        return;
    ZDataResultCode result = ZDataResultCode::NoError;
    if (order.kind == ZCalculationWorkOrder::DeleteRows) {
        QUuid transaction;
        result = m_dataSet->DeleteBlock(transaction, order.start, order.end, false, true);
    } else if (order.kind == ZCalculationWorkOrder::CommitPendingRows) {
        m_dataSet->CommitPendingValues();
    } else if (!order.dependentValues.isEmpty()) {
        // A value standing for the whole column is the only value left.
        const unsigned from = order.replaceFromStart ? 0u : order.start;
        result = m_dataSet->WriteValues(from, order.independentValues, order.dependentValues,
                                        order.replaceFromStart, true);
    }
    if (result != ZDataResultCode::NoError)
        qWarning() << "ZCalculationThread::WriteBack: order of kind" << order.kind << "rows" << order.start << "to"
                   << order.end << "not written, result" << static_cast<int>(result);
}

void ZCalculationThread::ClearLists()
{
    {
        std::scoped_lock lock(m_queueMutex);
        m_pending.clear();
        m_computing = false;
    }
    std::scoped_lock lock(m_doneMutex);
    m_done.clear();
    m_unwrittenOrders = 0;
}
