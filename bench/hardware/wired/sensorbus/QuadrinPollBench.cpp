// One data poll of a sensor-bus interface of four channels while it samples:
// each channel holds a 1 kHz sensor of one two-byte measurement, so a 50 ms
// poll finds 50 samples (100 bytes) in each channel's FIFO, reads them and
// decodes them to a subscriber. The FIFOs are filled by the interface's own
// reader thread from one stream read of the simulated device before each
// poll (not timed; only PollForData is); the reader passes every 10 ms, so
// the polls are counted, not run for a time. The yardstick hands the same bytes
// to the same sensors' DecodeSamples directly. Both report the heap
// allocations per poll.

#include "core/files/ApplicationFolders.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/sensorbus/QuadrinInterface.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

#include "hardware/sensors/BatchSum.h"
#include "support/HeapAllocations.h"

namespace QuadrinPollBenchmarks {

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

constexpr int PollChannels = 4;
constexpr int PollSamplesPerChannel = 50;
constexpr int PollSensorId = 2101;
constexpr int PollInterfaceType = 3;
constexpr int PollProductId = 4;
constexpr int PollReaderPatienceMs = 10000;
constexpr int PollIterations = 300;

QByteArray PollDatasheets()
{
    QByteArray xml("<Datasheets><Sensors><Sensor ID=\"" + QByteArray::number(PollSensorId) +
                   "\" NumInputs=\"1\" DefaultRate=\"1000Hz\" MaxRate=\"1000Hz\">"
                   "<Measurement ID=\"0\" Type=\"RawAnalog\" DataSize=\"2\"/></Sensor></Sensors>"
                   "<Interfaces><Interface ID=\"" +
                   QByteArray::number(PollInterfaceType) + "\" NameTag=\"Adapter\">");
    for (int channel = 0; channel < PollChannels; ++channel)
        xml += "<Channel ID=\"" + QByteArray::number(channel) + "\" Type=\"Quadrin\" PlugDetect=\"1\"/>";
    return xml + "</Interface></Interfaces></Datasheets>";
}

QByteArray PollPayload(int channel)
{
    QByteArray payload;
    for (int s = 0; s < PollSamplesPerChannel; ++s) {
        const int reading = (s * 37 + channel * 1001) & 0xFFFF;
        payload.append(char(reading & 0xFF));
        payload.append(char(reading >> 8));
    }
    return payload;
}

// The interface under a real manager, over a simulated adapter on the
// simulated bus, with a sampled sensor on each channel.
class SamplingAdapter {
public:
    SamplingAdapter() : m_device(PollProductId)
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("Sensors"));
        QFile file(m_folder.path() + QStringLiteral("/Sensors/datasheets.xml"));
        file.open(QIODevice::WriteOnly);
        file.write(PollDatasheets());
        file.close();
        SetCommonResourcePath(m_folder.path());
        m_database.Load();
        m_hardware.SetDatasheetDatabase(&m_database);

        for (int channel = 0; channel < PollChannels; ++channel) {
            m_payloads.push_back(PollPayload(channel));
            m_frames += SimulatedSensorBusDevice::Frame(std::uint8_t(channel), m_payloads.back());
        }
        const std::uint64_t key = m_bus.Plug(m_device);
        m_usb = std::make_unique<WinUsbDriver>(m_bus.Open(key), SimulatedSensorBusDevice::kVendorId, PollProductId,
                                               false);
        m_interface = new QuadrinInterface(PollInterfaceType, InterfaceEnvironment{&m_hardware, &m_database});
        m_hardware.AddInterface(m_interface, {});
        m_interface->AttachUsbDriver(m_usb.get());
        for (int channel = 0; channel < PollChannels; ++channel) {
            QuarvoInterfaceChannel* bus = m_interface->GetChannel(channel);
            QuarvoSensor* sensor = m_interface->AddSensor({bus}, PollSensorId, false, false);
            bus->SetPlugged(true);
            sensor->SetTurnedOn(true);
            sensor->SetSampleRate(0.001);
            m_sensors.push_back(sensor);
            m_sum.Follow(*sensor->GetMeasurementAt(0));
        }
        m_ready = m_interface->PrepareSampling() && m_interface->StartSampling(0xFFFE);
    }
    ~SamplingAdapter()
    {
        m_interface->StopSampling();
        m_interface->AttachUsbDriver(nullptr);
    }

    bool IsReady() const { return m_ready; }
    // One stream read with a frame for every channel, sorted into the
    // FIFOs: the read after it has begun, so the pass that sorted it ended.
    bool FillFifos()
    {
        const int reads = m_device.StreamReads();
        m_device.QueueStreamRead(m_frames);
        return m_device.WaitForStreamReads(reads + 2, PollReaderPatienceMs);
    }
    void Poll() { m_interface->PollForData(); }
    void DecodeDirectly()
    {
        for (std::size_t channel = 0; channel < m_sensors.size(); ++channel) {
            const QByteArray& payload = m_payloads[channel];
            m_sensors[channel]->DecodeSamples(reinterpret_cast<const quint8*>(payload.constData()),
                                              int(payload.size()), false);
        }
    }
    double Sum() const { return m_sum.sum; }

private:
    QTemporaryDir m_folder;
    ZDatasheetDatabase m_database;
    HardwareBenchSupport::BatchSum m_sum;
    QuarvoHardware m_hardware;
    Platform::SimulatedUsbBus m_bus;
    SimulatedSensorBusDevice m_device;
    std::unique_ptr<WinUsbDriver> m_usb;
    QuadrinInterface* m_interface = nullptr;
    std::vector<QuarvoSensor*> m_sensors;
    std::vector<QByteArray> m_payloads;
    QByteArray m_frames;
    bool m_ready = false;
};

void ReportPolls(benchmark::State& state, long long allocations, const SamplingAdapter& adapter)
{
    if (adapter.Sum() == 0.0)
        state.SkipWithError("no values reached the subscriber");
    state.counters["allocs_per_poll"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * PollChannels * PollSamplesPerChannel);
}

void BM_QuadrinPollFourChannels(benchmark::State& state)
{
    SamplingAdapter adapter;
    if (!adapter.IsReady() || !adapter.FillFifos()) {
        state.SkipWithError("the adapter did not start sampling");
        return;
    }
    adapter.Poll();
    long long allocations = 0;
    for (auto _ : state) {
        if (!adapter.FillFifos()) {
            state.SkipWithError("the reader did not sort the stream");
            break;
        }
        const long long before = HeapAllocationCount();
        const auto start = std::chrono::steady_clock::now();
        adapter.Poll();
        const auto end = std::chrono::steady_clock::now();
        allocations += HeapAllocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    ReportPolls(state, allocations, adapter);
}
BENCHMARK(BM_QuadrinPollFourChannels)->UseManualTime()->Iterations(PollIterations)->Unit(benchmark::kMicrosecond);

void BM_QuadrinPollDecodeYardstick(benchmark::State& state)
{
    SamplingAdapter adapter;
    adapter.DecodeDirectly();
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        adapter.DecodeDirectly();
    ReportPolls(state, HeapAllocationCount() - before, adapter);
}
BENCHMARK(BM_QuadrinPollDecodeYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace QuadrinPollBenchmarks
