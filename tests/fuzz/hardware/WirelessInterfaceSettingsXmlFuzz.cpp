// A wireless interface's element from a workbook: the virtual device name,
// the channels' requested sensor ids and their sensors (and, for the cart,
// its accessories) load into a wireless interface without a device, which
// saves itself again and is reloaded, without a crash, a leak or a read out
// of bounds.
//
// Input: the interface element.
#include "fuzz/hardware/DatasheetFuzzFolder.h"
#include "fuzz/hardware/SettingsFuzzHost.h"
#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/manager/ZDatasheetDatabase.h"

#include <QtXml/QDomDocument>

namespace {

const char* const WirelessSettingsFuzzDatasheets = R"(<Datasheets>
  <Sensors>
    <Sensor ID="10" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="30" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="1057" SupportsLogging="1">
      <Channel ID="0" Type="Quadrin" SensorID="30"/><Channel ID="1" Type="Quadrin" SensorID="10"/>
      <Channel ID="2" Type="Quadrin"/><Channel ID="3" Type="Quadrin" SensorID="x"/>
    </Interface>
    <Interface ID="1029">
      <Channel ID="0" Type="Quadrin" SensorID="30"/><Channel ID="1" Type="Quadrin"/>
    </Interface>
  </Interfaces>
</Datasheets>)";

// Requested channels, and the cart with its accessories.
constexpr int FuzzedWirelessTypes[] = {1057, 1029};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement root = FuzzSupport::XmlInput(data, size, document);
    if (root.isNull())
        return 0;
    const ZDatasheetDatabase& database = SettingsFuzzDatabase(WirelessSettingsFuzzDatasheets);
    SettingsFuzzHost host(database);
    for (const int type : FuzzedWirelessTypes) {
        const InterfaceEnvironment environment{&host, &database};
        BLEInterface wireless(type, 0, environment);
        wireless.LoadSettings(root);
        wireless.PollForConnections();
        QDomDocument saved;
        QDomElement element = saved.createElement(QStringLiteral("Interface"));
        saved.appendChild(element);
        wireless.SaveSettings(element);
        BLEInterface reloaded(type, 0, environment);
        reloaded.LoadSettings(element);
    }
    return 0;
}
