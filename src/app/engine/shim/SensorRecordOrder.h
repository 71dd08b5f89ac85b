#pragma once

#include <QtCore/QList>

struct QLSSensor;

// Orders the library shim's sensor records for the page: records on an
// interface of type 23 (the computer's own sensors) last, records without
// an interface just before them, the others by interface type; the sensors
// of one interface stay together, by their display order when the interface
// orders its sensors. A stable sort on that key: ties keep their order.
void SortSensorRecords(QList<QLSSensor*>& records);
