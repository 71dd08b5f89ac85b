#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "hardware/wired/balance/OhausBalanceDriver.h"
#include "hardware/wired/serial/SerialPort.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/serial/SimulatedBalance.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "support/LogCapture.h"

namespace {

using namespace std::chrono_literals;

const QString kOhausCr = QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001");
const QString kOhausCrLf = QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6015");
const QString kAdam = QStringLiteral("USB\\VID_1A86&PID_7523");

class LinkLostSink final : public IBalanceDriverEvents {
public:
    void OnBalanceLinkLost() override { lost = true; }
    std::atomic<bool> lost{false};
};

// A balance on a pseudo-terminal, its port and a driver over it, on a
// simulated clock that only the test moves.
class BalanceRig {
public:
    BalanceRig(SimulatedBalance::Kind kind, const QString& hardwareId)
        : balance(kind), port(hardwareId, balance.LinePath()), driver(&sink)
    {
        driver.SetSerialPort(&port);
    }

    QVector<double> Samples()
    {
        QVector<double> readings;
        driver.TakeSamples(readings);
        return readings;
    }

    Platform::SimulatedClock clock{1'000'000'000'000};
    SimulatedBalance balance;
    SerialPort port;
    LinkLostSink sink;
    OhausBalanceDriver driver;
};

TEST(OhausBalanceDriverTest, TheHardwareIdDecidesTheBalanceType)
{
    EXPECT_EQ(OhausBalanceDriver::BalanceTypeFromHardwareId(kOhausCr), 1);
    EXPECT_EQ(OhausBalanceDriver::BalanceTypeFromHardwareId(kOhausCrLf), 2);
    EXPECT_EQ(OhausBalanceDriver::BalanceTypeFromHardwareId(kAdam), 3);
    EXPECT_EQ(OhausBalanceDriver::BalanceTypeFromHardwareId(QStringLiteral("USB\\VID_2458&PID_0001")), 0);
    EXPECT_EQ(OhausBalanceDriver::BalanceTypeFromHardwareId(QString()), 0);
}

TEST(OhausBalanceDriverTest, EachTypeSetsItsLineAndGreetsTheBalance)
{
    struct Case {
        QString hardwareId;
        const char* commState;
        const char* greeting;
        const char* name;
    };
    const Case cases[] = {
        {kOhausCr, "Comm State: baud=2400 parity=N data=7 stop=2", "0A", "Ohaus Balance"},
        {kOhausCrLf, "Comm State: baud=9600 parity=N data=8 stop=1", "0P", "Ohaus Balance"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        BalanceRig rig(SimulatedBalance::Kind::Ohaus, c.hardwareId);
        ASSERT_TRUE(rig.driver.Connect(rig.port.GetPortName()));
        EXPECT_EQ(log.Count(QString::fromLatin1(c.commState)), 1);
        ASSERT_TRUE(rig.balance.WaitForCommands(1, 2000));
        EXPECT_EQ(rig.balance.Commands()[0].text, QString::fromLatin1(c.greeting));
        EXPECT_EQ(rig.driver.GetName(), QString::fromLatin1(c.name));
    }
}

TEST(OhausBalanceDriverTest, CommandsGoOutTwoHundredMillisecondsApart)
{
    BalanceRig rig(SimulatedBalance::Kind::Ohaus, kOhausCrLf);
    rig.balance.SetDisplay("  12.50 g\r\n");
    ASSERT_TRUE(rig.driver.Connect(rig.port.GetPortName()));
    ASSERT_TRUE(rig.balance.WaitForCommands(1, 2000));
    rig.clock.AdvanceMilliseconds(50);
    auto reading = std::async(std::launch::async, [&] { return rig.driver.GetReading(); });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rig.balance.Commands().size(), 1u);
    rig.clock.AdvanceMilliseconds(150);
    ASSERT_TRUE(rig.balance.WaitForCommands(2, 2000));
    const std::optional<double> grams = reading.get();
    ASSERT_TRUE(grams.has_value());
    EXPECT_DOUBLE_EQ(*grams, 12.5);
    const auto commands = rig.balance.Commands();
    EXPECT_EQ(commands[1].text, QStringLiteral("P"));
    EXPECT_EQ(commands[1].atMs - commands[0].atMs, 200);
}

TEST(OhausBalanceDriverTest, AnUnansweredCommandTimesOutAndGivesNoSample)
{
    TestSupport::LogCapture log;
    BalanceRig rig(SimulatedBalance::Kind::Ohaus, kOhausCr);
    rig.balance.SetSilent(true);
    ASSERT_TRUE(rig.driver.Connect(rig.port.GetPortName()));
    ASSERT_TRUE(rig.balance.WaitForCommands(1, 2000));
    ASSERT_TRUE(rig.driver.StartSampling(1));
    rig.clock.AdvanceMilliseconds(200);
    ASSERT_TRUE(rig.balance.WaitForCommands(2, 2000));
    rig.clock.AdvanceMilliseconds(2001);
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return log.Contains(QStringLiteral("Timed out waiting for Ohaus response")); }));
    EXPECT_TRUE(rig.Samples().isEmpty());
}

