// A wireless device's logged memory harvested over the simulated radio and
// replayed into its sensors, whole and as metadata only, without a crash or
// a read past the memory.
//
// Input: the bytes of the logged memory (at most 128 KiB are taken).
#include "fuzz/hardware/SettingsFuzzHost.h"
#include "sim/devices/bluetooth/NamedDeviceScanner.h"
#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

#include <algorithm>

namespace {

// Both channels name their sensor in advance, so the interface has two sensors of different layout
// to replay into: 30 with measurements of DataSize 2 and 1, and 10 with a single one of DataSize
// 1.
const char* const LoggedMemoryFuzzDatasheets = R"(<Datasheets>
  <Sensors>
    <Sensor ID="10" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="30" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="1"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="1025" SupportsLogging="1">
      <Channel ID="0" Type="Quadrin" SensorID="30"/><Channel ID="1" Type="Quadrin" SensorID="10"/>
    </Interface>
  </Interfaces>
</Datasheets>)";

// Must equal the Interface ID in the datasheet above.
constexpr int FuzzedWirelessType = 1025;
// Sent as one byte in the status reply below, so it cannot go above 255 without being cut.
constexpr int LogMemoryKiB = 128;
const QString FuzzDeviceName = QStringLiteral("Logger1");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Longer input is shortened, not refused. The minimum is taken as size_t, before the cast, so
    // a huge size cannot turn into a negative length.
    const int length = int(std::min<std::size_t>(size, LogMemoryKiB * 1024));
    const ZDatasheetDatabase& database = SettingsFuzzDatabase(LoggedMemoryFuzzDatasheets);
    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedSensorLink link{sensor};
    Sim::NamedDeviceScanner scanner{BLEScanners::WindowsStandIn()};
    // The scanner keeps a pointer to the link, and the name must be the one passed to
    // ConnectToHardware below.
    scanner.devices[FuzzDeviceName] = &link;
    SettingsFuzzHost host(database);
    {
        // The inner block ends the interface's life while the host, scanner, link and sensor it
        // works with still exist.
        BLEInterface wireless(FuzzedWirelessType, 0, InterfaceEnvironment{&host, &database});
        if (!wireless.ConnectToHardware(FuzzDeviceName))
            return 0;
        wireless.PollForConnections();
        sensor.WithMemory([&](Sim::SimulatedDeviceMemory& memory) {
            memory.SetLoggedMemory(std::vector<quint8>(data, data + length));
        });
        // The reply must state the length of the memory just set, low byte first. For 70,000 bytes
        // (0x11170) the three bytes are 0x70, 0x11 and 0x01; the third is needed because the limit
        // of 131,072 does not fit in 16 bits.
        sensor.SetReply(SensorCommand::LogStatus,
                        {0,
                         {0, quint8(length), quint8(length >> 8), quint8(length >> 16), quint8(LogMemoryKiB), 0}});
        // The same memory is exported with the flag both ways, so the second call meets an
        // interface that has already been through one export.
        wireless.ExportLoggedData(true);
        wireless.ExportLoggedData(false);
        wireless.GetLoggedDataStartTime();
    }
    return 0;
}
