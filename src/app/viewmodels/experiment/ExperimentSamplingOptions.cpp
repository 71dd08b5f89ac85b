/*
 * Turns the page's sampling JSON into typed records, judges whether those records may be applied,
 * and picks display units and list indices for rates. Parsing checks that keys exist and have the
 * right JSON kind, but lets unusable numbers through; IsApplicableRequest is the separate test for
 * the time between parsing and applying. MakeSensorSamplingOptions joins a rate supplied by its
 * caller with what the hardware manager knows, and serves both the parser and the push texts.
 * Rates compare by period across units, so the greater of two rates is the slower one.
 */
#include "app/viewmodels/experiment/ExperimentSamplingOptions.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/values/UnitIds.h"
#include "data/values/ZDuration.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr char kParseMethod[] = "ExperimentControlViewModel::ParseSamplingOptions";

// One row of the display-unit table: a rate whose period lies between the
// bounds (upper = longest period, both included) is shown in the unit.
struct RateDisplayUnitRow {
    // The bounds are ordered by period, so in the hertz rows upper holds the smaller number: 1 Hz
    // (1 s) ranks above 999.999 Hz (about 0.001 s).
    SamplingRate upper;
    SamplingRate lower;
    int unit;
};

const std::array<RateDisplayUnitRow, 8>& RateDisplayUnitTable()
{
    // Row order matters because the lookup stops at the first match. A 0.5 s period is below the
    // 0.999 s bound of the seconds row and the 1.001 s bound of the row after it, then fits
    // between 1 s and 0.001 s, which gives hertz. A period in the gap between 59.999 s and one
    // minute lands in the fourth row, which also answers seconds.
    static const std::array<RateDisplayUnitRow, 8> table{{
        {SamplingRate(23.999, UnitIds::Hours), SamplingRate(1.0, UnitIds::Hours), UnitIds::Hours},
        {SamplingRate(59.999, UnitIds::Minutes), SamplingRate(1.0, UnitIds::Minutes), UnitIds::Minutes},
        {SamplingRate(59.999, UnitIds::Seconds), SamplingRate(0.999, UnitIds::Seconds), UnitIds::Seconds},
        {SamplingRate(0.00001, UnitIds::Hertz), SamplingRate(0.999, UnitIds::Hertz), UnitIds::Seconds},
        {SamplingRate(1.0, UnitIds::Hertz), SamplingRate(999.999, UnitIds::Hertz), UnitIds::Hertz},
        {SamplingRate(1000.0, UnitIds::Hertz), SamplingRate(999999.999, UnitIds::Hertz), UnitIds::KiloHertz},
        {SamplingRate(1000000.0, UnitIds::Hertz), SamplingRate(999999999.999, UnitIds::Hertz), UnitIds::MegaHertz},
        {SamplingRate(1000000000.0, UnitIds::Hertz), SamplingRate(999999999999.999, UnitIds::Hertz),
         UnitIds::GigaHertz},
    }};
    return table;
}

// The returned reference points into the object, so it must not outlive the caller's JSON.
const JsonValue& Member(const JsonObject& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        throw ViewModelRequestError(kParseMethod, key, "is missing");
    return found->second;
}

const JsonObject& ObjectMember(const JsonObject& object, std::string_view key)
{
    return RequiredParams::Object(Member(object, key), kParseMethod, key);
}

int IntegerMember(const JsonObject& object, std::string_view key)
{
    // JSON numbers arrive as doubles; one that does not fit an int becomes a request error naming
    // the key instead of an out-of-range cast.
    const std::optional<int> value = HandlerParams::TruncateToInt(RequiredParams::Number(object, kParseMethod, key));
    if (!value.has_value())
        throw ViewModelRequestError(kParseMethod, key, "is outside the int range");
    return *value;
}

QUuid EuidMember(const JsonObject& object, std::string_view key)
{
    return HandlerParams::ParseEuid(RequiredParams::Text(object, kParseMethod, key));
}

// {"UnitType", "Value"}: the unit code must be an int.
SamplingRate RateMember(const JsonObject& object, std::string_view key)
{
    const JsonObject& rate = ObjectMember(object, key);
    const double value = RequiredParams::Number(rate, kParseMethod, "Value");
    return SamplingRate(value, IntegerMember(rate, "UnitType"));
}

