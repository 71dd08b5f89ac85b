/*
 * Drives an Nx630Interface against the simulated device and checks what crosses the boundary in
 * both directions. A test scripts parameter answers, readings or stream blocks, calls the
 * interface, and then looks at the requests the device recorded, the manager's event log, the
 * captured log lines or the samples a measurement delivered. Sampling tests follow a fixed order:
 * attach, add sensors, set their periods, prepare, start, queue the stream, poll. Where requests
 * are counted, the record is often cleared just before the call under test so that earlier traffic
 * does not count. Rigs are built inside the test or its fixture, so no device state passes from
 * one test to the next.
 */
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRig.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"
#include "hardware/wired/sensorbus/digital/RecordedCustomTimer.h"
#include "hardware/wired/universal/Nx630InterfaceRig.h"
#include "hardware/wired/universal/Nx630Parameters.h"
#include "sim/devices/universal/SimulatedBlockStream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using SimulatedDevices::SimulatedBlockStream;
using UniversalTestSupport::InterfaceRig;

namespace {

// Two 32-bit words sit at the start, bytes 8 to 15 stay zero, and four doubles fill bytes 16 to
// 47, so 16 + 4 * 8 uses up the 48 bytes exactly. Only the last value varies, since it decides
// whether the record is accepted.
QByteArray SmallerRecord(double iout)
{
    QByteArray record(48, 0);
    const std::uint32_t head[2] = {0xC0EDBABE, 48};
    const double offsets[4] = {0.002, -0.001, 0.004, iout};
    std::memcpy(record.data(), head, sizeof head);
    std::memcpy(record.data() + 16, offsets, sizeof offsets);
    return record;
}

// How many new-data events a measurement raised, and the samples in them.
class Nx630DeliveryCounter final : public ZEventHandlerHost {
public:
    explicit Nx630DeliveryCounter(Drosk::IDataStreamProvider& provider)
    {
        provider.NewData.AddHandler(
            ZTwoArgDelegate<Nx630DeliveryCounter, Nx630DeliveryCounter, Drosk::IDataStreamProvider&,
                            Drosk::ZNewDataEventArgs&>(this, &Nx630DeliveryCounter::OnNewData));
    }
    // Events and samples are counted apart because batching changes only the first: 20 blocks of 8
    // samples give 160 samples either way, but 1 event or 20.
    int events = 0;
    int samples = 0;
    std::vector<double> values;
    // Run at every event (a test's passing time).
    std::function<void()> onEvent;

private:
    void OnNewData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
    {
        // The hook runs before the counts change, so it sees the totals without the current event.
        if (onEvent)
            onEvent();
        ++events;
        samples += args.count;
        // Samples arrive as pairs with the value second: for two samples the values are at indices
        // 1 and 3.
        for (int i = 0; i < args.count; ++i)
            values.push_back(args.samples[2 * i + 1]);
    }
};

// One analog sensor on entry 4 at 1 kHz, sampling prepared, with its first
// measurement's deliveries held in a 1,024-sample buffer: the set-up of the
// tests of batched delivery. Both pointers are null when a step failed.
struct Nx630HeldAnalog {
    QuarvoSensor* sensor = nullptr;
    QuarvoMeasurement* measurement = nullptr;
};

// The period and the automatic-outputs flag are set before PrepareSampling. Sampling is left
// unstarted, so that the caller can hook its counter to the measurement before any data flows. A
// caller must check for null before using the result.
Nx630HeldAnalog PrepareHeldAnalog(InterfaceRig& rig, bool autoOutputsOff = false)
{
    if (!rig.Attach())
        return {};
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    if (analog == nullptr)
        return {};
    // The rate is given as a period in seconds, so 0.001 is 1 kHz.
    analog->SetSampleRate(0.001);
    rig.manager->trigger.autoOutputsOff = autoOutputsOff;
    if (!rig.interface->PrepareSampling())
        return {};
    QuarvoMeasurement* measurement = analog->FindMeasurementById(0);
    if (measurement == nullptr || measurement->GetMacro() == nullptr)
        return {};
    measurement->GetMacro()->SetDeliveryBuffer(1024, true);
    return {analog, measurement};
}

// The device records requests in both directions under one number; only those that read from the
// device are counted here.
int InRequests(const InterfaceRig& rig, std::uint8_t request)
{
    int count = 0;
    for (const auto& r : rig.device.RequestsOf(request))
        count += r.in ? 1 : 0;
    return count;
}

}  // namespace

TEST(Nx630Interface, AttachCalibratesTheLargerModel)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    EXPECT_EQ(rig.interface->GetUsbDriver(), &rig.usb);
    EXPECT_TRUE(rig.interface->HasTestGain());
    EXPECT_NEAR(rig.interface->AdcOffsets()[0], 0.0005, 1e-9);
    EXPECT_FALSE(rig.device.RequestsOf(0x60).empty());

    // This rig bypasses InterfaceRig::Attach, so its device has no calibration script. The attach
    // must then fail and leave the gain flag and the offsets at their initial values.
    InterfaceRig failing;
    EXPECT_FALSE(failing.interface->AttachUsbDriver(&failing.usb));
    EXPECT_FALSE(failing.interface->HasTestGain());
    EXPECT_EQ(failing.interface->AdcOffsets()[0], 0.0);
}

