// A wireless module's firmware written over the radio into the simulated
// sensor's flash: header, sectors, bursts, restart and progress.
#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include "hardware/bluetooth/QuarvoBLEDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"
#include "support/LogCapture.h"
#include "updates/programmer/ProgrammerFixture.h"
#include "updates/programmer/QuadrinProgrammer.h"
#include "updates/support/FirmwareLinkRig.h"

namespace {

using Erase = Sim::SimulatedDeviceMemory::Erase;

class BleModuleProgrammerTest : public testing::Test {
protected:
    BleModuleProgrammerTest()
    {
        driver.AttachDevice(&link);
        sensor.WaitUntilIdle();
        programmer.SetBleDriver(&driver);
    }

    static QByteArray Pattern(int length)
    {
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * 13 + 5) & 0xFF);
        return bytes;
    }
    std::vector<quint8> Flash(quint32 address, int length)
    {
        std::vector<quint8> bytes;
        sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) { bytes = memory.FlashBytes(address, length); });
        return bytes;
    }
    std::vector<Erase> Erases()
    {
        std::vector<Erase> erases;
        sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) { erases = memory.Erases(); });
        return erases;
    }
    int Count(int code) const
    {
        const auto commands = sensor.Commands();
        return int(std::count_if(commands.begin(), commands.end(), [code](const auto& c) { return c.code == code; }));
    }

    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedSensorLink link{sensor};
    QuarvoBLEDriver driver;
    ClockPause pause{clock};
    QuadrinProgrammer programmer{pause};
    ProgressRecorder progress{programmer};
    TestSupport::LogCapture log;
};

TEST_F(BleModuleProgrammerTest, PaddedImageWithItsHeaderGoesToFlashAndTheModuleRestarts)
{
    const QByteArray image = Pattern(4093);
    programmer.SetImageBytes(image);
    ASSERT_TRUE(programmer.WriteFirmwareToBleModule(true));
    // The upgrade command is not answered: wait until the sensor took it.
    ASSERT_TRUE(sensor.WaitUntilIdle());

    // 4093 bytes padded to 4096, with the header 4112: two sectors.
    EXPECT_EQ(Erases(), (std::vector<Erase>{{0, 4096, 0}, {4096, 4096, 0}}));
    const std::vector<quint8> header = Flash(0, 16);
    QByteArray padded = image;
    padded.append(3, char(0xFF));
    quint32 sum = 0;
    for (int i = 0; i < padded.size(); i += 4)
        sum += qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(padded.constData()) + i);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data()), 0x79A32F68u);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 4), 0u);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 8), 4096u);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 12), ~sum);
    const std::vector<quint8> written = Flash(16, 4096);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(written.data()), 4096), padded);

    // 256-byte bursts at 20-byte packets: ceil(4112 / 256) = 17.
    EXPECT_EQ(Count(SensorCommand::StartBurstXfer), 17);
    EXPECT_EQ(Count(SensorCommand::XferBurstRam), 17);
    // The restart command expects no answer: the sensor may still be taking it.
    sensor.WaitUntilIdle();
    EXPECT_EQ(sensor.Commands().back().code, SensorCommand::DoFirmwareUpgrade);
    EXPECT_EQ(sensor.Commands().back().payload, (std::vector<quint8>{0, 0, 0, 0}));

    const std::vector<int> restart = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
    ASSERT_GE(progress.values.size(), restart.size() + 3);
    EXPECT_EQ(progress.values.front(), 0);
    EXPECT_EQ(std::vector<int>(progress.values.end() - 10, progress.values.end()), restart);
    EXPECT_EQ(*(progress.values.end() - 11), 90);
    EXPECT_EQ(std::count(pause.pauses.begin(), pause.pauses.end(), 1000), 10);
    EXPECT_EQ(programmer.GetError(), 0);
}

TEST_F(BleModuleProgrammerTest, OtherVariantTakesTheOtherImageKind)
{
    programmer.SetImageBytes(Pattern(8));
    ASSERT_TRUE(programmer.WriteFirmwareToBleModule(false));
    EXPECT_EQ(qFromLittleEndian<quint32>(Flash(0, 4).data()), 0xA965E24Du);
    EXPECT_EQ(Erases().size(), 1u);
}

TEST_F(BleModuleProgrammerTest, MissingDriverOrImageFailsBeforeTheModuleIsTouched)
{
    EXPECT_FALSE(programmer.WriteFirmwareToBleModule(true));
    EXPECT_EQ(programmer.GetError(), 3);
    EXPECT_EQ(log.Count("WriteFirmwareToBleModule: No firmware specified"), 1);
    QuadrinProgrammer unlinked{pause};
    unlinked.SetImageBytes(Pattern(8));
    EXPECT_FALSE(unlinked.WriteFirmwareToBleModule(true));
    EXPECT_EQ(unlinked.GetError(), 2);
    EXPECT_EQ(log.Count("WriteFirmwareToBleModule: No driver specified"), 1);
    EXPECT_EQ(Count(SensorCommand::EraseFlash), 0);
}

// What the wireless interface hears from the driver it owns.
class LinkEvents final : public IQuarvoBLEDriverEvents {
public:
    void OnInterfaceDisconnected(int code) override { disconnections.push_back(code); }
    std::vector<int> disconnections;
};

TEST_F(BleModuleProgrammerTest, FailuresStopAtTheirStepBeforeTheRestart)
{
    struct Case {
        int failingCode;
        const char* message;
        int error;
    };
    const std::vector<Case> cases = {
        {SensorCommand::XferBurstRam, "Failed to copy burst of 256 bytes of data to flash addr 0x00000000", 0},
        {SensorCommand::EraseFlash, "WriteFirmwareToBleModule: Erase failed at addr 0x00000000", 7},
    };
    for (const Case& c : cases) {
        sensor.SetReply(c.failingCode, {3, {}});
        programmer.SetImageBytes(Pattern(300));
        EXPECT_FALSE(programmer.WriteFirmwareToBleModule(true));
        sensor.WaitUntilIdle();
        EXPECT_EQ(log.Count(QString::fromUtf8(c.message)), 1) << c.message;
        EXPECT_EQ(programmer.GetError(), c.error) << c.message;
        EXPECT_EQ(Count(SensorCommand::DoFirmwareUpgrade), 0);
    }
}

// The interface that owns the driver still hears the link go after any
// failed write.
TEST_F(BleModuleProgrammerTest, AFailedWriteLeavesTheDriversEventSinkInPlace)
{
    for (const int failingCode : {int(SensorCommand::EraseFlash), int(SensorCommand::XferBurstRam)}) {
        SCOPED_TRACE(failingCode);
        Platform::SimulatedClock clock{1'000'000'000};
        Sim::SimulatedWirelessSensor device{&clock};
        Sim::SimulatedSensorLink radio{device};
        LinkEvents events;
        QuarvoBLEDriver owned;
        owned.SetEventHandler(&events);
        owned.AttachDevice(&radio);
        device.WaitUntilIdle();
        QuadrinProgrammer writer{pause};
        writer.SetBleDriver(&owned);
        device.SetReply(failingCode, {3, {}});
        writer.SetImageBytes(Pattern(300));

        EXPECT_FALSE(writer.WriteFirmwareToBleModule(true));
        device.WaitUntilIdle();
        radio.Lose();

        EXPECT_EQ(events.disconnections, std::vector<int>{-1});
    }
}

}  // namespace
