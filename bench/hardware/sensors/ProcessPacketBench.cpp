// The sample path of a sensor: ProcessPacket over 10^6 samples (1000 packets
// of 1000 samples) into direct delivery buffers of 16384 pairs, each batch
// summed by a subscriber, against a plain loop doing the same decoding and
// arithmetic into an array. Every benchmark reports the heap allocations per
// run, counted by bench/support/HeapAllocations for the whole program.

#include "experiment/ZDerivativeSettings.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMacroList.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <benchmark/benchmark.h>

#include <QtCore/QtEndian>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <vector>

#include "hardware/sensors/BatchSum.h"
#include "support/HeapAllocations.h"

namespace ProcessPacketBenchmarks {

namespace {

// Each sensor benchmark describes its measurements as attribute strings, and BenchSensor turns
// them into linked macros fed by ProcessPacket. TimeSensorRuns resets the sensor, warms it up and
// times it, while the plain loops do their decoding by hand and push into PlainDelivery. Packet
// produces the bytes for both sides, and its channel count must match the number of raw
// measurements. Sums are never cleared between runs; they exist to give every value a reader.
constexpr int SamplesPerPacket = 1000;
constexpr int PacketCount = 1000;
constexpr int DeliveryCapacity = 16384;
constexpr double SamplePeriod = 0.001;

using HardwareBenchSupport::BatchSum;

// One sensor whose measurements are built from Measurement elements.
class BenchSensor {
public:
    explicit BenchSensor(const std::vector<QString>& elements) : m_sensor(1)
    {
        m_sensor.SetSampleRate(SamplePeriod);
        m_settings.SetAdaptive(true);
        int id = 0;
        // Ids follow the order of the strings from 0, which is what Inputs="0" in a later string
        // relies on.
        for (const QString& attributes : elements) {
            QDomDocument document;
            document.setContent(QStringLiteral("<Measurement %1/>").arg(attributes));
            QuarvoMeasurement* measurement = m_sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id++));
            measurement->SetMacro(CreateMeasurementMacro(document.documentElement(), measurement,
                                                         MeasurementMacroServices{&m_settings}));
            m_sum.Follow(*measurement);
        }
        // Needs all the measurements in place, so it follows the loop; the delivery buffers are
        // then set through the list it fills.
        LinkMacroList(m_list, m_sensor.GetMeasurementList(true));
        for (QuarvoMeasurementMacro* macro : m_list.Macros())
            macro->SetDeliveryBuffer(DeliveryCapacity, true);
    }

    // The id must be one given out by the constructor, since the lookup result is dereferenced
    // unchecked.
    QuarvoMeasurementMacro& Macro(int id) { return *m_sensor.FindMeasurementById(id)->GetMacro(); }

    // Before sampling, as the sensor does at a start.
    void Reset() { ResetMacroList(m_list); }

    // One run: 10^6 samples, then the end of data.
    double Run(const std::vector<quint8>& packet)
    {
        const int length = static_cast<int>(packet.size());
        // The start time is computed from the packet number: packet 3 starts at 3 * 1000 * 0.001 =
        // 3 s. Every run starts again from 0.
        for (int p = 0; p < PacketCount; ++p)
            m_list.ProcessPacket(packet.data(), length, SamplePeriod, p * SamplesPerPacket * SamplePeriod, false);
        // Comes after the last packet, once per run, and before the sum is read, so that what it
        // delivers is included.
        m_list.FlushDerivatives();
        return m_sum.sum;
    }

private:
    // Declared before the sensor and so destroyed after it, because the macros are created with a
    // pointer to these settings.
    ZDerivativeSettings m_settings;
    QuarvoSensor m_sensor;
    QuarvoMacroList m_list;
    BatchSum m_sum;
};

