#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QList>

// The grouped source lists of the page's summaries, built from the
// repository's data summaries: the time group, the index group and one
// group per hardware sensor with its measurements.
struct SensorSummaryOptions {
    bool withTime = false;
    // Every time measurement in the time group, not only the master time.
    bool allTimeMeasurements = false;
    bool withIndex = false;
    // Without sensors only the time and index groups are listed.
    bool withSensors = true;
    bool withDisconnected = true;
    int genericFilter = -1;
    QList<int> excludedTypes;
};

// Appends the groups the options ask for; nothing without a repository.
void AppendSensorSummaryGroups(JsonArray& out, const SensorSummaryOptions& options);
