/*
 * Turns a bar's record into JSON in two sizes: the value members for repeated reads, and the same
 * plus colour and symbol when bars are connected or disconnected. The data set id and run number
 * go into neither.
 */
#include "app/displays/meters/MultiMeterBarInfo.h"

#include "app/displays/meters/MeterKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"

JsonObject MultiMeterBarInfo::ToValueJson() const
{
    return JsonObject{{JsonKeys::MeasurementEUID, HandlerParams::EuidText(measurementEUID)},
                      {MeterKeys::YDataString, valueText.toStdString()},
                      {MeterKeys::YDataValue, value},
                      {MeterKeys::YStatString, statisticText.toStdString()}};
}

JsonObject MultiMeterBarInfo::ToJson() const
{
    JsonObject json = ToValueJson();
    json[MeterKeys::MultiMeterDataColor] = ColorToHexString(color).toStdString();
    json[MeterKeys::MultiMeterDataSymbol] = symbolShape;
    return json;
}
