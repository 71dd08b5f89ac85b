#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "data/analysis/ZCurveFitParameter.h"
#include "data/bundles/kinds/IDataBundle2D.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace ZData {

class IDataCurveFitFunction;

// A report of a running fit: the fit's status and the report's value.
class ZCurveFitBundleProgressEventArgs : public ZEventArgs {
public:
    ZCurveFitBundleProgressEventArgs(int fitStatus, int reportValue) : status(fitStatus), value(reportValue) {}

    int status;
    int value;
};

// A fitted curve behind the bundle face, so that a graph draws it like any
// plotted bundle: the fit of another bundle's points, read point by point
// through GetYValueAt. Without a fit every query answers its empty value
// (the status -1).
class IDataBundleCurveFit : public virtual IDataBundle2D {
public:
    ZEvent<IDataBundleCurveFit&, ZCurveFitBundleProgressEventArgs&> FitProgress;

    virtual void SetSourceBundle(IDataBundle* bundle) = 0;
    virtual QString GetSourceColumnName() = 0;
    virtual void SetFitFunction(IDataCurveFitFunction* function) = 0;
    // A running fit is stopped first.
    virtual void SetParameters(const QVector<ZCurveFitParameter>& parameters) = 0;
    virtual void SetParametersAndStatus(const QVector<ZCurveFitParameter>& parameters, int status) = 0;
    virtual QVector<ZCurveFitParameter> GetParameters() = 0;
    virtual bool GetIgnorePendingValues() = 0;
    virtual void SetIgnorePendingValues(bool ignore) = 0;
    virtual void SetFitPatience(int patience) = 0;
    virtual int GetFitPatience() = 0;
    virtual int GetFitStatus() = 0;
    virtual double GetMeanSquaredError() = 0;
    // Of the last straight-line fit; 0 after other fits.
    virtual double GetCorrelation() = 0;
    virtual int GetParameterCount() = 0;
    virtual int GetFitFunctionType() = 0;
    virtual QUuid GetSourceBundleId() = 0;
    // The fitted bundle's time offset of that input; 0 without one.
    virtual double GetXValueOffset(unsigned input) = 0;
    virtual void StopFit() = 0;
    virtual bool IsFitRunning() = 0;
    virtual void StartFit() = 0;
    // The fit's calls on the thread that made it: the fitted curve changed;
    // a report of the running fit.
    virtual void RaiseFitChanged() = 0;
    virtual void RaiseFitProgress(int value) = 0;
    // The curve's value at x; 11 without a fit, an empty y (code 0) where
    // the curve is not a finite number.
    virtual int GetYValueAt(const ZDataValue& x, ZDataValue& y) = 0;
};

}  // namespace ZData
