#pragma once

#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <string>

// One measurement as the hardware-event pushes describe it to the page.
struct MeasurementOptions {
    QString name;
    QString shortName;
    QUuid measurement;
    int measurementId = 0;
    QUuid sensor;
    int defaultUnit = 0;
    int dataUnit = 0;
    QString defaultUnitName;
    QString unitName;
    // Kept for the page's layout; always empty.
    QString calibrationName;
    // In the data unit; empty when there is no measurement.
    ZPhysicalQuantity minValue;
    ZPhysicalQuantity maxValue;
    bool canCalibrate = false;
    bool isISE = false;
    bool isEnabled = false;

    // The object literal the pushes carry, names escaped between quotes.
    std::string ToText() const;
};

// The measurement with that EUID: a sensor column's hardware measurement, or
// the hardware manager's measurement of that EUID. Without one only the EUID
// is filled in.
MeasurementOptions MakeMeasurementOptions(const QUuid& measurement);