TEST(OhausBalanceDriverTest, SamplingTakesAReadingAtOnceThenOnePerPeriod)
{
    BalanceRig rig(SimulatedBalance::Kind::Ohaus, kOhausCrLf);
    rig.balance.SetDisplay("  -1.2 kg\r\n");
    ASSERT_TRUE(rig.driver.Connect(rig.port.GetPortName()));
    ASSERT_TRUE(rig.balance.WaitForCommands(1, 2000));
    rig.clock.AdvanceMilliseconds(200);
    // A period that would be 0 s samples at the shortest, 1 s.
    ASSERT_TRUE(rig.driver.StartSampling(0));
    QVector<double> readings;
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] {
        readings += rig.Samples();
        return !readings.isEmpty();
    }));
    EXPECT_EQ(readings, QVector<double>{-1200.0});
    rig.clock.AdvanceMilliseconds(999);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rig.balance.Commands().size(), 2u);
    rig.clock.AdvanceMilliseconds(1);
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] {
        readings += rig.Samples();
        return readings.size() == 2;
    }));
    rig.driver.StopSampling();
    rig.clock.AdvanceMilliseconds(5000);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rig.balance.Commands().size(), 3u);
}

TEST(OhausBalanceDriverTest, AnAdamBalanceIsReadFromItsLatestLineAndNeverWrittenTo)
{
    TestSupport::LogCapture log;
    BalanceRig rig(SimulatedBalance::Kind::Adam, kAdam);
    ASSERT_TRUE(rig.driver.Connect(rig.port.GetPortName()));
    EXPECT_EQ(log.Count(QStringLiteral("Comm State: baud=4800 parity=N data=8 stop=1")), 1);
    EXPECT_EQ(rig.driver.GetName(), QStringLiteral("ADAM Balance"));
    EXPECT_FALSE(rig.driver.GetReading().has_value());
    EXPECT_EQ(rig.driver.GetLastReceiveMs(), 0);
    rig.clock.AdvanceMilliseconds(10);
    ASSERT_TRUE(rig.balance.Send("  10.00 GN\r\n"));
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] { return rig.driver.GetReading().has_value(); }));
    EXPECT_NEAR(*rig.driver.GetReading(), 0.647989, 1e-12);
    EXPECT_EQ(rig.driver.GetLastReceiveMs(), rig.clock.Nanoseconds() / 1'000'000);
    EXPECT_FALSE(rig.driver.SendCommand(QStringLiteral("P"), nullptr));
    std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(rig.balance.Commands().empty());
}

TEST(OhausBalanceDriverTest, APortThatFailsIsReportedAndLeftClosed)
{
    struct Case {
        QString hardwareId;
        QString line;
        const char* message;
    };
    SimulatedBalance balance(SimulatedBalance::Kind::Ohaus);
    const Case cases[] = {
        {kOhausCr, QStringLiteral("/dev/kelvane-no-such-line"), "Ohaus balance failed to open COM port"},
        {QStringLiteral("USB\\VID_2458&PID_0001"), balance.LinePath(), "Unknown balance type"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        SerialPort port(c.hardwareId, c.line);
        OhausBalanceDriver driver;
        driver.SetSerialPort(&port);
        EXPECT_FALSE(driver.Connect(c.line));
        EXPECT_EQ(log.Count(QString::fromLatin1(c.message)), 1);
        EXPECT_FALSE(driver.isRunning());
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(OhausBalanceDriverTest, AnUnpluggedCableIsToldToTheSinkAndDisconnectJoinsEverything)
{
    BalanceRig rig(SimulatedBalance::Kind::Ohaus, kOhausCrLf);
    ASSERT_TRUE(rig.driver.Connect(rig.port.GetPortName()));
    ASSERT_TRUE(rig.driver.StartSampling(1));
    rig.balance.HangUp();
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return rig.sink.lost.load(); }));
    EXPECT_TRUE(rig.driver.Disconnect());
    EXPECT_FALSE(rig.driver.isRunning());
    EXPECT_FALSE(rig.port.isRunning());
    EXPECT_FALSE(rig.port.IsOpen());
}

TEST(OhausBalanceDriverTest, WithoutAPortNoBleBalanceIsReachedYet)
{
    TestSupport::LogCapture log;
    OhausBalanceDriver driver;
    EXPECT_FALSE(driver.Connect(QStringLiteral("OHBT_123456")));
    EXPECT_EQ(log.Count(QStringLiteral("OhausBalanceDriver failed to find BLE device for OHBT_123456")), 1);
    EXPECT_EQ(driver.GetName(), QStringLiteral("OHBT_123456"));
}

}  // namespace
