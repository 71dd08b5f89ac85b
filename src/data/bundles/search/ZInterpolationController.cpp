/*
 * Sorts each request into one that is refused, one answered on the spot by a binary search, and
 * one queued to a worker thread. Worker answers come back through OnWorkerResult and join the
 * direct ones in RaiseResult. A request switches the idle deadline off, and its answer or a cancel
 * switches it on again. The queue and the worker are made together, and the pending request is
 * filled only after them.
 */
#include "data/bundles/search/ZInterpolationController.h"

#include "core/events/ZDelegate.h"
#include "core/threads/TickCount.h"
#include "core/threads/WinThreadWithMessageQueue.h"
#include "core/threads/ZCallbackLambda.h"
#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZTimer.h"
#include "data/bundles/search/ZInterpolationSearch.h"
#include "data/bundles/search/ZInterpolationWorker.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"

#include <QtCore/QThread>

#include <utility>

namespace {

using IdleTimerDelegate =
    ZTwoArgDelegate<ZInterpolationController, ZInterpolationController, ZTimer&, ZTimerElapsedEventArgs&>;
using ResultTarget = ZCallbackWithOutput1<ZInterpolationController, ZInterpolationController,
                                          InterpolationThreadCompletionArgs&>;

}  // namespace

ZInterpolationController::ZInterpolationController() : m_idleTimer(std::make_unique<ZTimer>(false))
{
    m_idleTimer->QtTimer().setInterval(IdleCheckIntervalMs);
    m_idleTimer->Elapsed.AddHandler(IdleTimerDelegate(this, &ZInterpolationController::OnIdleTimer));
    m_idleTimer->Start();
}

ZInterpolationController::~ZInterpolationController()
{
    m_pending.reset();
    m_idleTimer->Stop();
    m_idleTimer->Elapsed.RemoveHandler(IdleTimerDelegate(this, &ZInterpolationController::OnIdleTimer));
    if (m_worker == nullptr)
        return;
    m_worker->NextRequest();
    // With the completion gone, a late answer has no way into OnWorkerResult while the members are
    // being destroyed.
    m_worker->SetCompletion(nullptr);
    // The queue's destruction ends its thread and waits for it without a
    // time limit, so the worker is not freed under a running scan.
    m_queue.reset();
    m_worker.reset();
}

void ZInterpolationController::RequestInterpolation(int method, ZDataInput* dependentInput,
                                                    ZDataInput* independentInput, const ZDataValue& value)
{
    // The idle wait must not run out under a long scan; RaiseResult or Cancel starts it again.
    DisarmIdleDeadline();
    ZData::ZInterpolatedValuesResultArgs args;
    args.method = method;
    args.value = value;
    // The order of the checks decides the code: method 0 without inputs gives InvalidRequest, not
    // NoInput. Refusals are raised as results too, before this call returns.
    if (method == 0 || !ZInterpolation::IsUsable(value)) {
        args.resultCode = ZInterpolation::InvalidRequest;
    } else if (dependentInput == nullptr || !dependentInput->HasDataSetSource()) {
        args.resultCode = ZInterpolation::NoInput;
    } else if (independentInput == nullptr || !independentInput->HasDataSetSource() ||
               independentInput->HasOutput() || independentInput->GetDataInfo() == nullptr ||
               !independentInput->GetDataInfo()->AreDependentValuesAscending()) {
        // Data not known to ascend cannot be bisected and are scanned instead; a null independent
        // input comes this way too. Nothing is raised until the worker answers.
        PostToWorker(InterpolationParameters{method, dependentInput, independentInput, value});
        return;
    } else {
        ZInterpolation::Outcome outcome = ZInterpolation::SearchSorted(method, *independentInput, *dependentInput, value);
        args.resultCode = outcome.resultCode;
        args.values = std::move(outcome.values);
        args.hasSmallerIndependentValue = outcome.hasSmallerIndependentValue;
        args.hasLargerIndependentValue = outcome.hasLargerIndependentValue;
    }
    RaiseResult(args);
}

