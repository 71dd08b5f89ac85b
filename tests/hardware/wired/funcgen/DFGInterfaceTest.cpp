/*
 * Checks the function generator interface against a simulated USB device that logs each control
 * request as text. A test changes values on the output, then lets the interface turn them into
 * requests with scaled integer arguments split over the value and index words. In the other
 * direction a poll reads overcurrent and RMS, and the output raises events when they change. The
 * fixture wires datasheet, bus, driver and interface together but leaves attaching the driver to
 * each test, since attaching itself sends requests.
 */
#include "hardware/wired/funcgen/DFGInterface.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/funcgen/SimulatedFunctionGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Interface 11 is the one DFGInterface looks up. Its channel 0 refers by OutputType to the output
// with ID 4, which is the output the fixture works with.
const char* const GeneratorDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="10" Tag="Thermo" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="11" NameTag="Generator">
      <Channel ID="0" Type="Output" NameTag="Out" OutputType="4"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
  </Interfaces>
  <Outputs>
    <Output ID="4" NameTag="OutA"/>
  </Outputs>
</Datasheets>
)";

// The output's status events, in order.
class StatusEvents : public ZEventHandlerHost {
public:
    // Handlers are added here, so changes raised before this object exists are not in the list.
    explicit StatusEvents(Drosk::IOutput& output)
    {
        output.OvercurrentChanged.AddHandler(
            ZTwoArgDelegate<StatusEvents, StatusEvents, Drosk::IOutput&, Drosk::OvercurrentChangedEventArgs&>(
                this, &StatusEvents::OnOvercurrent));
        output.RMSChanged.AddHandler(
            ZTwoArgDelegate<StatusEvents, StatusEvents, Drosk::IOutput&, Drosk::RMSChangedEventArgs&>(
                this, &StatusEvents::OnRms));
    }
    QStringList events;

private:
    void OnOvercurrent(Drosk::IOutput&, Drosk::OvercurrentChangedEventArgs& args)
    {
        // The flag is formatted as a number: true gives "overcurrent 1".
        events.append(QStringLiteral("overcurrent %1").arg(args.overcurrent));
    }
    void OnRms(Drosk::IOutput&, Drosk::RMSChangedEventArgs& args) { events.append(QStringLiteral("rms %1").arg(args.rms)); }
};

