/*
 * Puts a curve fit behind the bundle interface by forwarding nearly all calls to the ZCurveFit
 * created in the constructor. Source bundle, function and start parameters go in through the
 * setters, StartFit and StopFit control the run, and the getters and GetYValueAt read the result
 * back. News travels the other way through RaiseFitChanged and RaiseFitProgress, which turn it
 * into bundle events. The bundle owns the fit, while the function remains the property of whoever
 * supplied it.
 */
#include "data/bundles/kinds/ZDataBundleCurveFit.h"

#include "data/analysis/ZCurveFit.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <cmath>

namespace {

// Change kind 10: the fitted curve changed, not data.
constexpr int FitFinishedKind = 10;

}  // namespace

ZDataBundleCurveFit::ZDataBundleCurveFit(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner)
{
    m_fit = ZCurveFit::Create(this);
}

ZDataBundleCurveFit::~ZDataBundleCurveFit()
{
    TearDown();
    ReleaseInputs();
    // The fit was created with a pointer to this bundle, so it goes while the bundle's other
    // members still exist, after teardown and the release of the inputs.
    m_fit.reset();
}

void ZDataBundleCurveFit::SetSourceBundle(ZData::IDataBundle* bundle)
{
    if (m_fit)
        m_fit->SetSourceBundle(bundle);
}

QString ZDataBundleCurveFit::GetSourceColumnName()
{
    return m_fit ? m_fit->GetSourceName() : QString();
}

void ZDataBundleCurveFit::SetFitFunction(ZData::IDataCurveFitFunction* function)
{
    if (m_fit)
        m_fit->SetFitFunction(function);
}

void ZDataBundleCurveFit::LetGoOfBorrowedParts()
{
    // The stop is requested before the function is taken away, so that a running fit is told to
    // end first.
    StopFit();
    SetFitFunction(nullptr);
}

void ZDataBundleCurveFit::SetParameters(const QVector<ZCurveFitParameter>& parameters)
{
    if (m_fit)
        m_fit->SetParameters(parameters);
}

void ZDataBundleCurveFit::SetParametersAndStatus(const QVector<ZCurveFitParameter>& parameters, int status)
{
    // Hands over parameters together with a status, where SetParameters passes parameters alone.
    // No fit is started from here.
    if (m_fit)
        m_fit->RestoreResult(parameters, status);
}

QVector<ZCurveFitParameter> ZDataBundleCurveFit::GetParameters()
{
    return m_fit ? m_fit->GetParameters() : QVector<ZCurveFitParameter>();
}

bool ZDataBundleCurveFit::GetIgnorePendingValues()
{
    return m_fit && m_fit->GetSkipPendingValues();
}

void ZDataBundleCurveFit::SetIgnorePendingValues(bool ignore)
{
    if (m_fit)
        m_fit->SetSkipPendingValues(ignore);
}

void ZDataBundleCurveFit::SetFitPatience(int patience)
{
    // Patience is the fit's iteration limit, and GetFitPatience reads the same number back.
    if (m_fit)
        m_fit->SetIterationLimit(patience);
}

int ZDataBundleCurveFit::GetFitPatience()
{
    return m_fit ? m_fit->GetIterationLimit() : 0;
}

int ZDataBundleCurveFit::GetFitStatus()
{
    return m_fit ? m_fit->GetStatus() : -1;
}

double ZDataBundleCurveFit::GetMeanSquaredError()
{
    // A result of 0.0 can also mean that there is no fit, in which case GetFitStatus answers -1.
    return m_fit ? m_fit->GetMeanSquaredResidual() : 0.0;
}

double ZDataBundleCurveFit::GetCorrelation()
{
    return m_fit ? m_fit->GetCorrelation() : 0.0;
}

int ZDataBundleCurveFit::GetParameterCount()
{
    return m_fit ? m_fit->GetParameterCount() : 0;
}

int ZDataBundleCurveFit::GetFitFunctionType()
{
    return m_fit ? m_fit->GetFitType() : 0;
}

QUuid ZDataBundleCurveFit::GetSourceBundleId()
{
    return m_fit ? m_fit->GetSourceBundleId() : QUuid();
}

double ZDataBundleCurveFit::GetXValueOffset(unsigned input)
{
    // The offset belongs to the bundle being fitted and is looked up on each call, so a later
    // change of it there is seen here.
    ZData::IDataBundle* fitted = m_fit ? m_fit->GetSourceBundle() : nullptr;
    return fitted != nullptr ? fitted->GetInputTimeOffset(static_cast<int>(input)) : 0.0;
}

void ZDataBundleCurveFit::StopFit()
{
    if (m_fit)
        m_fit->RequestStop();
}

bool ZDataBundleCurveFit::IsFitRunning()
{
    return m_fit && m_fit->IsFitting();
}

void ZDataBundleCurveFit::StartFit()
{
    if (m_fit)
        m_fit->StartFit();
}

void ZDataBundleCurveFit::RaiseFitChanged()
{
    // A new curve is announced through the same event as new data, so handlers have to look at the
    // change kind to tell them apart.
    ZData::ZBundleDataChangedEventArgs args(0, 0, -1, ZData::ZBundleDataChangedEventArgs::PassedThrough,
                                            FitFinishedKind, 3, false);
    RaiseDataChanged(args);
}

void ZDataBundleCurveFit::RaiseFitProgress(int value)
{
    // Progress is dropped while the bundle is binding or nobody listens; nothing is queued for
    // later.
    if (IsBinding() || FitProgress.HandlerCount() == 0)
        return;
    ZData::ZCurveFitBundleProgressEventArgs args(GetFitStatus(), value);
    FitProgress.Raise(*this, args);
}

int ZDataBundleCurveFit::GetYValueAt(const ZDataValue& x, ZDataValue& y)
{
    // Cleared first so that no path leaves the caller with an old value.
    y.Clear();
    double value = 0.0;
    // Without a function there is no curve: no value, rather than the
    // largest double passed off as one.
    if (!m_fit || !m_fit->TryEvaluateAt(x, value))
        return CodeNumber(ZDataResultCode::UndefinedResult);
    // An infinite or NaN result leaves y empty although the return code is 0, so callers must
    // check that y is present as well as the code.
    if (std::isfinite(value))
        y = ZDataValue(value);
    return 0;
}

int ZDataBundleCurveFit::SetInputStringAtIndex(unsigned, unsigned, const ZDataValue&, const QString&)
{
    return CodeNumber(ZDataResultCode::InputIndexInvalid);
}

int ZDataBundleCurveFit::SetInputDataAtIndex(unsigned, unsigned, const ZDataValue&, const ZDataValue&)
{
    return CodeNumber(ZDataResultCode::InputIndexInvalid);
}
