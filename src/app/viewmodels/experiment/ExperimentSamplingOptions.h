#pragma once

#include "app/bridge/JsonValue.h"
#include "data/values/SamplingRate.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <string>

// The sampling side of the experiment-control view model as the page sees
// it: the records the page sends back, the rate units it is shown, and the
// rate indices into the experiment's list of valid rates.

// A start or stop condition as the page sends it.
struct ConditionOptions {
    static constexpr int TimeType = 0;
    static constexpr int MeasurementType = 1;

    bool enabled = false;
    // TimeType or MeasurementType.
    int type = TimeType;
    int triggerMode = 0;
    QUuid measurement;
    ZPhysicalQuantity threshold;
    // Seconds; the start condition only.
    double preRecordTime = 0.0;
    bool triggerOnSensor = false;
};

// One sensor's sampling description.
struct SensorSamplingOptions {
    QUuid sensor;
    QString name;
    QString qualifier;
    SamplingRate slowestRate;
    SamplingRate fastestRate;
    SamplingRate defaultRate;
    SamplingRate currentRate;
    bool isConnected = false;
    bool isOnboard = false;
    bool enabled = false;
    bool canChangeSampleRate = false;

    // The record as the pushes carry it, rates in the units they hold.
    std::string ToText() const;
};

// The scope mode's sampling as the scope-mode pushes carry it.
struct ScopeSamplingOptions {
    bool enabled = false;
    QUuid sensor;
    QUuid measurement;
    SamplingRate sampleRate;

    std::string ToText() const;
};

// The whole "SamplingOptions" object as the page sends it.
struct SamplingOptionsRequest {
    SamplingRate commonRate;
    bool useCommonRate = false;
    int recordingMode = 0;
    QUuid targetSensor;
    ConditionOptions startCondition;
    ConditionOptions stopCondition;
    QMap<QUuid, SensorSamplingOptions> sensorOptions;
};

// The sensor's description from the hardware manager: names, rates in
// seconds and flags; only the EUID and the current rate when the manager
// holds no such sensor (or there is no manager).
SensorSamplingOptions MakeSensorSamplingOptions(const QUuid& sensor, const SamplingRate& currentRate);

// Reads the params' "SamplingOptions" with every key it needs; a missing key
// or one of another JSON kind raises ViewModelRequestError before anything
// is applied, and so does a "RecordingMode" outside the int range.
SamplingOptionsRequest ParseSamplingOptions(const JsonObject& params);
ConditionOptions ParseConditionOptions(const JsonObject& params, bool isStart);

// Whether a rate the page sent can reach a sensor: a finite value above 0 in
// a unit that converts to seconds.
bool IsUsablePageRate(const SamplingRate& rate);
// Every rate of the request (common and per sensor) is usable.
bool HasOnlyUsableRates(const SamplingOptionsRequest& request);

// A condition's time in seconds; a unit that converts to no time leaves the
// number as it is (the page's code 7 sends a bare number of seconds).
double ConditionTimeInSeconds(const ZPhysicalQuantity& time);
// Whether a time condition can ever be met: a finite time, at or after the
// recording's start (0 meets it at once).
bool IsUsableConditionTime(const ZPhysicalQuantity& time);
// The request's rates are usable and so is the time of every enabled time
// condition it holds: what may be applied at all.
bool IsApplicableRequest(const SamplingOptionsRequest& request);

// The unit a rate is shown in: hertz for exactly one second, else the first
// row of the display table whose bounds hold the rate's period, else
// seconds.
int PreferredRateUnit(const SamplingRate& rate);
// The rate in that unit (the quantity unchanged).
SamplingRate InPreferredUnit(SamplingRate rate);

// {"currentIndex", "slowestIndex", "fastestIndex"}: each rate's index in the
// list (equal across units), or 0 for one slower than the first entry, or -1.
JsonObject FindRateIndices(const QVector<SamplingRate>& list, const SamplingRate& current,
                           const SamplingRate& slowest, const SamplingRate& fastest);
// "{Value: <number>, UnitType: <unit>}"; the number as the page reads it
// (NaN for an empty rate).
void AppendRateText(const SamplingRate& rate, std::string& out);

// Appends one {"Value", "UnitType"} per rate, in list order.
void BuildValidRatesList(const QVector<SamplingRate>& rates, JsonArray& out);
