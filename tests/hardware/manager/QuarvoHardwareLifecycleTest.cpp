#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include "hardware/manager/SupportEverything.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "platform/clock/SimulatedClock.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;

constexpr std::int64_t kMinute = 60 * 1000;

TEST(QuarvoHardwareInstance, OneInstanceBetweenCreateAndDestroy)
{
    EXPECT_EQ(QuarvoHardware::Instance(), nullptr);
    EXPECT_FALSE(QuarvoHardware::IsRunning());
    QuarvoHardware::CreateInstance(true);
    QuarvoHardware* first = QuarvoHardware::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QuarvoHardware::IsRunning());
    QuarvoHardware::CreateInstance(true);
    EXPECT_EQ(QuarvoHardware::Instance(), first);
    QuarvoHardware::DestroyInstance();
    EXPECT_EQ(QuarvoHardware::Instance(), nullptr);
    EXPECT_FALSE(QuarvoHardware::IsRunning());
    QuarvoHardware::DestroyInstance();
}

// The process-wide USB driver managers belong to the hardware manager that
// found none and made them: it deletes them when it goes, a manager made
// beside it neither makes nor deletes any, and a later one makes its own.
TEST(QuarvoHardwareInstance, TheManagerThatMakesTheUsbDriverManagersDeletesThem)
{
    const std::vector<UsbDriverMgr*>& managers = UsbDriverMgr::Managers();
    ASSERT_TRUE(managers.empty());
    {
        QuarvoHardware maker(true);
        const std::vector<UsbDriverMgr*> made = managers;
        EXPECT_FALSE(made.empty());
        {
            QuarvoHardware beside(true);
            EXPECT_EQ(managers, made) << "made once";
        }
        EXPECT_EQ(managers, made) << "not the other manager's to delete";
    }
    EXPECT_TRUE(managers.empty());
    {
        QuarvoHardware later(true);
        EXPECT_FALSE(managers.empty());
    }
    EXPECT_TRUE(managers.empty());
}

TEST(QuarvoHardwareConnectionPoll, TheThirdPollAnnouncesTheResetOnceAndAnArrivalBeforeItRestartsTheCount)
{
    QuarvoHardware hardware;
    HardwareEventLog log(hardware);
    hardware.PollForConnections();
    hardware.PollForConnections();
    // Arrivals while the count runs put the announcement three polls off.
    hardware.OnUsbDeviceArrived(nullptr);
    hardware.OnSerialPortArrived(nullptr);
    for (int poll = 1; poll <= 4; ++poll) {
        hardware.PollForConnections();
        EXPECT_EQ(log.Count("HardwareResetComplete"), poll >= 3 ? 1 : 0) << poll;
    }
    // Once announced, a later arrival does not announce it again.
    hardware.OnUsbDeviceArrived(nullptr);
    for (int poll = 0; poll < 3; ++poll)
        hardware.PollForConnections();
    EXPECT_EQ(log.Count("HardwareResetComplete"), 1);
}

TEST(QuarvoHardwareConnectionPoll, SkippedWhileSamplingOrPausedOrReentered)
{
    ManagedInterfaceMaker maker;
    QuarvoHardware hardware;
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    ASSERT_NE(interface, nullptr);
    hardware.PollForConnections();
    EXPECT_EQ(interface->connectionPolls, 1);

    int nestedPolls = 0;
    interface->onConnectionPoll = [&] {
        ++nestedPolls;
        hardware.PollForConnections();
    };
    hardware.PollForConnections();
    EXPECT_EQ(interface->connectionPolls, 2);
    EXPECT_EQ(nestedPolls, 1);
    interface->onConnectionPoll = nullptr;

    hardware.PauseDetection(true, false);
    hardware.PollForConnections();
    EXPECT_EQ(interface->connectionPolls, 2);
    hardware.ResumeDetection();

    ASSERT_EQ(hardware.StartSampling(false), 0);
    hardware.PollForConnections();
    EXPECT_EQ(interface->connectionPolls, 2);
    hardware.StopSampling(false, false);
    hardware.PollForConnections();
    EXPECT_EQ(interface->connectionPolls, 3);
}

TEST(QuarvoHardwareConnectionPoll, AnInterfaceDroppedInsideItsPollIsDeletedAfterTheWalk)
{
    ManagedInterfaceMaker maker;
    QuarvoHardware hardware;
    maker.connectMade = false;
    auto* lost = AsManaged(hardware.CreateInterface(5, 0));
    maker.connectMade = true;
    auto* next = AsManaged(hardware.CreateInterface(5, 0));
    bool deleted = false;
    lost->deleted = &deleted;
    bool deletedDuringPoll = true;
    lost->onConnectionPoll = [&] {
        hardware.RemoveUnusedInterfaces();
        deletedDuringPoll = deleted;
    };
    hardware.PollForConnections();
    EXPECT_FALSE(deletedDuringPoll);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(hardware.GetInterfaces(), QVector<Drosk::IInterface*>{next});
    EXPECT_EQ(next->connectionPolls, 1);
}

