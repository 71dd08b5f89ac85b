#pragma once

class ZDatasheetDatabase;

// Whether the sensor's datasheet marks the measurement as the photogate
// spacing (its IsPhotogateSpacing flag); false for an unknown sensor.
bool DatasheetMarksPhotogateSpacing(const ZDatasheetDatabase& datasheets, int sensorId, int measurementId);
