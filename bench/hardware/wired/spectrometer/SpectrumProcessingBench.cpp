// One spectrum of a 3,840-pixel spectrometer as the acquisition thread
// finishes it: boxcar half-width 2 on the new scan, the mean of the last 25
// scans, the dark-corrected, transmittance, absorbance and relative
// irradiance spectra, the five values at the selected pixel with 7-point
// smoothing, and the copies handed to the poll. Beside it a plain loop that
// computes the same spectra. Also the automatic integration time against the
// simulated spectrometer (ten bisection steps, 11 spectra of 3,694 pixels).

#include "core/numerics/SavitzkyGolaySmoother.h"
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrumProcessing.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SpectrometerBenchmarks {

namespace {

// Times the processing of one spectrum through the library's own steps and through hand-written
// loops, and separately the automatic choice of integration time on a simulated device. The first
// two work on the same synthetic curves and walk the five result spectra in the same order. Each
// keeps its averaging history and its buffers across passes, so the first passes average fewer
// scans than the later ones.
constexpr int kPixels = 3840;
constexpr int kScans = 25;
constexpr int kBoxcar = 2;
constexpr int kSelected = 1900;
constexpr int kSmoothing = 7;

// A sine around base with amplitude slope: Ramp(40, 20) stays between 20 and 60.
QVector<double> Ramp(double base, double slope)
{
    QVector<double> values(kPixels);
    for (int i = 0; i < kPixels; ++i)
        values[i] = base + slope * std::sin(i * 0.01);
    return values;
}

// With these curves reference minus dark stays between 68.5 and 87.5, so the zero-range guard in
// the plain loop is not reached.
struct SpectrumInputs {
    QVector<double> raw = Ramp(40, 20);
    QVector<double> dark = Ramp(2, 0.5);
    QVector<double> reference = Ramp(80, 10);
    QVector<double> blackbody = Ramp(0.5, 0.2);
};

void BM_SpectrumThroughTheAcquisitionPath(benchmark::State& state)
{
    const SpectrumInputs in;
    SpectrumProcessing::ScanAverager averager;
    averager.Restart(kScans);
    QVector<double> intensity;
    QVector<double> scratch;
    SpectrumProcessing::DerivedSpectra derived;
    SavitzkyGolaySmoother smoother;
    smoother.Configure(kSmoothing);
    std::array<QVector<double>, 5> outgoing;
    double sink = 0;
    for (auto _ : state) {
        // The order matters: Target gives the place for the new scan, which is filled and smoothed
        // in place before Average puts the mean into intensity, and Derive then works from that
        // mean.
        QVector<double>& target = averager.Target(intensity);
        SpectrumProcessing::CopyInto(in.raw, target);  // the read
        SpectrumProcessing::ApplyBoxcar(target, kBoxcar, scratch);
        averager.Average(intensity);
        SpectrumProcessing::Derive(intensity, in.dark, in.reference, in.blackbody, derived);
        const QVector<double>* spectra[5] = {&intensity, &derived.darkCorrected, &derived.absorbance,
                                             &derived.transmittance, &derived.irradiance};
        for (int k = 0; k < 5; ++k) {
            sink += SpectrumProcessing::ValueAtSelection(*spectra[k], kSelected, 0, &smoother);
            SpectrumProcessing::CopyInto(*spectra[k], outgoing[static_cast<size_t>(k)]);
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_SpectrumThroughTheAcquisitionPath)->Unit(benchmark::kMicrosecond);

// The same arithmetic on plain arrays, written out once.
void BM_SpectrumPlainLoop(benchmark::State& state)
{
    const SpectrumInputs in;
    std::vector<std::vector<double>> ring(kScans, std::vector<double>(kPixels));
    std::vector<double> intensity(kPixels), raw(kPixels), corrected(kPixels), transmittance(kPixels),
        absorbance(kPixels), irradiance(kPixels);
    std::vector<std::vector<double>> outgoing(5, std::vector<double>(kPixels));
    SavitzkyGolaySmoother smoother;
    smoother.Configure(kSmoothing);
    QVector<double> window(kPixels);
    int index = 0;
    double sink = 0;
    for (auto _ : state) {
        std::vector<double>& scan = ring[static_cast<size_t>(index % kScans)];
        std::copy(in.raw.cbegin(), in.raw.cend(), raw.begin());
        // The whole scan is copied first because the boxcar leaves out the two pixels at each end,
        // which keep their raw values.
        std::copy(raw.begin(), raw.end(), scan.begin());
        double sum = 0;
        for (int k = 0; k <= 2 * kBoxcar; ++k)
            sum += raw[static_cast<size_t>(k)];
        // A sliding sum of five raw pixels: at i = 2 it covers pixels 0 to 4, then gains pixel 5
        // and loses pixel 0. It reads raw, not scan, because scan already holds smoothed values
        // behind i. At the last i, 3837, there is no next pixel to add.
        for (int i = kBoxcar; i < kPixels - kBoxcar; ++i) {
            scan[static_cast<size_t>(i)] = sum / (2 * kBoxcar + 1);
            if (i + kBoxcar + 1 < kPixels)
                sum += raw[static_cast<size_t>(i + kBoxcar + 1)] - raw[static_cast<size_t>(i - kBoxcar)];
        }
        // Until the ring is full only the slots written so far count: 1 scan on the first pass, 25
        // from the 25th on.
        const int scans = std::min(index + 1, kScans);
        std::fill(intensity.begin(), intensity.end(), 0.0);
        for (int k = 0; k < scans; ++k)
            for (int i = 0; i < kPixels; ++i)
                intensity[static_cast<size_t>(i)] += ring[static_cast<size_t>(k)][static_cast<size_t>(i)];
        for (int i = 0; i < kPixels; ++i) {
            const auto p = static_cast<size_t>(i);
            intensity[p] /= scans;
            corrected[p] = intensity[p] - in.dark[i];
            double range = in.reference[i] - in.dark[i];
            if (range == 0)
                range = 1;
            // At pixel 0 the values are 40 raw, 2 dark and 80 reference: 38 / 78 = 0.4872 becomes
            // h = 0.4868, so transmittance is 48.68 and absorbance about 0.313. The lower limit
            // keeps the logarithm defined and absorbance at 3 or less.
            const double h = std::clamp((corrected[p] / range - 0.5) * 1.03 + 0.5, 0.001, 1.0);
            transmittance[p] = 100 * h;
            absorbance[p] = -std::log10(h);
            irradiance[p] = h * in.blackbody[i];
        }
        const std::vector<double>* spectra[5] = {&intensity, &corrected, &absorbance, &transmittance, &irradiance};
        for (int k = 0; k < 5; ++k) {
            const std::vector<double>& spectrum = *spectra[k];
            // Only the seven points 1897 to 1903 are copied, but window has full length so that
            // they keep their pixel numbers as indexes.
            std::copy(spectrum.begin() + kSelected - 3, spectrum.begin() + kSelected + 4,
                      window.begin() + kSelected - 3);
            sink += smoother.SmoothAt(kSelected, 3, 3, window);
            std::copy(spectrum.begin(), spectrum.end(), outgoing[static_cast<size_t>(k)].begin());
        }
        // After 49 the index returns to 25, not 0: the slot still goes from 24 to 0, while index +
        // 1 stays above 25 and the full ring keeps being averaged. The index never overflows.
        index = index + 1 >= 2 * kScans ? kScans : index + 1;
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_SpectrumPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_AutoSetIntegrationTime(benchmark::State& state)
{
    SimulatedDevices::SimulatedSpectrometer device(0x0020);
    device.SetCalibrationBlock(SimulatedDevices::SpectrometerCalibrations::MakerBlock({400.0, 0.25}));
    Platform::SimulatedUsbBus bus;
    const std::uint64_t key = bus.Plug(device);
    {
        // The inner block destroys the interface before the driver it was given, and both before
        // the device is unplugged.
        WinUsbDriver driver(bus.Open(key), SimulatedDevices::SimulatedSpectrometer::VendorId, 0x0020, false);
        OOInterface interface(20, {}, [](int) {});
        if (!interface.AttachUsbDriver(&driver))
            state.SkipWithError("the simulated spectrometer did not attach");
        // After a failed attach the skip keeps this loop from running. The passes share one
        // interface and device, so each starts from the state the last one left.
        for (auto _ : state)
            benchmark::DoNotOptimize(interface.AutoSetIntegrationTime());
    }
    bus.Unplug(key);
}
BENCHMARK(BM_AutoSetIntegrationTime)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace SpectrometerBenchmarks
