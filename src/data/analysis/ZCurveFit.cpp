/*
 * Holds the state of one curve fit, hands out fits through a registered maker and passes a fit's
 * progress and end on to the owning bundle. Parameters, status and the running flag are read and
 * written under m_stateLock, since a fit may store its result while others ask for it. A finished
 * fit calls StoreResult and then ReportFitCompleted, which reaches the owner through m_completion
 * and OnFitCompleted; progress takes the same path through m_update.
 */
#include "data/analysis/ZCurveFit.h"

#include "core/threads/ZCallbackWithOutput1.h"
#include "core/threads/ZThreadCompletionCallback.h"
#include "data/analysis/IDataCurveFitFunction.h"
#include "data/bundles/kinds/IDataBundleCurveFit.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataValue.h"

#include <limits>

namespace {

ZCurveFit::Maker& RegisteredMaker()
{
    static ZCurveFit::Maker maker;
    return maker;
}

}  // namespace

void ZCurveFit::SetMaker(Maker maker)
{
    RegisteredMaker() = std::move(maker);
}

std::unique_ptr<ZCurveFit> ZCurveFit::Create(ZData::IDataBundleCurveFit* owner)
{
    // An empty maker gives null, so callers have to check the result.
    const Maker& maker = RegisteredMaker();
    return maker ? maker(owner) : nullptr;
}

ZCurveFit::ZCurveFit(ZData::IDataBundleCurveFit* owner) : m_owner(owner)
{
    using UpdateTarget = ZCallbackWithOutput1<ZCurveFit, ZCurveFit, ZCurveFitUpdateCallbackArgs>;
    using CompletionTarget = ZCallbackWithOutput1<ZCurveFit, ZCurveFit, ZThreadCompletionArgs>;
    // Both callbacks hold this object's bare pointer, which is why the destructor drops them
    // before the members go.
    m_update.Reset(std::make_unique<ZThreadCompletionCallback<ZCurveFitUpdateCallbackArgs>>(
        std::make_unique<UpdateTarget>(this, &ZCurveFit::OnFitUpdated), false));
    m_completion.Reset(std::make_unique<ZThreadCompletionCallback<ZThreadCompletionArgs>>(
        std::make_unique<CompletionTarget>(this, &ZCurveFit::OnFitCompleted), false));
}

ZCurveFit::~ZCurveFit()
{
    m_update.Reset();
    m_completion.Reset();
}

void ZCurveFit::RequestStop()
{
    // Only clears the flag and returns without waiting, so IsFitting may answer false while a last
    // step is still being computed. SetParameters and RestoreResult use StopAndWait instead.
    SetRunning(false);
}

bool ZCurveFit::IsFitting() const
{
    return WithState([this] { return m_running; });
}

void ZCurveFit::SetRunning(bool running)
{
    WithState([&] { m_running = running; });
}

void ZCurveFit::SetSourceBundle(ZData::IDataBundle* bundle)
{
    WithState([&] { m_sourceBundle = bundle; });
}

ZData::IDataBundle* ZCurveFit::GetSourceBundle() const
{
    return WithState([this] { return m_sourceBundle; });
}

QUuid ZCurveFit::GetSourceBundleId() const
{
    // The pointer is copied under the lock and used after its release, so the bundle has to
    // outlive the call.
    ZData::IDataBundle* bundle = GetSourceBundle();
    return bundle != nullptr ? bundle->GetBundleId() : QUuid();
}

QString ZCurveFit::GetSourceName() const
{
    ZData::IDataBundle* bundle = GetSourceBundle();
    ZData::IDataSource* source = bundle != nullptr ? bundle->GetInputDataSource(0) : nullptr;
    return source != nullptr ? source->GetLongName() : QString();
}

void ZCurveFit::SetFitFunction(ZData::IDataCurveFitFunction* function)
{
    WithState([&] { m_function = function; });
}

ZData::IDataCurveFitFunction* ZCurveFit::GetFitFunction() const
{
    return WithState([this] { return m_function; });
}