// Interleaves the channels sample by sample, two bytes each, low byte first. Four channels make
// 8000 bytes, one makes 2000. The largest reading is 999 * 37 + 3 * 1001 = 39966, so the mask
// changes nothing at these sizes.
std::vector<quint8> Packet(int channels)
{
    std::vector<quint8> packet;
    for (int s = 0; s < SamplesPerPacket; ++s) {
        for (int c = 0; c < channels; ++c) {
            const quint16 reading = static_cast<quint16>((s * 37 + c * 1001) & 0xFFFF);
            packet.push_back(static_cast<quint8>(reading & 0xFF));
            packet.push_back(static_cast<quint8>(reading >> 8));
        }
    }
    return packet;
}

double Analog2Volts(const quint8* bytes)
{
    // The shift puts the 16-bit reading just below the sign bit, so the result is never negative.
    // The divisor is 2^31 / 20: a reading of 32768 becomes 2^30 and gives 10 V, and 65535 gives
    // just under 20 V.
    return static_cast<qint32>(static_cast<quint32>(qFromLittleEndian<quint16>(bytes)) << 15) / 107374182.4;
}

// The yardstick's delivery: a full array is summed and emptied.
struct PlainDelivery {
    // Full size from the start, so Push never allocates.
    std::vector<double> times = std::vector<double>(DeliveryCapacity);
    std::vector<double> values = std::vector<double>(DeliveryCapacity);
    int count = 0;
    double sum = 0.0;

    void Push(double time, double value)
    {
        times[count] = time;
        values[count] = value;
        // Emptying at capacity keeps count a valid index for the next Push. The loops here flush
        // after each packet of 1000, well before 16384 is reached.
        if (++count == DeliveryCapacity)
            Flush();
    }
    void Flush()
    {
        for (int i = 0; i < count; ++i)
            sum += values[i];
        count = 0;
    }
};

void ReportAllocations(benchmark::State& state, long long before)
{
    state.counters["allocs_per_run"] =
        benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / state.iterations());
    // The 64-bit iteration count leads the product; at 10^6 samples a run, int would overflow
    // after 2147 runs. Channels are not multiplied in.
    state.SetItemsProcessed(state.iterations() * SamplesPerPacket * PacketCount);
}

// Times the sensor's runs over the packet after one warm-up run, so the
// buffers already have their storage and a run that allocates shows.
void TimeSensorRuns(benchmark::State& state, BenchSensor& sensor, const std::vector<quint8>& packet)
{
    // Done once, after any settings the caller made on the macros. The timed runs carry on from
    // the state the run before them left.
    sensor.Reset();
    sensor.Run(packet);
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(sensor.Run(packet));
    ReportAllocations(state, before);
}

void BM_ProcessPacketFourRawAnalog2(benchmark::State& state)
{
    const QString raw = QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\"");
    // Four raw measurements read 8 bytes per sample, hence Packet(4).
    BenchSensor sensor({raw, raw, raw, raw});
    const std::vector<quint8> packet = Packet(4);
    TimeSensorRuns(state, sensor, packet);
}
BENCHMARK(BM_ProcessPacketFourRawAnalog2)->Unit(benchmark::kMillisecond);

void BM_PlainLoopFourRawAnalog2(benchmark::State& state)
{
    const std::vector<quint8> packet = Packet(4);
    std::vector<PlainDelivery> deliveries(4);
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        for (int p = 0; p < PacketCount; ++p) {
            const quint8* cursor = packet.data();
            // Time is added up within a packet but computed afresh for each one, so rounding
            // errors do not build up over the run.
            double time = p * SamplesPerPacket * SamplePeriod;
            for (int s = 0; s < SamplesPerPacket; ++s, time += SamplePeriod) {
                // The order of the deliveries is the order of the channels in the packet, and the
                // cursor moves on two bytes for each.
                for (PlainDelivery& delivery : deliveries) {
                    delivery.Push(time, Analog2Volts(cursor));
                    cursor += 2;
                }
            }
            for (PlainDelivery& delivery : deliveries)
                delivery.Flush();
        }
        benchmark::DoNotOptimize(deliveries[0].sum);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_PlainLoopFourRawAnalog2)->Unit(benchmark::kMillisecond);