TEST(Nx630Interface, SmallerModelTakesItsRecordOrRefusesAnImplausibleOne)
{
    TestSupport::LogCapture log;
    InterfaceRig rig(Nx630Interface::SmallerType);
    // The driver is attached directly because InterfaceRig::Attach would replace this record with
    // the one that holds a header alone.
    rig.device.SetCalibrationRecord(SmallerRecord(0.003));
    ASSERT_TRUE(rig.interface->AttachUsbDriver(&rig.usb));
    // The record holds volts and the log prints millivolts: 0.002 becomes 2.0mV.
    EXPECT_TRUE(log.Contains(QStringLiteral("460 calibration data: mux0=2.0mV mux1=-1.0mV Vout=4.0mV Iout=3.0mV")));
    EXPECT_DOUBLE_EQ(rig.interface->AdcOffsets()[1], -0.001);
    EXPECT_DOUBLE_EQ(rig.interface->OutputCurrentOffset(), 0.003);
    // The Vout offset of 0.004 V is sent to the device in microvolts, 4,000.
    EXPECT_EQ(rig.device.Parameter(8, Nx630Parameter::OutputOffsetCalibration), 4000u);

    // An Iout offset of 0.15 V is refused. The values are still logged before the refusal, but no
    // offset is kept and nothing is written to channel 8.
    InterfaceRig invalid(Nx630Interface::SmallerType);
    invalid.device.SetCalibrationRecord(SmallerRecord(0.15));
    EXPECT_FALSE(invalid.interface->AttachUsbDriver(&invalid.usb));
    EXPECT_TRUE(log.Contains(QStringLiteral("Iout=150.0mV")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Invalid 460 calibration data")));
    EXPECT_EQ(invalid.interface->AdcOffsets()[0], 0.0);
    EXPECT_FALSE(invalid.device.Parameter(8, Nx630Parameter::OutputOffsetCalibration));
}

TEST(Nx630Interface, RearPortChangesRunOnlyTheRearBranch)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    // Bit 0 of the port states stands for port 0, so this reports a plug in that port alone.
    rig.device.SetParameterAnswer(0, Nx630Parameter::PortStates, 0x0001);
    rig.device.QueueSensorIdAnswers(0, {701, 701, 701, 701});
    rig.interface->PollForConnections();
    ASSERT_NE(rig.interface->GetChannel(0)->GetSensor(), nullptr);
    EXPECT_EQ(rig.interface->GetChannel(0)->GetSensor()->GetId(), 701);
    // This count is the baseline for proving that the next poll does not identify the port's
    // sensor again.
    const int idReads = InRequests(rig, 0x01);
    rig.events->events.clear();

    // Bit 0 stays set and bit 12 is added, so the rear port is the only thing that changed since
    // the last poll.
    rig.device.SetParameterAnswer(0, Nx630Parameter::PortStates, 0x1001);
    rig.device.QueueRearPanelAnswers({100});
    rig.interface->PollForConnections();
    EXPECT_EQ(InRequests(rig, 0x01), idReads);
    EXPECT_TRUE(rig.interface->IsExpansionPortActive());
    EXPECT_EQ(rig.events->events, QStringList{QStringLiteral("Expansion 1 1")});
    EXPECT_TRUE(rig.interface->HasExpansionAccessory());

    rig.events->events.clear();
    // Clearing bit 12 alone takes the rear port away; the sensor on port 0 must survive it.
    rig.device.SetParameterAnswer(0, Nx630Parameter::PortStates, 0x0001);
    rig.interface->PollForConnections();
    EXPECT_FALSE(rig.interface->IsExpansionPortActive());
    EXPECT_EQ(rig.events->events, QStringList{QStringLiteral("Expansion 0 0")});
    EXPECT_NE(rig.interface->GetChannel(0)->GetSensor(), nullptr);
}

TEST(Nx630Interface, PortDisconnectRemovesItsSensor)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    // Bit 1 is port 1, which is channel 1 here.
    rig.device.SetParameterAnswer(0, Nx630Parameter::PortStates, 0x0002);
    rig.device.QueueSensorIdAnswers(1, {701, 701, 701, 701});
    rig.interface->PollForConnections();
    ASSERT_NE(rig.interface->GetChannel(1)->GetSensor(), nullptr);
    rig.device.SetParameterAnswer(0, Nx630Parameter::PortStates, 0);
    rig.interface->PollForConnections();
    EXPECT_EQ(rig.interface->GetChannel(1)->GetSensor(), nullptr);
    // The log still holds whatever the plug raised, so the test looks for the event in the list
    // instead of comparing the whole list.
    EXPECT_TRUE(rig.events->events.contains(QStringLiteral("ChannelDisconnected 1")));
}

TEST(Nx630Interface, DatasheetHeaderGivesTheSizeToRead)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QByteArray memory(400, 0);
    // The header holds two 16-bit sizes, low byte first, at bytes 4 and 6, and their sum is what
    // gets read: 0x0100 + 0x0020 is 256 + 32 = 288.
    memory[4] = 0x00;
    memory[5] = 0x01;
    memory[6] = 0x20;
    rig.device.SetPortMemory(2, memory);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Sensor"));
    rig.interface->FetchDatasheetFromSensor(2, element);
    const auto reads = rig.device.RequestsOf(0x01);
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0].length, 8);
    EXPECT_EQ(reads[1].length, 288);

    rig.device.ClearRecord();
    // The pause clock has been running since the attach, so only the difference from here counts.
    const double before = rig.pause.ElapsedMs();
    memory[4] = 0x01;
    memory[5] = 0x00;
    memory[6] = 0x00;
    memory[7] = 0x20;  // 1 + 8,192
    rig.device.SetPortMemory(2, memory);
    EXPECT_FALSE(rig.interface->FetchDatasheetFromSensor(2, element));
    const auto refused = rig.device.RequestsOf(0x01);
    // A sum of 8,193 is refused. The header is read five times in all, with 400 ms of pauses
    // between the start and the end of the call, and no read of the body follows.
    EXPECT_EQ(refused.size(), 5u);
    for (const auto& read : refused)
        EXPECT_EQ(read.length, 8);
    EXPECT_DOUBLE_EQ(rig.pause.ElapsedMs() - before, 400.0);
}

