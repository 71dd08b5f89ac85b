#include "app/engine/shim/InterfaceMakerRegistration.h"

#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/virtual/StressStrainInterface.h"

#include <gtest/gtest.h>

namespace {

class InterfaceRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuarvoHardware::ClearInterfaceMakers();
        RegisterInterfaceMakersWithManager();
        QuarvoHardware::CreateInstance(true);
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

}  // namespace
