// One wireless interface's data poll while its four channels stream: before
// every poll each channel's sample characteristic brings four 20-byte
// packets (38 samples of the channel's 2-byte sensor, set to its fastest
// period), as the radio would between two polls. Beside it the same packets
// read by the driver's ReadSamples alone, and read and decoded into the
// same sensors without the interface; PollForData's own share is what it
// costs beyond the decoding. Counters: heap allocations per poll after the
// warm-up.

#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "core/files/ApplicationFolders.h"
#include "sim/devices/bluetooth/NamedDeviceScanner.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <array>
#include <vector>

#include "hardware/sensors/BatchSum.h"
#include "support/HeapAllocations.h"

namespace WirelessPollBenchmarks {

namespace {

constexpr int kStreamingChannels = 4;
constexpr int kPacketsPerChannelPerPoll = 4;
constexpr int kPacketBytes = 20;
const QString kBenchDeviceName = QStringLiteral("Stream1");

const char* const kWirelessPollDatasheets = R"(<Datasheets>
  <Sensors>
    <Sensor ID="90" Tag="Fast" NumInputs="1" DefaultRate="100Hz" MaxRate="1000Hz">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
    </Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="1090" NameTag="Streaming">
      <Channel ID="0" Type="Quadrin" SensorID="90"/><Channel ID="1" Type="Quadrin" SensorID="90"/>
      <Channel ID="2" Type="Quadrin" SensorID="90"/><Channel ID="3" Type="Quadrin" SensorID="90"/>
    </Interface>
  </Interfaces>
</Datasheets>)";

// A device that answers every command at once with an empty generic
// response (the packet-size probe with a 140-byte one) and takes the
// stream's acknowledgements; the bench raises the sample packets.
class AnsweringSensor final : public IBLEDevice {
public:
    bool Connect(int) override { return connected = true; }
    bool IsConnected() override { return connected; }
    bool EnableNotifications(quint32, bool) override { return true; }
    bool SendData(quint32 characteristicId, const quint8* bytes, int length, bool) override
    {
        if ((characteristicId & 0xFF) != SensorPacket::CommandCharacteristic || length < 1)
            return true;
        const bool probe = bytes[0] == SensorCommand::ProbeMaxPacketSize;
        std::array<quint8, SensorPacket::ExtendedPacketSize> answer{};
        answer[0] = SensorPacket::GenericResponse;
        answer[2] = bytes[0];
        const quint32 response = (characteristicId & ~quint32(0xFF)) | SensorPacket::ResponseCharacteristic;
        RaiseDataReceived(response, answer.data(), probe ? int(answer.size()) : SensorPacket::ResponseHeaderLength);
        return true;
    }
    void Notify(int channel, const std::vector<quint8>& packet)
    {
        RaiseDataReceived(SensorPacket::CharacteristicId(channel + 1, SensorPacket::SampleCharacteristic),
                          packet.data(), int(packet.size()));
    }
};

// The interface connected to the answering sensor through a stand-in
// system scanner, its sensors sampling at their fastest period, and the
// packets of one poll for every channel.
class StreamingInterface {
public:
    StreamingInterface()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("Sensors"));
        QFile file(m_folder.path() + QStringLiteral("/Sensors/datasheets.xml"));
        if (file.open(QIODevice::WriteOnly))
            file.write(kWirelessPollDatasheets);
        file.close();
        SetCommonResourcePath(m_folder.path());
        m_database.Load();
        m_hardware.SetDatasheetDatabase(&m_database);
        m_scanner.devices[kBenchDeviceName] = &m_device;
        m_interface = std::make_unique<BLEInterface>(1090, 0, InterfaceEnvironment{&m_hardware, &m_database});
        m_interface->ConnectToHardware(kBenchDeviceName);
        m_interface->PollForConnections();
        for (int channel = 0; channel < kStreamingChannels; ++channel) {
            if (QuarvoSensor* sensor = Sensor(channel)) {
                sensor->SetSampleRate(0.0);
                m_sum.Follow(*sensor->FindMeasurementById(0));
            }
        }
        m_interface->PrepareSampling();
        m_interface->StartSampling(0xFFFE);
        for (int index = 0; index < 32; ++index) {
            std::vector<quint8> packet(kPacketBytes);
            packet[0] = quint8(index);
            for (int i = 1; i < kPacketBytes; ++i)
                packet[size_t(i)] = quint8(index * 7 + i);
            m_packets.push_back(std::move(packet));
        }
    }
    ~StreamingInterface() { m_interface.reset(); }

    bool IsStreaming() const
    {
        for (int channel = 0; channel < kStreamingChannels; ++channel)
            if (!Sensor(channel))
                return false;
        return m_interface->GetBLEDriver() != nullptr;
    }
    // The packets that arrive between two polls, in sequence per channel.
    void ArriveBetweenPolls()
    {
        for (int channel = 0; channel < kStreamingChannels; ++channel)
            for (int packet = 0; packet < kPacketsPerChannelPerPoll; ++packet)
                m_device.Notify(channel, m_packets[size_t((m_sequence + packet) % 32)]);
        m_sequence = (m_sequence + kPacketsPerChannelPerPoll) % 32;
    }
    // What the driver alone does for a poll: every channel's whole samples.
    int ReadAllChannels()
    {
        int bytes = 0;
        for (int channel = 0; channel < kStreamingChannels; ++channel)
            bytes += m_interface->GetBLEDriver()->ReadSamples(channel, m_samples.data(), int(m_samples.size()), 2);
        return bytes;
    }
    // The driver's reads, each decoded straight into its channel's sensor.
    void ReadAndDecodeAllChannels()
    {
        for (int channel = 0; channel < kStreamingChannels; ++channel) {
            const int received =
                m_interface->GetBLEDriver()->ReadSamples(channel, m_samples.data(), int(m_samples.size()), 2);
            if (received > 0)
                Sensor(channel)->DecodeSamples(m_samples.data(), received, false);
        }
    }
    BLEInterface& Interface() { return *m_interface; }
    double Sum() const { return m_sum.sum; }