TEST(Nx630Interface, OutputSettingsBecomeGeneratorParameters)
{
    struct Wave {
        int type;
        int code;
    };
    // A wave type that the generator has no code for gives -1, as External does.
    for (const Wave& w : {Wave{QuarvoOutput::Sine, 0}, Wave{QuarvoOutput::RampDown, 4}, Wave{QuarvoOutput::PosSquare, 7},
                          Wave{QuarvoOutput::PosRampUp, 9}, Wave{QuarvoOutput::PosRampDown, 10},
                          Wave{QuarvoOutput::DC, 5}, Wave{QuarvoOutput::External, -1}})
        EXPECT_EQ(Nx630Interface::WaveformCode(w.type), w.code) << w.type;

    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoOutput* output = rig.interface->GetChannel(35)->GetOutput();
    ASSERT_NE(output, nullptr);
    output->SetWaveType(QuarvoOutput::Square);
    output->SetPhase(90.0);
    output->SetDutyCycle(25.0);
    output->SetFrequency(12.5);
    output->SetCurrentLimitType(1);
    output->SetDCVoltage(2.5);
    // The record is cleared after the settings are made, so the 0x61 requests checked below come
    // from enabling the output.
    rig.device.ClearRecord();
    output->SetEnabled(true);
    EXPECT_TRUE(rig.interface->SetOutputEnabled(output));
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputWaveform), 1u);
    // The phase is handed over in thousandths of a degree, so 90 degrees is 90,000. The frequency
    // is scaled alike: 12.5 Hz becomes 12,500.
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputPhase), Nx630Parameter::EncodePhase(90000.0));
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputDutyCycle), Nx630Parameter::EncodeDutyCycle(25.0));
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputFrequency), 12500u);
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputCurrentLimit), 1100u);
    // The level set as a DC voltage ends up in the amplitude parameter, in microvolts: 2.5 V is
    // 2,500,000.
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputAmplitude), 2500000u);
    const auto sent = rig.device.RequestsOf(0x61);
    ASSERT_FALSE(sent.empty());
    // Switching on must be the last write, so that the generator does not start with settings
    // still to come.
    EXPECT_EQ(sent.back().index, Nx630Parameter::OutputOn);
    EXPECT_EQ(rig.device.Parameter(35, Nx630Parameter::OutputOn), 1u);

    rig.device.ClearRecord();
    // An unsupported wave type must be refused before anything is sent, so the cleared record
    // stays empty.
    output->SetWaveType(QuarvoOutput::External);
    EXPECT_FALSE(rig.interface->SetOutputWaveType(output));
    EXPECT_TRUE(rig.device.RequestsOf(0x61).empty());
}

TEST(Nx630Interface, ExpansionPortStateIsSavedWithTheSettings)
{
    InterfaceRig rig;
    // No device is attached in this test: saving and loading work on the interface's own state.
    // The element written by one interface is read by another.
    rig.interface->SetExpansionPortActive(true);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Interface"));
    rig.interface->SaveSettings(element);
    EXPECT_EQ(element.attribute(QStringLiteral("ExpansionPortIsActive")), QStringLiteral("TRUE"));

    InterfaceRig restored;
    EXPECT_TRUE(restored.interface->LoadSettings(element));
    EXPECT_TRUE(restored.interface->IsExpansionPortActive());
}

TEST(Nx630Interface, PrepareSendsTheScanListAndItsTimingInOneBatch)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    for (int channel : {4, 9, 11})
        ASSERT_NE(rig.AddSensor(channel, 700), nullptr) << channel;
    for (int channel : {4, 9, 11})
        rig.interface->GetChannel(channel)->GetSensor()->SetSampleRate(0.001);
    rig.device.ClearRecord();
    EXPECT_TRUE(rig.interface->PrepareSampling());
    // The list is not in channel order, and entry 14 is in it although no sensor was added there.
    // The bytes sent below are the same list, one byte per entry.
    EXPECT_EQ(rig.interface->ScanList(), (std::vector<std::uint8_t>{11, 14, 4, 9}));
    const auto scan = rig.device.RequestsOf(0x65);
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_EQ(scan[0].data, QByteArray("\x0B\x0E\x04\x09", 4));
    // The parameters travel together in a single 0x62 request; a 0x61 request would mean that one
    // was sent on its own.
    EXPECT_EQ(rig.device.RequestsOf(0x62).size(), 1u);
    EXPECT_TRUE(rig.device.RequestsOf(0x61).empty());
    // A divider of 200 over a period of 1 ms gives 5 us, which is two conversion spacings of 2.5
    // us.
    EXPECT_EQ(rig.device.Parameter(4, Nx630Parameter::Divider), 200u);
    EXPECT_EQ(rig.device.Parameter(4, Nx630Parameter::DividerAgain), 200u);
    // The spacing is sent in picoseconds: 2.5 us is 2,500,000.
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::Spacing), 2500u * 1000u);
    EXPECT_EQ(rig.device.Parameter(4, Nx630Parameter::PeriodNs), 1000000u);
    EXPECT_EQ(rig.device.Parameter(4, Nx630Parameter::Gain), 1u);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::TriggerMode), 0u);
    EXPECT_EQ(rig.interface->Driver().GetPollInterval(), 10);
    EXPECT_DOUBLE_EQ(rig.interface->ConversionSpacing(), 2.5e-6);
}