TEST(QuarvoHardwareConnectionPoll, KeepAliveEveryFifteenSecondsAndEveryFourMinutesWhileSuspended)
{
    Platform::SimulatedClock clock(1'000'000'000);
    ManagedInterfaceMaker maker;
    QuarvoHardware hardware;
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    hardware.PollForConnections();
    EXPECT_EQ(interface->keepAlives, 1);
    clock.AdvanceMilliseconds(14999);
    hardware.PollForConnections();
    EXPECT_EQ(interface->keepAlives, 1);
    clock.AdvanceMilliseconds(1);
    hardware.PollForConnections();
    EXPECT_EQ(interface->keepAlives, 2);

    hardware.SuspendIdlePolling();
    EXPECT_EQ(interface->keepAlives, 3);
    clock.AdvanceMilliseconds(239999);
    hardware.PollForConnections();
    EXPECT_EQ(interface->keepAlives, 3);
    clock.AdvanceMilliseconds(1);
    hardware.PollForConnections();
    EXPECT_EQ(interface->keepAlives, 4);
}

TEST(QuarvoHardwareSuspension, SuspendsOnceResumesOnlyWhenSuspendedAndEndsAfterFiftyFiveMinutes)
{
    Platform::SimulatedClock clock(1'000'000'000);
    ManagedInterfaceMaker maker;
    QuarvoHardware hardware;
    HardwareEventLog log(hardware);
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    hardware.ResumeIdlePolling();
    EXPECT_EQ(interface->leaveIdles, 0);
    hardware.SuspendIdlePolling();
    hardware.SuspendIdlePolling();
    EXPECT_EQ(interface->enterIdles, 1);
    EXPECT_TRUE(hardware.IsIdleSuspended());

    clock.AdvanceMilliseconds(55 * kMinute);
    hardware.PollForConnections();
    EXPECT_EQ(log.Count("IdleSuspendEnded"), 0);
    clock.AdvanceMilliseconds(1);
    hardware.PollForConnections();
    hardware.PollForConnections();
    EXPECT_EQ(log.Count("IdleSuspendEnded"), 1);
    // Suspended without the timed form: no keep-alive any more.
    const int keepAlives = interface->keepAlives;
    clock.AdvanceMilliseconds(10 * kMinute);
    hardware.PollForConnections();
    EXPECT_EQ(interface->keepAlives, keepAlives);

    hardware.ResumeIdlePolling();
    EXPECT_EQ(interface->leaveIdles, 1);
    EXPECT_FALSE(hardware.IsIdleSuspended());
    EXPECT_EQ(log.Count("IdleSuspendEnded"), 1);
}

TEST(QuarvoHardwareSuspension, ResumingATimedSuspensionEndsIt)
{
    QuarvoHardware hardware;
    HardwareEventLog log(hardware);
    hardware.SuspendIdlePolling();
    hardware.ResumeIdlePolling();
    EXPECT_EQ(log.Count("IdleSuspendEnded"), 1);
}

TEST(QuarvoHardwareConnectionPoll, WirelessClocksResyncAfterFiveMinutesAndReportWhenDone)
{
    ManagedInterfaceMaker maker;
    QuarvoHardware hardware;
    HardwareEventLog log(hardware);
    auto* wireless = AsManaged(hardware.CreateInterface(1030, 0));
    auto* wired = AsManaged(hardware.CreateInterface(5, 0));
    wireless->lastTimeSync = QDateTime::currentDateTimeUtc().addSecs(-299);
    hardware.PollForConnections();
    EXPECT_EQ(wireless->syncs, 0);
    wireless->lastTimeSync = QDateTime::currentDateTimeUtc().addSecs(-302);
    wireless->timeSyncBusy = true;
    hardware.PollForConnections();
    EXPECT_EQ(wireless->syncs, 1);
    EXPECT_EQ(wired->syncs, 0);
    wireless->lastTimeSync = QDateTime::currentDateTimeUtc();
    hardware.PollForConnections();
    EXPECT_EQ(log.Count("WirelessTimeSyncComplete"), 0);
    wireless->timeSyncBusy = false;
    hardware.PollForConnections();
    hardware.PollForConnections();
    EXPECT_EQ(log.Count("WirelessTimeSyncComplete"), 1);
}

// ---- Timer mode ----

using HardwareTestSupport::SupportEverything;

class QuarvoHardwareTimers : public ::testing::Test {
protected:
    ManagedInterfaceMaker maker;
    QuarvoHardware hardware{true};
};

TEST_F(QuarvoHardwareTimers, NothingIsPolledBeforeTheTimersStartOrAfterTheyStop)
{
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    TestSupport::ProcessEventsFor(1200);
    EXPECT_EQ(interface->connectionPolls, 0);
    EXPECT_FALSE(hardware.AreCollectionTimersActive());

    hardware.StartCollectionTimers();
    EXPECT_TRUE(hardware.AreCollectionTimersActive());
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return interface->connectionPolls > 0; }, 2500));
    hardware.StopCollectionTimers();
    EXPECT_FALSE(hardware.AreCollectionTimersActive());
    const int polls = interface->connectionPolls;
    TestSupport::ProcessEventsFor(1200);
    EXPECT_EQ(interface->connectionPolls, polls);
}