void ZCurveFit::SetParameters(const QVector<ZCurveFitParameter>& parameters)
{
    // Stops before locking: StoreResult takes the same lock, so waiting with it held could block a
    // fit about to finish. Without the stop, a late result could overwrite the new parameters.
    StopAndWait();
    std::scoped_lock lock(m_stateLock);
    m_parameters = parameters;
    m_initialParameters = parameters;
}

// Puts back a finished fit's parameters and status. The initial parameters, residual and
// correlation keep what they held.
void ZCurveFit::RestoreResult(const QVector<ZCurveFitParameter>& parameters, int status)
{
    StopAndWait();
    std::scoped_lock lock(m_stateLock);
    m_parameters = parameters;
    m_status = status;
}

QVector<ZCurveFitParameter> ZCurveFit::GetParameters() const
{
    return WithState([this] { return m_parameters; });
}

QVector<ZCurveFitParameter> ZCurveFit::GetInitialParameters() const
{
    return WithState([this] { return m_initialParameters; });
}

void ZCurveFit::SetSkipPendingValues(bool skip)
{
    WithState([&] { m_skipPendingValues = skip; });
}

bool ZCurveFit::GetSkipPendingValues() const
{
    return WithState([this] { return m_skipPendingValues; });
}

bool ZCurveFit::SetIterationLimit(int limit)
{
    // The smallest limit accepted is 1; 0 or -5 gives a warning and false.
    if (limit < 1) {
        qWarning("ZCurveFit::SetIterationLimit: %d allows no evaluation; the limit stays as it was", limit);
        return false;
    }
    WithState([&] { m_iterationLimit = limit; });
    return true;
}

int ZCurveFit::GetIterationLimit() const
{
    return WithState([this] { return m_iterationLimit; });
}

int ZCurveFit::GetStatus() const
{
    return WithState([this] { return m_status; });
}

double ZCurveFit::GetMeanSquaredResidual() const
{
    return WithState([this] { return m_meanSquaredResidual; });
}

double ZCurveFit::GetCorrelation() const
{
    return WithState([this] { return m_correlation; });
}

int ZCurveFit::GetParameterCount() const
{
    // The function is called inside the lock, so it cannot be replaced between the null test and
    // the call.
    return WithState([this] { return m_function != nullptr ? m_function->GetParameterCount() : 0; });
}

int ZCurveFit::GetFitType() const
{
    return WithState([this] { return m_function != nullptr ? m_function->GetType() : 0; });
}

double ZCurveFit::EvaluateAt(const ZDataValue& x) const
{
    // Stays the answer when no function is set, because TryEvaluateAt then leaves value untouched.
    double value = std::numeric_limits<double>::max();
    TryEvaluateAt(x, value);
    return value;
}

bool ZCurveFit::TryEvaluateAt(const ZDataValue& x, double& value) const
{
    // Held through the evaluation so that one consistent set of parameters is used, never half of
    // an old and half of a new one.
    std::scoped_lock lock(m_stateLock);
    if (m_function == nullptr)
        return false;
    value = m_function->Evaluate(x.ToDouble(), m_parameters);
    return true;
}

void ZCurveFit::StoreResult(const QVector<ZCurveFitParameter>& parameters, int status, double meanSquaredResidual,
                            double correlation)
{
    std::scoped_lock lock(m_stateLock);
    m_parameters = parameters;
    m_status = status;
    m_meanSquaredResidual = meanSquaredResidual;
    m_correlation = correlation;
    // Cleared under the same lock as the results are stored, so whoever sees the fit ended by this
    // line also finds its results.
    m_running = false;
}

void ZCurveFit::ReportFitUpdated(int evaluations)
{
    m_update.Invoke(ZCurveFitUpdateCallbackArgs(evaluations));
}

// Belongs after StoreResult, so that whoever the owner notifies reads the new result.
void ZCurveFit::ReportFitCompleted()
{
    m_completion.Invoke(ZThreadCompletionArgs());
}

void ZCurveFit::OnFitUpdated(ZCurveFitUpdateCallbackArgs args)
{
    if (m_owner != nullptr)
        m_owner->RaiseFitProgress(args.evaluations);
}

void ZCurveFit::OnFitCompleted(ZThreadCompletionArgs)
{
    if (m_owner != nullptr)
        m_owner->RaiseFitChanged();
}