TEST(Nx630Interface, SampleRateLimits)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    ASSERT_NE(analog, nullptr);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(analog, 0.001, false), 0.001);
    EXPECT_DOUBLE_EQ(rig.interface->LimitSampleRate(analog, 0.0, false), 0.0);

    QuarvoSensor* counter = rig.AddSensor(23, 702);
    ASSERT_NE(counter, nullptr);
    // The period is cut to a whole step, not rounded. 12,345.6 us becomes 12,345 us, while the
    // longer 2.3456 s is cut to whole milliseconds, 2.345 s.
    EXPECT_NEAR(rig.interface->LimitSampleRate(counter, 0.0123456, false), 0.012345, 1e-12);
    EXPECT_NEAR(rig.interface->LimitSampleRate(counter, 2.3456, false), 2.345, 1e-12);

    QuarvoSensor* smart = rig.AddSensor(0, 701);
    ASSERT_NE(smart, nullptr);
    // With the last argument true, short periods go up to a coarser step: 3 us to 4 us, 260 us to
    // 400 us. With it false, 3 us is granted as asked. The longer period below is cut to whole
    // microseconds as for the counter.
    EXPECT_NEAR(rig.interface->LimitSampleRate(smart, 3e-6, true), 4e-6, 1e-15);
    EXPECT_NEAR(rig.interface->LimitSampleRate(smart, 2.6e-4, true), 4e-4, 1e-15);
    EXPECT_NEAR(rig.interface->LimitSampleRate(smart, 3e-6, false), 3e-6, 1e-15);
    EXPECT_NEAR(rig.interface->LimitSampleRate(smart, 0.0123456, true), 0.012345, 1e-12);

    // This sensor sits on no channel of the interface, so it is granted no period at all and the
    // result is 0.
    QuarvoSensor stranger(700);
    EXPECT_EQ(rig.interface->LimitSampleRate(&stranger, 0.001, false), 0.0);
}

TEST(Nx630Interface, StreamErrorsEndSamplingWithTheirCode)
{
    struct Case {
        const char* name;
        QByteArray stream;
        QString error;
        QString logged;
    };
    // The header is a 32-bit word with its low byte first, so the bytes 11 04 00 00 are logged as
    // 00000411. An empty string in the last field means that no log line is checked.
    const Case cases[] = {
        {"invalid header", SimulatedBlockStream().Raw(QByteArray("\x11\x04\x00\x00", 4)).Codes({1, 2}).Bytes(),
         QStringLiteral("Error 3"), QStringLiteral("Invalid Nx630 block header 00000411")},
        {"device overflow", SimulatedBlockStream().Block(8, {}).Bytes(), QStringLiteral("Error 3"), QString()},
        {"sensor disconnect", SimulatedBlockStream().Words(12, {2}).Bytes(), QStringLiteral("Error 2"),
         QStringLiteral("Nx630 sensor disconnect error: src=2")},
    };
    for (const Case& c : cases) {
        InterfaceRig rig;
        ASSERT_TRUE(rig.Attach());
        ASSERT_TRUE(rig.interface->StartSampling(0));
        rig.Stream(c.stream);
        // The capture starts after the stream is queued, so the lines it holds come from the poll.
        TestSupport::LogCapture log;
        rig.interface->PollForData();
        EXPECT_EQ(rig.events->events, QStringList{c.error}) << c.name;
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        }
        // An error must end sampling on both sides and drop whatever is still buffered, or the
        // next poll would decode the rest of a broken stream.
        EXPECT_FALSE(rig.interface->Driver().IsStreaming()) << c.name;
        EXPECT_EQ(rig.interface->Driver().BytesWaiting(), 0) << c.name;
        EXPECT_FALSE(rig.device.IsStreaming()) << c.name;
    }
}

