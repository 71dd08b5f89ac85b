#include "hardware/sensors/QuarvoMacroList.h"

#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include "hardware/sensors/MacroRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using TestSupport::DeliveryRecorder;
using TestSupport::MacroRig;

namespace MacroBlockStepTests {

// One list of the table: its elements (measurement ids 1, 2, ...), the
// settings made after linking, and whether it may step a macro at a time.
struct BlockCase {
    const char* name;
    int sensorId;
    std::vector<QString> elements;
    std::function<void(MacroRig&)> settle;
    bool stepsBlocks;
};

// The same list, built again, with recorders on both events of every
// measurement.
struct RecordedRig {
    explicit RecordedRig(const BlockCase& table, int capacity) : rig(table.sensorId)
    {
        for (size_t i = 0; i < table.elements.size(); ++i) {
            QuarvoMeasurement& measurement = rig.Add(static_cast<int>(i) + 1, table.elements[i]);
            currentValues.push_back(
                std::make_unique<DeliveryRecorder>(measurement, &Drosk::IDataStreamProvider::CurrentValue));
        }
        linked = rig.Link();
        for (QuarvoMeasurementMacro* macro : rig.list.Macros())
            macro->SetDeliveryBuffer(capacity, true);
        if (table.settle)
            table.settle(rig);
        ResetMacroList(rig.list);
    }

    MacroRig rig;
    std::vector<std::unique_ptr<DeliveryRecorder>> currentValues;
    bool linked = false;
};

// The order a packet is defined by: every macro of the list once per
// sample, sample after sample.
void ProcessSampleBySample(QuarvoMacroList& list, const std::vector<quint8>& packet, double period, double start,
                           bool logged)
{
    MacroProcessingContext context;
    context.end = packet.data() + packet.size();
    context.samplePeriod = period;
    context.sampleTime = start;
    context.logged = logged;
    SetLoggedMode(list, logged);
    for (QuarvoMeasurementMacro* macro : list.Macros())
        macro->PrepareDelivery(logged);
    const int sampleSize = GetSampleSize(list);
    for (const quint8* sample = packet.data(); sample < context.end; sample += sampleSize) {
        context.sample = sample;
        for (QuarvoMeasurementMacro* macro : list.Macros()) {
            macro->SetTime(context.sampleTime);
            macro->Process(context);
        }
        context.sampleTime += period;
    }
    for (QuarvoMeasurementMacro* macro : list.Macros())
        macro->GetDeliveryBuffer().Flush(true);
    SetLoggedMode(list, false);
}

// Bytes that reach every branch of the kinds: a fixed pseudo-random run.
std::vector<quint8> PacketBytes(int count, quint32 seed)
{
    std::vector<quint8> bytes(static_cast<size_t>(count));
    for (quint8& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<quint8>(seed >> 24);
    }
    return bytes;
}

bool SameBits(const std::vector<MacroSamplePair>& a, const std::vector<MacroSamplePair>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

void ExpectSameRecords(const DeliveryRecorder& stepped, const DeliveryRecorder& reference, const char* what)
{
    ASSERT_EQ(stepped.calls.size(), reference.calls.size()) << what;
    for (size_t c = 0; c < stepped.calls.size(); ++c)
        EXPECT_TRUE(SameBits(stepped.calls[c], reference.calls[c])) << what << " call " << c;
}

const std::vector<BlockCase>& BlockCases()
{
    const QString analog2 = QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\"");
    static const std::vector<BlockCase> cases = {
        {"four RawAnalog2", 1, {analog2, analog2, analog2, analog2}, nullptr, true},
        {"raw, calibrated, averaged and limited", 1,
         {analog2, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,10,5\" Limits=\"0.5,4.5\"")},
         [](MacroRig& rig) { rig.Macro(2).SetAveraging(4); }, true},
        {"every stage on a raw macro, an internal one, a constant and None", 1,
         {QStringLiteral("Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"1\" Limits=\"-9000,9000\""),
          QStringLiteral("Type=\"RawDigital\" DataSize=\"4\" Limits=\"-1e30,1e30\""),
          QStringLiteral("Type=\"RawAnalog\" DataSize=\"1\""), QStringLiteral("Type=\"Constant\" Value=\"2.5\""),
          QStringLiteral("Type=\"RawAnalog\" DataSize=\"3\"")},
         [](MacroRig& rig) {
             rig.Macro(1).SetNegated(true);
             rig.Macro(1).SetLinearCalibration(0.5, 3.0);
             rig.Macro(1).SetZeroOffset(-1.25);
             rig.Macro(1).SetAveraging(3);
             rig.Macro(2).SetAveraging(5);
             rig.sensor.FindMeasurementById(3)->SetInternal(true);
         },
         true},
        {"a calibration of a calibration with the one-sample delay", 207,
         {QStringLiteral("Type=\"RawAnalog\" DataSize=\"4\""),
          QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"1,10,3,30\""),
          QStringLiteral("Type=\"FactoryCal\" Inputs=\"2\" Params=\"0,1,1,-1\" Limits=\"-5,5\"")},
         [](MacroRig& rig) { rig.Macro(3).SetAveraging(2); }, true},
        {"a derived kind reading two raw macros", 1,
         {analog2, analog2, QStringLiteral("Type=\"TwoInputCombo\" Inputs=\"1,2\" Params=\"0,1,-1,1\"")}, nullptr,
         false},
        {"an equation reading a calibration", 1,
         {analog2, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,10,5\""),
          QStringLiteral("Equation=\"[2]*2\"")},
         nullptr, false},
        {"a derivative", 1, {analog2, QStringLiteral("Type=\"Derivative\" Inputs=\"1\"")}, nullptr, false},
    };
    return cases;
}

