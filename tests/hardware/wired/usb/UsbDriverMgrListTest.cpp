#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

#include "hardware/wired/usb/UsbDriver.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "hardware/wired/usb/RecordingUsbListener.h"

namespace UsbDriverMgrListFakes {

class NamedDriver final : public UsbDriver {
public:
    explicit NamedDriver(QString name) : m_name(std::move(name)) {}
    QString GetDeviceName() const override { return m_name; }

private:
    QString m_name;
};

// Records what a manager is asked; releasing a driver takes it out of the
// active set.
class ListedManager final : public UsbDriverMgr {
public:
    explicit ListedManager(QStringList& calls, QString name) : m_calls(calls), m_name(std::move(name)) {}

    void ScanForDevices(UsbDriverEventHandler&) override { m_calls << m_name + ":scan"; }
    void ReleaseDevices(UsbDriverEventHandler& listener, UsbDriver* driver) override
    {
        m_calls << m_name + ":release";
        for (auto it = active.begin(); it != active.end();) {
            if (!driver || it->get() == driver) {
                listener.OnUsbDeviceRemoved(it->get());
                it = active.erase(it);
            } else {
                ++it;
            }
        }
    }
    void GetDrivers(std::vector<UsbDriver*>& drivers, int) const override
    {
        for (const auto& driver : active)
            drivers.push_back(driver.get());
    }
    UsbDriver* FindStashedDriver(UsbDriverEventHandler* listener, QString deviceName) override
    {
        m_calls << m_name + ":find";
        for (const auto& driver : active) {
            if (driver->GetDeviceName() == deviceName) {
                if (listener)
                    listener->OnUsbDeviceArrived(driver.get());
                return driver.get();
            }
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<UsbDriver>> active;

private:
    QStringList& m_calls;
    QString m_name;
};

}  // namespace UsbDriverMgrListFakes

using namespace UsbDriverMgrListFakes;

class UsbDriverMgrListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        first.active.push_back(std::make_unique<NamedDriver>(QStringLiteral("USB:1")));
        second.active.push_back(std::make_unique<NamedDriver>(QStringLiteral("USB:1")));
        second.active.push_back(std::make_unique<NamedDriver>(QStringLiteral("COM4")));
        UsbDriverMgr::Managers() = {&first, &second};
    }
    void TearDown() override { UsbDriverMgr::Managers().clear(); }

    QStringList calls;
    ListedManager first{calls, QStringLiteral("first")};
    ListedManager second{calls, QStringLiteral("second")};
    WiredTestSupport::RecordingUsbListener listener;
};

TEST_F(UsbDriverMgrListTest, FindStashedDriverStopsAtTheFirstManagerThatAnswers)
{
    UsbDriver* found = UsbDriverMgrList::FindStashedDriver(&listener, QStringLiteral("USB:1"));
    EXPECT_EQ(found, first.active[0].get());
    EXPECT_EQ(calls, QStringList({"first:find"}));
    EXPECT_EQ(listener.arrived, std::vector<UsbDriver*>{found});

    calls.clear();
    EXPECT_EQ(UsbDriverMgrList::FindStashedDriver(&listener, QStringLiteral("COM4")), second.active[1].get());
    EXPECT_EQ(calls, QStringList({"first:find", "second:find"}));

    listener.arrived.clear();
    EXPECT_EQ(UsbDriverMgrList::FindStashedDriver(&listener, QStringLiteral("USB:2")), nullptr);
    EXPECT_TRUE(listener.arrived.empty());
    EXPECT_EQ(UsbDriverMgrList::FindStashedDriver(nullptr, QStringLiteral("COM4")), second.active[1].get());
}

TEST_F(UsbDriverMgrListTest, GetDriversEmptiesTheListFirst)
{
    std::vector<UsbDriver*> drivers;
    UsbDriverMgrList::GetDrivers(drivers, -1);
    UsbDriverMgrList::GetDrivers(drivers, -1);
    EXPECT_EQ(drivers,
              (std::vector<UsbDriver*>{first.active[0].get(), second.active[0].get(), second.active[1].get()}));
}

TEST_F(UsbDriverMgrListTest, ScanAndStashReachEveryManagerInOrder)
{
    UsbDriverMgrList::ScanForDevices(listener);
    UsbDriver* stashed = second.active[1].get();
    // A manager without a stash of its own releases what it is asked to stash.
    UsbDriverMgrList::StashDriver(listener, stashed);
    EXPECT_EQ(calls, QStringList({"first:scan", "second:scan", "first:release", "second:release"}));
    EXPECT_EQ(listener.removed, std::vector<UsbDriver*>{stashed});
    EXPECT_EQ(second.active.size(), 1u);

    UsbDriverMgrList::ReleaseDriver(listener, nullptr);
    EXPECT_EQ(listener.removed.size(), 3u);
    EXPECT_TRUE(first.active.empty());
    EXPECT_TRUE(second.active.empty());
}
