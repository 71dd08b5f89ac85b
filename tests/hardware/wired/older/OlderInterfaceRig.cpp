/*
 * Supplies the datasheets that the older interface tests run on. The constructor writes them and
 * their display strings into a temporary resource folder and then loads the database from it, so
 * interfaces made afterwards find their channels, sensors and output there.
 */
#include "hardware/wired/older/OlderInterfaceRig.h"

#include <gtest/gtest.h>

namespace OlderTestSupport {
namespace {

// The sensor IDs must match RigSensor in the header, and the interface IDs are the type numbers
// the tests ask for. The two-measurement sensors (20129 and 20302) feed the tests of records with
// several words per sensor. DataSize counts bytes, so 303 with 2 has 16-bit samples. Channel
// numbers and the generator's voltage limit of 10 are repeated as expected values in the tests, so
// a change here has to be made there too.
const char* const kOlderDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="100" Tag="Volt" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="8"/></Sensor>
    <Sensor ID="300" Tag="Counter" NumInputs="1" IsDigitalCounter="1">
      <Measurement ID="0" Type="RawDigital" DataSize="4"/>
    </Sensor>
    <Sensor ID="301" Tag="Wheel" NumInputs="2" IsDigitalCounter="1">
      <Measurement ID="0" Type="RawDigital" DataSize="4"/>
    </Sensor>
    <Sensor ID="303" Tag="Tally" NumInputs="1" IsDigitalCounter="1">
      <Measurement ID="0" Type="RawDigital" DataSize="2"/>
    </Sensor>
    <Sensor ID="302" Tag="Gate" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="1"/></Sensor>
    <Sensor ID="1131" Tag="Rotary" NumInputs="2" IsDigitalCounter="1">
      <Measurement ID="0" Type="RawDigital" DataSize="2"/>
    </Sensor>
    <Sensor ID="20129" Tag="HighVoltage" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="8"/>
      <Measurement ID="1" Type="RawDigital" DataSize="8"/>
    </Sensor>
    <Sensor ID="20302" Tag="TwoSignal" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="8"/>
      <Measurement ID="1" Type="RawDigital" DataSize="8"/>
    </Sensor>
    <Sensor ID="21130" Tag="Paired" NumInputs="2"><Measurement ID="0" Type="RawDigital" DataSize="4"/></Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="9" NameTag="Kv710">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Quadrin"/>
      <Channel ID="3" Type="Quadrin"/>
      <Channel ID="4" Type="Quadrin"/>
      <Channel ID="5" Type="JxDigital"/>
      <Channel ID="6" Type="JxDigital"/>
      <Channel ID="7" Type="JxDigital"/>
      <Channel ID="8" Type="JxDigital"/>
      <Channel ID="9" Type="Output" OutputType="4"/>
    </Interface>
    <Interface ID="10" NameTag="Kv300">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Quadrin"/>
      <Channel ID="3" Type="JxDigital"/>
      <Channel ID="4" Type="JxDigital"/>
    </Interface>
  </Interfaces>
  <Outputs>
    <Output ID="4" NameTag="Generator">
      <Waveform Waveforms="Sine,Square,Triangle,RampUp,RampDown,PosSquare,PosRampUp,PosRampDown,DC,External"
                Default="Sine"/>
      <Frequency Min="0" Max="10000" Step="0.001" Default="100"/>
      <Amplitude Min="-10" Max="10" Step="0.01"/>
      <VoltageLimit Min="0" Max="10"/>
    </Output>
  </Outputs>
  <SensorGroups>
    <Group ID="6" SensorIDs="100,20129"/>
    <Group ID="8" SensorIDs="300,301,302,303,1131,21130"/>
  </SensorGroups>
</Datasheets>
)";

}  // namespace

// The folder, the database and the manager are already built when this body runs, in that order.
// The manager was given a database that is still unloaded, so interfaces may be made only after
// the constructor has finished.
OlderInterfaceRig::OlderInterfaceRig()
{
    // Both files have to be in place before Load reads them.
    folder.Write(QStringLiteral("Sensors/datasheets.xml"), kOlderDatasheets);
    folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"),
                 "[SensorStrings]\nGenerator=Generator\n[InterfaceStrings]\nKv710=Kv710\nKv300=Kv300\n");
    // The fatal gtest assertions return from the function and cannot be used in a constructor, so
    // a failed load is reported here and the test still runs on.
    EXPECT_GT(database.Load(), 0);
}

}  // namespace OlderTestSupport
