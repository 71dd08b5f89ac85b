/*
 * Answers questions about sensors and measurements from the shim's record lists, and evaluates
 * two-point calibration lines. Records may lack their sensor or measurement, so the searches check
 * for null before they compare ids. The calibration advice works in a pair: one method looks for a
 * connected sensor that is not yet remembered, the other remembers it, and both share
 * m_calibratedIds. The advice searches the hardware's own sensor list rather than the records.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "core/text/LabelTemplates.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <limits>

namespace {

bool IsCalibrationRecommendedSensor(int id)
{
    return id == 2041 || id == 2042 || id == 2097;
}

// The sensor record that owns the measurement: the first whose sensor lists
// it among its measurements.
const QLSSensor* OwnerRecordOf(const QList<QLSSensor*>& records, const Drosk::IMeasurement& measurement)
{
    for (const QLSSensor* record : records)
        if (record->sensor != nullptr && measurement.GetSensor() == record->sensor)
            return record;
    return nullptr;
}

}  // namespace

QLSSensor* QuarvoLibShim::FindSensorRecord(const QUuid& sensorId) const
{
    // A record with a partner is passed over, so callers such as SetCounterBeepsEnabled and
    // GetSensorConfigInfo get null for it, just as for an unknown id.
    for (QLSSensor* record : m_sensors)
        if (record->sensor != nullptr && record->sensor->GetUuid() == sensorId && record->partner == nullptr)
            return record;
    return nullptr;
}

// The caller's test runs first because finding the owner walks the sensor records. A match that
// belongs to another sensor does not end the search, so the same measurement id may occur under
// several sensors.
QLSMeasurement* QuarvoLibShim::FindMeasurementRecordWhere(
    const QUuid& sensorId, const std::function<bool(const Drosk::IMeasurement&)>& matches) const
{
    for (QLSMeasurement* record : m_measurements) {
        if (record->measurement == nullptr || !matches(*record->measurement))
            continue;
        const QLSSensor* owner = OwnerRecordOf(m_sensors, *record->measurement);
        if (owner != nullptr && owner->sensor->GetUuid() == sensorId)
            return record;
    }
    return nullptr;
}

QLSMeasurement* QuarvoLibShim::FindMeasurementRecord(const QUuid& sensorId, const QUuid& measurementId) const
{
    return FindMeasurementRecordWhere(
        sensorId, [&](const Drosk::IMeasurement& measurement) { return measurement.GetUuid() == measurementId; });
}

QLSMeasurement* QuarvoLibShim::FindMeasurementRecordById(const QUuid& sensorId, int measurementId) const
{
    return FindMeasurementRecordWhere(
        sensorId, [&](const Drosk::IMeasurement& measurement) { return measurement.GetId() == measurementId; });
}

bool QuarvoLibShim::ZeroAllSensors()
{
    bool zeroed = false;
    // Zero() stands before the "or" so that sensors after the first success are zeroed too; the
    // result is true if at least one took it.
    for (QLSSensor* record : m_sensors)
        if (record->sensor != nullptr && record->sensor->SupportsZeroOnStart())
            zeroed = record->sensor->Zero() || zeroed;
    return zeroed;
}

// A null interface id searches all interfaces. The two output arguments are written only when the
// result is true.
bool QuarvoLibShim::FindSensorRecommendedForCalibration(const QUuid& interfaceId, QUuid& sensorId, int& id)
{
    if (m_hardware == nullptr)
        return false;
    for (Drosk::ISensor* sensor : m_hardware->GetSensors()) {
        if (sensor == nullptr || !sensor->IsConnected() || !sensor->IsUserTurnedOn() ||
            !IsCalibrationRecommendedSensor(sensor->GetId()))
            continue;
        const Drosk::IInterface* interface = sensor->GetInterface();
        // The memory is kept per interface type name, so a sensor without an
        // interface has no place in it.
        if (interface == nullptr || (!interfaceId.isNull() && interface->GetUuid() != interfaceId))
            continue;
        // Looking up a new label adds an empty list, so a type without any memory counts as not
        // calibrated.
        if (!m_calibratedIds[interface->GetPreferredLabel()].contains(sensor->GetId())) {
            sensorId = sensor->GetUuid();
            id = sensor->GetId();
            return true;
        }
    }
    return false;
}

bool QuarvoLibShim::RememberSensorCalibrated(const QUuid& sensorId)
{
    Drosk::ISensor* sensor = m_hardware != nullptr ? m_hardware->FindSensorByUuid(sensorId) : nullptr;
    if (sensor == nullptr)
        return false;
    const Drosk::IInterface* interface = sensor->GetInterface();
    // The memory goes by label and sensor id, not by the sensor's own uuid. Calibrating one sensor
    // therefore also ends the advice for others with the same id on interfaces with the same
    // label.
    m_calibratedIds[interface != nullptr ? interface->GetPreferredLabel() : QString()].append(sensor->GetId());
    return true;
}

void QuarvoLibShim::SuppressConfigurationRequest(const QUuid& sensorId)
{
    m_suppressedSensors.append(sensorId);
}

// Counts sensors the user has turned off as well, unlike HasSensorOfType.
bool QuarvoLibShim::HasSensorOnInterfaceType(int interfaceType) const
{
    for (const QLSSensor* record : m_sensors) {
        const Drosk::IInterface* interface = record->sensor != nullptr ? record->sensor->GetInterface() : nullptr;
        if (interface != nullptr && interface->GetType() == interfaceType)
            return true;
    }
    return false;
}

bool QuarvoLibShim::HasSensorOfType(int sensorId, int interfaceType) const
{
    for (const QLSSensor* record : m_sensors) {
        const Drosk::ISensor* sensor = record->sensor;
        if (sensor == nullptr || sensor->GetId() != sensorId || !sensor->IsUserTurnedOn())
            continue;
        const Drosk::IInterface* interface = sensor->GetInterface();
        // kAnyInterfaceType lifts only the comparison of types; the sensor must still have an
        // interface.
        if (interface != nullptr && (interfaceType == kAnyInterfaceType || interface->GetType() == interfaceType))
            return true;
    }
    return false;
}

double QuarvoLibShim::EvaluateTwoPointLine(const QuarvoMeasurement* calibration, double x)
{
    double input1 = 0.0;
    double value1 = 0.0;
    double input2 = 0.0;
    double value2 = 0.0;
    if (calibration == nullptr || !calibration->GetCalibrationPoint1(input1, value1) ||
        !calibration->GetCalibrationPoint2(input2, value2))
        return 0.0;
    // The calibration getters fill the input first and then the value, while this function takes
    // each value before its input.
    return ValueOnTwoPointLine(value1, input1, value2, input2, x);
}

double QuarvoLibShim::ValueOnTwoPointLine(double value1, double input1, double value2, double input2, double x)
{
    // Equal inputs would divide by zero, so the result is NaN, which differs from the 0 that
    // EvaluateTwoPointLine gives for missing points.
    if (input1 == input2)
        return std::numeric_limits<double>::quiet_NaN();
    const double slope = (value2 - value1) / (input2 - input1);
    // The intercept is the mean of the two points' intercepts, so neither point is favoured in
    // rounding. For inputs 1 and 3 with values 3 and 7 the slope is 2 and the intercept (10 - 8) *
    // 0.5 = 1, so x = 2 gives 5.
    return ((value1 + value2) - (input1 + input2) * slope) * 0.5 + slope * x;
}

QString GetMeasurementLabelWithUnits(const Drosk::ISensor* sensor)
{
    if (sensor == nullptr)
        return {};
    // The channel text takes precedence; the interface's label serves only when that is empty, and
    // without either the result is empty.
    const Drosk::IInterface* interface = sensor->GetInterface();
    const QString channel = sensor->GetChannelText();
    if (!channel.isEmpty()) {
        const bool plain = interface != nullptr && (interface->GetSubType() != 0 || interface->HasLabel());
        return FormatNameWithChannel(QString(), channel, plain, false);
    }
    if (interface != nullptr && interface->HasLabel())
        return FormatNameWithChannel(QString(), interface->GetLabel(), true, false);
    return {};
}
