// Equation macros evaluate once per raw sample: QuarvoMacroCalc::Evaluate
// over prepared inputs against muparser evaluating the same expressions
// over the same inputs, smoothing against a direct convolution with the
// same weights, and the domain nodes on their own. Every benchmark reports
// CPU time per sample after warm-up and the heap allocations per sample
// (bench/support/HeapAllocations counts them); the detector's memory after
// one hour at 100 Hz is reported in bytes.

#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMacroCalc.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/equations/MacroArithmeticNodes.h"
#include "hardware/sensors/equations/MacroSmoothingFilter.h"
#include "hardware/sensors/equations/PulseDetector.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "support/HeapAllocations.h"

namespace EquationBenchmarks {

namespace {

constexpr int SamplesPerIteration = 4096;
constexpr int InputCount = 3;
constexpr double SamplePeriod = 0.01;

// Three input series, the same for every benchmark.
const std::vector<double>& Series(int input)
{
    static const std::vector<std::vector<double>> series = [] {
        std::vector<std::vector<double>> all(InputCount, std::vector<double>(SamplesPerIteration));
        for (int i = 0; i < SamplesPerIteration; ++i) {
            all[0][i] = 20 + 5 * std::sin(i * 0.01);
            all[1][i] = 50 + 20 * std::cos(i * 0.003);
            all[2][i] = 120 - 0.01 * i + std::sin(i * 0.0628);
        }
        return all;
    }();
    return series[input];
}

void ReportPerSample(benchmark::State& state, long long allocationsBefore)
{
    const double samples = static_cast<double>(state.iterations()) * SamplesPerIteration;
    state.counters["per_sample"] = benchmark::Counter(SamplesPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
    state.counters["allocs_per_sample"] = static_cast<double>(HeapAllocationCount() - allocationsBefore) / samples;
}

// A sensor with measurements 1 to 3, and equations on measurement 4
// onward. Each sample feeds from the series the inputs the equations read
// (or those named), as muparser is fed only the variables it reads and the
// convolution reads only its own series.
class BenchEquationSensor {
public:
    explicit BenchEquationSensor(const std::vector<QString>& equations, std::vector<int> fedIds = {}) : m_sensor(1)
    {
        for (int id = 1; id <= InputCount; ++id)
            AddMeasurement(id);
        int id = InputCount + 1;
        for (const QString& text : equations) {
            QuarvoMeasurementMacro& macro = AddMeasurement(id++);
            auto calc = std::make_unique<QuarvoMacroCalc>();
            calc->SetSensor(&m_sensor);
            if (!calc->Parse(text) || !calc->BindInputs())
                std::abort();
            calc->Reset();
            for (const QuarvoMacroOpInput* input : calc->GetInputs())
                fedIds.push_back(input->GetMeasurementId());
            m_equations.push_back(calc.get());
            macro.SetEquation(std::move(calc));
        }
        for (int k = 0; k < InputCount; ++k) {
            if (std::find(fedIds.begin(), fedIds.end(), k + 1) != fedIds.end())
                m_fed.push_back({m_inputs[k], Series(k).data()});
        }
    }

    // All samples of the series once; the sum of the outputs.
    double Run()
    {
        double sum = 0.0;
        for (int i = 0; i < SamplesPerIteration; ++i) {
            const double time = i * SamplePeriod;
            for (const FedInput& input : m_fed) {
                input.macro->SetTime(time);
                input.macro->SetValue(input.series[i]);
            }
            for (QuarvoMacroCalc* equation : m_equations) {
                MacroSamplePair pair{time, 0.0};
                if (equation->Evaluate(pair, SamplePeriod))
                    sum += pair.value;
            }
        }
        return sum;
    }

private:
    QuarvoMeasurementMacro& AddMeasurement(int id)
    {
        QuarvoMeasurement* measurement = m_sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id));
        measurement->SetMacro(std::make_unique<QuarvoMeasurementMacro>());
        QuarvoMeasurementMacro& macro = *measurement->GetMacro();
        macro.SetValid(true);
        if (id <= InputCount)
            m_inputs.push_back(&macro);
        return macro;
    }

    struct FedInput {
        QuarvoMeasurementMacro* macro;
        const double* series;
    };

