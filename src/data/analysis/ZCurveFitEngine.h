#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "core/threads/ZJoinableThread.h"
#include "data/analysis/ZCurveFit.h"
#include "data/analysis/ZCurveFitGuesses.h"
#include "data/analysis/lmmin.h"


#include <memory>
#include <vector>

class IBundleDetail;

namespace ZData {
class IDataBundle;
class ZBundleDataChangedEventArgs;
class ZErrorOptionsChangedEventArgs;
class ZSelectionEventArgs;
class ZSelectionUpdatedEventArgs;
}  // namespace ZData

// The curve fit that production makes: reads the source bundle's points in
// blocks, guesses start values, and fits on a worker thread of its own,
// either a closed-form straight line (a two-coefficient polynomial without
// fixed parameters) or by the Levenberg-Marquardt minimiser. Refits when
// the source bundle's data or selections change, and forgets the source
// bundle when it is destroyed.
//
// The fit function stays its caller's: the worker touches it only under the
// state lock, so once SetFitFunction has replaced it (or the fit is gone)
// the caller may delete it. It is never destroyed while its worker runs.
class ZCurveFitEngine final : public ZCurveFit, private ZJoinableThread, private lmmin, public ZEventHandlerHost {
public:
    // Makes every new curve fit one of these (the repository's start).
    static void Register();

    explicit ZCurveFitEngine(ZData::IDataBundleCurveFit* owner);
    ~ZCurveFitEngine() override;

    void StartFit() override;
    void SetSourceBundle(ZData::IDataBundle* bundle) override;
    void SetFitFunction(ZData::IDataCurveFitFunction* function) override;
    // Clears the running flag and waits for the worker to end: a fit checks
    // the flag at every evaluation, so the wait is short and has no limit.
    void StopAndWait() override;

private:
    // What one fit works on, filled by StartFit and released by the worker.
    struct FitPoints {
        std::vector<double> x;
        std::vector<double> y;
        // Lower y error per point; only for a weighted straight line.
        std::vector<double> yErrors;
        double smallestError = 0.0;
        ZCurveFitPoints statistics;
    };

    void Work() override;
    void PrintOut(int, const double*, int, const double*, int, int, int, int) override {}
    void Evaluate(const double* parameters, int m, double* residuals, int& info, int iteration) override;

    // Under the state lock. False when the read failed or the running flag
    // was cleared.
    bool ReadPoints(ZData::IDataBundle* bundle, bool weighted);
    bool ComputeStatistics(int type);
    // Under the state lock; the outcome code (0 or 10).
    int FitStraightLine();
    // Without the state lock; the outcome code and the evaluation count.
    int FitByMinimiser(int& evaluations, int& freeParameters);
    // Under the state lock: the sum of squared residuals and its point count.
    double SumOfSquares(unsigned& points) const;
    // Under the state lock.
    void CheckUncertainties(double sumOfSquares, unsigned points, int freeParameters);
    // Ends a preparation that did not start the worker: no points kept, the
    // flag cleared and the status given, both reports told.
    void FailPreparation(int status);
    bool IsStraightLine() const;

    // Adds or removes the delegates on the source bundle and its inside
    // view, when there is one.
    void SubscribeSource(bool subscribe);
    void OnBundleDeleted(IBundleDetail& bundle);
    void OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    void OnSelectionUpdated(ZData::IDataBundle& bundle, ZData::ZSelectionUpdatedEventArgs& args);
    void IgnoreSelectionEvent(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);
    void OnSelectionEvent(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);
    void OnSelectionEventIfActive(ZData::IDataBundle& bundle, ZData::ZSelectionEventArgs& args);
    void OnErrorOptionsChanged(ZData::IDataBundle& bundle, ZData::ZErrorOptionsChangedEventArgs& args);

    // Guarded by the state lock.
    FitPoints m_points;
    // The source bundle's inside view, which tells of its destruction; only
    // on the owner's thread. Held apart from the bundle because a bundle in
    // destruction can no longer be asked for it.
    IBundleDetail* m_sourceDetail = nullptr;
};
