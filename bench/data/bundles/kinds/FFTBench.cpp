// The FFT bundle's hot path: the in-place real transform at every size it
// uses (time, and the largest difference from the plain sum of the DFT as a
// counter), and one spectrum of 8192 samples through the source bundle's
// data-changed handler in update mode 3 against the transform alone.

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/RealFFTMagnitudes.h"
#include "data/bundles/kinds/ZDataBundleFFT.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"
#include "support/BenchRecordedColumn.h"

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

void BM_RealFFTMagnitudes(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    const std::vector<double> signal = Signal(n);
    std::vector<double> buffer(n);
    FFTPeak peak;
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), buffer.begin());
        RealFFTMagnitudes(buffer.data(), n, peak);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["largest_error"] = LargestError(signal);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_RealFFTMagnitudes)->RangeMultiplier(2)->Range(16, 8192);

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
    static SpectrumSetUp setUp;
    return setUp;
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
