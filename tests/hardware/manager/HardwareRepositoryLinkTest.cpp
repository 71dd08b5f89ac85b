/*
 * Checks that the data repository and the hardware manager find each other whichever is created
 * first. Both are process-wide singletons, so each test destroys the two it made, leaving none for
 * the next test.
 */
#include <gtest/gtest.h>

#include "data/repository/ZDataRepository.h"
#include "hardware/manager/QuarvoHardware.h"

namespace {

// The repository follows the manager's measurement events while the two
// are connected.
bool IsBound(const QuarvoHardware& hardware)
{
    return hardware.MeasurementAdded.HandlerCount() > 0;
}

TEST(HardwareRepositoryLink, TheManagerMadeSecondBindsTheRepository)
{
    ZDataRepository::Create();
    QuarvoHardware::CreateInstance(true);
    EXPECT_TRUE(IsBound(*QuarvoHardware::Instance()));
    QuarvoHardware::DestroyInstance();
    ZDataRepository::Destroy();
}

TEST(HardwareRepositoryLink, TheRepositoryMadeSecondBindsTheManagerUntilItsEnd)
{
    QuarvoHardware::CreateInstance(true);
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    // Without this check, the later one could pass on a handler that was there before the
    // repository.
    EXPECT_FALSE(IsBound(*hardware));
    ZDataRepository::Create();
    EXPECT_TRUE(IsBound(*hardware));
    // The manager's kind-5 list is empty.
    EXPECT_TRUE(hardware->GetKindFiveItems().isEmpty());
    // The repository goes first here, so that the manager still exists to show its handlers are
    // gone.
    ZDataRepository::Destroy();
    EXPECT_FALSE(IsBound(*hardware));
    QuarvoHardware::DestroyInstance();
}

}  // namespace
