#pragma once

#include "data/analysis/IDataCurveFitFunction.h"
#include "data/analysis/ZCurveFit.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace AnalysisTests {

// y = a + b x.
class LineFunction final : public ZData::IDataCurveFitFunction {
public:
    int GetType() const override { return 1; }
    int GetParameterCount() const override { return 2; }
    double Evaluate(double x, const QVector<ZCurveFitParameter>& p) const override
    {
        return p.size() < 2 ? 0.0 : p[0].value + p[1].value * x;
    }
};

// y = 1 / x: not a number at 0.
class InverseFunction final : public ZData::IDataCurveFitFunction {
public:
    int GetType() const override { return 7; }
    int GetParameterCount() const override { return 0; }
    double Evaluate(double x, const QVector<ZCurveFitParameter>&) const override { return 1.0 / x; }
};

// A fit whose worker finds what the test set, once the test lets it go on.
// A stop ends it with status 11, as a user break does.
class FakeCurveFit final : public ZCurveFit {
public:
    using ZCurveFit::ZCurveFit;
    ~FakeCurveFit() override { StopAndWait(); }

    void StartFit() override
    {
        StopAndWait();
        if (GetSourceBundle() == nullptr || GetFitFunction() == nullptr)
            return;
        {
            std::scoped_lock lock(m_gate);
            m_released = !holdWorker;
        }
        SetRunning(true);
        ++startCount;
        m_worker = std::thread([this] { Work(); });
    }

    void RequestStop() override
    {
        ZCurveFit::RequestStop();
        // Taken once, so the worker is either before its check or waiting.
        { std::scoped_lock lock(m_gate); }
        m_wake.notify_all();
    }

    // Lets a held worker finish.
    void Release()
    {
        {
            std::scoped_lock lock(m_gate);
            m_released = true;
        }
        m_wake.notify_all();
    }

    // What the next fit finds.
    QVector<ZCurveFitParameter> result;
    int resultStatus = 0;
    double meanSquaredResidual = 0.0;
    double correlation = 0.0;
    int evaluations = 0;
    // The worker waits for Release (or a stop) before it finishes.
    bool holdWorker = false;
    int startCount = 0;

protected:
    void StopAndWait() override
    {
        RequestStop();
        if (m_worker.joinable())
            m_worker.join();
    }

private:
    void Work()
    {
        {
            std::unique_lock lock(m_gate);
            m_wake.wait(lock, [this] { return m_released || !IsFitting(); });
        }
        if (IsFitting())
            StoreResult(result, resultStatus, meanSquaredResidual, correlation);
        else
            StoreResult(GetParameters(), 11, 0.0, 0.0);
        ReportFitUpdated(evaluations);
        ReportFitCompleted();
    }

    std::mutex m_gate;
    std::condition_variable m_wake;
    bool m_released = true;
    std::thread m_worker;
};

}  // namespace AnalysisTests
