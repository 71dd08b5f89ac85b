/*
 * Runs SerialPort against a pseudo terminal, whose other end plays the device, and lists ports
 * from simulated ones. A port goes through opening, configuring, then reading, writing or a
 * receive thread; the fixture does the first two steps, so its tests start with a configured port.
 * Received bytes and errors arrive on the port's own thread, so those tests poll a locked recorder
 * rather than look once. Closing, refused settings and a lost line all end in the same state: not
 * open and without a name.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "hardware/wired/serial/SerialPort.h"
#include "platform/serial/SimulatedSerialDevices.h"
#include "sim/devices/serial/PseudoTerminal.h"
#include "hardware/wired/serial/EventuallyTrue.h"
#include "support/LogCapture.h"

namespace {

using SerialTestClock = std::chrono::steady_clock;

// Keeps fractions of a millisecond, so a pause that ends slightly too early is not rounded up to
// its bound.
double SerialMillisecondsSince(SerialTestClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SerialTestClock::now() - start).count();
}

// Called from the receive thread while the test thread looks on: the mutex guards the byte array
// and the error code is atomic. Bytes are appended, so a message delivered in several pieces still
// compares as one.
class SerialSinkRecorder final : public ISerialPortEvents {
public:
    void OnDataReceived(const char* data, int length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.append(data, length);
    }
    void OnError(int code) override { errorCode = code; }

    QByteArray Received()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    std::mutex mutex;
    QByteArray received;
    std::atomic<int> errorCode{0};
};

// The terminal is declared before the port because the port takes its line path, and so the port
// is destroyed first, while the line still exists.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.IsValid());
        ASSERT_TRUE(port.Open());
        ASSERT_TRUE(port.Configure(9600, 0, 8, 1));
    }

    PseudoTerminal terminal;
    SerialPort port{QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001"), terminal.LinePath()};
};

TEST(SerialPortStateTest, ParityCodesBecomeTheLettersOfTheCommState)
{
    struct Case {
        int parity;
        const char* text;
    };
    // Only 1 and 2 have letters of their own; other codes, here 3 and -1, fall back to N instead
    // of failing.
    const Case cases[] = {{0, "baud=9600 parity=N data=8 stop=1"},
                          {1, "baud=9600 parity=E data=8 stop=1"},
                          {2, "baud=9600 parity=O data=8 stop=1"},
                          {3, "baud=9600 parity=N data=8 stop=1"},
                          {-1, "baud=9600 parity=N data=8 stop=1"}};
    for (const Case& c : cases)
        EXPECT_EQ(SerialPort::CommStateText(9600, c.parity, 8, 1), QString::fromLatin1(c.text)) << c.parity;
}

TEST(SerialPortStateTest, AClosedPortRefusesConfigurationAndForgetsItsName)
{
    PseudoTerminal terminal;
    SerialPort port(QStringLiteral("USB\\VID_1A86&PID_7523"), terminal.LinePath());
    EXPECT_FALSE(port.Configure(9600, 0, 8, 1));
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.GetPortName(), terminal.LinePath());
    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.GetPortName().isEmpty());
    // ClosePort dropped the name given to the constructor, so there is no line left to open again.
    // The hardware id survives the closing.
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.Configure(9600, 0, 8, 1));
    EXPECT_EQ(port.GetHardwareId(), QStringLiteral("USB\\VID_1A86&PID_7523"));
}

TEST(SerialPortStateTest, AMissingLineDoesNotOpenAndLeavesNoName)
{
    SerialPort port;
    EXPECT_FALSE(port.OpenPort(QStringLiteral("/dev/kelvane-no-such-line")));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.GetPortName().isEmpty());
}

TEST_F(SerialPortTest, ConfigureLogsTheCommStateAndTakesAnyRate)
{
    TestSupport::LogCapture log;
    EXPECT_TRUE(port.Configure(9600, 2, 8, 1));
    EXPECT_EQ(log.Count(QStringLiteral("Comm State: baud=9600 parity=O data=8 stop=1")), 1);
    EXPECT_TRUE(port.Configure(125000, 0, 8, 1));
    EXPECT_TRUE(port.Configure(2400, 0, 7, 2));
}

TEST_F(SerialPortTest, RefusedSettingsCloseThePort)
{
    // Nine data bits are refused, and the refusal closes a port that SetUp had opened and
    // configured with success.
    EXPECT_FALSE(port.Configure(9600, 0, 9, 1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.GetPortName().isEmpty());
}

// The real clock only bounds these reads from below: a loaded machine can
// make a read end late, never early. A read that does not end at all fails
// on the test's time-out.
TEST_F(SerialPortTest, AReadWithoutTimeOutReturnsFromAQuietLineAfterItsPause)
{
    char buffer[16];
    // Starts at -1 so that a 0 afterwards proves that ReadData wrote the count.
    int count = -1;
    const auto start = SerialTestClock::now();
    EXPECT_TRUE(port.ReadData(buffer, sizeof buffer, &count, 0));
    EXPECT_EQ(count, 0);
    EXPECT_GE(SerialMillisecondsSince(start), 1.0);
}

// The read waits its time-out after each byte, within its whole limit of
// time-out and length: it ends no earlier than the first of the limit and
// the time-out after the last bytes, which arrive after beforeLast. The
// whole limit comes first when a loaded machine starts the device late.
TEST_F(SerialPortTest, AReadEndsItsTimeOutAfterTheLastByte)
{
    constexpr int kTimeOutMs = 50;
    char buffer[10];
    SerialTestClock::time_point beforeLast;
    const auto start = SerialTestClock::now();
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        terminal.Send("ab");
        // Taken before the second send, so it can't be later than the arrival of the last bytes,
        // and the bound computed from it holds. The test reads it only after the join.
        beforeLast = SerialTestClock::now();
        terminal.Send("cd");
    });
    int count = 0;
    EXPECT_TRUE(port.ReadData(buffer, sizeof buffer, &count, kTimeOutMs));
    // Taken before the join, which could otherwise add waiting time and hide a read that ended too
    // early.
    const auto end = SerialTestClock::now();
    device.join();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(QByteArray(buffer, count), QByteArray("abcd"));
    // Less a millisecond: the line waits in whole milliseconds.
    const auto earliestEnd = std::min(start + std::chrono::milliseconds(kTimeOutMs + sizeof buffer),
                                      beforeLast + std::chrono::milliseconds(kTimeOutMs)) -
                             std::chrono::milliseconds(1);
    // With the device on time, the limits are 50 + 10 = 60 ms from the start and about 5 + 50 = 55
    // ms after the last bytes; the earlier, less 1 ms, gives about 54 ms.
    EXPECT_GE(end, earliestEnd);
}

TEST_F(SerialPortTest, AReadOfAQuietLineEndsAfterTimeOutAndLength)
{
    char buffer[10];
    int count = -1;
    const auto start = SerialTestClock::now();
    EXPECT_TRUE(port.ReadData(buffer, sizeof buffer, &count, 20));
    EXPECT_EQ(count, 0);
    // A time-out of 20 ms plus one for each of the 10 bytes makes 30 ms, less one for waiting in
    // whole milliseconds.
    EXPECT_GE(SerialMillisecondsSince(start), 29.0);
}

TEST_F(SerialPortTest, WritesReachTheDevice)
{
    EXPECT_TRUE(port.WriteData("P\r\n", 3));
    char buffer[8];
    ssize_t got = 0;
    // One read may bring only some of the three bytes, or fail with -1 while nothing is there, so
    // the pieces are gathered until all have come.
    ASSERT_TRUE(SerialTestSupport::EventuallyTrue([&] {
        const ssize_t n = ::read(terminal.DeviceDescriptor(), buffer + got, sizeof buffer - got);
        got += n > 0 ? n : 0;
        return got >= 3;
    }));
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("P\r\n"));
}

TEST_F(SerialPortTest, TheReceiveThreadHandsOverBytesAndStopsWhenAsked)
{
    SerialSinkRecorder sink;
    TestSupport::LogCapture log;
    ASSERT_TRUE(port.StartReceiveThread(&sink));
    terminal.Send("12.5 g\r\n");
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return sink.Received() == QByteArray("12.5 g\r\n"); }));
    // Ends the thread on request: no error is reported and the port stays open, unlike after a
    // hang-up.
    EXPECT_TRUE(port.WaitReceiveThread());
    EXPECT_FALSE(port.isRunning());
    EXPECT_EQ(sink.errorCode.load(), 0);
    EXPECT_TRUE(log.Contains(QStringLiteral("Start Recv Thread on ") + terminal.LinePath()));
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(SerialPortTest, AnUnpluggedLineEndsTheReceiveThreadWithAnError)
{
    SerialSinkRecorder sink;
    TestSupport::LogCapture log;
    ASSERT_TRUE(port.StartReceiveThread(&sink));
    terminal.HangUp();
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return sink.errorCode.load() == 1; }));
    // The error is reported from the receive thread, which may still be running at that moment, so
    // its end is awaited separately before the port's state is checked.
    EXPECT_TRUE(SerialTestSupport::EventuallyTrue([&] { return !port.isRunning(); }));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.GetPortName().isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral("Serial thread recv failed: err=")));
    // Waiting for a thread that has already ended by itself succeeds too.
    EXPECT_TRUE(port.WaitReceiveThread());
}

TEST(SerialPortListTest, PortsAreListedSortedAndTheDongleFoundByItsUsbId)
{
    Platform::SimulatedSerialDevices devices;
    EXPECT_TRUE(SerialPort::FindDonglePort().isEmpty());
    devices.Plug({QStringLiteral("ttyUSB2"), QStringLiteral("FTDIBUS\\COMPORT&VID_0403&PID_6001")});
    devices.Plug({QStringLiteral("ttyACM10"), QStringLiteral("USB\\VID_2458&PID_0001")});
    devices.Plug({QStringLiteral("ttyACM3"), QString()});
    QStringList names;
    SerialPort::EnumeratePorts(names);
    // Sorted as text, not by number: "ttyACM10" comes before "ttyACM3" because '1' sorts before
    // '3'.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ttyACM10"), QStringLiteral("ttyACM3"), QStringLiteral("ttyUSB2")}));
    EXPECT_EQ(SerialPort::FindDonglePort(), QStringLiteral("ttyACM10"));
}

}  // namespace
