#include <gtest/gtest.h>

#include "hardware/wired/usb/QuarvoUsbDriverMgr.h"
#include "hardware/wired/usb/TarvexUsbDriverMgr.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "hardware/wired/usb/WinUsbDriverMgr.h"
#include "hardware/wired/usb/ble/BleUsbDriverMgr.h"
#include "platform/usb/KernelDeviceFiles.h"
#include "platform/usb/SimulatedUsbBus.h"

#include <string>

namespace {

// Installs a cable platform over a simulated bus while it lives and takes
// whatever managers were made away afterwards.
class UsbDriverMgrCreationTest : public ::testing::Test {
protected:
    void Install(bool withKernelFiles)
    {
        // Managers an earlier manager of this process made stay until deleted.
        UsbDriverMgrList::DeleteManagers();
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

// The kinds of manager in list order, one letter each: W WinUSB-style cable,
// Q kernel driver, T wireless link adapter, B BLE tunnel.
std::string KindsOfManagers()
{
    std::string kinds;
    for (UsbDriverMgr* manager : UsbDriverMgr::Managers()) {
        if (dynamic_cast<WinUsbDriverMgr*>(manager) != nullptr)
            kinds += 'W';
        else if (dynamic_cast<QuarvoUsbDriverMgr*>(manager) != nullptr)
            kinds += 'Q';
        else if (dynamic_cast<TarvexUsbDriverMgr*>(manager) != nullptr)
            kinds += 'T';
        else if (dynamic_cast<BleUsbDriverMgr*>(manager) != nullptr)
            kinds += 'B';
        else
            kinds += '?';
    }
    return kinds;
}

TEST_F(UsbDriverMgrCreationTest, TheCableFamiliesComeFirstThenTheWirelessLinksOnlyOnce)
{
    Install(true);
    UsbDriverMgrList::CreateManagers(false);
    EXPECT_EQ(KindsOfManagers(), "WQTB");
    const std::vector<UsbDriverMgr*> made = UsbDriverMgr::Managers();
    UsbDriverMgrList::CreateManagers(false);
    EXPECT_EQ(UsbDriverMgr::Managers(), made);

    UsbDriverMgrList::DeleteManagers();
    EXPECT_TRUE(UsbDriverMgr::Managers().empty());
}

TEST_F(UsbDriverMgrCreationTest, WirelessOnlyOrWithoutABusOnlyTheWirelessLinksAreMade)
{
    struct Case {
        bool bus;
        bool kernelFiles;
        bool wirelessOnly;
        const char* kinds;
    };
    const Case cases[] = {
        {true, true, true, "TB"},
        {false, false, false, "TB"},
        {true, false, false, "WTB"},
    };
    for (const Case& c : cases) {
        if (c.bus)
            Install(c.kernelFiles);
        else
            UsbDriverMgrList::InstalledCablePlatform() = {};
        UsbDriverMgrList::CreateManagers(c.wirelessOnly);
        EXPECT_EQ(KindsOfManagers(), c.kinds) << "bus " << c.bus << ", kernel files " << c.kernelFiles
                                              << ", wireless only " << c.wirelessOnly;
        UsbDriverMgrList::DeleteManagers();
    }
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