void BM_ProcessPacketCalibratedAveragedLimited(benchmark::State& state)
{
    BenchSensor sensor({QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\""),
                        QStringLiteral("Type=\"UserCal\" Inputs=\"0\" Params=\"0,0,10,5\" Limits=\"0.5,4.5\"")});
    // Id 1 is the calibrated measurement. Averaging is set before TimeSensorRuns resets the
    // macros.
    sensor.Macro(1).SetAveraging(4);
    const std::vector<quint8> packet = Packet(1);
    TimeSensorRuns(state, sensor, packet);
}
BENCHMARK(BM_ProcessPacketCalibratedAveragedLimited)->Unit(benchmark::kMillisecond);

void BM_PlainLoopCalibratedAveragedLimited(benchmark::State& state)
{
    const std::vector<quint8> packet = Packet(1);
    PlainDelivery raw;
    PlainDelivery calibrated;
    // Run-time settings, as the macros have them: the calibration points,
    // the window and the limits.
    std::vector<double> settings = {0.0, 0.0, 10.0, 5.0, 0.5, 4.5};
    int window = 4;
    // Hides the values from the compiler, which could otherwise fold the slope into a constant and
    // turn the remainder by 4 into a bit mask.
    benchmark::DoNotOptimize(settings.data());
    benchmark::DoNotOptimize(window);
    std::vector<double> ringTimes(window);
    std::vector<double> ringValues(window);
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        // Starts again each run but not each packet, so windows span packets and only the first
        // three samples of a run give no calibrated value.
        long long filled = 0;
        for (int p = 0; p < PacketCount; ++p) {
            const quint8* cursor = packet.data();
            double time = p * SamplesPerPacket * SamplePeriod;
            // The cursor advances in the loop header so that the continue below does not skip it.
            for (int s = 0; s < SamplesPerPacket; ++s, time += SamplePeriod, cursor += 2) {
                const double volts = Analog2Volts(cursor);
                raw.Push(time, volts);
                const double x1 = settings[0], y1 = settings[1], x2 = settings[2], y2 = settings[3];
                const double m = (y2 - y1) / (x2 - x1);
                ringTimes[filled % window] = time;
                // The line is taken through the midpoint of the two points. Here m = 5 / 10 = 0.5
                // and the offset is (5 - 0.5 * 10) * 0.5 = 0, so 8 V gives 4. The fifth sample
                // overwrites slot 0, the oldest.
                ringValues[filled % window] = m * volts + ((y2 + y1) - m * (x2 + x1)) * 0.5;
                if (++filled < window)
                    continue;
                double timeSum = 0.0;
                double valueSum = 0.0;
                for (int i = 0; i < window; ++i) {
                    timeSum += ringTimes[i];
                    valueSum += ringValues[i];
                }
                // The time is averaged as well: samples at 0 to 3 ms are delivered at 1.5 ms.
                // Limits apply to the mean, not to single samples. Both take effect: the first
                // mean, about 0.008, is raised to 0.5, and the last, about 5.63, is cut to 4.5.
                calibrated.Push(timeSum / window, std::min(settings[5], std::max(settings[4], valueSum / window)));
            }
            raw.Flush();
            calibrated.Flush();
        }
        benchmark::DoNotOptimize(calibrated.sum);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_PlainLoopCalibratedAveragedLimited)->Unit(benchmark::kMillisecond);

void BM_ProcessPacketRawAndDerivative(benchmark::State& state)
{
    // The derivative reads measurement 0, so one raw channel in the packet feeds both. This is the
    // case where the flush at the end of Run matters.
    BenchSensor sensor({QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\""),
                        QStringLiteral("Type=\"Derivative\" Inputs=\"0\"")});
    const std::vector<quint8> packet = Packet(1);
    TimeSensorRuns(state, sensor, packet);
}
BENCHMARK(BM_ProcessPacketRawAndDerivative)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ProcessPacketBenchmarks
