#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/universal/Nx630InterfaceRig.h"
#include "hardware/wired/universal/Nx630Parameters.h"
#include "hardware/wired/universal/Nx630Trigger.h"
#include "sim/devices/universal/SimulatedBlockStream.h"

#include <gtest/gtest.h>

#include <climits>

using SimulatedDevices::SimulatedBlockStream;
using UniversalTestSupport::InterfaceRig;

namespace {

// A rising-edge trigger on the sensor's first measurement.
void TriggerOn(InterfaceRig& rig, QuarvoSensor& sensor, double level, double before, double after)
{
    QuarvoTriggerState& trigger = rig.manager->trigger;
    trigger.frameMode = 2;
    trigger.triggerMeasurement = sensor.GetMeasurementAt(0);
    trigger.triggerLevel = level;
    trigger.bufferTime1 = before;
    trigger.bufferTime2 = after;
}

// The 0x0A commands the port was sent, without the command byte.
std::vector<QByteArray> TriggerBlocks(const InterfaceRig& rig, int port)
{
    std::vector<QByteArray> blocks;
    for (const auto& request : rig.device.RequestsOf(0xC6)) {
        if (!request.in && request.value == port && request.data.startsWith('\x0A'))
            blocks.push_back(request.data.mid(1));
    }
    return blocks;
}

}  // namespace

TEST(Nx630TriggerSetup, AnalogInputTriggerSendsLevelAndSampleCounts)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    ASSERT_NE(analog, nullptr);
    analog->SetSampleRate(0.001);
    TriggerOn(rig, *analog, 1.0, 0.0105, 10.0);
    EXPECT_TRUE(rig.interface->PrepareSampling());
    EXPECT_TRUE(rig.manager->trigger.hardwareTriggerArmed);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::TriggerChannel), 4u);
    // Gain input 4, gain 1: (1 V x 1 + 0) x 0.5 plus ADC 0's offset, at the
    // test gain.
    const double volts = 0.5 + rig.interface->AdcOffsets()[0];
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::TriggerLevel), std::uint32_t(Nx630Trigger::LevelCode(volts, true)));
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::PreTrigger), 11u);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::PostTrigger), 4080u);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::TriggerMode), 2u);
    EXPECT_EQ(rig.interface->Driver().GetPollInterval(), 1);
}

TEST(Nx630TriggerSetup, ASlowSensorGetsNoDeviceTrigger)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    analog->SetSampleRate(0.01);
    TriggerOn(rig, *analog, 1.0, 0.1, 0.1);
    EXPECT_TRUE(rig.interface->PrepareSampling());
    EXPECT_FALSE(rig.manager->trigger.hardwareTriggerArmed);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::TriggerMode), 0u);
}

TEST(Nx630TriggerSetup, SmartSensorTriggerIsArmedWithItsSampleCounts)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* smart = rig.AddSensor(0, 701);
    ASSERT_NE(smart, nullptr);
    smart->SetSampleRate(0.001);
    ASSERT_DOUBLE_EQ(smart->GetSampleRate(true), 0.001);
    TriggerOn(rig, *smart, 300.0, 0.4, 0.3);
    EXPECT_TRUE(rig.interface->PrepareSampling());
    EXPECT_TRUE(rig.manager->trigger.hardwareTriggerArmed);
    const auto blocks = TriggerBlocks(rig, 0);
    ASSERT_EQ(blocks.size(), 2u);  // disarmed with the port settings, then armed
    EXPECT_EQ(blocks[0], QByteArray("\0\0\0\0\0\0\xFF\xFF\0\0", 10));
    const QByteArray armed = blocks[1];
    EXPECT_EQ(std::uint8_t(armed[2]) | std::uint8_t(armed[3]) << 8, 400);
    EXPECT_EQ(std::uint8_t(armed[4]) | std::uint8_t(armed[5]) << 8, 112);
    EXPECT_EQ(std::uint8_t(armed[8]), 0x30);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::SampleSize), 1u);
    EXPECT_EQ(rig.device.Parameter(0, Nx630Parameter::PeriodNs), 10000000u);

    rig.device.Stall(0xC6);
    EXPECT_FALSE(rig.interface->PrepareSampling());
    EXPECT_FALSE(rig.interface->Driver().IsBatching());
}

TEST(Nx630TriggerSetup, APortTriggerRetrievesTheCaptureFromTheSensor)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* smart = rig.AddSensor(0, 701);
    ASSERT_NE(smart, nullptr);
    smart->SetSampleRate(0.001);
    TriggerOn(rig, *smart, 300.0, 0.004, 0.002);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    // Capture end index 0x0001'0010 at bytes 6-9.
    rig.device.QueueSensorResponse(0, QByteArray("\0\0\0\0\0\0\x10\0\x01\0\0\0", 12));
    rig.device.QueueSensorResponse(0, QByteArray(12, '\x07'));
    rig.Stream(SimulatedBlockStream().Block(0, QByteArray("\x00\x00\x01", 3)).Bytes());
    rig.interface->PollForData();
    QuarvoTriggerState& trigger = rig.manager->trigger;
    EXPECT_TRUE(trigger.triggered);
    EXPECT_FALSE(rig.interface->Driver().IsStreaming());
    EXPECT_NEAR(trigger.triggerTime, 0.001 * (65552 - 2), 1e-9);
    EXPECT_TRUE(smart->IsFrameDone());
    const auto sent = rig.device.RequestsOf(0xC6);
    QByteArray fetch;
    for (const auto& request : sent) {
        if (!request.in && request.data.startsWith('\x0C'))
            fetch = request.data;
    }
    // Six samples of two bytes: -12 and 12.
    EXPECT_EQ(fetch, QByteArray("\x0C\xF4\xFF\x0C\x00", 5));
}

TEST(Nx630TriggerSetup, TriggerPositionSetsTheRunningIndexOfTheAnalogInputs)
{
    InterfaceRig rig;
    ASSERT_TRUE(rig.Attach());
    QuarvoSensor* analog = rig.AddSensor(4, 700);
    ASSERT_NE(analog, nullptr);
    analog->SetSampleRate(0.001);
    TriggerOn(rig, *analog, 1.0, 0.1, 0.1);
    ASSERT_TRUE(rig.interface->PrepareSampling());
    ASSERT_TRUE(rig.interface->StartSampling(0));
    rig.Stream(SimulatedBlockStream().Words(6, {500}).Block(7, {}).Words(6, {0xFFFFFFFF}).Bytes());
    rig.interface->PollForData();
    EXPECT_TRUE(rig.manager->trigger.triggered);
    EXPECT_TRUE(analog->IsFrameDone());
    // The last position is beyond any index: the running index saturates.
    EXPECT_NEAR(rig.manager->trigger.triggerTime, 4294967295.0 * 0.001, 1e-3);
    EXPECT_EQ(analog->GetSampleIndex(), INT_MAX);
}
