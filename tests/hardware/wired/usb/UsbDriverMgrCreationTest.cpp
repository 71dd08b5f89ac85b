#include <gtest/gtest.h>

#include "hardware/wired/usb/QuarvoUsbDriverMgr.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "hardware/wired/usb/WinUsbDriverMgr.h"
#include "platform/usb/KernelDeviceFiles.h"
#include "platform/usb/SimulatedUsbBus.h"

namespace {

// Installs a cable platform over a simulated bus while it lives and takes
// whatever managers were made away afterwards.
class UsbDriverMgrCreationTest : public ::testing::Test {
protected:
    void Install(bool withKernelFiles)
    {
        UsbDriverMgrList::InstalledCablePlatform() = {
            &bus, withKernelFiles ? &Platform::KernelDeviceFiles::NoneOnThisPlatform() : nullptr, {}};
    }
    void TearDown() override
    {
        UsbDriverMgrList::DeleteManagers();
        UsbDriverMgrList::InstalledCablePlatform() = {};
    }

    Platform::SimulatedUsbBus bus;
};

TEST_F(UsbDriverMgrCreationTest, TheCableFamiliesComeFirstAndOnlyOnce)
{
    Install(true);
    UsbDriverMgrList::CreateManagers(false);
    const std::vector<UsbDriverMgr*> made = UsbDriverMgr::Managers();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(dynamic_cast<WinUsbDriverMgr*>(made[0]), nullptr);
    EXPECT_NE(dynamic_cast<QuarvoUsbDriverMgr*>(made[1]), nullptr);
    UsbDriverMgrList::CreateManagers(false);
    EXPECT_EQ(UsbDriverMgr::Managers(), made);

    UsbDriverMgrList::DeleteManagers();
    EXPECT_TRUE(UsbDriverMgr::Managers().empty());
}

TEST_F(UsbDriverMgrCreationTest, WirelessOnlyOrWithoutABusNoCableManagerIsMade)
{
    Install(true);
    UsbDriverMgrList::CreateManagers(true);
    EXPECT_TRUE(UsbDriverMgr::Managers().empty());

    UsbDriverMgrList::InstalledCablePlatform() = {};
    UsbDriverMgrList::CreateManagers(false);
    EXPECT_TRUE(UsbDriverMgr::Managers().empty());

    // Without the kernel driver's device objects only the bus's family.
    Install(false);
    UsbDriverMgrList::CreateManagers(false);
    ASSERT_EQ(UsbDriverMgr::Managers().size(), 1u);
    EXPECT_NE(dynamic_cast<WinUsbDriverMgr*>(UsbDriverMgr::Managers()[0]), nullptr);
}

TEST_F(UsbDriverMgrCreationTest, AListHoldingOtherManagersIsLeftAsItIs)
{
    Install(true);
    WinUsbDriverMgr own{bus, {}};
    UsbDriverMgr::Managers() = {&own};
    UsbDriverMgrList::CreateManagers(false);
    EXPECT_EQ(UsbDriverMgr::Managers(), std::vector<UsbDriverMgr*>{&own});
    // Deleting takes only what the list made.
    UsbDriverMgrList::DeleteManagers();
    EXPECT_EQ(UsbDriverMgr::Managers(), std::vector<UsbDriverMgr*>{&own});
    UsbDriverMgr::Managers().clear();
}

}  // namespace