TEST(Nx630Interface, AReadErrorIsReportedOnceTheBufferIsEmpty)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // The capture must start before the reads fail, because the sampling thread logs its own line
    // before the poll logs the second one.
    TestSupport::LogCapture log;
    rig.device.FailBulkReads(true);
    // The failure happens on the reader's side, so the test waits for the flag before it polls.
    ASSERT_TRUE(UniversalTestSupport::WaitFor([&] { return rig.interface->Driver().HasReadError(); }));
    rig.interface->PollForData();
    EXPECT_EQ(rig.events->events, QStringList{QStringLiteral("Error 2")});
    EXPECT_TRUE(log.Contains(QStringLiteral("Sample thread bulk read error")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Nx630 driver read error")));
}

TEST(Nx630Interface, BlocksReachTheSensorsOfTheirChannels)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    ASSERT_NE(analog, nullptr);
    analog->SetSampleRate(0.001);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    // A single analog sensor still gives a list of two entries, with the second one free. The
    // codes in the stream therefore alternate between channel 4 and an entry nobody reads.
    ASSERT_EQ(rig.interface->ScanList(), (std::vector<std::uint8_t>{4, Nx630Scan::FreeEntry}));
    ASSERT_TRUE(rig.interface->StartSampling(0));
    const int before = analog->GetSampleIndex();
    using S = SimulatedBlockStream;
    // Six codes are three scans of two entries, hence three new samples. The first event word
    // moves the minute counter to 1, the second is an edge on input 0, which is channel 23. Block
    // type 77 is unknown and must be passed over without ending the stream.
    rig.Stream(S().Codes({8192, 0, 8192, 0, 8192, 0})
                   .Words(5, {S::EventWord(0, 15, 0), S::EventWord(1500000, 0, 0)})
                   .Block(77, QByteArray("zz"))
                   .Bytes());
    TestSupport::LogCapture log;
    rig.interface->PollForData();
    // The logged header breaks down as length 0x0002 for the two payload bytes, type 0x4D, which
    // is 77, and a low byte of C3.
    EXPECT_TRUE(log.Contains(QStringLiteral("Unsupported data request: 00024dc3")));
    EXPECT_EQ(analog->GetSampleIndex() - before, 3);
    EXPECT_EQ(rig.interface->MinuteCounter(), 1);
    EXPECT_EQ(rig.events->events, QStringList{QStringLiteral("Digital 23")});
    EXPECT_TRUE(rig.interface->Driver().IsStreaming());
    EXPECT_TRUE(rig.interface->StopSampling());
    EXPECT_FALSE(rig.interface->Driver().IsStreaming());
}

TEST(Nx630Interface, ABacklogFromHalfAKilobyteIsDeliveredOncePerPoll)
{
    struct Case {
        const char* name;
        int blocks;
        bool autoOutputsOff;
        int events;
    };
    // Each block carries 8 scans of the one analog entry in 36 bytes.
    const Case cases[] = {
        {"360 bytes: block by block", 10, false, 10},
        {"720 bytes: one batch", 20, false, 1},
        {"720 bytes, automatic outputs off: block by block", 20, true, 20},
    };
    for (const Case& c : cases) {
        InterfaceRig rig;
        const Nx630HeldAnalog held = PrepareHeldAnalog(rig, c.autoOutputsOff);
        ASSERT_NE(held.measurement, nullptr) << c.name;
        Nx630DeliveryCounter counter(*held.measurement);
        ASSERT_TRUE(rig.interface->StartSampling(0));
        SimulatedBlockStream stream;
        for (int block = 0; block < c.blocks; ++block)
            stream.Codes(std::vector<std::uint16_t>(16, 8192));
        rig.Stream(stream.Bytes());
        rig.interface->PollForData();
        EXPECT_EQ(counter.samples, 8 * c.blocks) << c.name;
        EXPECT_EQ(counter.events, c.events) << c.name;
        // A hold left on after the poll would keep later samples from being delivered.
        EXPECT_FALSE(held.sensor->GetMacroList().IsDeliveryHeld()) << c.name;
        EXPECT_TRUE(rig.interface->StopSampling());
    }
}

TEST(Nx630Interface, ABatchIsDeliveredBeforeAnErrorEndsThePoll)
{
    InterfaceRig rig;
    const Nx630HeldAnalog held = PrepareHeldAnalog(rig);
    ASSERT_NE(held.measurement, nullptr);
    Nx630DeliveryCounter counter(*held.measurement);
    QStringList errorsAtDelivery;
    // The hook copies the event log at the moment of delivery. An empty copy shows that the error
    // had not been raised by then.
    counter.onEvent = [&] { errorsAtDelivery = rig.events->events; };
    ASSERT_TRUE(rig.interface->StartSampling(0));
    SimulatedBlockStream stream;
    for (int block = 0; block < 20; ++block)
        stream.Codes(std::vector<std::uint16_t>(16, 8192));
    // Twenty blocks of 36 bytes pass the batching threshold, and the empty block of type 8 behind
    // them is the device overflow that ends sampling.
    rig.Stream(stream.Block(8, {}).Bytes());
    rig.interface->PollForData();
    EXPECT_EQ(counter.events, 1);
    EXPECT_EQ(counter.samples, 160);
    EXPECT_TRUE(errorsAtDelivery.isEmpty()) << "the samples come before the error";
    EXPECT_EQ(rig.events->events, QStringList{QStringLiteral("Error 3")});
    EXPECT_FALSE(held.sensor->GetMacroList().IsDeliveryHeld());
}

TEST(Nx630Interface, APollEndsOnceAHundredMillisecondsHavePassed)
{
    InterfaceRig rig;
    const Nx630HeldAnalog held = PrepareHeldAnalog(rig);
    ASSERT_NE(held.measurement, nullptr);
    Nx630DeliveryCounter counter(*held.measurement);
    // Each block's delivery takes 40 ms.
    counter.onEvent = [&rig] { rig.pause.clock.AdvanceMilliseconds(40); };
    ASSERT_TRUE(rig.interface->StartSampling(0));
    SimulatedBlockStream stream;
    // Four codes make a block of 12 bytes, so the seven blocks are 84 bytes, too few to be
    // batched, and delivery happens per block.
    for (int block = 0; block < 7; ++block)
        stream.Codes(std::vector<std::uint16_t>(4, 8192));
    rig.Stream(stream.Bytes());
    rig.interface->PollForData();
    EXPECT_EQ(counter.events, 3) << "40, 80, then 120 ms: past the budget";
    // The poll stops after the third block, leaving four of 12 bytes each. The budget starts
    // afresh with the next poll, so that one takes three more and the last poll takes the
    // remaining one.
    EXPECT_EQ(rig.interface->Driver().BytesWaiting(), 4 * 12);
    rig.interface->PollForData();
    EXPECT_EQ(counter.events, 6);
    rig.interface->PollForData();
    EXPECT_EQ(counter.events, 7);
    EXPECT_TRUE(rig.interface->StopSampling());
}

