/*
 * Finds the sensor's datasheet element and walks its Measurement children; the first whose ID
 * matches decides the answer. An attribute that is missing or not a number reads as 0, so an
 * unflagged measurement gives false.
 */
#include "hardware/wired/sensorbus/digital/PhotogateSpacingMark.h"

#include <QtXml/QDomElement>

#include "hardware/manager/ZDatasheetDatabase.h"

bool DatasheetMarksPhotogateSpacing(const ZDatasheetDatabase& datasheets, int sensorId, int measurementId)
{
    QDomElement sensor;
    if (!datasheets.GetSensorElement(sensorId, sensor))
        return false;
    for (QDomElement measurement = sensor.firstChildElement(QStringLiteral("Measurement")); !measurement.isNull();
         measurement = measurement.nextSiblingElement(QStringLiteral("Measurement")))
        if (measurement.attribute(QStringLiteral("ID")).toInt() == measurementId)
            return measurement.attribute(QStringLiteral("IsPhotogateSpacing")).toInt() != 0;
    return false;
}
