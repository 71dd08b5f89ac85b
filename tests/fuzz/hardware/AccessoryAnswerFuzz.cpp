// What a wireless cart answers about its accessory port is outside input:
// each answer to the kind query, with the port reported full or empty in
// turn, runs through the cart's connection poll, which adds and removes the
// fan, the motor and the passive accessories and their output channel,
// without a crash, a leak or a kind the program does not know.
//
// Input: records [error][length][answer bytes], one per poll.
#include "fuzz/hardware/SettingsFuzzHost.h"
#include "fuzz/support/TaggedRecords.h"
#include "sim/devices/bluetooth/NamedDeviceScanner.h"
#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/devices/bluetooth/SimulatedSensorLink.h"
#include "sim/devices/bluetooth/SimulatedWirelessSensor.h"

#include <cstdlib>

namespace {

const char* const AccessoryFuzzDatasheets = R"(<Datasheets>
  <Sensors>
    <Sensor ID="30" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="1029">
      <Channel ID="0" Type="Quadrin" SensorID="30"/><Channel ID="1" Type="Quadrin"/>
    </Interface>
  </Interfaces>
</Datasheets>)";

constexpr int CartType = 1029;
constexpr int MostAccessoryPolls = 64;
const QString CartName = QStringLiteral("Cart1");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ZDatasheetDatabase& database = SettingsFuzzDatabase(AccessoryFuzzDatasheets);
    SettingsFuzzHost host(database);
    Platform::SimulatedClock clock{1'000'000'000};
    Sim::SimulatedWirelessSensor sensor{&clock};
    Sim::SimulatedSensorLink link{sensor};
    Sim::NamedDeviceScanner scanner{BLEScanners::WindowsStandIn()};
    scanner.devices[CartName] = &link;
    sensor.SetDeviceNames(CartName.toStdString(), "Cart 1");
    sensor.AccessoryPort().Plug(1);
    {
        BLEInterface cart(CartType, 0, InterfaceEnvironment{&host, &database});
        if (!cart.ConnectToHardware(CartName))
            std::abort();
        FuzzSupport::TaggedRecords records(data, size);
        FuzzSupport::TaggedRecords::Record record;
        for (int poll = 0; poll < MostAccessoryPolls && records.Next(record); ++poll) {
            sensor.SetReply(SensorCommand::XferAccessoryCmd,
                            {record.tag, std::vector<quint8>(record.bytes.begin(), record.bytes.end())});
            // Full on even polls, empty on odd ones, so every answer is asked for.
            sensor.SendEvent(0, {0x88, quint8(poll % 2 == 0 ? 1 : 0)});
            sensor.WaitUntilIdle();
            cart.PollForConnections();
            if (cart.GetAccessoryType() < 0 || cart.GetAccessoryType() > 5)
                std::abort();
            // The driven accessory's output is the last channel's.
            for (Drosk::IOutput* output : cart.GetAccessories(0))
                if (output->GetType() != 7 && output->GetType() != 12)
                    std::abort();
        }
    }
    return 0;
}