private:
    QuarvoSensor* Sensor(int channel) const
    {
        QuarvoInterfaceChannel* held = m_interface->GetChannel(channel);
        return held ? held->GetSensor() : nullptr;
    }

    QTemporaryDir m_folder;
    ZDatasheetDatabase m_database;
    QuarvoHardware m_hardware;
    HardwareBenchSupport::BatchSum m_sum;
    AnsweringSensor m_device;
    Sim::NamedDeviceScanner m_scanner{BLEScanners::WindowsStandIn()};
    std::unique_ptr<BLEInterface> m_interface;
    std::vector<std::vector<quint8>> m_packets;
    std::array<quint8, BLEInterface::SampleBufferBytes> m_samples{};
    int m_sequence = 0;
};

template <typename Poll>
void RunPolls(benchmark::State& state, Poll poll)
{
    StreamingInterface streaming;
    if (!streaming.IsStreaming()) {
        state.SkipWithError("the interface did not connect its four sensors");
        return;
    }
    // Warm-up: the streams' caches and the sensors' buffers reach their size.
    for (int lap = 0; lap < 64; ++lap) {
        streaming.ArriveBetweenPolls();
        poll(streaming);
    }
    long long allocations = 0;
    for (auto _ : state) {
        streaming.ArriveBetweenPolls();
        // Counted around the poll only, not the packets' arrival.
        const long long before = HeapAllocationCount();
        poll(streaming);
        allocations += HeapAllocationCount() - before;
    }
    state.counters["allocations/poll"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kStreamingChannels * kPacketsPerChannelPerPoll);
}

void BM_WirelessPollForData(benchmark::State& state)
{
    double sum = 0.0;
    RunPolls(state, [&sum](StreamingInterface& streaming) {
        streaming.Interface().PollForData();
        sum = streaming.Sum();
    });
    if (sum == 0.0)
        state.SkipWithError("no values reached the subscriber");
}
BENCHMARK(BM_WirelessPollForData)->Unit(benchmark::kMicrosecond);

void BM_WirelessReadSamplesAlone(benchmark::State& state)
{
    RunPolls(state, [](StreamingInterface& streaming) { benchmark::DoNotOptimize(streaming.ReadAllChannels()); });
}
BENCHMARK(BM_WirelessReadSamplesAlone)->Unit(benchmark::kMicrosecond);

void BM_WirelessReadAndDecode(benchmark::State& state)
{
    RunPolls(state, [](StreamingInterface& streaming) { streaming.ReadAndDecodeAllChannels(); });
}
BENCHMARK(BM_WirelessReadAndDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace WirelessPollBenchmarks
