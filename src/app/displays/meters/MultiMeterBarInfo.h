#pragma once

#include "app/bridge/JsonValue.h"
#include "core/support/ColorValue.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

// What the page is told of one bar of a multi-meter: its column, the run it
// shows, the latest value as number and text, a statistic and how it is
// drawn.
struct MultiMeterBarInfo {
    static constexpr ColorValue kOpaqueBlack = 0xFF000000u;

    QUuid measurementEUID;
    QUuid dataSetID;
    int runNumber = 0;
    QString valueText;
    double value = 0.0;
    QString statisticText;
    ColorValue color = kOpaqueBlack;
    int symbolShape = -1;

    // "MeasurementEUID", "YDataString", "YDataValue", "YStatString".
    JsonObject ToValueJson() const;
    // ... and "MultiMeterDataColor", "MultiMeterDataSymbol".
    JsonObject ToJson() const;
};
