#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/bundles/search/ZInterpolationRecords.h"

#include <cstdint>
#include <memory>
#include <optional>

class WinThreadWithMessageQueue;
class ZDataInput;
class ZInterpolationWorker;
class ZTimer;
struct ZTimerElapsedEventArgs;

// Answers a graph cursor's question "what are the dependent values at this
// independent value" for one bundle. Sorted independent data are answered at
// once on the calling thread; other data go to a worker queue thread, made
// on first need, which reports every crossing. Results are raised as
// InterpolatedValuesResult on the controller's thread; InterpolationIdle
// follows once nothing was asked for IdleDelayMs, so the owner can let the
// worker go.
class ZInterpolationController : public ZEventHandlerHost {
public:
    static constexpr int IdleCheckIntervalMs = 1000;
    static constexpr std::int64_t IdleDelayMs = 15000;

    // Starts the idle timer with the deadline disarmed; no worker yet.
    ZInterpolationController();
    // Stops the worker without delivering anything and waits for its thread.
    ~ZInterpolationController() override;
    ZInterpolationController(const ZInterpolationController&) = delete;
    ZInterpolationController& operator=(const ZInterpolationController&) = delete;

    ZEvent<ZInterpolationController&, ZData::ZInterpolatedValuesResultArgs&> InterpolatedValuesResult;
    ZEvent<ZInterpolationController&, ZNullTypelist> InterpolationIdle;

    // The inputs belong to the caller; one named by the pending request is
    // passed to StopReading before it is removed or re-bound.
    void RequestInterpolation(int method, ZDataInput* dependentInput, ZDataInput* independentInput,
                              const ZDataValue& value);
    // Forgets the pending request, stops a scan at its next block and arms
    // the idle deadline.
    void Cancel();
    // False, out unchanged, when nothing is pending.
    bool GetPendingRequest(InterpolationParameters& out) const;
    // When the pending request names the input: cancels it and waits until
    // the worker no longer reads, so the input may go.
    void StopReading(const ZDataInput& input);

    bool HasWorker() const { return m_worker != nullptr; }
    // A worker scan reads the inputs now.
    bool IsScanning() const;
    bool IsIdleDeadlineArmed() const { return m_idleDeadline.has_value(); }

    // The idle timer's handler: raises InterpolationIdle once the deadline passed.
    void OnIdleTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);

private:
    void EnsureWorker();
    void PostToWorker(const InterpolationParameters& request);
    void OnWorkerResult(InterpolationThreadCompletionArgs& result);
    void RaiseResult(ZData::ZInterpolatedValuesResultArgs& args);
    void ArmIdleDeadline();
    void DisarmIdleDeadline();

    std::unique_ptr<ZInterpolationWorker> m_worker;
    std::unique_ptr<WinThreadWithMessageQueue> m_queue;
    std::unique_ptr<InterpolationParameters> m_pending;
    std::unique_ptr<ZTimer> m_idleTimer;
    // Milliseconds of the monotonic tick count; empty while disarmed.
    std::optional<std::int64_t> m_idleDeadline;
};