    QuarvoSensor m_sensor;
    std::vector<QuarvoMeasurementMacro*> m_inputs;
    std::vector<FedInput> m_fed;
    std::vector<QuarvoMacroCalc*> m_equations;
};

void RunEquations(benchmark::State& state, const std::vector<QString>& equations, std::vector<int> fedIds = {})
{
    BenchEquationSensor sensor(equations, std::move(fedIds));
    benchmark::DoNotOptimize(sensor.Run());
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(sensor.Run());
    ReportPerSample(state, before);
}

void RunMuparser(benchmark::State& state, const char* expression)
{
    mu::Parser parser;
    double inputs[InputCount] = {};
    const char* names[InputCount] = {"a", "b", "c"};
    for (int k = 0; k < InputCount; ++k)
        parser.DefineVar(names[k], &inputs[k]);
    parser.SetExpr(expression);
    struct FedVariable {
        double* variable;
        const double* series;
    };
    std::vector<FedVariable> fed;
    const mu::varmap_type used = parser.GetUsedVar();
    for (int k = 0; k < InputCount; ++k) {
        if (used.count(names[k]) != 0)
            fed.push_back({&inputs[k], Series(k).data()});
    }
    // After GetUsedVar, which leaves the text to be parsed again.
    parser.Eval();
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < SamplesPerIteration; ++i) {
            for (const FedVariable& variable : fed)
                *variable.variable = variable.series[i];
            sum += parser.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, before);
}

// The three inputs set sample by sample with no equation: what feeding
// them costs beside an equation.
void BM_Equation_InputsOnly(benchmark::State& state)
{
    RunEquations(state, {}, {1, 2, 3});
}
BENCHMARK(BM_Equation_InputsOnly);

void BM_Equation_Magnitude(benchmark::State& state)
{
    RunEquations(state, {QStringLiteral("sqrt([1]^2+[2]^2)")});
}
BENCHMARK(BM_Equation_Magnitude);

void BM_Muparser_Magnitude(benchmark::State& state)
{
    RunMuparser(state, "sqrt(a^2+b^2)");
}
BENCHMARK(BM_Muparser_Magnitude);

void BM_Equation_Scale(benchmark::State& state)
{
    RunEquations(state, {QStringLiteral("[3]*0.001+2")});
}
BENCHMARK(BM_Equation_Scale);

void BM_Muparser_Scale(benchmark::State& state)
{
    RunMuparser(state, "c*0.001+2");
}
BENCHMARK(BM_Muparser_Scale);

void BM_Equation_Smooth21(benchmark::State& state)
{
    RunEquations(state, {QStringLiteral("smooth([3],21)")});
}
BENCHMARK(BM_Equation_Smooth21);

// The same 21 centred weights applied to a window kept newest first, with
// the same shifting store as the node.
void BM_DirectConvolution21(benchmark::State& state)
{
    constexpr int Points = 21;
    MacroSmoothingFilter filter;
    filter.SetPoints(Points);
    double weights[Points];
    weights[Points / 2] = filter.CentredWeight(1);
    for (int j = 1; j <= Points / 2; ++j) {
        weights[Points / 2 - j] = filter.CentredWeight(1 + j);
        weights[Points / 2 + j] = filter.CentredWeight(filter.OddPoints() + 1 - j);
    }
    std::vector<double> store(2 * Points + 2);
    std::size_t begin = store.size();
    std::size_t count = 0;
    const double* series = Series(2).data();
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < SamplesPerIteration; ++i) {
            if (begin == 0) {
                std::copy_backward(store.begin(), store.begin() + count, store.end());
                begin = store.size() - count;
            }
            store[--begin] = series[i];
            count = count < Points ? count + 1 : Points;
            if (count == Points) {
                double value = 0.0;
                for (int k = 0; k < Points; ++k)
                    value += weights[k] * store[begin + k];
                sum += value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, before);
}
BENCHMARK(BM_DirectConvolution21);

void BM_Equation_TwoSmoothWindows(benchmark::State& state)
{
    RunEquations(state, {QStringLiteral("smooth([3],21)"), QStringLiteral("smooth([3],15)")});
}
BENCHMARK(BM_Equation_TwoSmoothWindows);

void BM_Equation_DewPoint(benchmark::State& state)
{
    RunEquations(state, {QStringLiteral("dewpoint([1],[2])")});
}
BENCHMARK(BM_Equation_DewPoint);

void BM_Equation_BloodPressure(benchmark::State& state)
{
    RunEquations(state, {QStringLiteral("bloodpressure([3])")});
}
BENCHMARK(BM_Equation_BloodPressure);

// One hour of cuff samples at 100 Hz through one detector.
void BM_PulseDetector_OneHourMemory(benchmark::State& state)
{
    constexpr int HourAt100Hz = 3600 * 100;
    std::size_t held = 0;
    for (auto _ : state) {
        PulseDetector detector;
        detector.Setup(50, 20);
        for (int i = 0; i < HourAt100Hz; ++i)
            detector.AddSample(180 - 0.0003 * i + std::sin(i * 0.0628));
        held = detector.HeldBytes();
    }
    state.counters["bytes_held"] = static_cast<double>(held);
}
BENCHMARK(BM_PulseDetector_OneHourMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace EquationBenchmarks