TEST(Nx630Interface, SingleReadingsGoThroughTheSensorsDecoding)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    ASSERT_NE(analog, nullptr);
    // Code 4,096 at the test gain: 10.417 - 5.20825 - 0.0005 V, doubled.
    rig.device.SetChannelReading(4, QByteArray("\x00\x10", 2));
    const MacroSamplePair pair = rig.interface->ReadSingleValue(analog->GetMeasurementAt(0));
    EXPECT_NEAR(pair.value, (10.417 - 5.20825 - 0.0005) * 2.0, 1e-9);
    EXPECT_EQ(rig.device.Parameter(4, Nx630Parameter::Gain), 1u);

    // One byte is too short for a 16-bit code, so the reading counts as failed and gives 0.
    rig.device.SetChannelReading(4, QByteArray("\x00", 1));
    EXPECT_EQ(rig.interface->ReadSingleValue(analog->GetMeasurementAt(0)).value, 0.0);

    QuarvoSensor* smart = rig.AddSensor(1, 701);
    ASSERT_NE(smart, nullptr);
    rig.device.SetChannelReading(1, QByteArray("\x34\x12", 2));
    rig.interface->ReadSingleValue(smart->GetMeasurementAt(0));
    // The sample size written to the port is the measurement's DataSize from the datasheet of
    // sensor 701.
    EXPECT_EQ(rig.device.Parameter(1, Nx630Parameter::SampleSize), 2u);
    EXPECT_EQ(rig.interface->ReadSingleValue(nullptr).value, 0.0);
}

TEST(Nx630Interface, ChannelScalingFollowsGainsAndDividers)
{
    InterfaceRig larger;
    ASSERT_TRUE(larger.Attach());
    QuarvoSensor* gained = larger.AddSensor(4, 700);
    ASSERT_NE(gained, nullptr);
    // Gain setting 2 reaches the device as 100, and the channel's factor of 2.0 is divided by it,
    // giving the 0.02 expected below for channel 4.
    gained->SetGain(2);
    ASSERT_TRUE(larger.interface->PrepareSampling());
    EXPECT_EQ(larger.device.Parameter(4, Nx630Parameter::Gain), 100u);
    struct Case {
        int channel;
        double scale;
    };
    // Some channels share a factor with the one 37 above them: 4 and 41, 11 and 48, 14 and 51.
    // Channel 5 has no gain set and shows the plain factor of 2.0.
    for (const Case& c : {Case{4, 0.02}, Case{41, 0.02}, Case{5, 2.0}, Case{11, 1.5}, Case{48, 1.5},
                          Case{14, 1.0 / 3.413}, Case{51, 1.0 / 3.413}, Case{8, 1.0}, Case{23, 1.0}})
        EXPECT_DOUBLE_EQ(larger.interface->ScaleAnalogValue(c.channel, 1.0), c.scale) << c.channel;

    InterfaceRig smaller(Nx630Interface::SmallerType);
    // This interface is never attached; scaling depends on the model alone here. On this model the
    // pairs are 8 apart, as 2 and 10 or 5 and 13.
    for (const Case& c : {Case{2, 1.0}, Case{10, 1.0}, Case{5, 0.04}, Case{13, 0.04}, Case{4, 1.0}})
        EXPECT_DOUBLE_EQ(smaller.interface->ScaleAnalogValue(c.channel, 1.0), c.scale) << c.channel;
}

// An attached interface whose first digital input carries a custom timer of
// the manager's digital timing service; the timer takes each rise.
class Nx630CustomTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Attach());
        // The manager must know the service before the timer is built on it.
        rig.manager->digitalInterface = &service;
        rises.emplace(service, std::vector<DigitalTestSupport::RecordedCustomTimer::Event>{
                                   {rig.interface->GetChannel(23), 2}});
        ASSERT_NE(rises->measurement, nullptr);
    }
    // The service is declared after the rig and so destroyed before it; the manager must not keep
    // pointing at it while the rig is torn down.
    void TearDown() override { rig.manager->digitalInterface = nullptr; }

    InterfaceRig rig;
    QuarvoDigitalInterface service{*rig.manager, &rig.database,
                                   {[](int id) { return new QuarvoSensor(id); }, [](QuarvoSensor*) {}}};
    // Held in an optional because it can be built only once the rig is attached, in SetUp.
    std::optional<DigitalTestSupport::RecordedCustomTimer> rises;
};

