#pragma once

#include "core/threads/ZGuardedCompletionCallback.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "data/analysis/ZCurveFitParameter.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <functional>
#include <memory>
#include <mutex>

class ZDataValue;

namespace ZData {
class IDataBundle;
class IDataBundleCurveFit;
class IDataCurveFitFunction;
}  // namespace ZData

// What a finished fit reports: the number of function evaluations.
class ZCurveFitUpdateCallbackArgs : public ZThreadCompletionArgs {
public:
    explicit ZCurveFitUpdateCallbackArgs(int count = 0) : evaluations(count) {}

    int evaluations;
};

// A curve fit of the points of a source bundle, run on a worker thread of
// its own, with its state guarded by its own mutex. This face holds the
// state the curve-fit bundle reads and writes and brings the worker's
// reports back to the thread that made the fit (the data-engine thread):
// there the owner's RaiseFitProgress and RaiseFitChanged run. The fitting
// itself (point preparation, minimiser, worker) belongs to the engine that
// derives from it and registers itself as the maker of fits.
class ZCurveFit {
public:
    // Made on the thread the reports are to reach.
    using Maker = std::function<std::unique_ptr<ZCurveFit>(ZData::IDataBundleCurveFit* owner)>;

    // The engine that makes fits; an empty maker makes none.
    static void SetMaker(Maker maker);
    // Null while no engine is registered.
    static std::unique_ptr<ZCurveFit> Create(ZData::IDataBundleCurveFit* owner);

    // Binds both reports to the calling thread's queue.
    explicit ZCurveFit(ZData::IDataBundleCurveFit* owner);
    // No report is delivered afterwards.
    virtual ~ZCurveFit();
    ZCurveFit(const ZCurveFit&) = delete;
    ZCurveFit& operator=(const ZCurveFit&) = delete;

    // ---- Run control, the engine's ----
    // Prepares the points and the start values and starts the worker.
    virtual void StartFit() = 0;
    // Clears the running flag; the worker ends at its next check.
    virtual void RequestStop();
    bool IsFitting() const;

    // ---- State ----
    virtual void SetSourceBundle(ZData::IDataBundle* bundle);
    ZData::IDataBundle* GetSourceBundle() const;
    QUuid GetSourceBundleId() const;
    // The name of the column behind the source bundle's input 0; empty
    // without one.
    QString GetSourceName() const;
    // Null removes the function; a running fit is not stopped.
    virtual void SetFitFunction(ZData::IDataCurveFitFunction* function);
    // Stops a running fit, then the list becomes the parameters and the
    // start parameters.
    void SetParameters(const QVector<ZCurveFitParameter>& parameters);
    // Stops a running fit, then the list becomes the parameters and the
    // status the status code.
    void RestoreResult(const QVector<ZCurveFitParameter>& parameters, int status);
    QVector<ZCurveFitParameter> GetParameters() const;
    QVector<ZCurveFitParameter> GetInitialParameters() const;
    // Leave out points whose value is still pending (bit 0x400).
    void SetSkipPendingValues(bool skip);
    bool GetSkipPendingValues() const;
    // At least 1; any other limit is refused and the old one kept.
    bool SetIterationLimit(int limit);
    int GetIterationLimit() const;
    int GetStatus() const;
    double GetMeanSquaredResidual() const;
    double GetCorrelation() const;
    // The function's; 0 without one.
    int GetParameterCount() const;
    int GetFitType() const;
    // f(x) with the current parameters, NaN for an imaginary x; the largest
    // double without a function.
    double EvaluateAt(const ZDataValue& x) const;
    // The same in one hold of the state lock; false, value untouched,
    // without a function.
    bool TryEvaluateAt(const ZDataValue& x, double& value) const;

protected:
    // Clears the running flag and waits for the worker to end.
    virtual void StopAndWait() = 0;
    // ---- For the engine's worker ----
    void SetRunning(bool running);
    // Stores what a fit found, under the state lock; clears the running flag.
    void StoreResult(const QVector<ZCurveFitParameter>& parameters, int status, double meanSquaredResidual,
                     double correlation);
    // Posted to the thread that made the fit; there the owner raises its
    // progress and data-changed events.
    void ReportFitUpdated(int evaluations);
    void ReportFitCompleted();
    ZData::IDataCurveFitFunction* GetFitFunction() const;
    std::mutex& StateLock() const { return m_stateLock; }

    mutable std::mutex m_stateLock;
    // Guarded by m_stateLock.
    ZData::IDataBundle* m_sourceBundle = nullptr;
    ZData::IDataCurveFitFunction* m_function = nullptr;
    QVector<ZCurveFitParameter> m_parameters;
    QVector<ZCurveFitParameter> m_initialParameters;
    bool m_skipPendingValues = false;
    int m_iterationLimit = 10000;
    bool m_running = false;
    int m_status = 0;
    double m_meanSquaredResidual = 0.0;
    double m_correlation = 0.0;

private:
    // Runs the action under the state lock.
    template <class Action>
    auto WithState(Action action) const
    {
        std::scoped_lock lock(m_stateLock);
        return action();
    }
    void OnFitUpdated(ZCurveFitUpdateCallbackArgs args);
    void OnFitCompleted(ZThreadCompletionArgs args);

    ZGuardedCompletionCallback<ZCurveFitUpdateCallbackArgs> m_update;
    ZGuardedCompletionCallback<ZThreadCompletionArgs> m_completion;
    ZData::IDataBundleCurveFit* m_owner;
};
