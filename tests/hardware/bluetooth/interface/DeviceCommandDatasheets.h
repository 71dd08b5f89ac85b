#pragma once

#include <QtCore/QString>

namespace WirelessInterfaceTest {

// The devices of the command and accessory tests, added to the wireless
// datasheets: 1029 the cart (sensors 30 and 60 on channels 0 and 1),
// 1036 a position sensor (2038) beside a magnetic-field sensor (2045),
// 1037 a two-channel light source, 1054 one power output, 1056 and 1064
// (sensor 2502 on channel 1), 1045 the probe's device, 1068 the tare-and-read
// device and 1048 a device taking a sensor parameter (sensor 30 on channel 0
// of both).
inline QString WithDeviceCommandDatasheets(QString text)
{
    text.replace(QStringLiteral("</Sensors>"), QStringLiteral(R"(
    <Sensor ID="2038" Tag="Position" NumInputs="1">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="5" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="6" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="7" Type="RawAnalog" DataSize="2"/>
    </Sensor>
    <Sensor ID="2045" Tag="Compass" NumInputs="1">
      <Measurement ID="0" Type="RawAnalog" DataSize="2" Ordinal="1"/>
      <Measurement ID="3" Type="RawAnalog" DataSize="2" Ordinal="2"/>
    </Sensor>
    <Sensor ID="2502" Tag="Geared" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
  </Sensors>)"));
    text.replace(QStringLiteral("</Interfaces>"), QStringLiteral(R"(
    <Interface ID="1029" NameTag="Cart">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
      <Channel ID="1" Type="Quadrin" SensorID="60"/>
      <Channel ID="2" Type="Quadrin"/>
      <Channel ID="3" Type="Quadrin"/>
    </Interface>
    <Interface ID="1036" NameTag="Compass">
      <Channel ID="0" Type="Quadrin" SensorID="2038"/>
      <Channel ID="1" Type="Quadrin" SensorID="2045"/>
    </Interface>
    <Interface ID="1037" NameTag="Light">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
    <Interface ID="1054" NameTag="Power">
      <Channel ID="0" Type="Output" OutputType="4" Ordinal="3"/>
    </Interface>
    <Interface ID="1056" NameTag="Raw">
      <Channel ID="0" Type="Quadrin"/>
    </Interface>
    <Interface ID="1064" NameTag="Drivepod">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin" SensorID="2502"/>
    </Interface>
    <Interface ID="1045" NameTag="Probe">
      <Channel ID="0" Type="Quadrin"/>
    </Interface>
    <Interface ID="1068" NameTag="TareAndRead">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
    </Interface>
    <Interface ID="1048" NameTag="Parameter">
      <Channel ID="0" Type="Quadrin" SensorID="30"/>
      <Channel ID="1" Type="Quadrin"/>
    </Interface>
  </Interfaces>)"));
    return text;
}

}  // namespace WirelessInterfaceTest
