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
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    EXPECT_TRUE(IsBound(*hardware));
    EXPECT_EQ(ZDataRepository::Instance()->GetSummaryHardware(), hardware);
    QuarvoHardware::DestroyInstance();
    EXPECT_EQ(ZDataRepository::Instance()->GetSummaryHardware(), nullptr);
    ZDataRepository::Destroy();
}

TEST(HardwareRepositoryLink, TheRepositoryMadeSecondBindsTheManager)
{
    QuarvoHardware::CreateInstance(true);
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    EXPECT_FALSE(IsBound(*hardware));
    ZDataRepository::Create();
    EXPECT_TRUE(IsBound(*hardware));
    EXPECT_EQ(ZDataRepository::Instance()->GetSummaryHardware(), hardware);
    // The manager's kind-5 list is empty.
    EXPECT_TRUE(hardware->GetKindFiveItems().isEmpty());
    QuarvoHardware::DestroyInstance();
    EXPECT_EQ(ZDataRepository::Instance()->GetSummaryHardware(), nullptr);
    ZDataRepository::Destroy();
    // A repository made after the manager's end finds none.
    ZDataRepository::Create();
    EXPECT_EQ(ZDataRepository::Instance()->GetSummaryHardware(), nullptr);
    ZDataRepository::Destroy();
}

}  // namespace