TEST_F(QuarvoHardwareTimers, TheStartupCheckMakesTheBuiltInSensorInterfaceWhenSupported)
{
    SupportEverything support(hardware);
    hardware.StartCollectionTimers();
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return !maker.madeTypes.empty(); }, 2500));
    EXPECT_EQ(maker.madeTypes, std::vector<int>{23});
    // Started again: type 23 is there, so no second one.
    hardware.StartCollectionTimers();
    TestSupport::ProcessEventsFor(1200);
    EXPECT_EQ(maker.madeTypes, std::vector<int>{23});
    hardware.StopCollectionTimers();
}

TEST_F(QuarvoHardwareTimers, APollThatRunsTheEventLoopStartsNoOtherPoll)
{
    auto* interface = AsManaged(hardware.CreateInterface(5, 0));
    int dataPollsInside = -1;
    interface->onConnectionPoll = [&] {
        const int before = interface->dataPolls;
        TestSupport::ProcessEventsFor(200);
        dataPollsInside = interface->dataPolls - before;
    };
    hardware.StartCollectionTimers();
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([&] { return dataPollsInside >= 0; }, 2500));
    EXPECT_EQ(dataPollsInside, 0);
    interface->onConnectionPoll = nullptr;

    // While sampling the data timer polls the interfaces every 50 ms.
    ASSERT_EQ(hardware.StartSampling(false), 0);
    EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return interface->dataPolls >= 3; }, 2000));
    hardware.StopCollectionTimers();
}

TEST_F(QuarvoHardwareTimers, ATimedSuspensionThatEndsStopsTheTimers)
{
    Platform::SimulatedClock clock(1'000'000'000);
    hardware.StartCollectionTimers();
    hardware.SuspendIdlePolling();
    EXPECT_TRUE(hardware.AreCollectionTimersActive());
    clock.AdvanceMilliseconds(56 * kMinute);
    hardware.PollForConnections();
    EXPECT_FALSE(hardware.AreCollectionTimersActive());
    hardware.ResumeIdlePolling();
    EXPECT_TRUE(hardware.AreCollectionTimersActive());
    hardware.StopCollectionTimers();
}

// ---- The idle thread ----

TEST(QuarvoHardwareIdleThread, PollsOnItsOwnThreadWaitsWhenTheSuspensionEndsAndStopsOnDestruction)
{
    Platform::SimulatedClock clock(1'000'000'000);
    TestSupport::LogCapture capture;
    ManagedInterfaceMaker maker;
    {
        QuarvoHardware hardware(false);
        HardwareEventLog log(hardware);
        auto* interface = AsManaged(hardware.CreateInterface(5, 0));
        auto waitFor = [](const std::function<bool()>& condition) {
            QElapsedTimer timer;
            timer.start();
            while (!condition() && timer.elapsed() < 5000)
                QThread::msleep(5);
            return condition();
        };
        ASSERT_TRUE(waitFor([&] { return interface->connectionPolls >= 1; }));

        // The deadline has passed by the thread's next poll, which ends the
        // suspension; then it waits until woken.
        hardware.SuspendIdlePolling();
        clock.AdvanceMilliseconds(56 * kMinute);
        ASSERT_TRUE(waitFor([&] { return log.Count("IdleSuspendEnded") == 1; }));
        // The poll that ended it may still be polling the interfaces, once;
        // after it, none until the thread is woken.
        const int atTheEnd = interface->connectionPolls;
        QThread::msleep(1300);
        const int polls = interface->connectionPolls;
        EXPECT_LE(polls, atTheEnd + 1);
        QThread::msleep(1300);
        EXPECT_EQ(interface->connectionPolls, polls);
        EXPECT_EQ(log.Count("IdleSuspendEnded"), 1);

        hardware.ResumeIdlePolling();
        EXPECT_TRUE(waitFor([&] { return interface->connectionPolls > polls; }));

        // Destroyed while waiting without a limit.
        hardware.SuspendIdlePolling();
        clock.AdvanceMilliseconds(56 * kMinute);
        ASSERT_TRUE(waitFor([&] { return log.Count("IdleSuspendEnded") == 2; }));
    }
    EXPECT_EQ(capture.Count("Killing Hardware Idle Thread"), 1);
    EXPECT_EQ(capture.Count("HardwareIdleThread::exiting run()"), 1);
}

}  // namespace