// Packets in whole samples, and with a short last sample; the largest spans
// more than one block.
TEST(MacroBlockStepTest, EveryListGivesTheResultsOfTheSampleBySampleOrderToTheBit)
{
    for (const BlockCase& table : BlockCases()) {
        for (int capacity : {0, 7, 16384}) {
            SCOPED_TRACE(testing::Message() << table.name << ", capacity " << capacity);
            RecordedRig stepped(table, capacity);
            RecordedRig reference(table, capacity);
            ASSERT_TRUE(stepped.linked);
            EXPECT_EQ(stepped.rig.list.CanStepBlocks(), table.stepsBlocks);

            const int sampleSize = GetSampleSize(stepped.rig.list);
            ASSERT_GT(sampleSize, 0);
            double start = 1.0;
            quint32 seed = 11;
            for (int samples : {1, 300, 7, 600}) {
                for (int extra : {0, sampleSize - 1}) {
                    const std::vector<quint8> packet = PacketBytes(samples * sampleSize + extra, ++seed);
                    const bool logged = samples == 7 && extra == 0;
                    stepped.rig.list.ProcessPacket(packet.data(), static_cast<int>(packet.size()), 0.001, start,
                                                   logged);
                    ProcessSampleBySample(reference.rig.list, packet, 0.001, start, logged);
                    start += 0.0625 * samples;
                }
            }

            for (size_t i = 0; i < table.elements.size(); ++i) {
                const int id = static_cast<int>(i) + 1;
                SCOPED_TRACE(testing::Message() << "measurement " << id);
                ExpectSameRecords(stepped.rig.Deliveries(id), reference.rig.Deliveries(id), "new data");
                ExpectSameRecords(*stepped.currentValues[i], *reference.currentValues[i], "current value");
                EXPECT_EQ(stepped.rig.Macro(id).IsValid(), reference.rig.Macro(id).IsValid());
                EXPECT_TRUE(SameBits({stepped.rig.Macro(id).GetPair()}, {reference.rig.Macro(id).GetPair()}));
            }
        }
    }
}

TEST(MacroBlockStepTest, ReadingAnotherMacrosCurrentValueOrARingBufferKeepsTheSampleOrder)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\""));
    rig.Add(2, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,10,5\""));
    rig.Add(3, QStringLiteral("Type=\"UserCal\" Inputs=\"3\" Params=\"0,0,10,5\""));
    ASSERT_TRUE(rig.Link());
    // The calibration that reads itself needs its step of the sample before.
    EXPECT_FALSE(rig.list.CanStepBlocks());

    MacroRig ring;
    ring.Add(1, QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\""));
    ASSERT_TRUE(ring.Link());
    EXPECT_TRUE(ring.list.CanStepBlocks());
    ring.Macro(1).SetDeliveryBuffer(100, false);
    EXPECT_FALSE(ring.list.CanStepBlocks());
}

}  // namespace MacroBlockStepTests
