// The on-board sound channel at 20 kHz: every 50 ms of the platform clock the
// data poll takes the 1,000 records the built-in sound source has ready and
// decodes them through the sound sensor's macros to NewData, summed by a
// subscriber. The poll must not allocate once running; the heap allocations
// per poll are reported.

#include "core/files/ApplicationFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/onboard/OnBoardDevices.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomElement>

#include "hardware/sensors/BatchSum.h"
#include "support/HeapAllocations.h"

namespace OnBoardSoundBenchmarks {

namespace {

constexpr double SoundPeriod = 1.0 / 20000.0;
constexpr double SoundPollMilliseconds = 50.0;

const char* const SoundDatasheets = R"(<Datasheets><Sensors>
  <Sensor ID="2014" Tag="OnBoardSound" NumInputs="1" DefaultRate="20000Hz" MaxRate="48000Hz">
    <Measurement ID="0" Type="RawDigital" DataSize="8" Internal="1"/>
    <Measurement ID="1" Type="RawDigital" DataSize="8"/>
  </Sensor></Sensors><Interfaces><Interface ID="23">
  <Channel ID="0" Type="OnBoard"/><Channel ID="1" Type="OnBoard"/><Channel ID="2" Type="OnBoard"/>
  <Channel ID="3" Type="OnBoard"/><Channel ID="4" Type="OnBoard"/></Interface></Interfaces></Datasheets>)";

// The built-in devices behind an on-board interface with the sound sensor
// on its channel, sampling.
class SoundRig {
public:
    SoundRig()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("Sensors"));
        QFile file(m_folder.path() + QStringLiteral("/Sensors/datasheets.xml"));
        file.open(QIODevice::WriteOnly);
        file.write(SoundDatasheets);
        file.close();
        SetCommonResourcePath(m_folder.path());
        m_database.Load();
        m_interface = std::make_unique<OnBoardSensorInterface>(InterfaceEnvironment{nullptr, &m_database},
                                                               Platform::CreateOnBoardDevices());
        QDomElement element;
        m_database.GetSensorElement(OnBoardSensorInterface::SoundSensorId, element);
        auto sensor = std::make_unique<QuarvoSensor>(OnBoardSensorInterface::SoundSensorId);
        sensor->LoadFromDatasheet(element, m_database, {});
        m_sensor = sensor.release();
        m_interface->AttachSensorToChannels({m_interface->GetChannel(1)}, m_sensor, 1);
        m_sensor->LinkMacros();
        m_sensor->SetSampleRate(SoundPeriod);
        m_sum.Follow(*m_sensor->FindMeasurementById(1));
        m_interface->PrepareSampling();
        m_interface->StartSampling(0);
    }

    void Poll()
    {
        m_clock.AdvanceMilliseconds(SoundPollMilliseconds);
        m_interface->PollForData();
    }
    double Sum() const { return m_sum.sum; }

private:
    QTemporaryDir m_folder;
    ZDatasheetDatabase m_database;
    Platform::SimulatedClock m_clock;
    std::unique_ptr<OnBoardSensorInterface> m_interface;
    QuarvoSensor* m_sensor = nullptr;
    HardwareBenchSupport::BatchSum m_sum;
};

void BM_OnBoardSoundPoll(benchmark::State& state)
{
    SoundRig rig;
    rig.Poll();
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        rig.Poll();
        benchmark::DoNotOptimize(rig.Sum());
    }
    state.counters["allocs_per_poll"] =
        benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / state.iterations());
    state.counters["samples_per_poll"] = SoundPollMilliseconds * 1e-3 / SoundPeriod;
}
BENCHMARK(BM_OnBoardSoundPoll)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace OnBoardSoundBenchmarks