void ZInterpolationController::Cancel()
{
    m_pending.reset();
    if (m_worker != nullptr)
        m_worker->NextRequest();
    ArmIdleDeadline();
}

// An answer from the worker does not clear the pending request, so it is still found here until
// Cancel forgets it or the next worker request replaces it.
bool ZInterpolationController::GetPendingRequest(InterpolationParameters& out) const
{
    if (m_pending == nullptr)
        return false;
    out = *m_pending;
    return true;
}

void ZInterpolationController::StopReading(const ZDataInput& input)
{
    if (m_pending == nullptr || !m_pending->Names(&input))
        return;
    // Cancelling first lets a scan stop at its next block, so the wait does not last for all of
    // its rows. The worker exists here, since m_pending is filled only after EnsureWorker.
    Cancel();
    m_worker->WaitUntilIdle();
}

bool ZInterpolationController::IsScanning() const
{
    return m_worker != nullptr && m_worker->IsScanning();
}

void ZInterpolationController::OnIdleTimer(ZTimer&, ZTimerElapsedEventArgs&)
{
    if (!m_idleDeadline.has_value() || GetTickCountMs() < *m_idleDeadline)
        return;
    // Disarmed before the event is raised, so one deadline raises it once at most, and a deadline
    // armed by a handler is not wiped out afterwards.
    DisarmIdleDeadline();
    if (InterpolationIdle.HandlerCount() > 0)
        InterpolationIdle.Raise(*this);
}

void ZInterpolationController::EnsureWorker()
{
    // This one test covers the queue as well: both are made below and kept until the destructor.
    if (m_worker != nullptr)
        return;
    m_queue = std::make_unique<WinThreadWithMessageQueue>();
    m_queue->GetQueue()->Start(QThread::InheritPriority);
    m_worker = std::make_unique<ZInterpolationWorker>();
    m_worker->SetCompletion(std::make_unique<ZInterpolationWorker::Completion>(
        std::make_unique<ResultTarget>(this, &ZInterpolationController::OnWorkerResult), false));
}

void ZInterpolationController::PostToWorker(const InterpolationParameters& request)
{
    EnsureWorker();
    if (m_pending == nullptr)
        m_pending = std::make_unique<InterpolationParameters>(request);
    else
        *m_pending = request;
    // Numbering the request makes the older ones stale before it is queued.
    const std::uint64_t number = m_worker->NextRequest();
    // The work holds its own copy of the request, so a later change of m_pending cannot reach it.
    // The bare worker pointer stays valid because the destructor ends the queue before it frees
    // the worker.
    ZInterpolationWorker* worker = m_worker.get();
    auto work = [worker, request, number] { worker->Interpolate(request, number); };
    m_queue->PostWork(ZCallback(std::make_unique<ZCallbackLambda<decltype(work)>>(std::move(work))));
}

void ZInterpolationController::OnWorkerResult(InterpolationThreadCompletionArgs& result)
{
    ZData::ZInterpolatedValuesResultArgs args;
    args.resultCode = result.resultCode;
    args.values = result.values;
    args.method = result.method;
    args.value = result.value;
    args.fromWorker = true;
    args.hasSmallerIndependentValue = result.hasSmallerIndependentValue;
    args.hasLargerIndependentValue = result.hasLargerIndependentValue;
    RaiseResult(args);
}

void ZInterpolationController::RaiseResult(ZData::ZInterpolatedValuesResultArgs& args)
{
    if (InterpolatedValuesResult.HandlerCount() > 0)
        InterpolatedValuesResult.Raise(*this, args);
    ArmIdleDeadline();
}

void ZInterpolationController::ArmIdleDeadline()
{
    // Replaces an earlier deadline, so the wait counts from the latest answer or cancel: armed at
    // tick 20000, it ends at 35000. The timer only looks once per interval, so the event can come
    // about a second later.
    m_idleDeadline = GetTickCountMs() + IdleDelayMs;
    m_idleTimer->Start();
}

void ZInterpolationController::DisarmIdleDeadline()
{
    m_idleDeadline.reset();
    m_idleTimer->Stop();
}