TEST_F(Nx630CustomTimer, DigitalEdgesReachTheCustomTimersTimedWithinTheirMinute)
{
    // Readiness follows the plugs, which this test leaves alone.
    rises->measurement->SetAvailable(true);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    using S = SimulatedBlockStream;
    rig.Stream(S().Words(5, {S::EventWord(0, 15, 0), S::EventWord(1500000, 0, 0), S::EventWord(250000, 0, 1)})
                   .Bytes());
    rig.interface->PollForData();
    // The first event word starts minute 1, so the rise at 1,500,000 us is 60 + 1.5 = 61.5 s. The
    // last word is the fall: it is logged as a digital event but adds no time to the timer.
    EXPECT_EQ(rises->samples->Times(), std::vector<double>{61.5}) << "the fall matches no test";
    EXPECT_EQ(rig.events->events, (QStringList{QStringLiteral("Digital 23"), QStringLiteral("Digital 23")}));
    EXPECT_TRUE(rig.interface->StopSampling());
}

TEST_F(Nx630CustomTimer, APlugOnADigitalInputAnnouncesTheCustomTimersOnItAvailable)
{
    // The log is hooked up before the poll so that it hears the events the plug causes.
    HardwareTestSupport::HardwareEventLog log(*rig.manager);
    // Presence bit 8 is the first digital input.
    rig.device.SetParameterAnswer(0, Nx630Parameter::PortStates, 0x0100);
    rig.interface->PollForConnections();
    EXPECT_TRUE(rises->measurement->IsAvailable());
    const QString id = QString::number(rises->measurement->GetId());
    EXPECT_EQ(log.Count(QStringLiteral("MeasurementMaskChanged ") + id), 1) << log.Events().join(u',').toStdString();
    EXPECT_EQ(log.Count(QStringLiteral("MeasurementAvailabilityChanged ") + id), 0)
        << "that event tells of a measurement that became unavailable";
}

TEST(Nx630Interface, EmptyDigitalInputsReportEdgesOnlyWhileACustomTimerIsDefined)
{
    for (const bool withTimer : {false, true}) {
        InterfaceRig rig;
        ASSERT_TRUE(rig.Attach());
        QuarvoDigitalInterface service(*rig.manager, &rig.database,
                                       {[](int id) { return new QuarvoSensor(id); }, [](QuarvoSensor*) {}});
        rig.manager->digitalInterface = &service;
        std::unique_ptr<DigitalTestSupport::RecordedCustomTimer> timer;
        if (withTimer)
            timer = std::make_unique<DigitalTestSupport::RecordedCustomTimer>(
                service, std::vector<DigitalTestSupport::RecordedCustomTimer::Event>{{rig.interface->GetChannel(23), 2}});
        ASSERT_TRUE(rig.interface->PrepareSampling());
        for (int channel : {23, 24, 25, 26}) {
            // Without a timer, nothing at all may be written for the four empty inputs, which is
            // what the empty optional stands for. With one defined on channel 23 alone, all four
            // inputs are set up.
            EXPECT_EQ(rig.device.Parameter(channel, Nx630Parameter::DigitalMode),
                      withTimer ? std::optional<std::uint32_t>(4) : std::nullopt)
                << channel << (withTimer ? " with a timer" : "");
            EXPECT_EQ(rig.device.Parameter(channel, Nx630Parameter::DigitalTiming),
                      withTimer ? std::optional<std::uint32_t>(100) : std::nullopt)
                << channel;
        }
        // The service is destroyed before the rig, so the manager's pointer to it is cleared
        // first.
        rig.manager->digitalInterface = nullptr;
    }
}

TEST(Nx630Interface, AnEdgeInputsSensorHearsItsLevelBeforeTheRun)
{
    struct Case {
        std::uint32_t state;
        double value;
    };
    // The level is inverted: state 0 is heard as 1.0 and state 1 as 0.0.
    for (const Case& c : {Case{0, 1.0}, Case{1, 0.0}}) {
        InterfaceRig rig;
        ASSERT_TRUE(rig.Attach());
        QuarvoSensor* level = rig.AddSensor(24, 703);
        ASSERT_NE(level, nullptr);
        QuarvoMeasurement* measurement = level->FindMeasurementById(0);
        ASSERT_NE(measurement, nullptr);
        measurement->SetAvailable(true);
        Nx630DeliveryCounter counter(*measurement);
        rig.device.SetParameterAnswer(24, Nx630Parameter::DigitalInputState, c.state);
        rig.device.SetParameterAnswer(23, Nx630Parameter::DigitalInputStates, 0x0D);
        TestSupport::LogCapture log;
        ASSERT_TRUE(rig.interface->PrepareSampling());
        EXPECT_EQ(rig.device.Parameter(24, Nx630Parameter::DigitalMode), 4u);
        EXPECT_EQ(rig.device.Parameter(24, Nx630Parameter::DigitalTiming), 100u);
        // Sampling has not been started; the value is delivered while preparing, so the sensor
        // knows its level before the first edge.
        EXPECT_EQ(counter.values, std::vector<double>{c.value}) << "state " << c.state;
        // The second number is the answer scripted on channel 23 for the inputs together, 0x0D,
        // printed in decimal.
        EXPECT_TRUE(log.Contains(QStringLiteral("channel=24, state=%1, states=13").arg(c.state)));
    }
}

