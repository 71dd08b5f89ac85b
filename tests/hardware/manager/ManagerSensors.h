#pragma once

#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtXml/QDomDocument>

namespace HardwareTestSupport {

// Sensors the manager makes from Sensor elements written by the test, with
// a number of one-byte raw measurements; an empty database serves them.
class ManagerSensors {
public:
    explicit ManagerSensors(QuarvoHardware& hardware) : m_hardware(hardware)
    {
        hardware.SetDatasheetDatabase(&m_database);
    }

    // children: further elements of the Sensor element.
    QuarvoSensor* Make(int id, const QString& attributes = {}, int measurements = 1, const QString& children = {})
    {
        QString xml = QStringLiteral("<Sensor ID=\"%1\" %2>").arg(id).arg(attributes);
        for (int i = 0; i < measurements; ++i)
            xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"RawDigital\" DataSize=\"1\"/>").arg(i);
        xml += children + QStringLiteral("</Sensor>");
        QDomDocument document;
        document.setContent(xml);
        return m_hardware.CreateSensorFromElement(document.documentElement());
    }

private:
    QuarvoHardware& m_hardware;
    ZDatasheetDatabase m_database;
};

}  // namespace HardwareTestSupport
