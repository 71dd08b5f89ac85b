// Recordings started and stopped one after the other while a provider
// streams as fast as it can (4 samples a delivery, from its own thread,
// into the sensor column's data sets), against the same pairs without it.
// The libraries live on their own queue thread, as on the data-engine
// thread, and each start and stop is posted to it as a page's request is,
// so a stop waits behind whatever notices are queued. Reported per pair:
// its time, and the longest wait of a stop from its posting to its end.
// Goal: a stop within 100 ms, the pairs within twice their time without the
// provider. Repetitions interleave (--benchmark_enable_random_interleaving).
#include <benchmark/benchmark.h>

#include "core/files/ApplicationFolders.h"
#include "core/text/LabelTemplates.h"
#include "core/text/ZLocaleSettings.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/UnitIds.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "platform/onboard/SignalSourceAdapter.h"
#include "support/BenchApplication.h"
#include "support/BenchData.h"

#include "data/datasets/OwnerThread.h"
#include "support/ShippedResources.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace StartStopWhileStreamingBenchmarks {

namespace {

using namespace ExperimentControls;
using Clock = std::chrono::steady_clock;

constexpr int Pairs = 300;
constexpr int RampChannel = 3;
constexpr int SamplesPerDelivery = 4;

void RampSignal(double t, double* values)
{
    values[0] = 2.0 * t + 1.0;
}

// The repository, the hardware manager with the on-board ramp sensor and
// the controller, made and used on the engine thread.
class Engine {
public:
    Engine()
    {
        BenchData::Application();
        BenchData::Staging();
        m_thread.Run([this] { Make(); });
    }
    ~Engine()
    {
        m_thread.Run([] {
            ZExperimentControl::DeleteInstance();
            ZExperimentSettings::DeleteDefaultExperimentSettings();
            ZDataRepository::Destroy();
            QuarvoHardware::DestroyInstance();
            QuarvoHardware::ClearInterfaceMakers();
        });
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TestSupport::OwnerThread& Thread() { return m_thread; }
    Drosk::IDataStreamProvider* Provider() const { return m_provider; }
    ZExperimentControl* Control() const { return m_control; }

private:
    void Make()
    {
        SetCommonResourcePath(TestSupport::ShippedResourcesFolder());
        ZLocaleSettings::Instance().SetLanguage(QStringLiteral("enu"), 9, 1);
        SetLabelTemplates(LabelTemplates::Standard());
        m_database.Load();
        ZDataRepository::Create();
        QuarvoHardware::CreateInstance(true);
        QuarvoHardware* hardware = QuarvoHardware::Instance();
        hardware->SetDatasheetDatabase(&m_database);
        QuarvoHardware::RegisterInterfaceMaker(
            OnBoardSensorInterface::InterfaceType, OnBoardSensorInterface::InterfaceType,
            [this, hardware](int, int) -> QuarvoInterface* {
                Platform::OnBoardDevices devices;
                devices.adapters[RampChannel] = std::make_unique<Platform::SignalSourceAdapter>(1, &RampSignal);
                devices.soundClock = std::make_unique<Platform::OnBoardSampleClock>();
                return new OnBoardSensorInterface(InterfaceEnvironment{hardware, &m_database}, std::move(devices));
            });
        QuarvoInterface* interface =
            hardware->CreateAndRegisterInterface(OnBoardSensorInterface::InterfaceType, 0, true, false);
        QuarvoSensor* sensor = interface->AddSensorToChannel(
            interface->GetChannel(RampChannel),
            OnBoardSensorInterface::ChannelSensorIds[static_cast<std::size_t>(RampChannel)], false);
        QCoreApplication::processEvents();
        m_provider = sensor->GetMeasurements().front()->GetDataStreamProvider();

        auto owned = std::make_unique<ZExperimentControl>();
        m_control = owned.get();
        ZExperimentControl::InstallInstance(std::move(owned));
        m_control->Initialize();
        auto* settings = static_cast<ZExperimentSettings*>(m_control->AddExperimentSettings(1, false));
        m_control->SetActiveExperimentSettings(1);
        settings->SetRecordingMode(RecordingModeContinuous);
        settings->SetCommonSamplingRate(SamplingRate(10.0, UnitIds::Hertz));
    }

    ZDatasheetDatabase m_database;
    TestSupport::OwnerThread m_thread;
    Drosk::IDataStreamProvider* m_provider = nullptr;
    ZExperimentControl* m_control = nullptr;
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

// Delivers blocks of samples, 0.1 s apart, as fast as it can until stopped.
class Streamer {
public:
    explicit Streamer(Drosk::IDataStreamProvider& provider)
        : m_thread([this, &provider] {
              std::vector<double> block(2 * SamplesPerDelivery);
              double t = 0.0;
              while (!m_stop) {
                  for (int i = 0; i < SamplesPerDelivery; ++i, t += 0.1) {
                      block[2 * i] = t;
                      block[2 * i + 1] = 2.0 * t + 1.0;
                  }
                  Drosk::ZNewDataEventArgs args(block.data(), SamplesPerDelivery, nullptr);
                  provider.NewData.Raise(provider, args);
              }
          })
    {
    }
    ~Streamer()
    {
        m_stop = true;
        m_thread.join();
    }
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_StartStopPairs(benchmark::State& state)
{
    Engine& engine = TheEngine();
    const bool streaming = state.range(0) != 0;
    double longestStop = 0.0;
    double pairsSeconds = 0.0;
    for (auto _ : state) {
        std::unique_ptr<Streamer> streamer =
            streaming ? std::make_unique<Streamer>(*engine.Provider()) : nullptr;
        const Clock::time_point begun = Clock::now();
        for (int k = 0; k < Pairs; ++k) {
            engine.Thread().Run([&] {
                ZNumberedObjectID run;
                engine.Control()->StartRecording(run);
            });
            const Clock::time_point asked = Clock::now();
            engine.Thread().Run([&] { engine.Control()->Stop(); });
            longestStop = std::max(longestStop, std::chrono::duration<double>(Clock::now() - asked).count());
        }
        pairsSeconds += std::chrono::duration<double>(Clock::now() - begun).count();
        streamer.reset();
        // The notices of the last deliveries, before the next repetition.
        engine.Thread().Run([] {});
    }
    state.counters["pair_ms"] = 1e3 * pairsSeconds / (Pairs * static_cast<double>(state.iterations()));
    state.counters["longest_stop_ms"] = 1e3 * longestStop;
}
BENCHMARK(BM_StartStopPairs)
    ->ArgName("streaming")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

}  // namespace StartStopWhileStreamingBenchmarks