TEST(Nx630Interface, ASensorZeroedByReadingAndAtStartGivesOneReadingMore)
{
    struct Case {
        int sensorId;
        std::size_t reads;
    };
    // 704 is read once to be zeroed and once more, unused, with the port's
    // settings; 705 is zeroed by reading only when asked.
    for (const Case& c : {Case{701, 0}, Case{704, 2}, Case{705, 0}}) {
        InterfaceRig rig;
        ASSERT_TRUE(rig.Attach());
        ASSERT_NE(rig.AddSensor(0, c.sensorId), nullptr);
        // Adding the sensor may itself cause requests, so the record is cleared to leave those of
        // the preparation.
        rig.device.ClearRecord();
        ASSERT_TRUE(rig.interface->PrepareSampling());
        std::vector<SimulatedDevices::SimulatedNx630Device::Request> reads;
        for (const auto& request : rig.device.RequestsOf(0x21)) {
            // Request 0x21 is narrowed to reads with value 0, the ones taken here as sensor
            // readings.
            if (request.in && request.value == 0)
                reads.push_back(request);
        }
        ASSERT_EQ(reads.size(), c.reads) << c.sensorId;
        for (const auto& read : reads)
            EXPECT_EQ(read.length, 2) << c.sensorId;
    }
}

TEST(Nx630Interface, ATimersPortDataGoesToTheDigitalAdapter)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuadrinDigitalInterface digital(InterfaceEnvironment{rig.manager.get(), &rig.database});
    DigitalTestSupport::RecordingTimingService service;
    digital.SetTimingService(&service);
    rig.manager->GetDigitalAdapter(true);
    // The adapter has to be requested first; only then is there one whose hub can be set.
    rig.manager->adapter->hub = &digital;
    QuarvoSensor* timer = rig.AddSensor(1, 1129);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(digital.AddDigitalSensor(timer, 1));
    digital.PrepareSampling();
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // Two 2 us records of port 1: input 0 rises at 1 s.
    using S = SimulatedBlockStream;
    // The length of 14 is given explicitly because the data contains zero bytes. It is two 7-byte
    // records, and the second starts with 20 A1 07 00, which is 500,000 ticks of 2 us, or 1 s.
    rig.Stream(S().Block(1, QByteArray("\0\0\0\0\0\0\0\x20\xA1\x07\0\x01\0\x09", 14)).Bytes());
    rig.interface->PollForData();
    ASSERT_EQ(service.transitions.size(), 1u);
    EXPECT_DOUBLE_EQ(service.transitions[0].time, 1.0);
    EXPECT_EQ(service.transitions[0].channel, digital.GetChannelList()[0]);
    EXPECT_EQ(timer->GetSampleIndex(), 0) << "the timer's own decoder never sees the bytes";
    EXPECT_TRUE(rig.interface->StopSampling());
    // The digital interface is destroyed before the rig, so the adapter must let go of it here.
    rig.manager->adapter->hub = nullptr;
}

// A two-input timer on a smart-sensor port samples at the period of the
// paired sensor on its first input, not at its own, and undecimated.
TEST(Nx630Interface, ATwoInputTimerSamplesAtThePeriodOfThePairedSensorOnItsFirstInput)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuadrinDigitalInterface digital(InterfaceEnvironment{rig.manager.get(), &rig.database});
    rig.manager->GetDigitalAdapter(true);
    rig.manager->adapter->hub = &digital;
    QuarvoSensor* timer = rig.AddSensor(1, 1129);
    ASSERT_NE(timer, nullptr);
    ASSERT_EQ(timer->SetSampleRate(0.1), 0);
    ASSERT_TRUE(digital.AddDigitalSensor(timer, 1));
    QuarvoSensor* gate = digital.AddSensorToChannel(digital.GetChannelOfSensorInput(timer, 0), 1130, false);
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->SetSampleRate(0.05), 0);
    // If the timer's own period were already 0.05 s, the check below would pass without showing
    // anything about the paired sensor.
    ASSERT_NE(timer->GetSampleRate(true), 0.05);

    ASSERT_TRUE(rig.interface->PrepareSampling());
    // The gate's 0.05 s is 50,000,000 ns; the timer's own 0.1 s would have given twice that.
    EXPECT_EQ(rig.device.Parameter(1, Nx630Parameter::PeriodNs), 50000000u);

    // The adapter lives on in the rig after the local hub is gone, so the pointer is cleared.
    rig.manager->adapter->hub = nullptr;
}

TEST(Nx630Interface, PairedDigitalSensorTakesTwoChannels)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    // Sensor 1130 has two inputs, so on channel 23 it also occupies channel 24.
    QuarvoSensor* gate = rig.AddSensor(23, 1130);
    ASSERT_NE(gate, nullptr);
    QuarvoSensor* counter = rig.AddSensor(26, 702);
    ASSERT_NE(counter, nullptr);
    gate->SetTimeOffset(0.0005);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    EXPECT_EQ(rig.device.Parameter(23, Nx630Parameter::DigitalMode), 10u);
    // The window starts at the time offset, 0.0005 s or 500 us, and ends 200 us later.
    EXPECT_EQ(rig.device.Parameter(23, Nx630Parameter::WindowStart), 500u);
    EXPECT_EQ(rig.device.Parameter(23, Nx630Parameter::WindowEnd), 700u);
    EXPECT_EQ(rig.device.Parameter(24, Nx630Parameter::DigitalMode), 5u);
    EXPECT_EQ(rig.device.Parameter(26, Nx630Parameter::DigitalMode), 1u);
    // Channel 25 is the one input left empty, and with no custom timer defined its mode must not
    // be written.
    EXPECT_FALSE(rig.device.Parameter(25, Nx630Parameter::DigitalMode));
}
