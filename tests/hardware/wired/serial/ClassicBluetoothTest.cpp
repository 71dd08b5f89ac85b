#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "hardware/wired/serial/BTSocket.h"
#include "hardware/wired/serial/ClassicBTScanner.h"
#include "platform/bluetooth/classic/SimulatedClassicRadio.h"
#include "platform/clock/SimulatedClock.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "support/LogCapture.h"

namespace {

using namespace std::chrono_literals;

class ClassicSinkRecorder final : public ISerialPortEvents {
public:
    void OnDataReceived(const char*, int length) override { received += length; }
    void OnError(int code) override { errorCode = code; }
    std::atomic<int> received{0};
    std::atomic<int> errorCode{0};
};

constexpr quint64 kPairedAdapter = 0x0011223344A1;
constexpr quint64 kUnpairedAdapter = 0x0011223344A2;
constexpr quint64 kRefusingAdapter = 0x0011223344A3;

class ClassicBluetoothTest : public ::testing::Test {
protected:
    ClassicBluetoothTest()
    {
        radio.AddDevice({QStringLiteral("Link Adapter 10234"), kPairedAdapter, true, true, QStringLiteral("8096")});
        radio.AddDevice({QStringLiteral("ADAM Balance"), 0x99, true, true, QStringLiteral("8096")});
        radio.AddDevice({QStringLiteral("Headset"), 0x98, true, true, QString()});
        radio.AddDevice({QStringLiteral("Link Adapter 20001"), kUnpairedAdapter, false, true, QStringLiteral("8096")});
        radio.AddDevice({QStringLiteral("Link Adapter 30001"), kRefusingAdapter, true, true, QStringLiteral("8096"),
                         false});
        radio.AddDevice({QStringLiteral("Far Adapter 40001"), 0x97, true, false, QStringLiteral("8096")});
    }
    ~ClassicBluetoothTest() override
    {
        ClassicBTScanner::DestroyInstance();
        BTSocket::SetBluetoothPin(QStringLiteral("8096"));
    }

    Platform::SimulatedClock clock;
    Platform::SimulatedClassicRadio radio;
};

TEST(ClassicBTScannerNameTest, OnlyAdapterAndBalanceNamesAreListed)
{
    struct Case {
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"ADAM ", true},         {"My ADAM Scale", true},    {"ADAM", false},        {"ADAMX 12345", true},
        {"Adapter 12345", true}, {"Shor 12345", true},       {"Adapter123456", false}, {"Adapter A1234", false},
        {"Adapter x1234", false}, {"ab 12345", false},       {"Adapter 1abc5", true},  {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassicBTScanner::IsListedName(QString::fromLatin1(c.name)), c.listed) << c.name;
}

TEST_F(ClassicBluetoothTest, AStoppedScannerListsThePairedKnownDevicesByName)
{
    std::vector<ClassicBluetoothDevice> devices;
    ClassicBTScanner::GetInstance().GetDevices(devices);
    EXPECT_EQ(radio.Passes(), std::vector<int>{0});
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, QStringLiteral("ADAM Balance"));
    EXPECT_EQ(devices[1].name, QStringLiteral("Link Adapter 10234"));
    EXPECT_EQ(devices[2].name, QStringLiteral("Link Adapter 30001"));
    EXPECT_TRUE(devices[0].authenticated);
}

TEST_F(ClassicBluetoothTest, TheScanThreadInquiresInPassesTwoHundredMillisecondsApart)
{
    ClassicBTScanner& scanner = ClassicBTScanner::GetInstance();
    ASSERT_TRUE(scanner.Start());
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] { return radio.Passes().size() == 2; }));
    EXPECT_EQ(radio.Passes(), (std::vector<int>{0, 6400}));
    // The thread's wait for the third pass starts from the time it read.
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] { return clock.EarliestDeadline().has_value(); }));
    EXPECT_EQ(*clock.EarliestDeadline(), clock.Nanoseconds() + 200'000'000);
    clock.AdvanceMilliseconds(199);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(radio.Passes().size(), 2u);
    clock.AdvanceMilliseconds(1);
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return radio.Passes().size() == 3; }));
    scanner.Stop();
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return !scanner.isRunning(); }));
    // The inquiry found the far adapter, which is now listed.
    std::vector<ClassicBluetoothDevice> devices;
    scanner.GetDevices(devices);
    EXPECT_EQ(devices.size(), 4u);
}

