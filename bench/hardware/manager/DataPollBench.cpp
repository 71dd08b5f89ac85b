// One data poll of the hardware manager while sampling: ten interfaces, each
// with one sensor of four RawAnalog2 measurements at 1 kHz whose packet of
// 50 samples is ready, so every poll decodes 10 x 4 x 50 values and raises
// them to a subscriber. The yardstick hands the same packets to the same
// sensors' DecodeSamples directly, without the manager. Both report the heap
// allocations per poll.

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <benchmark/benchmark.h>

#include <QtXml/QDomDocument>

#include <memory>
#include <vector>

#include "hardware/sensors/BatchSum.h"
#include "support/HeapAllocations.h"

namespace DataPollBenchmarks {

namespace {

constexpr int PollInterfaceCount = 10;
constexpr int PollMeasurementsPerSensor = 4;
constexpr int PollSamplesPerPacket = 50;

using HardwareBenchSupport::BatchSum;

// An interface whose device always has the next packet of its one sensor
// ready.
class ReadyPacketInterface final : public QuarvoInterface {
public:
    explicit ReadyPacketInterface(const std::vector<quint8>& packet)
        : QuarvoInterface(5), m_packet(packet), m_channel(*AppendChannel(std::make_unique<QuarvoInterfaceChannel>(1, this)))
    {
    }

    void Hold(QuarvoSensor& sensor)
    {
        m_channel.SetSensor(&sensor);
        sensor.AttachToInterface(this);
        sensor.SetChannels({&m_channel});
    }
    QuarvoSensor* Sensor() const { return m_channel.GetSensor(); }
    void DecodeReadyPacket() { Sensor()->DecodeSamples(m_packet.data(), static_cast<int>(m_packet.size()), false); }

    bool IsConnected() const override { return true; }
    void PollForData() override { DecodeReadyPacket(); }

private:
    const std::vector<quint8>& m_packet;
    // The base owns the channel and deletes the sensor on it.
    QuarvoInterfaceChannel& m_channel;
};

std::vector<quint8> PollPacket()
{
    std::vector<quint8> packet;
    for (int s = 0; s < PollSamplesPerPacket; ++s) {
        for (int c = 0; c < PollMeasurementsPerSensor; ++c) {
            const int reading = (s * 37 + c * 1001) & 0xFFFF;
            packet.push_back(static_cast<quint8>(reading & 0xFF));
            packet.push_back(static_cast<quint8>(reading >> 8));
        }
    }
    return packet;
}

// The manager with its ten interfaces, sampling.
class SamplingManager {
public:
    SamplingManager() : m_packet(PollPacket())
    {
        m_hardware.SetDatasheetDatabase(&m_database);
        QString xml = QStringLiteral("<Sensor ID=\"500\" DefaultRate=\"1000Hz\" MaxRate=\"1000Hz\">");
        for (int c = 0; c < PollMeasurementsPerSensor; ++c)
            xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"RawAnalog\" DataSize=\"2\"/>").arg(c);
        QDomDocument document;
        document.setContent(xml + QStringLiteral("</Sensor>"));
        for (int i = 0; i < PollInterfaceCount; ++i) {
            auto* interface = new ReadyPacketInterface(m_packet);
            QuarvoSensor* sensor = m_hardware.CreateSensorFromElement(document.documentElement());
            interface->Hold(*sensor);
            for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true))
                m_sum.Follow(*measurement);
            m_hardware.AddInterface(interface, {});
            m_interfaces.push_back(interface);
        }
        m_hardware.StartSampling(false);
    }
    QuarvoHardware& Hardware() { return m_hardware; }
    const std::vector<ReadyPacketInterface*>& Interfaces() const { return m_interfaces; }
    double Sum() const { return m_sum.sum; }

private:
    std::vector<quint8> m_packet;
    ZDatasheetDatabase m_database;
    BatchSum m_sum;
    QuarvoHardware m_hardware;
    std::vector<ReadyPacketInterface*> m_interfaces;
};

void ReportPolls(benchmark::State& state, long long before, const SamplingManager& manager)
{
    if (manager.Sum() == 0.0)
        state.SkipWithError("no values reached the subscriber");
    state.counters["allocs_per_poll"] =
        benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / state.iterations());
    state.SetItemsProcessed(state.iterations() * PollInterfaceCount * PollMeasurementsPerSensor * PollSamplesPerPacket);
}

void BM_DataPollTenSensorsFourMeasurements(benchmark::State& state)
{
    SamplingManager manager;
    manager.Hardware().PollForData();
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        manager.Hardware().PollForData();
    ReportPolls(state, before, manager);
}
BENCHMARK(BM_DataPollTenSensorsFourMeasurements)->Unit(benchmark::kMicrosecond);

void BM_DataPollDecodeRoadYardstick(benchmark::State& state)
{
    SamplingManager manager;
    for (ReadyPacketInterface* interface : manager.Interfaces())
        interface->DecodeReadyPacket();
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        for (ReadyPacketInterface* interface : manager.Interfaces())
            interface->DecodeReadyPacket();
    ReportPolls(state, before, manager);
}
BENCHMARK(BM_DataPollDecodeRoadYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace DataPollBenchmarks
