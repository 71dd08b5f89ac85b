/*
 * Builds the JSON reply from which the page shows a sensor's settings. GetSensorConfigInfo finds
 * the record, writes the common fields, adds those that depend on what the sensor supports, and
 * then has one property object built for each constant the sensor offers. Optional keys are left
 * out when they do not apply, so their absence carries meaning. Unit names and some labels come
 * from the shared hardware resource info.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/handler/HandlerParams.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QStringList>

#include <cmath>

using HandlerParams::Utf8;

namespace {

// The unit the rate texts name: samples per second.
constexpr int kRateUnit = 7936;
constexpr int kOzoneSensorId = 2084;
constexpr int kNeverRangeSensorId = 2059;

bool HasCapCoefficients(int sensorId)
{
    return sensorId == 236 || sensorId == 267 || sensorId == 2049;
}

// A period that is not a positive finite number has no rate; 0 stands in
// rather than an infinity or NaN.
QString RateText(const QString& format, double period)
{
    // A period of 0.05 gives the text 20, and one of 0.000001 gives 1e+06, because the number is
    // written with six significant digits. The format must have two places, the rate first and the
    // unit second.
    const double rate = std::isfinite(period) && period > 0.0 ? 1.0 / period : 0.0;
    return format.arg(QString::number(rate, 'g', 6)).arg(ZHWResourceInfo::Instance().GetUnitName(kRateUnit));
}

JsonObject BuildPropertyObject(const Drosk::IMeasurement& constant, int sensorId)
{
    // Speed of sound is sent as a bare flag, without id, value or options, so this has to come
    // before the general fields.
    if (constant.GetConstantType() == QuarvoLibShim::kSpeedOfSoundConstant)
        return JsonObject{{"isSpeedOfSound", true}};
    const double current = constant.GetCurrentValue();
    JsonObject property;
    property["measID"] = constant.GetId();
    property["propertyValue"] = current;
    property["propertyName"] = Utf8(constant.GetName());
    property["propertyUnit"] = Utf8(ZHWResourceInfo::Instance().GetUnitName(constant.GetUnitType()));
    // The two sensors that offer one constant can take it back to its
    // factory value.
    if (!QuarvoLibShim::OffersConstant(sensorId, -1))
        property["restoreConstantValue"] = constant.GetDefaultValue();
    if (!constant.GetDescription().isEmpty())
        property["propertyDescription"] = Utf8(constant.GetDescription());
    QStringList names;
    QVector<double> values;
    bool hasCustom = false;
    // Names and values are paired by index below, and last() needs an element. Lists that are
    // empty or of unequal length therefore fall back to free text entry.
    const bool withOptions =
        constant.GetValueList(names, values, hasCustom) && !names.isEmpty() && names.size() == values.size();
    if (!withOptions) {
        property["useTextEdit"] = true;
        return property;
    }
    // With values 1, 2 and 0, where the last is the custom entry, a current value of 5 turns the
    // list into 1, 2, 5. A current value of 2 is already among the fixed ones and leaves it
    // unchanged. Only the local copy is altered.
    if (hasCustom) {
        const QString displayName = constant.GetDisplayName();
        if (!displayName.isEmpty() && displayName != constant.GetName())
            property["customName"] = Utf8(displayName);
        property["hasCustomValue"] = true;
        // The last option is the custom entry: it shows the current value
        // unless one of the fixed options holds it.
        if (!values.mid(0, values.size() - 1).contains(current))
            values.last() = current;
    }
    JsonArray options;
    for (int i = 0; i < names.size(); ++i)
        options.emplace_back(JsonObject{{"name", Utf8(names.at(i))}, {"value", values.at(i)}});
    property["options"] = std::move(options);
    property["useTextEdit"] = false;
    if (constant.IsRange() && sensorId != kNeverRangeSensorId)
        property["isRange"] = true;
    return property;
}

}  // namespace

void QuarvoLibShim::GetSensorConfigInfo(const QUuid& sensorId, const QString& rateFormat, JSONRPCResponse& reply)
{
    const QLSSensor* record = FindSensorRecord(sensorId);
    JsonObject out;
    // An unknown sensor still gets a reply, an empty object, so the page is not left with an unset
    // result.
    if (record == nullptr || record->sensor == nullptr) {
        reply.result = std::move(out);
        return;
    }
    Drosk::ISensor& sensor = *record->sensor;
    const int id = sensor.GetId();
    out["sensorName"] = Utf8(sensor.GetName());
    out["sensorEUID"] = HandlerParams::EuidText(sensorId);
    out["sensorID"] = id;
    out["shouldZeroOnStart"] = sensor.GetZeroOnStart();
    out["supportsZeroing"] = sensor.SupportsZeroOnStart();
    // The sensor's three rate values are passed on as periods; RateText inverts them, so the
    // smallest period shows as the highest rate.
    out["defaultSampleRate"] = Utf8(RateText(rateFormat, sensor.GetDefaultSampleRate()));
    out["maxSampleRate"] = Utf8(RateText(rateFormat, sensor.GetMaxSampleRate(true, false)));
    out["minSampleRate"] = Utf8(RateText(rateFormat, sensor.GetMinSampleRate()));
    // This key and gainIndex are present only if the sensor has the ability, so a false or a 0
    // still means the setting exists.
    if (sensor.CanChangeSign())
        out["changeSign"] = sensor.IsSignChanged();
    if (sensor.SupportsGain())
        out["gainIndex"] = sensor.GetGain();
    if (HasCapCoefficients(id)) {
        out["supportsCapCoefficient"] = true;
        out["capCoefficientGroup"] = GetCapCoefficientGroup(sensor);
    }
    if (id == kOzoneSensorId) {
        out["supportsOzoneConfiguration"] = true;
        QString sensitivity;
        // Only a QuarvoSensor can be asked for its sensitivity; for another kind of sensor the
        // text stays empty but the key is still sent.
        if (auto* ozone = dynamic_cast<QuarvoSensor*>(&sensor))
            ozone->ReadSensitivity(sensitivity);
        out["ozoneSensitivity"] = Utf8(sensitivity);
    }
    if (sensor.SupportsResolution()) {
        out["resolution"] = sensor.GetSensorResolution();
        out["resolutionLabel"] =
            Utf8(ZHWResourceInfo::Instance().TranslateMeasurementName(QStringLiteral("Resolution")));
    }
    if (sensor.HasWheelChoices()) {
        out["rtnLinScale"] = sensor.GetWheelIndex();
        out["rtnDistance"] = sensor.GetDistanceForFullRotation();
    }
    JsonArray properties;
    // Constants that OffersConstant refuses for this sensor id are skipped, so the array may be
    // empty, but it is always present in a found sensor's reply.
    for (const Drosk::IMeasurement* constant : sensor.GetConstantMeasurements()) {
        if (constant == nullptr || !OffersConstant(id, constant->GetId()))
            continue;
        properties.emplace_back(BuildPropertyObject(*constant, id));
    }
    out["properties"] = std::move(properties);
    reply.result = std::move(out);
}

// Group 0 means the probe could not be identified: no interface, a failed read, a text shorter
// than 12 characters or one without the expected mark.
int QuarvoLibShim::GetCapCoefficientGroup(const Drosk::ISensor& sensor)
{
    Drosk::IInterface* interface = sensor.GetInterface();
    int version1 = 0;
    int version2 = 0;
    QString text;
    if (interface == nullptr || !interface->ReadOdoProbeInfo(version1, version2, text) || text.size() < 12 ||
        !text.contains(QStringLiteral("YL70")))
        return 0;
    const int year = text.mid(4, 2).toInt();
    const int week = text.mid(6, 2).toInt();
    // Year and week join into one number that sorts by date. Characters 4 to 7 reading 2152 or
    // 2210 give group 1, and 2211 gives group 2.
    return year * 100 + week <= 2210 ? 1 : 2;
}
