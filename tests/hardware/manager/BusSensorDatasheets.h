#pragma once

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include "support/ShippedResources.h"

namespace TestSupport {

// The plug-in bus sensor the tests' datasheets add (bus sensors carry their
// datasheets, the program ships none of them).
inline constexpr int kBusSensorId = 2101;
// A second bus sensor, to swap into a port.
inline constexpr int kOtherBusSensorId = 2102;
// A photogate timer, and the two-input digital timer whose inputs the
// digital hub gives channels of their own; the timer tells which of its
// inputs hold a sensor in bits 4 and 5 of its status byte.
inline constexpr int kBusPhotogateTimerId = 2103;
inline constexpr int kDigitalTimerId = 1129;

// The program's datasheets with the bus sensors and timers added; shownAsConnected puts
// it in the group of sensors shown only while connected (group 6).
inline QByteArray ShippedDatasheetsWithABusSensor(bool shownAsConnected = false)
{
    QFile file(ShippedFilePath(QStringLiteral("datasheets.xml")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    const int sensorsEnd = text.indexOf("  </Sensors>");
    EXPECT_GT(sensorsEnd, 0);
    text.insert(sensorsEnd, QByteArray(R"(    <Sensor ID="2101" Tag="BusVoltage" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
    </Sensor>
    <Sensor ID="2102" Tag="BusCurrent" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
    </Sensor>
    <Sensor ID="2103" Tag="BusGateTimer" NumInputs="1" IsPhotogateTimer="1" DefaultRate="10Hz">
      <Measurement ID="0" Type="RawDigital" DataSize="1"/>
    </Sensor>
    <Sensor ID="1129" Tag="BusDigitalTimer" NumInputs="1" DefaultRate="10Hz">
      <Measurement ID="0" Type="RawDigital" DataSize="1"/>
      <SupportedCmd ID="64" Size="1"/>
    </Sensor>
)"));
    if (shownAsConnected) {
        const QByteArray emptyGroup = R"(<Group ID="6" SensorIDs=""/>)";
        EXPECT_TRUE(text.contains(emptyGroup));
        text.replace(emptyGroup, R"(<Group ID="6" SensorIDs="2101"/>)");
    }
    return text;
}

inline QByteArray ShippedDatasheetStrings()
{
    QFile file(ShippedFilePath(QStringLiteral("DatasheetStrings_enu.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace TestSupport
