// An interface's element from a workbook: its Channel, Sensor and Output
// children load into an interface built from a fixed datasheet, which then
// saves itself again, without a crash, a leak or a read out of bounds.
//
// Input: the interface element.
#include "fuzz/hardware/DatasheetFuzzFolder.h"
#include "fuzz/hardware/SettingsFuzzHost.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtXml/QDomDocument>

#include <algorithm>
#include <memory>

namespace {

const char* const InterfaceSettingsFuzzDatasheets = R"(<Datasheets>
  <Sensors>
    <Sensor ID="10" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="20" NumInputs="2"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="1128" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="5">
      <Channel ID="0" Type="Quadrin"/><Channel ID="1" Type="JxDigital"/>
      <Channel ID="2" Type="JxDigital"/><Channel ID="3" Type="Output" OutputType="4"/>
    </Interface>
  </Interfaces>
  <Outputs><Output ID="4"><Amplitude Min="0" Max="10"/><VoltageLimit Min="0" Max="10"/></Output></Outputs>
  <SensorGroups><Group ID="6" SensorIDs="30"/><Group ID="7" SensorIDs="700"/></SensorGroups>
</Datasheets>)";

// An interface that adds output channels on demand.
class SettingsFuzzInterface final : public QuarvoInterface {
public:
    SettingsFuzzInterface(SettingsFuzzHost& host, const ZDatasheetDatabase& database)
        : QuarvoInterface(5, InterfaceEnvironment{&host, &database})
    {
        LoadInterfaceDatasheet(5);
    }
    bool CanAddOutputChannels() const override { return GetChannelList().size() < 16; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement root = FuzzSupport::XmlInput(data, size, document);
    if (root.isNull())
        return 0;
    const ZDatasheetDatabase& database = SettingsFuzzDatabase(InterfaceSettingsFuzzDatasheets);
    SettingsFuzzHost host(database);
    {
        SettingsFuzzInterface interface(host, database);
        interface.LoadSettings(root);
        QDomDocument saved;
        QDomElement element = saved.createElement(QStringLiteral("Interface"));
        saved.appendChild(element);
        interface.SaveSettings(element);
        QuarvoInterface reloaded(5, InterfaceEnvironment{&host, &database});
        reloaded.LoadInterfaceDatasheet(5);
        reloaded.LoadSettings(element);
    }
    return 0;
}