TEST_F(ClassicBluetoothTest, APairedDeviceIsLinkedWithoutPairingAndCarriesBytesBothWays)
{
    TestSupport::LogCapture log;
    BTSocket socket;
    ASSERT_TRUE(socket.OpenPort(QStringLiteral("Link Adapter 10234")));
    EXPECT_TRUE(radio.PairingAttempts(kPairedAdapter).empty());
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(socket.GetPortName(), QStringLiteral("Link Adapter 10234"));
    EXPECT_TRUE(socket.Configure(-1, 7, 0, 0));
    const int farEnd = radio.TakeFarEnd(kPairedAdapter);
    ASSERT_GE(farEnd, 0);

    char buffer[16];
    int count = -1;
    // A read without time-out returns from the quiet link (one that waited
    // for bytes would fail on the test's time-out; the clock would only
    // measure how loaded the machine is).
    EXPECT_TRUE(socket.ReadData(buffer, sizeof buffer, &count, 0));
    EXPECT_EQ(count, 0);

    ASSERT_EQ(::write(farEnd, "\x55\x02", 2), 2);
    EXPECT_TRUE(socket.ReadData(buffer, sizeof buffer, &count, 50));
    EXPECT_EQ(QByteArray(buffer, count), QByteArray("\x55\x02"));
    EXPECT_TRUE(socket.WriteData("\x55\x03", 2));
    ASSERT_EQ(::read(farEnd, buffer, sizeof buffer), 2);

    socket.ClosePort();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_TRUE(socket.GetPortName().isEmpty());
    EXPECT_FALSE(socket.WriteData("x", 1));
    ::close(farEnd);
}

TEST_F(ClassicBluetoothTest, AnUnpairedDevicePairsWithTheSettingsPinWhichNoLogShows)
{
    TestSupport::LogCapture log;
    BTSocket socket;
    ASSERT_TRUE(socket.OpenPort(QStringLiteral("Link Adapter 20001")));
    EXPECT_EQ(radio.PairingAttempts(kUnpairedAdapter), std::vector<QString>{QStringLiteral("8096")});
    EXPECT_EQ(log.Count(QStringLiteral("Authenticating Bluetooth device: Link Adapter 20001 (err=0)")), 1);
    EXPECT_FALSE(log.Contains(QStringLiteral("8096")));
}

TEST_F(ClassicBluetoothTest, FailuresLeaveTheSocketClosed)
{
    struct Case {
        const char* device;
        QString pin;
        const char* message;
    };
    const Case cases[] = {
        {"Link Adapter 99999", QStringLiteral("8096"), "BTSocket::OpenPort: Could not find device Link Adapter 99999"},
        {"Link Adapter 20001", QStringLiteral("4711"), "Authenticating Bluetooth device: Link Adapter 20001 (err=1244)"},
        {"Link Adapter 30001", QStringLiteral("8096"), "Error 0x0000006f connecting to bluetooth socket ffffffff"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        BTSocket::SetBluetoothPin(c.pin);
        BTSocket socket;
        EXPECT_FALSE(socket.OpenPort(QString::fromLatin1(c.device)));
        EXPECT_EQ(log.Count(QString::fromLatin1(c.message)), 1) << log.Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(log.Contains(c.pin));
        EXPECT_FALSE(socket.IsOpen());
        EXPECT_TRUE(socket.GetPortName().isEmpty());
    }
}

TEST_F(ClassicBluetoothTest, ALostLinkEndsTheReceiveThreadWithAnError)
{
    BTSocket socket;
    ASSERT_TRUE(socket.OpenPort(QStringLiteral("Link Adapter 10234")));
    const int farEnd = radio.TakeFarEnd(kPairedAdapter);
    ClassicSinkRecorder sink;
    ASSERT_TRUE(socket.StartReceiveThread(&sink));
    ASSERT_EQ(::write(farEnd, "abc", 3), 3);
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return sink.received.load() == 3; }));
    ::close(farEnd);
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return sink.errorCode.load() == 1; }));
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return !socket.IsOpen(); }));
    EXPECT_TRUE(socket.WaitReceiveThread());
}

}  // namespace