class DFGInterfaceTest : public ::testing::Test {
protected:
    DFGInterfaceTest()
    {
        // The files must be in the folder before Load, and the database loaded before the
        // interface is built, because the interface takes its channels from the datasheet.
        folder.Write(QStringLiteral("Sensors/datasheets.xml"), GeneratorDatasheets);
        folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\nOut=Output\n");
        EXPECT_GT(database.Load(), 0);
        key = bus.Plug(device);
        driver = std::make_unique<WinUsbDriver>(bus.Open(key), SimulatedDevices::SimulatedFunctionGenerator::VendorId,
                                                SimulatedDevices::SimulatedFunctionGenerator::ProductId, false);
        interface = std::make_unique<DFGInterface>(InterfaceEnvironment{&manager, &database});
        // Stays null when the datasheet gives no channel 0; the first test asserts that it is set.
        output = interface->GetChannel(0) ? interface->GetChannel(0)->GetOutput() : nullptr;
    }
    ~DFGInterfaceTest() override
    {
        // The interface holds a plain pointer to the driver, so it goes first. Left to member
        // destruction, both would outlive the Unplug below.
        interface.reset();
        driver.reset();
        bus.Unplug(key);
    }

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
    Platform::SimulatedClock clock{10'000'000'000};
    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedFunctionGenerator device;
    std::uint64_t key = 0;
    std::unique_ptr<UsbDriver> driver;
    std::unique_ptr<DFGInterface> interface;
    QuarvoOutput* output = nullptr;
};

TEST_F(DFGInterfaceTest, NamedDfgWithTheOutputOfItsDatasheet)
{
    EXPECT_EQ(interface->GetName(), QStringLiteral("DFG"));
    EXPECT_EQ(interface->GetType(), 11);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(interface->GetOutputs(), QVector<Drosk::IOutput*>{output});
    EXPECT_FALSE(interface->SetOutputFrequency(output));  // no driver yet
    ASSERT_TRUE(interface->AttachUsbDriver(driver.get()));
    EXPECT_EQ(interface->GetProductId(), 10);
    EXPECT_EQ(interface->GetUsbDriver(), driver.get());
    // Attaching null detaches: it succeeds, and the product id goes back to 0.
    ASSERT_TRUE(interface->AttachUsbDriver(nullptr));
    EXPECT_EQ(interface->GetProductId(), 0);
}

TEST_F(DFGInterfaceTest, RequestsCarryTheirScaledArguments)
{
    ASSERT_TRUE(interface->AttachUsbDriver(driver.get()));
    // set changes the output's value, send calls the interface method under test, and requests
    // lists what that one call must put on the bus.
    struct Case {
        std::function<void()> set;
        std::function<bool()> send;
        QStringList requests;
    };
    // A scaled value travels as 32 bits, low word in v and high word in i. A voltage of -1.5 times
    // 1000 is -1500, or 0xfffffa24, hence v=0xfa24 and i=0xffff. 70000.5 times 1000 is 70000500,
    // or 0x042c1f74. The scale 12.345 times 100 is cut to 1234 and sent twice. Limit types 0, 1
    // and 2 send 550, 1100 and 1500. NaN becomes 0, and 1e300 is held at 0x7fffffff.
    const Case cases[] = {
        {[&] { output->SetDCVoltage(-1.5); }, [&] { return interface->SetOutputAmplitude(output); },
         {"67 v=0xfa24 i=0xffff", "70 v=0x05dc i=0x0000"}},
        {[&] { output->SetFrequency(70000.5); }, [&] { return interface->SetOutputFrequency(output); },
         {"66 v=0x1f74 i=0x042c"}},
        {[&] { output->SetScale(12.345); }, [&] { return interface->SetOutputScale(output); },
         {"68 v=0x04d2 i=0x0000", "69 v=0x04d2 i=0x0000"}},
        {[&] { output->SetCurrentLimitType(1); }, [&] { return interface->SetOutputCurrentLimit(output); },
         {"73 v=0x044c i=0x0000"}},
        {[&] { output->SetCurrentLimitType(2); }, [&] { return interface->SetOutputCurrentLimit(output); },
         {"73 v=0x05dc i=0x0000"}},
        {[&] { output->SetCurrentLimitType(0); }, [&] { return interface->SetOutputCurrentLimit(output); },
         {"73 v=0x0226 i=0x0000"}},
        {[&] { output->SetWaveType(QuarvoOutput::ModRampDown); }, [&] { return interface->SetOutputWaveType(output); },
         {"64 v=0x000a i=0x0000"}},
        {[&] { output->SetWaveType(QuarvoOutput::Sine); }, [&] { return interface->SetOutputWaveType(output); },
         {"64 v=0x0000 i=0x0000"}},
        {[&] { output->SetSweepDuration(7.9); }, [&] { return interface->SetOutputSweepDuration(output); },
         {"78 v=0x0007 i=0x0000"}},
        {[&] { output->SetSweepStepFrequency(std::nan("")); }, [&] { return interface->SetOutputSweepStep(output); },
         {"77 v=0x0000 i=0x0000"}},
        {[&] { output->SetSweepFinalFrequency(1e300); }, [&] { return interface->SetOutputSweepEnd(output); },
         {"76 v=0xffff i=0x7fff"}},
    };
    for (const Case& c : cases) {
        c.set();
        // Cleared between the two steps so that requests caused by set itself are not counted.
        device.ClearRequests();
        EXPECT_TRUE(c.send());
        EXPECT_EQ(device.Requests(), c.requests);
    }
}

TEST_F(DFGInterfaceTest, PairedRequestsStopAtTheFirstFailure)
{
    ASSERT_TRUE(interface->AttachUsbDriver(driver.get()));
    device.FailRequest(67);
    device.ClearRequests();
    EXPECT_FALSE(interface->SetOutputAmplitude(output));
    // The failed request is still logged, but its partner 70 does not follow.
    EXPECT_EQ(device.Requests(), QStringList{"67 v=0x0000 i=0x0000"});
    // This time the second request of the pair fails: 68 goes through, yet the whole call reports
    // failure.
    device.FailRequest(69);
    EXPECT_FALSE(interface->SetOutputScale(output));
}

TEST_F(DFGInterfaceTest, SwitchingOnSendsTheWholeSettingFirstAndOffOnlyTheSwitch)
{
    ASSERT_TRUE(interface->AttachUsbDriver(driver.get()));
    device.ClearRequests();
    ASSERT_TRUE(output->SetEnabled(true));
    const QStringList on = device.Requests();
    ASSERT_EQ(on.size(), 15);
    // The switch, 65, comes last, so the generator has its complete setting before its output goes
    // live.
    const QStringList codes{"64", "66", "68", "69", "67", "70", "71", "72", "73", "74", "75", "76", "77", "78", "65"};
    for (int i = 0; i < codes.size(); ++i)
        EXPECT_TRUE(on[i].startsWith(codes[i] + ' ')) << qPrintable(on[i]);
    // The switch is inverted on the wire: 0 turns the output on and 1 turns it off.
    EXPECT_EQ(on.back(), QStringLiteral("65 v=0x0000 i=0x0000"));

    device.ClearRequests();
    ASSERT_TRUE(output->SetEnabled(false));
    EXPECT_EQ(device.Requests(), QStringList{"65 v=0x0001 i=0x0000"});

    // Attaching sends the switch first, then the setting.
    device.ClearRequests();
    ASSERT_TRUE(interface->AttachUsbDriver(driver.get()));
    EXPECT_EQ(device.Requests().size(), 15);
    // The output was switched off above, so attaching sends the off value ahead of the 14 setting
    // requests.
    EXPECT_EQ(device.Requests().front(), QStringLiteral("65 v=0x0001 i=0x0000"));
}

TEST_F(DFGInterfaceTest, StatusIsReadAtMostOnceASecondAndRaisedOnlyOnChange)
{
    ASSERT_TRUE(interface->AttachUsbDriver(driver.get()));
    StatusEvents events(*output);
    device.SetOvercurrent(true);
    device.SetRms(2500);
    interface->PollForData();
    // One poll makes two reads, one for overcurrent and one for RMS. The device reports 2500,
    // which becomes 2.5.
    EXPECT_EQ(device.StatusReads(), 2);
    EXPECT_EQ(events.events, (QStringList{"overcurrent 1", "rms 2.5"}));
    double value = 0;
    // Index 0 is the RMS and index 1 the overcurrent flag as 0 or 1; other indexes such as 2 are
    // refused.
    EXPECT_TRUE(interface->GetOutputStatus(output, 0, value));
    EXPECT_EQ(value, 2.5);
    EXPECT_TRUE(interface->GetOutputStatus(output, 1, value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(interface->GetOutputStatus(output, 2, value));

    clock.AdvanceMilliseconds(500);
    interface->PollForConnections();
    EXPECT_EQ(device.StatusReads(), 2);
    // Now 1100 ms have passed since the last read, so the poll reads both values again.
    clock.AdvanceMilliseconds(600);
    interface->PollForData();
    EXPECT_EQ(device.StatusReads(), 4);
    EXPECT_EQ(events.events.size(), 2);  // nothing changed

    // A failed read counts as no overcurrent and an RMS of 0.
    device.FailRequest(96);
    device.FailRequest(97);
    clock.AdvanceMilliseconds(1001);
    interface->PollForData();
    EXPECT_EQ(events.events, (QStringList{"overcurrent 1", "rms 2.5", "overcurrent 0", "rms 0"}));
}

TEST_F(DFGInterfaceTest, WithoutADriverTheStatusIsQuiet)
{
    StatusEvents events(*output);
    interface->PollForData();
    // Two seconds between the polls rule out the once-a-second limit as the reason for the
    // silence.
    clock.AdvanceMilliseconds(2000);
    interface->PollForData();
    EXPECT_TRUE(events.events.isEmpty());
    EXPECT_FALSE(interface->SetOutputEnabled(output));
}

TEST(DFGInterfaceScaling, TruncatesAndHoldsInsideThe32BitRange)
{
    // Fractions are cut towards zero: 1.9999 times 1000 is 1999.9 and gives 1999. Values out of
    // range stop at the nearest limit, infinity included, and NaN gives 0.
    EXPECT_EQ(DFGInterface::Scaled(-1.5, 1000), -1500);
    EXPECT_EQ(DFGInterface::Scaled(1.9999, 1000), 1999);
    EXPECT_EQ(DFGInterface::Scaled(-1e300, 1000), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(DFGInterface::Scaled(std::numeric_limits<double>::infinity(), 1), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(DFGInterface::Scaled(std::nan(""), 1000), 0);
}

}  // namespace
