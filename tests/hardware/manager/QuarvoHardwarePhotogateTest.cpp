/*
 * Checks when the manager can find a photogate's spacing itself and when it must ask for it. The
 * fixture loads a datasheet that marks measurement 1 of sensor 2200 as a spacing, lets the manager
 * make a GateHub as its digital hub, and puts one gate on channels 3 and 4 as inputs 0 and 1. The
 * tests then vary the channels, ids and sensors passed to NeedsPhotogateSpacing and watch its
 * answer, the value it hands to the hub and the value it writes back.
 */
#include <gtest/gtest.h>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/EmptyDigitalHub.h"

namespace {

using HardwareTestSupport::ManagerSensors;

// A hub whose channels hold what the test puts there, and which reads a
// gate spacing of 0.02 m from a photogate's memory.
class GateHub final : public HardwareTestSupport::EmptyDigitalHub {
public:
    bool HoldsAnySensor() const override { return !onChannel.empty(); }
    QuarvoSensor* FindSensorOnChannel(int index) const override
    {
        const auto found = onChannel.find(index);
        return found == onChannel.end() ? nullptr : found->second.first;
    }
    // An empty channel answers -1 because 0 is a real input: channel 3 gives 0, channel 5 gives
    // -1.
    int GetInputOnChannel(int index) const override
    {
        const auto found = onChannel.find(index);
        return found == onChannel.end() ? -1 : found->second.second;
    }
    void ReadGateSpacing(QuarvoSensor*, double* spacing) override
    {
        // Recorded before it is overwritten, so a test can see which default the manager offers.
        // With unreadable memory the default stays in place and becomes the result.
        spacingSeen = *spacing;
        if (memoryReadable)
            *spacing = 0.02;
    }

    std::map<int, std::pair<QuarvoSensor*, int>> onChannel;
    bool memoryReadable = true;
    double spacingSeen = 0.0;
};

class QuarvoHardwarePhotogates : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                     "<Datasheets><Sensors><Sensor ID=\"2200\">"
                     "<Measurement ID=\"1\" IsPhotogateSpacing=\"1\"/><Measurement ID=\"2\"/>"
                     "</Sensor></Sensors></Datasheets>");
        ASSERT_GT(database.Load(), 0);
        // The maker captures this fixture and sets hub as a side effect. The makers are static, so
        // TearDown must clear them or the next manager could call into a destroyed fixture.
        QuarvoHardware::RegisterInterfaceMaker(1, 1, [this](int, int) { return hub = new GateHub; });
        // Runs the maker; hub is null until this call, and the channel map below is filled through
        // it.
        hardware.GetDigitalHub(true);
        gate.reset(sensors.Make(266));
        // Sensors come from the empty database; the spacing mark from this one.
        hardware.SetDatasheetDatabase(&database);
        hub->onChannel = {{3, {gate.get(), 0}}, {4, {gate.get(), 1}}};
    }
    void TearDown() override { QuarvoHardware::ClearInterfaceMakers(); }

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("resources")};
    ZDatasheetDatabase database;
    QuarvoHardware hardware;
    ManagerSensors sensors{hardware};
    GateHub* hub = nullptr;
    std::unique_ptr<QuarvoSensor> gate;
    QuarvoInterfaceChannel third{3};
    QuarvoInterfaceChannel fourth{4};
    QuarvoInterfaceChannel fifth{5};
};

TEST_F(QuarvoHardwarePhotogates, AGateAcrossTwoInputsWithASpacingMeasurementReadsItsSpacing)
{
    double spacing = 0.0;
    EXPECT_FALSE(hardware.NeedsPhotogateSpacing({&third, &fourth}, 2200, 1, &spacing));
    EXPECT_EQ(hub->spacingSeen, 0.015);
    EXPECT_EQ(spacing, 0.02);
    // spacing still holds 0.02 from the first call, so ending at 0.015 proves that the default is
    // written afresh.
    hub->memoryReadable = false;
    EXPECT_FALSE(hardware.NeedsPhotogateSpacing({&third, &fourth}, 2200, 1, &spacing));
    EXPECT_EQ(spacing, 0.015);
}

// Each call breaks one condition of the accepted case: a single channel, inputs in the order 1
// then 0, an empty second channel, a measurement without the mark, an unlisted sensor, and finally
// two different sensors on the pair.
TEST_F(QuarvoHardwarePhotogates, EveryOtherCaseNeedsTheSpacing)
{
    double spacing = 0.0;
    EXPECT_TRUE(hardware.NeedsPhotogateSpacing({&third}, 2200, 1, &spacing));
    EXPECT_TRUE(hardware.NeedsPhotogateSpacing({&fourth, &third}, 2200, 1, &spacing));
    EXPECT_TRUE(hardware.NeedsPhotogateSpacing({&third, &fifth}, 2200, 1, &spacing));
    EXPECT_TRUE(hardware.NeedsPhotogateSpacing({&third, &fourth}, 2200, 2, &spacing));
    EXPECT_TRUE(hardware.NeedsPhotogateSpacing({&third, &fourth}, 9999, 1, &spacing));
    std::unique_ptr<QuarvoSensor> timer(sensors.Make(1129));
    hub->onChannel[3] = {timer.get(), 0};
    EXPECT_TRUE(hardware.NeedsPhotogateSpacing({&third, &fourth}, 2200, 1, &spacing));
    // Still the starting value: none of the refused calls wrote to it.
    EXPECT_EQ(spacing, 0.0);
}

}  // namespace
