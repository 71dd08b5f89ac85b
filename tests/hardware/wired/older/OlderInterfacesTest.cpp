/*
 * Checks that registration hands out a maker for each of the two older interface types and that
 * the serial probes tell their devices apart.
 */
#include <gtest/gtest.h>

#include <map>

#include "hardware/wired/SerialInterfaceProbes.h"
#include "hardware/wired/older/FakeSerialLine.h"
#include "hardware/wired/older/LinkTestClock.h"
#include "hardware/wired/older/OlderInterfaceRig.h"
#include "hardware/wired/older/OlderInterfaces.h"
#include "sim/devices/older/SimulatedKv300.h"
#include "sim/devices/older/SimulatedKv710.h"

namespace {

using namespace OlderTestSupport;

TEST(OlderInterfaces, RegistrationMakesBothTypesAndProbesFreePorts)
{
    std::map<int, VirtualInterfaceMaker> makers;
    RegisterOlderInterfaces([&makers](int type, VirtualInterfaceMaker maker) { makers[type] = std::move(maker); });
    OlderInterfaceRig rig;
    // Must hold before the lookups below, because operator[] would add an empty maker for a
    // missing type and calling that throws.
    ASSERT_EQ(makers.size(), 2u);
    EXPECT_EQ(makers[9]({&rig.manager, &rig.database}, false)->GetType(), 9);
    EXPECT_EQ(makers[10]({&rig.manager, &rig.database}, false)->GetName(), QStringLiteral("Kv300"));

    // Installed before the first probe, so that pauses during probing advance this clock instead
    // of sleeping.
    LinkTestClock time;
    SimDevices::SimulatedKv710 larger;
    FakeSerialLine largerLine(&larger, time.clock);
    EXPECT_TRUE(SerialInterfaceProbes::Kv710SerialDriverProbe()(largerLine));
    SimDevices::SimulatedKv300 smaller;
    smaller.runsFromRam = true;
    FakeSerialLine smallerLine(&smaller, time.clock);
    // The smaller device answers on a working line too, so the probe has to go by what it answers.
    EXPECT_FALSE(SerialInterfaceProbes::Kv710SerialDriverProbe()(smallerLine));
    EXPECT_TRUE(SerialInterfaceProbes::Kv300DriverConnect()(smallerLine));
    // The probe slots outlive this test, so they are emptied again for whatever runs next in the
    // process.
    SerialInterfaceProbes::Kv710SerialDriverProbe() = nullptr;
    SerialInterfaceProbes::Kv300DriverConnect() = nullptr;
}

}  // namespace