// Infinity becomes NaN as well, so a period without a finite value has a single form in the
// records.
double SecondsOf(double period)
{
    return std::isfinite(period) ? period : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

SensorSamplingOptions MakeSensorSamplingOptions(const QUuid& sensor, const SamplingRate& currentRate)
{
    SensorSamplingOptions options;
    options.sensor = sensor;
    options.currentRate = currentRate;
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    Drosk::ISensor* device = hardware != nullptr ? hardware->FindSensorByUuid(sensor) : nullptr;
    // Without a device the flags stay false and the name, qualifier and three hardware rates keep
    // their defaults, while the caller's rate is still returned.
    if (device == nullptr)
        return options;
    options.name = device->GetName();
    int sensorId = device->GetId();
    // The channel text is filled in just for sensors that have a twin; for others the qualifier
    // stays empty.
    if (hardware->HasTwinSensors(sensorId))
        options.qualifier = device->GetChannelText();
    // The device reports periods in seconds, so its minimum sample rate is the longest period and
    // becomes the slowest rate.
    options.slowestRate = SamplingRate(SecondsOf(device->GetMinSampleRate()), UnitIds::Seconds);
    options.fastestRate = SamplingRate(SecondsOf(device->GetMaxSampleRate(true, false)), UnitIds::Seconds);
    options.defaultRate = SamplingRate(SecondsOf(device->GetDefaultSampleRate()), UnitIds::Seconds);
    options.isConnected = device->IsConnected();
    options.isOnboard = device->IsInSensorGroup22();
    options.enabled = device->IsUserTurnedOn();
    options.canChangeSampleRate = device->HasSettableSampleRate();
    return options;
}

ConditionOptions ParseConditionOptions(const JsonObject& params, bool isStart)
{
    const JsonObject& sampling = ObjectMember(params, "SamplingOptions");
    const JsonObject& condition = ObjectMember(sampling, isStart ? "StartCondition" : "StopCondition");
    ConditionOptions options;
    options.enabled = RequiredParams::Flag(condition, kParseMethod, "Enabled");
    options.type = IntegerMember(condition, "Type");
    options.triggerMode = IntegerMember(condition, "TriggerMode");
    options.measurement = EuidMember(condition, "MeasurementEUID");
    const JsonObject& threshold = ObjectMember(condition, "Threshold");
    const double value = RequiredParams::Number(threshold, kParseMethod, "Value");
    options.threshold = ZPhysicalQuantity(value, IntegerMember(threshold, "UnitType"));
    // For a stop condition these two keys are not looked up, so their absence is no error and the
    // fields keep 0.0 and false.
    if (isStart) {
        options.preRecordTime = RequiredParams::Number(condition, kParseMethod, "PreRecordTime");
        options.triggerOnSensor = RequiredParams::Flag(condition, kParseMethod, "TriggerOnSensor");
    }
    return options;
}

SamplingOptionsRequest ParseSamplingOptions(const JsonObject& params)
{
    // The request is built locally and returned at the end, so an exception from any member leaves
    // the caller with no half-filled request.
    SamplingOptionsRequest request;
    request.startCondition = ParseConditionOptions(params, true);
    request.stopCondition = ParseConditionOptions(params, false);
    const JsonObject& sampling = ObjectMember(params, "SamplingOptions");
    request.commonRate = RateMember(sampling, "CommonSampleRate");
    request.recordingMode = IntegerMember(sampling, "RecordingMode");
    request.useCommonRate = RequiredParams::Flag(sampling, kParseMethod, "UseCommonSampleRate");
    request.targetSensor = EuidMember(sampling, "TargetSensor");
    // This member must be a JSON object, unlike the array the pushes write under the same name.
    // Its keys serve error messages only; the map is keyed by each entry's SensorEUID, so of two
    // entries with the same EUID the later one replaces the earlier.
    for (const auto& [name, value] : ObjectMember(sampling, "SensorsSamplingOptions")) {
        const JsonObject& sensor = RequiredParams::Object(value, kParseMethod, name);
        const QUuid euid = EuidMember(sensor, "SensorEUID");
        request.sensorOptions.insert(euid, MakeSensorSamplingOptions(euid, RateMember(sensor, "CurrentRate")));
    }
    return request;
}

bool IsUsablePageRate(const SamplingRate& rate)
{
    // The conversion changes the object it is called on, hence the copy. The value is tested again
    // afterwards because a frequency turns into its reciprocal: 1e-310 Hz is finite and positive,
    // but its period of 1e310 s does not fit a double.
    SamplingRate seconds = rate;
    return rate.IsPresentReal() && std::isfinite(rate.ToDouble()) && rate.ToDouble() > 0.0 &&
           seconds.ConvertToUnit(UnitIds::Seconds) && std::isfinite(seconds.ToDouble()) && seconds.ToDouble() > 0.0;
}

bool HasOnlyUsableRates(const SamplingOptionsRequest& request)
{
    // The common rate must be usable even when the request does not use it; an empty sensor map
    // adds no further condition.
    if (!IsUsablePageRate(request.commonRate))
        return false;
    for (const SensorSamplingOptions& sensor : request.sensorOptions) {
        if (!IsUsablePageRate(sensor.currentRate))
            return false;
    }
    return true;
}

double ConditionTimeInSeconds(const ZPhysicalQuantity& time)
{
    ZDuration seconds(time.ToDouble(), time.GetUnit());
    seconds.ConvertToUnit(UnitIds::Seconds);
    return seconds.ToDouble();
}

bool IsUsableConditionTime(const ZPhysicalQuantity& time)
{
    const double seconds = ConditionTimeInSeconds(time);
    return std::isfinite(seconds) && seconds >= 0.0;
}

bool IsApplicableRequest(const SamplingOptionsRequest& request)
{
    const auto usable = [](const ConditionOptions& condition) {
        // Thresholds of disabled conditions and of measurement conditions are not judged here, so
        // a negative time in a disabled condition does not block the request.
        return !condition.enabled || condition.type != ConditionOptions::TimeType || IsUsableConditionTime(condition.threshold);
    };
    return HasOnlyUsableRates(request) && usable(request.startCondition) && usable(request.stopCondition);
}

int PreferredRateUnit(const SamplingRate& rate)
{
    // The seconds row covers 0.999 s to 59.999 s and stands before the hertz rows, so without this
    // test one second would be shown as 1 s instead of 1 Hz.
    if (rate == SamplingRate(1.0, UnitIds::Seconds))
        return UnitIds::Hertz;
    for (const RateDisplayUnitRow& row : RateDisplayUnitTable()) {
        if (row.upper >= rate && rate >= row.lower)
            return row.unit;
    }
    return UnitIds::Seconds;
}

// Works on its own copy, so the caller's rate keeps its unit. For example, 90 minutes falls in the
// hours row and comes back as 1.5 hours.
SamplingRate InPreferredUnit(SamplingRate rate)
{
    rate.ConvertToUnit(PreferredRateUnit(rate));
    return rate;
}

JsonObject FindRateIndices(const QVector<SamplingRate>& list, const SamplingRate& current,
                           const SamplingRate& slowest, const SamplingRate& fastest)
{
    const auto indexOf = [&list](const SamplingRate& rate) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i) == rate)
                return i;
        }
        // Expects the list to start with its slowest rate. With 10 s, 1 s and 10 Hz, a rate of 1
        // Hz gives 1, 20 s gives 0, and 5 s gives -1, as does a rate faster than the last entry.
        // The empty test must come first, since first() needs an entry.
        return !list.isEmpty() && rate > list.first() ? 0 : -1;
    };
    return JsonObject{{"currentIndex", indexOf(current)},
                      {"slowestIndex", indexOf(slowest)},
                      {"fastestIndex", indexOf(fastest)}};
}

void BuildValidRatesList(const QVector<SamplingRate>& rates, JsonArray& out)
{
    // Entries are added behind whatever the array already holds. An empty rate still gets an
    // entry, with NaN as its value, so positions match the indices from FindRateIndices.
    for (const SamplingRate& rate : rates) {
        const double value = rate.IsPresent() ? rate.ToDouble() : std::numeric_limits<double>::quiet_NaN();
        out.emplace_back(JsonObject{{"Value", value}, {"UnitType", rate.GetUnit()}});
    }
}
