/*
 * Checks that the two registration functions supply makers that yield the right interface classes.
 * The fixture empties the static registrations, fills them and then creates the manager, and
 * TearDown undoes this in reverse. Each test asks the manager for an interface by its type number
 * and checks the class of the result with dynamic_cast.
 */
#include "app/engine/shim/InterfaceMakerRegistration.h"
#include "app/engine/shim/WirelessInterfaceRegistration.h"

#include "hardware/bluetooth/BLEInterfaceMatcher.h"
#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/virtual/StressStrainInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class InterfaceRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuarvoHardware::ClearInterfaceMakers();
        RegisterInterfaceMakersWithManager();
        QuarvoHardware::CreateInstance(true);
        // A fatal failure here makes gtest skip the test body, so the tests can use Instance()
        // without checking it again.
        ASSERT_NE(QuarvoHardware::Instance(), nullptr);
    }
    void TearDown() override
    {
        QuarvoHardware::DestroyInstance();
        QuarvoHardware::ClearInterfaceMakers();
    }
};

TEST_F(InterfaceRegistration, TheManagerMakesTheBeltInterfaceForTypeTwentyFour)
{
    QuarvoInterface* belt = QuarvoHardware::Instance()->CreateAndRegisterInterface(24, 0, true, false);
    ASSERT_NE(dynamic_cast<StandardBLEInterface*>(belt), nullptr);
    EXPECT_EQ(belt->GetType(), 24);
    QuarvoInterface* pairing = QuarvoHardware::Instance()->CreateAndRegisterInterface(30, 0, true, false);
    EXPECT_NE(dynamic_cast<StressStrainInterface*>(pairing), nullptr) << "the other makers stay registered";
}

TEST_F(InterfaceRegistration, TheWirelessSensorsGetTheirInterfaceAndTheirMatcher)
{
    // The slot is static and outlives a test, so it is emptied first; the check further down then
    // passes only if the registration filled it.
    BLEInterfaceMatcher::InstalledMaker() = nullptr;
    RegisterWirelessInterfacesWithManager();
    QuarvoInterface* sensor = QuarvoHardware::Instance()->CreateAndRegisterInterface(1025, 0, true, false);
    ASSERT_NE(dynamic_cast<BLEInterface*>(sensor), nullptr);
    EXPECT_EQ(sensor->GetType(), 1025);
    ASSERT_TRUE(BLEInterfaceMatcher::InstalledMaker());
    // The maker is called directly here, not through the manager, so the test owns the result and
    // has to delete it.
    std::unique_ptr<QuarvoInterface> matcher(BLEInterfaceMatcher::InstalledMaker()(1029, 0, QStringLiteral("Cart1"), 0));
    EXPECT_NE(dynamic_cast<BLEInterfaceMatcher*>(matcher.get()), nullptr);
    BLEInterfaceMatcher::InstalledMaker() = nullptr;
}

}  // namespace
