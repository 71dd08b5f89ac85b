// One 2,048-pixel spectrum through a solution-page recording at 100 spectra
// a second: the interface's absorbance from intensity, dark and reference
// (the simulated spectrometer's own, taken by the module's calibrations),
// paired with the wavelengths, handed to the absorbance spectrum's
// measurement as a frame and appended to the run's data set in the real
// repository. The floor is a plain loop computing the absorbance of the
// same doubles into a kept vector; the goal is at most twice the floor. Each
// benchmark runs a fixed number of spectra, so the run's data set stays in
// memory. Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving so the two interleave.
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "hardware/wired/spectrometer/SpectrumProcessing.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "support/BenchApplication.h"
#include "support/BenchData.h"
#include "support/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kPixels = 2048;
constexpr int kSpectraPerRun = 2000;
constexpr int kAbsorbanceSpectrumMeasurement = 7;
constexpr double kSpectraPerSecond = 100.0;

// The libraries, the simulated spectrometer calibrated by the module and a
// solution-page recording running: the world of these benchmarks.
struct RecordingRig {
    RecordingRig()
    {
        BenchData::MainThreadQueue();
        SpectrometryTestSupport::StartSpectrometryLibraries(bus, [](int) {});
        SpectrometryTestSupport::CalibrateSpectrometer(device);
        bus.Plug(device);
        QuarvoHardware::Instance()->PollForConnections();
        controller = std::make_unique<SpectrometerController>(nullptr, QString());
        controller->InitializeNewModule();
        controller->SelectSpectrometer(false);
        interface = dynamic_cast<OOInterface*>(controller->GetSpectrometerInterface());
        controller->Calibrate(false);
        controller->Calibrate(true);
        controller->ChangePageAndTab(1, 0);
        SpectrometerController::SetExperimentSettingsRate(
            &ZExperimentControl::Instance()->GetActiveExperimentSettings(), kSpectraPerSecond);
        controller->SlotRecord(true, true);
        dark = interface->GetDarkSpectrum();
        reference = interface->GetReferenceSpectrum();
        blackbody = interface->GetBlackbodyCurve();
        wavelengths = interface->GetWavelengths();
        // Half the reference's light through the sample.
        intensity.resize(reference.size());
        for (int i = 0; i < reference.size(); ++i)
            intensity[i] = dark[i] + (reference[i] - dark[i]) / 2;
        sensor = dynamic_cast<QuarvoSensor*>(interface->GetSensorList().value(0));
    }

    bool Ready() const
    {
        return interface != nullptr && sensor != nullptr && controller->IsRecording() &&
               reference.size() == kPixels && dark.size() == kPixels;
    }

    // The values the run's absorbance spectrum holds: the frames arrived.
    unsigned StoredValues() const
    {
        QUuid column;
        controller->GetMeasurementSourceId(Spectrometry::AbsorbanceSpectrum, false, column);
        ZData::IDataInfo* dataSet = SpectrometerController::FindRunDataSet(
            column, 1, static_cast<int>(controller->GetCurrentRunNumber()));
        ZData::IDataMeasurement* measurement = ZData::IRepository::Instance()->GetSourceWithDataSets(column);
        ZData::IDataRead* read = dataSet && measurement ? measurement->GetDataRead(dataSet->GetDataSetID()) : nullptr;
        return read ? read->GetSampleCount() : 0;
    }

    ~RecordingRig()
    {
        controller.reset();
        SpectrometryTestSupport::StopSpectrometryLibraries();
    }
    RecordingRig(const RecordingRig&) = delete;
    RecordingRig& operator=(const RecordingRig&) = delete;

    BenchData::WorldStaging staging;
    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedSpectrometer device{SpectrometerModels::Usb2000ProductId};
    std::unique_ptr<SpectrometerController> controller;
    OOInterface* interface = nullptr;
    QuarvoSensor* sensor = nullptr;
    QVector<double> intensity, dark, reference, blackbody, wavelengths;
};

RecordingRig& Rig()
{
    return BenchData::TheWorld<RecordingRig>();
}

void BM_AbsorbanceSpectrumRecorded(benchmark::State& state)
{
    RecordingRig& rig = Rig();
    if (!rig.Ready()) {
        state.SkipWithError("no recording over the simulated spectrometer");
        return;
    }
    QuarvoMeasurement* measurement = rig.sensor->GetMeasurementAt(kAbsorbanceSpectrumMeasurement);
    Drosk::IDrosk& hardware = *QuarvoHardware::Instance();
    SpectrumProcessing::DerivedSpectra derived;
    std::vector<MacroSamplePair> pairs;
    pairs.reserve(kPixels);
    for (auto _ : state) {
        SpectrumProcessing::Derive(rig.intensity, rig.dark, rig.reference, rig.blackbody, derived);
        pairs.clear();
        for (int i = 0; i < kPixels; ++i)
            pairs.push_back({rig.wavelengths[i], derived.absorbance[i]});
        Drosk::MeasurementEventArgs args(measurement);
        measurement->FrameStarted.Raise(hardware, args);
        measurement->DeliverSamples(pairs.data(), kPixels);
        measurement->FrameCompleted.Raise(hardware, args);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["stored"] = static_cast<double>(rig.StoredValues());
}
BENCHMARK(BM_AbsorbanceSpectrumRecorded)->Iterations(kSpectraPerRun);

// The floor: the absorbance of the same doubles into a kept vector.
void BM_AbsorbanceLoopFloor(benchmark::State& state)
{
    RecordingRig& rig = Rig();
    std::vector<double> absorbance(kPixels);
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i) {
            double range = rig.reference[i] - rig.dark[i];
            if (range == 0)
                range = 1;
            const double h = std::clamp(((rig.intensity[i] - rig.dark[i]) / range - 0.5) * 1.03 + 0.5, 0.001, 1.0);
            absorbance[i] = -std::log10(h);
        }
        benchmark::DoNotOptimize(absorbance.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_AbsorbanceLoopFloor)->Iterations(kSpectraPerRun);

}  // namespace
