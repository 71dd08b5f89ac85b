/*
 * Fits p0 + p1 * exp(-p2 * x) to the same generated points in two ways and compares the time.
 * FunctionFit passes each trial parameter set from lmmin to a curve fit function object, while
 * DirectResiduals computes the formula inline for lmdif. Both fits start from 1, 1, 1 and take
 * their limits from lmmin::DefaultControl. Each reports its evaluation count as nfev, which shows
 * whether a time difference comes from more evaluations or from dearer ones.
 */
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/analysis/lmmin.h"

#include <benchmark/benchmark.h>
#include <cminpack.h>

#include <cmath>
#include <memory>
#include <vector>

// The minimiser as the curve fit drives it (the model behind the fit
// function face, the parameter list rewritten per evaluation) against a
// direct cminpack lmdif call on the same exponential and residuals.
namespace CurveFitBench {

struct ExponentialPoints {
    explicit ExponentialPoints(int n) : x(n), y(n)
    {
        for (int i = 0; i < n; ++i) {
            // Runs from 0 to just below 5; with 1000 points the last x is 4.995. The first y is 2
            // + 5 = 7.
            x[i] = 5.0 * i / n;
            // A little deterministic noise so the fit has work to do.
            y[i] = 2.0 + 5.0 * std::exp(-0.7 * x[i]) + 0.01 * std::sin(37.0 * i);
        }
    }
    std::vector<double> x;
    std::vector<double> y;
};

class FunctionFit final : public lmmin {
public:
    explicit FunctionFit(const ExponentialPoints& points)
        : m_points(points), m_function(CreateCurveFitFunction(ZCurveFitType::ExponentialNatural)), m_parameters(3)
    {
    }

protected:
    void PrintOut(int, const double*, int, const double*, int, int, int, int) override {}
    void Evaluate(const double* p, int m, double* r, int&, int) override
    {
        for (int k = 0; k < 3; ++k)
            m_parameters[k].value = p[k];
        m_function->EvaluateResiduals(m_points.x.data(), m_points.y.data(), m, m_parameters, r);
    }

private:
    // Held by reference, so the points must outlive the fit.
    const ExponentialPoints& m_points;
    // Through the model's face, as the curve fit holds it.
    std::unique_ptr<ZData::IDataCurveFitFunction> m_function;
    QVector<ZCurveFitParameter> m_parameters;
};

// Returns data minus model: at x = 0 the start values give 7 - (1 + 1) = 5. The result 0 lets
// lmdif go on; a negative one would stop it.
int DirectResiduals(void* data, int m, int, const double* p, double* r, int)
{
    const auto* points = static_cast<const ExponentialPoints*>(data);
    for (int i = 0; i < m; ++i)
        r[i] = points->y[i] - (p[1] * std::exp(-p[2] * points->x[i]) + p[0]);
    return 0;
}

void BM_CurveFitMinimiser(benchmark::State& state)
{
    const ExponentialPoints points(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FunctionFit fit(points);
        // Set again for each iteration, because the fit overwrites it with the solution and the
        // next one would start at the answer.
        double p[3] = {1, 1, 1};
        double errors[3];
        lmmin::Status status;
        fit.Minimize(3, p, static_cast<int>(points.x.size()), errors, lmmin::DefaultControl(), status);
        benchmark::DoNotOptimize(p);
        state.counters["nfev"] = status.nfev;
    }
}
BENCHMARK(BM_CurveFitMinimiser)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CurveFitDirectLmdif(benchmark::State& state)
{
    const ExponentialPoints points(static_cast<int>(state.range(0)));
    const int m = static_cast<int>(points.x.size());
    const lmmin::Control control = lmmin::DefaultControl();
    for (auto _ : state) {
        double p[3] = {1, 1, 1};
        // The Jacobian is stored by columns, m rows for each of 3 parameters, hence the leading
        // dimension m in both calls below. Allocating the work arrays here makes them part of the
        // timed cost.
        std::vector<double> fvec(m), fjac(3 * m), wa4(m);
        double diag[3], qtf[3], wa1[3], wa2[3], wa3[3];
        int ipvt[3];
        int nfev = 0;
        lmdif(DirectResiduals, const_cast<ExponentialPoints*>(&points), m, 3, p, fvec.data(), control.ftol,
              control.xtol, control.gtol, control.maxcall * 4, control.epsilon, diag, 1, control.stepbound, 0, &nfev,
              fjac.data(), m, ipvt, qtf, wa1, wa2, wa3, wa4.data());
        // covar overwrites its input, so it works on a copy of the factor that lmdif left,
        // together with the pivot order in ipvt.
        std::vector<double> covariance(fjac);
        covar(3, covariance.data(), m, ipvt, 1e-14, wa1);
        benchmark::DoNotOptimize(p);
        state.counters["nfev"] = nfev;
    }
}
BENCHMARK(BM_CurveFitDirectLmdif)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace CurveFitBench
