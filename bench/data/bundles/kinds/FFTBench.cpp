// The FFT bundle's hot path: the in-place real transform at every size it
// uses (time, and the largest difference from the plain sum of the DFT as a
// counter), and one spectrum of 8192 samples through the source bundle's
// data-changed handler in update mode 3 against the transform alone. The
// FFT view's long spectra, 2^16 and 2^20 samples, through the face beside
// the FFT library's real transform alone with its plan made once: the goal
// is at most twice the library. Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving so the two interleave.

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/analysis/RealFFTMagnitudes.h"
#include "data/bundles/kinds/ZDataBundleFFT.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"
#include "support/BenchRecordedColumn.h"
#include "support/BenchWorld.h"

#include <kissfft.hh>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace FFTBenchmarks {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr unsigned SignalRows = 20000;

std::vector<double> Signal(unsigned n)
{
    std::vector<double> x(n);
    for (unsigned j = 0; j < n; ++j)
        x[j] = std::sin(2.0 * Pi * 17.0 * j / n) + 0.3 * std::cos(2.0 * Pi * 5.0 * j / n) + 0.1 * (j % 7);
    return x;
}

double LargestError(const std::vector<double>& x)
{
    const std::size_t n = x.size();
    std::vector<double> magnitudes = x;
    FFTPeak peak;
    RealFFTMagnitudes(magnitudes.data(), static_cast<unsigned>(n), peak);
    double largest = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> sum;
        for (std::size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, 2.0 * Pi * double(j * k % n) / double(n));
        const double expected = std::abs(sum) * (k == 0 ? 1.0 : 2.0) / double(n);
        largest = std::max(largest, std::fabs(expected - magnitudes[k]));
    }
    return largest;
}

// The spectrum of a copy of the signal, each iteration, by the transform.
template <class Transform>
void TransformCopies(benchmark::State& state, const std::vector<double>& signal, Transform transform)
{
    std::vector<double> buffer(signal.size());
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), buffer.begin());
        transform(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(signal.size()));
}

void TransformThroughTheFace(benchmark::State& state, const std::vector<double>& signal)
{
    FFTPeak peak;
    TransformCopies(state, signal, [&](double* samples) {
        RealFFTMagnitudes(samples, static_cast<unsigned>(signal.size()), peak);
    });
}

void BM_RealFFTMagnitudes(benchmark::State& state)
{
    const std::vector<double> signal = Signal(static_cast<unsigned>(state.range(0)));
    TransformThroughTheFace(state, signal);
    state.counters["largest_error"] = LargestError(signal);
}
BENCHMARK(BM_RealFFTMagnitudes)->RangeMultiplier(2)->Range(16, 8192);

void BM_LongSpectrumThroughTheFace(benchmark::State& state)
{
    TransformThroughTheFace(state, Signal(static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_LongSpectrumThroughTheFace)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_LongSpectrumLibraryAlone(benchmark::State& state)
{
    const std::vector<double> signal = Signal(static_cast<unsigned>(state.range(0)));
    const kissfft<double> library(signal.size() / 2, false);
    std::vector<std::complex<double>> spectrum(signal.size() / 2);
    TransformCopies(state, signal, [&](double* samples) { library.transform_real(samples, spectrum.data()); });
}
BENCHMARK(BM_LongSpectrumLibraryAlone)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

class QuietOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("QuietOwner"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

// A recorded signal bound to an FFT bundle of size 8192, its source bundle
// aligned once.
class SpectrumSetUp {
public:
    SpectrumSetUp()
    {
        ZDataRepository::Create();
        ZDataRepository* repository = ZDataRepository::Instance();
        column = new BenchData::RecordedColumn(SignalRows);
        repository->AddDataSource(column);
        fft = std::make_unique<ZDataBundleFFT>(&owner);
        fft->SetFFTIdealSampleRequired(8192);
        fft->SetInputSource(1, ZDataToken(column->GetEUID(), column->DataSetId(), 1000, -1));
        // The master time column serves runs; this recorded column is none,
        // so X reads a second recorded column of the same rows instead.
        axis = new BenchData::RecordedColumn(SignalRows);
        repository->AddDataSource(axis);
        fft->GetSourceBundle()->SetInputSource(0, ZDataToken(axis->GetEUID(), axis->DataSetId(), 1000, -1));
        fft->GetSourceBundle()->UpdateData(-1, false);
    }
    ~SpectrumSetUp()
    {
        fft.reset();
        ZDataRepository::Destroy();
    }

    QuietOwner owner;
    BenchData::RecordedColumn* column = nullptr;
    BenchData::RecordedColumn* axis = nullptr;
    std::unique_ptr<ZDataBundleFFT> fft;
};

SpectrumSetUp& SetUp()
{
    return BenchData::TheWorld<SpectrumSetUp>();
}

void BM_SpectrumThroughTheSourceHandler(benchmark::State& state)
{
    ZDataBundleFFT& fft = *SetUp().fft;
    ZData::IDataBundle& source = *fft.GetSourceBundle();
    const int aligned = source.GetAlignedCount();
    if (aligned < 8192) {
        state.SkipWithError("the source bundle aligned too few rows");
        return;
    }
    for (auto _ : state) {
        // The same last row as a pass-through change: a full window each time.
        ZData::ZBundleDataChangedEventArgs args(0, aligned, aligned, ZData::ZBundleDataChangedEventArgs::PassedThrough,
                                                1, 0, false);
        fft.OnSourceDataChanged(source, args);
    }
    if (fft.GetAlignedCount() != 8192 / 2 - 2)
        state.SkipWithError("no spectrum was published");
}
BENCHMARK(BM_SpectrumThroughTheSourceHandler)->Unit(benchmark::kMicrosecond);

void BM_TransformAloneAt8192(benchmark::State& state)
{
    const std::vector<double> signal = Signal(8192);
    std::vector<double> buffer(8192);
    FFTPeak peak;
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), buffer.begin());
        RealFFTMagnitudes(buffer.data(), 8192, peak);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_TransformAloneAt8192)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace FFTBenchmarks
