// The decode road of a sensor: DecodeSamples, the macros, the delivery
// buffers, DeliverSamples and NewData, for a sensor of four calibrated
// RawAnalog2 channels, 10^6 samples in packets of 50, each batch summed by a
// subscriber. The yardstick copies the same packet bytes with memcpy. Both
// report the heap allocations per run (counted by the program's operator
// new).

#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <benchmark/benchmark.h>

#include <QtXml/QDomDocument>

#include <cstring>
#include <vector>

#include "hardware/sensors/BatchSum.h"
#include "support/HeapAllocations.h"

namespace DecodeRoadBenchmarks {

namespace {

// One packet is prepared, then sent through a DecodeSensor 20,000 times per timed run, after one
// untimed run. The yardstick copies the same packet the same number of times, 8,000,000 bytes a
// run, so the two times compare directly. Both read the allocation count just before the timed
// loop, which leaves the cost of setting up out of the report. DecodeChannels sizes both the
// sensor and the packet and keeps their layouts in step.
constexpr int DecodeSamplesPerPacket = 50;
constexpr int DecodePacketCount = 20000;
constexpr int DecodeChannels = 4;

using HardwareBenchSupport::BatchSum;

// Raw channels 0..3 (internal) under user calibrations 10..13, built from
// their datasheet elements as a sensor builds them.
class DecodeSensor {
public:
    // Measurements are given the address of m_sensor and the handlers the address of m_sum, so the
    // object must stay where it was built.
    DecodeSensor() : m_sensor(1)
    {
        QDomDocument document;
        QString xml = QStringLiteral("<Sensor>");
        for (int c = 0; c < DecodeChannels; ++c) {
            xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"RawAnalog\" DataSize=\"2\" Internal=\"1\"/>").arg(c);
            // For c = 2 this gives ID 12 with input 2, placed right after raw channel 2.
            xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"UserCal\" Inputs=\"%2\" Params=\"0,0,10,5\"/>")
                       .arg(10 + c)
                       .arg(c);
        }
        document.setContent(xml + QStringLiteral("</Sensor>"));
        for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            auto measurement = std::make_unique<QuarvoMeasurement>();
            measurement->SetSensor(&m_sensor);
            measurement->LoadFromDatasheet(element, m_database, {});
            // The capacity equals one packet's samples, 50 for each measurement.
            measurement->GetMacro()->SetDeliveryBuffer(DecodeSamplesPerPacket, true);
            m_sum.Follow(*m_sensor.AddMeasurement(std::move(measurement)));
        }
        // Linked only after the loop, when every input and every calibration is in the sensor.
        m_sensor.LinkMacros();
        m_sensor.SetSampleRate(0.001);
    }

    // Resets the sensor but not the sum, so the result is a running total over all runs so far,
    // not the sum of this one.
    double Run(const std::vector<quint8>& packet)
    {
        m_sensor.ResetForStart();
        for (int p = 0; p < DecodePacketCount; ++p)
            m_sensor.DecodeSamples(packet.data(), static_cast<int>(packet.size()), false);
        return m_sum.sum;
    }

private:
    ZDatasheetDatabase m_database;
    QuarvoSensor m_sensor;
    BatchSum m_sum;
};

std::vector<quint8> DecodePacket()
{
    std::vector<quint8> packet;
    for (int s = 0; s < DecodeSamplesPerPacket; ++s) {
        for (int c = 0; c < DecodeChannels; ++c) {
            // Sample 1 of channel 2 reads 37 + 2002 = 2039, or 0x07F7, stored low byte first as F7
            // 07.
            const int reading = (s * 37 + c * 1001) & 0xFFFF;
            packet.push_back(static_cast<quint8>(reading & 0xFF));
            packet.push_back(static_cast<quint8>(reading >> 8));
        }
    }
    return packet;
}

void ReportDecodeRun(benchmark::State& state, long long before)
{
    state.counters["allocs_per_run"] =
        benchmark::Counter(static_cast<double>(HeapAllocationCount() - before) / state.iterations());
    // The 64-bit iteration count comes first, so the product is not computed in int. An item is
    // one sample across all four channels.
    state.SetItemsProcessed(state.iterations() * DecodeSamplesPerPacket * DecodePacketCount);
}

void BM_DecodeRoadFourCalibratedRawAnalog2(benchmark::State& state)
{
    DecodeSensor sensor;
    const std::vector<quint8> packet = DecodePacket();
    // Untimed, so that storage taken on first use is not counted against the timed runs.
    sensor.Run(packet);
    const long long before = HeapAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(sensor.Run(packet));
    ReportDecodeRun(state, before);
}
BENCHMARK(BM_DecodeRoadFourCalibratedRawAnalog2)->Unit(benchmark::kMillisecond);

void BM_DecodeRoadMemcpyYardstick(benchmark::State& state)
{
    const std::vector<quint8> packet = DecodePacket();
    std::vector<quint8> target(packet.size());
    const long long before = HeapAllocationCount();
    for (auto _ : state) {
        for (int p = 0; p < DecodePacketCount; ++p) {
            std::memcpy(target.data(), packet.data(), packet.size());
            // Makes the compiler treat each copy as observed; otherwise it could drop all but the
            // last, as they write the same bytes to the same place.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(target.data());
    }
    ReportDecodeRun(state, before);
}
BENCHMARK(BM_DecodeRoadMemcpyYardstick)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace DecodeRoadBenchmarks
