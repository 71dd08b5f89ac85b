/*
 * Carries out the page's requests on sensors and their measurements: sampling readings, reading
 * and setting constants, gain, timer values and timing modes, and switching between ion-selective
 * measurements. Requests find their target by walking m_sensors or by UUID, then work on the
 * hardware object the record points to. Sampling, ISE listing and the JSON constant requests hold
 * m_startLock while they do so. Calibration details come from the calibration in effect for a
 * measurement, which may be that of its input, and mode 0 stands for no calibration throughout.
 */
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "core/text/ZNumberFormatter.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QMutexLocker>

#include <array>

using HandlerParams::EuidText;
using HandlerParams::Utf8;

namespace {

constexpr int kSampleMeasurementType = 1000;
constexpr int kCalibratableMeasType = 7;
constexpr int kIseDataSetGroup = 13;
constexpr int kRangeDistanceSensorId = 2047;
constexpr int kFirstAnalogSensorId = 20000;
constexpr int kLastAnalogSensorId = 20299;
constexpr int kFirstTimerVariableId = 100;
constexpr int kTimingRows = 3;
constexpr int kTimingColumns = 5;
// Stored row by row, five codes to a row; SetTimingConfiguration computes the position. Codes may
// repeat, so a code does not lead back to one cell.
constexpr std::array<int, kTimingRows * kTimingColumns> kTimingCodes = {0, 1, 2,  3,  0,  8,  9, 10,
                                                                          11, 8, 16, 17, 18, 19, 20};
// The page looks the key up; no measurement gives it a meaning.
constexpr int kUnitTranslationKey = 0;

bool IsIonSelectiveSensor(int sensorId)
{
    return sensorId == 2021 || sensorId == 2088;
}

QString UnitText(int unit)
{
    return ZHWResourceInfo::Instance().GetUnitName(unit);
}

// The measurement's calibration, or the one it takes its data from.
const QuarvoMeasurement* EffectiveCalibrationOf(Drosk::IMeasurement& measurement, bool& fromSource)
{
    // A measurement that is not a QuarvoMeasurement yields null, with fromSource set to false, so
    // the flag is defined on both paths.
    const auto* own = dynamic_cast<const QuarvoMeasurement*>(&measurement);
    fromSource = own != nullptr && own->HasSelectedInputCalibration();
    return own != nullptr ? own->GetCalibrationInEffect() : nullptr;
}

int CalibrationModeOf(const QuarvoMeasurement* calibration)
{
    // Null maps to mode 0, which lets callers treat a non-zero mode as proof that the pointer is
    // set.
    return calibration != nullptr ? calibration->GetCalibrationMode() : 0;
}

// The keys the sample object and the ISE object share.
void AddSharedMeasurementKeys(JsonObject& out, Drosk::IMeasurement& measurement)
{
    // The default unit feeds several keys: its id goes out as standardUnitId and unitType, its
    // text as units and unitName. The time and sample count are fixed, as each object describes a
    // single reading.
    const int unit = measurement.GetDefaultUnit();
    const std::string unitText = Utf8(UnitText(unit));
    out["fixedPrecisionDigitsCount"] = static_cast<int>(measurement.GetPrecision());
    out["measurementId"] = measurement.GetId();
    out["standardMeasurementId"] = measurement.GetGenericType();
    out["measType"] = measurement.GetMeasType();
    out["accuracy"] = measurement.GetAccuracy();
    out["measurementEUID"] = EuidText(measurement.GetUuid());
    out["standardUnitId"] = unit;
    out["measurementType"] = kSampleMeasurementType;
    out["enabled"] = measurement.IsEnabled();
    out["units"] = unitText;
    out["unitName"] = unitText;
    out["unitType"] = unit;
    out["isISE"] = measurement.IsISE();
    out["unitTranslationKey"] = kUnitTranslationKey;
    out["time"] = 0;
    out["sampleCount"] = 1;
}

void AddCalibrationFlags(JsonObject& out, int mode)
{
    // Mode 1 sets both flags, mode 2 only the offset, mode 3 only the slope; other modes, 0
    // included, set neither.
    out["shouldCalibrateOffset"] = mode == 1 || mode == 2;
    out["shouldCalibrateSlope"] = mode == 1 || mode == 3;
}

JsonObject BuildSampleMeasurementJson(const QLSMeasurement& record, bool qualifyNames, bool withCalibration)
{
    // The caller must have checked that record.measurement is not null, as GetOneSample does.
    Drosk::IMeasurement& measurement = *record.measurement;
    JsonObject out;
    AddSharedMeasurementKeys(out, measurement);
    std::string name = record.name;
    // The qualified name replaces the record's name only if the repository exists and knows the
    // measurement; otherwise the record's name stands.
    if (qualifyNames)
        if (ZData::IRepository* repository = ZData::IRepository::Instance())
            if (ZData::IDataSource* source = repository->GetDataSource(measurement.GetUuid()))
                name = Utf8(GetDataSourceDisplayName(*source, false));
    out["measurementName"] = name;
    // Applies the unit conversion stored when the measurement was added. With scale 1.8 and offset
    // 32, a reading of 20 is reported as 68.
    const double value = measurement.GetCurrentReading() * record.unitScale + record.unitOffset;
    out["value"] = value;
    if (!withCalibration)
        return out;
    bool fromSource = false;
    const QuarvoMeasurement* calibration = EffectiveCalibrationOf(measurement, fromSource);
    const int mode = CalibrationModeOf(calibration);
    AddCalibrationFlags(out, mode);
    // Stopping at mode 0 also guards the lines below, since a null calibration has mode 0 and
    // would be dereferenced there.
    if (mode == 0)
        return out;
    // The calibration line is applied to the converted value, not to the raw reading. The number
    // goes out unrounded next to a text limited to five significant figures.
    const double calibrated = QuarvoLibShim::EvaluateTwoPointLine(calibration, value);
    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(ZNumberFormatter::kSignificantFigures);
    formatter.SetSignificantFigures(5);
    out["calibrationY"] = calibrated;
    out["calibrationYFormatted"] = Utf8(formatter.Format(calibrated));
    out["hasSelectedInputCal"] = fromSource;
    out["calibrationInputUnitName"] = Utf8(calibration->GetCalibrationUnitName(true));
    out["calibrationUnitName"] = Utf8(calibration->GetCalibrationUnitName(false));
    return out;
}

bool HasTwinOf(const Drosk::IDrosk* hardware, int sensorId)
{
    int id = sensorId;
    return hardware != nullptr && hardware->HasTwinSensors(id);
}

constexpr int kAnyConstant = -1;

// The first constant of the sensor that the page's measurement id names
// (any for -1), among those the sensor offers; another negative id names
// none.
Drosk::IMeasurement* FindConstant(const Drosk::ISensor& sensor, int measurementId)
{
    for (Drosk::IMeasurement* constant : sensor.GetConstantMeasurements()) {
        // Constants the sensor does not offer are passed over even in a search for any constant.
        // For sensor 2033, a search with -1 finds constant 102, while a search for 101 finds
        // nothing.
        if (constant == nullptr || !QuarvoLibShim::OffersConstant(sensor.GetId(), constant->GetId()))
            continue;
        if (measurementId == kAnyConstant || constant->GetId() == measurementId)
            return constant;
    }
    return nullptr;
}

// Numbers the page sends that the operations read as integers.
std::optional<int> TruncatedNumber(const JsonObject& params, std::string_view key)
{
    // Empty both when the key gives no number and when the number cannot be turned into an int;
    // 102.9 becomes 102.
    const std::optional<double> number = HandlerParams::Number(params, key);
    return number ? HandlerParams::TruncateToInt(*number) : std::nullopt;
}

}  // namespace

bool QuarvoLibShim::IsTimerSensorId(int sensorId)
{
    // Both ends of each range are included. GetOneSample uses this to decide whether to send the
    // timer keys.
    return (sensorId >= 23001 && sensorId <= 23011) || sensorId == 23018 || sensorId == 23019 ||
           (sensorId >= 23050 && sensorId <= 23053);
}

bool QuarvoLibShim::OffersConstant(int sensorId, int measurementId)
{
    constexpr int kSelectedConstantId = 102;
    // Sensors 2033 and 2090 offer a single constant id; other sensors offer all of theirs.
    return (sensorId != 2033 && sensorId != 2090) || measurementId == kSelectedConstantId;
}

bool QuarvoLibShim::GetSensorConstantValue(const Drosk::ISensor& sensor, double& value, QString& name)
{
    // Reports the first offered constant. On false, value and name are left as the caller set
    // them.
    const Drosk::IMeasurement* constant = FindConstant(sensor, kAnyConstant);
    if (constant == nullptr)
        return false;
    value = constant->GetCurrentValue();
    name = constant->GetName();
    return true;
}

void QuarvoLibShim::GetOneSample(bool qualifyNames, bool withCalibration, JSONRPCResponse& reply)
{
    QMutexLocker lock(&m_startLock);
    JsonArray sensors;
    for (const QLSSensor* record : m_sensors) {
        // A record with a partner is reported through that partner, so it gets no entry of its
        // own.
        if (record->partner != nullptr || record->sensor == nullptr)
            continue;
        Drosk::ISensor& sensor = *record->sensor;
        // The interface may be null: the entry is then not on-board, carries a null interface UUID
        // and has no deviceId key.
        const Drosk::IInterface* interface = sensor.GetInterface();
        const int id = sensor.GetId();
        JsonObject object;
        object["isOnboardSensor"] = interface != nullptr && interface->GetType() == kOnBoardInterfaceType;
        object["interfaceEUID"] = EuidText(interface != nullptr ? interface->GetUuid() : QUuid());
        object["sensorId"] = id;
        if (interface != nullptr)
            object["deviceId"] = interface->GetType();
        object["sensorEUID"] = EuidText(sensor.GetUuid());
        // The long name is used only on request and only if the hardware has twins of this sensor
        // id, where the short name would not tell them apart.
        object["sensorName"] =
            qualifyNames && HasTwinOf(m_hardware, id) ? Utf8(sensor.GetLongName()) : record->name;
        object["sensorIsOn"] = sensor.IsUserTurnedOn();
        // Passes on the pairing state kept by the event handlers: -1 where pairing plays no part
        // or has not begun, 0 for a newly added timer or gate, 2 for a gate linked to a partner, 3
        // for a failed link.
        object["adapterState"] = record->pairingState;
        if (IsTimerSensorId(id)) {
            object["sensorIsTimer"] = true;
            object["timerType"] = record->timerType;
            object["UKTimingConfigurationType"] = sensor.GetUKTimingConfigurationType();
        }
        object["needsDatasheetSelection"] =
            id == kPhotogateTimerId || id == kDigitalTimerId || id == kFirstGateId || id == kSecondGateId;
        // Starts out true for sensors that are neither timers nor gates, so it does not by itself
        // show that the user dismissed anything.
        object["dataSheetSelectionHasBeenDismissed"] = record->configured;
        object["shouldZeroOnStart"] = sensor.GetZeroOnStart();
        object["supportsZeroing"] = sensor.SupportsZeroOnStart();
        if (sensor.SupportsGain())
            object["gainIndex"] = sensor.GetGain();
        double constant = 0.0;
        QString constantName;
        if (GetSensorConstantValue(sensor, constant, constantName))
            object["sensorConstantValue"] = constant;
        JsonArray measurements;
        // Measurement records are kept in one list for all sensors, so each sensor picks out its
        // own by comparing the sensor pointer.
        for (const QLSMeasurement* measurement : m_measurements)
            if (measurement->measurement != nullptr && measurement->measurement->GetSensor() == &sensor)
                measurements.emplace_back(BuildSampleMeasurementJson(*measurement, qualifyNames, withCalibration));
        object["measurements"] = std::move(measurements);
        sensors.emplace_back(std::move(object));
    }
    // The sensor array is the single element of an outer array: the page receives [[...]], and
    // [[]] if no sensor is reported.
    reply.result = JsonArray{JsonValue(std::move(sensors))};
}

void QuarvoLibShim::EnumerateISEMeasurements(const QLSSensor& record, JSONRPCResponse& reply)
{
    QMutexLocker lock(&m_startLock);
    JsonArray list;
    // A record whose sensor is null or of another class leads to an empty list, not to an error.
    const auto* sensor = dynamic_cast<const QuarvoSensor*>(record.sensor);
    if (sensor != nullptr) {
        for (QuarvoMeasurement* measurement : sensor->GetIsISEMeasurements()) {
            if (measurement == nullptr || measurement->GetSensor() != record.sensor)
                continue;
            JsonObject object;
            AddSharedMeasurementKeys(object, *measurement);
            object["measurementName"] = Utf8(measurement->GetName());
            // Takes the measurement's own calibration mode, without following a selected input as
            // the sample request does.
            AddCalibrationFlags(object, measurement->GetCalibrationMode());
            object["calibrationUnitName"] =
                measurement->GetCalibrationMode() != 0 ? Utf8(measurement->GetCalibrationUnitName(true)) : "";
            list.emplace_back(std::move(object));
        }
    }
    reply.result = std::move(list);
}

void QuarvoLibShim::GetMeasurementSamples(const JsonObject& params, JSONRPCResponse& reply)
{
    const JsonArray* ids = HandlerParams::Array(params, "MeasurementIDList");
    const JsonArray* units = HandlerParams::Array(params, "UnitTypeList");
    const std::optional<bool> withInput = HandlerParams::Flag(params, "GetCalInfo");
    // An incomplete request is answered with this empty list, while entries of the wrong type turn
    // the answer into null.
    reply.result = JsonArray{};
    if (ids == nullptr || units == nullptr || !withInput)
        return;
    const bool noScientific = HandlerParams::Flag(params, "IgnoreSciNot").value_or(false);
    std::optional<QList<int>> unitIds = HandlerParams::IntegerList(*units);
    if (!unitIds) {
        reply.result = nullptr;
        return;
    }
    // An empty unit list means the default unit for every id. Otherwise ids and units are paired
    // by position up to the shorter list, so three ids with two units give two entries.
    const std::size_t count = units->empty() ? ids->size() : std::min(ids->size(), units->size());
    ZData::IRepository* repository = ZData::IRepository::Instance();
    QMutexLocker lock(&m_startLock);
    JsonArray list;
    for (std::size_t i = 0; i < count; ++i) {
        // One id that is not text voids the whole answer, including entries already built.
        if (!(*ids)[i].IsString()) {
            reply.result = nullptr;
            return;
        }
        const QUuid euid = HandlerParams::ParseEuid((*ids)[i].AsString());
        // An unreadable or unknown id leaves source null but still adds an entry, which keeps the
        // answer's positions in line with the ids sent.
        ZData::IDataSource* source =
            !euid.isNull() && repository != nullptr ? repository->GetSensorMeasurement(euid) : nullptr;
        // The requested unit wins, then the source's default unit; 0 is passed when there is
        // neither.
        const int unit = !units->empty() ? unitIds->at(static_cast<int>(i))
                                         : (source != nullptr ? source->GetDefaultUnit() : 0);
        JsonObject object;
        BuildCalibrationValueJson(object, dynamic_cast<ZData::ISensorMeasurement*>(source), unit, *withInput,
                                  noScientific);
        list.emplace_back(std::move(object));
    }
    reply.result = std::move(list);
}

bool QuarvoLibShim::AppendMeasurementEntries(Drosk::ISensor& sensor, bool calibratableOnly, JsonArray& entries) const
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return false;
    // The result tells whether at least one entry was appended. Entries already in the array are
    // left alone.
    bool added = false;
    for (Drosk::IMeasurement* measurement : sensor.GetMeasurements()) {
        // Skips measurements that belong to another sensor object and, in the calibratable mode,
        // those of any other type than kCalibratableMeasType.
        if (measurement == nullptr || measurement->GetSensor() != &sensor ||
            (calibratableOnly && measurement->GetMeasType() != kCalibratableMeasType))
            continue;
        ZData::IDataSource* source = repository->GetDataSource(measurement->GetUuid());
        if (source == nullptr)
            continue;
        JsonObject entry;
        // The shared builder fills the entry first, so the keys set afterwards take precedence
        // over any of the same name.
        BuildMeasurementJson(entry, *source, MeasurementHasRuns(*source), false);
        entry["measurementId"] = measurement->GetId();
        bool fromSource = false;
        const QuarvoMeasurement* calibration = EffectiveCalibrationOf(*measurement, fromSource);
        const bool calibratable = CalibrationModeOf(calibration) != 0;
        // A non-zero mode implies a non-null calibration, so the unit names can be read without
        // another check.
        if (calibratable) {
            entry["calibrationInputUnitName"] = Utf8(calibration->GetCalibrationUnitName(true));
            entry["calibrationUnitName"] = Utf8(calibration->GetCalibrationUnitName(false));
        }
        entry["IsCalibratable"] = calibratable;
        if (IsIonSelectiveSensor(sensor.GetId())) {
            entry["enabled"] = measurement->IsEnabled();
            entry["isISE"] = measurement->IsISE();
        }
        // The key is written only when true; its absence means the measurement is not the default.
        if (measurement->IsDefault())
            entry["IsDefaultMeas"] = true;
        entries.emplace_back(std::move(entry));
        added = true;
    }
    return added;
}

void QuarvoLibShim::GetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QString> sensorText = HandlerParams::QText(params, "sensorEUID");
    const std::optional<double> measurementNumber = HandlerParams::Number(params, "measID");
    // Without both parameters the reply is left untouched, unlike an unknown sensor or constant,
    // which is answered with result false.
    if (!sensorText || !measurementNumber)
        return;
    const std::optional<int> measurementId = HandlerParams::TruncateToInt(*measurementNumber);
    const QUuid sensorId = QUuid(*sensorText);
    QMutexLocker lock(&m_startLock);
    JsonObject out;
    bool found = false;
    for (const QLSSensor* record : m_sensors) {
        if (record->sensor == nullptr || sensorId.isNull() || record->sensor->GetUuid() != sensorId)
            continue;
        for (Drosk::IMeasurement* constant : record->sensor->GetConstantMeasurements()) {
            if (constant == nullptr)
                continue;
            // Any negative number selects the first constant. The test uses the number as sent,
            // before truncation, so -0.5 counts as negative although it would truncate to 0; 102.9
            // selects constant 102.
            if (*measurementNumber < 0 || (measurementId && constant->GetId() == *measurementId)) {
                out["value"] = constant->GetCurrentValue();
                found = true;
                break;
            }
        }
    }
    // The value key is present only when result is true, so the page has to look at result first.
    out["result"] = found;
    reply.result = std::move(out);
}

void QuarvoLibShim::SetMeasurementConstantValue(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<QString> sensorText = HandlerParams::QText(params, "sensorEUID");
    const std::optional<double> value = HandlerParams::Number(params, "value");
    if (!sensorText || !value)
        return;
    // If measID is missing, the first constant the sensor offers is set.
    const int measurementId = TruncatedNumber(params, "measID").value_or(kAnyConstant);
    const QUuid sensorId = QUuid(*sensorText);
    QMutexLocker lock(&m_startLock);
    for (const QLSSensor* record : m_sensors) {
        Drosk::ISensor* sensor = record->sensor;
        if (sensor == nullptr || sensorId.isNull() || sensor->GetUuid() != sensorId)
            continue;
        // Three targets are tried in a fixed order: a matching constant, the wheel distance, then
        // the gain of an analog sensor. The first that applies ends the request, so a sensor with
        // a matching constant does not get its gain changed.
        if (Drosk::IMeasurement* constant = FindConstant(*sensor, measurementId)) {
            constant->SetCurrentValue(*value);
            // For this sensor the constant and the distance for a full rotation must agree, so
            // both get the value.
            if (sensor->GetId() == kRangeDistanceSensorId)
                sensor->SetDistanceForFullRotation(*value);
            reply.result = true;
            return;
        }
        if (sensor->HasWheelChoices()) {
            sensor->SetDistanceForFullRotation(*value);
            reply.result = true;
            return;
        }
        // Both ends of the id range are included. The value is read as a gain factor: 10.7 is cut
        // to 10 and passed to SetSensorGain. A number that does not fit an int, or a sensor
        // without gain, gives false.
        if (sensor->GetId() >= kFirstAnalogSensorId && sensor->GetId() <= kLastAnalogSensorId) {
            const std::optional<int> gain = HandlerParams::TruncateToInt(*value);
            reply.result = gain.has_value() && SetSensorGain(sensor, *gain);
            return;
        }
    }
    reply.result = false;
}

void QuarvoLibShim::SetSensorsLocked(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<bool> locked = HandlerParams::Flag(params, "enabled");
    if (!locked)
        return;
    // Calls the overload that takes a plain bool. When the enabled flag is missing, neither the
    // lock state nor the reply is touched.
    SetSensorsLocked(*locked);
    reply.result = true;
}

bool QuarvoLibShim::SetSensorGain(Drosk::ISensor* sensor, int gainValue)
{
    if (sensor == nullptr || !sensor->SupportsGain() || gainValue < 0)
        return false;
    // Callers pass a factor, but the sensor expects an index, hence the conversion. Negative
    // factors are refused before it.
    sensor->SetGain(QuarvoSensor::GainIndexOfFactor(gainValue));
    return true;
}

bool QuarvoLibShim::SetSpeedOfSound(Drosk::ISensor* sensor, double value)
{
    if (sensor == nullptr)
        return false;
    for (Drosk::IMeasurement* constant : sensor->GetConstantMeasurements()) {
        // Looks for the constant by type and not by id, and changes only the first match. False
        // means the sensor has no such constant or is null.
        if (constant != nullptr && constant->GetConstantType() == kSpeedOfSoundConstant) {
            constant->SetCurrentValue(value);
            return true;
        }
    }
    return false;
}

bool QuarvoLibShim::DismissDatasheetSelection(const QUuid& sensorId)
{
    QLSSensor* record = FindSensorRecord(sensorId);
    if (record == nullptr)
        return false;
    // From now on GetUnconfiguredTimerSensors leaves this sensor out, even if it has no partner.
    record->configured = true;
    return true;
}

bool QuarvoLibShim::DismissAdapterChannel(int channelCode, bool fromHomeScreen)
{
    // Only the digital port can be dismissed; analog port codes are refused. A dismissal from the
    // home screen is accepted but not remembered in m_adapterDismissed.
    if (channelCode != kDigitalPortCode)
        return false;
    if (!fromHomeScreen)
        m_adapterDismissed = true;
    return true;
}

bool QuarvoLibShim::ConfigureISEMeasurement(const QLSSensor& record, int disableId, int enableId)
{
    auto* sensor = dynamic_cast<QuarvoSensor*>(record.sensor);
    // A sensor of another class has no ISE measurements to switch, which counts as success.
    if (sensor == nullptr)
        return true;
    bool keepData = false;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // Finds out, before anything is hidden, whether the measurement about to be disabled has at
    // least one data set in the ISE group. The answer goes along with the call that hides it.
    // Without a repository keepData stays false.
    for (const QuarvoMeasurement* measurement : sensor->GetIsISEMeasurements()) {
        if (measurement == nullptr || measurement->GetId() != disableId || repository == nullptr)
            continue;
        const auto* data = dynamic_cast<const ZData::IDataMeasurement*>(
            repository->GetSensorMeasurement(measurement->GetUuid()));
        keepData = keepData || (data != nullptr && data->GetDataSetCount(kIseDataSetGroup) >= 1);
    }
    sensor->SetMeasurementShown(disableId, false, false, false, keepData);
    // Showing comes after hiding, so if both ids are the same, the measurement ends up with the
    // settings of this call.
    sensor->SetMeasurementShown(enableId, true, true, false, true);
    // The interface is told which measurement was chosen; a sensor without one is switched all the
    // same, and the call still succeeds.
    if (Drosk::IInterface* interface = sensor->GetInterface())
        interface->SaveIseMeasurementId(enableId);
    return true;
}

bool QuarvoLibShim::GetTimerProperties(const QUuid& sensorId, QVector<double>& values) const
{
    const QLSSensor* record = FindSensorRecord(sensorId);
    if (record == nullptr || record->sensor == nullptr)
        return false;
    // Values are appended in the sensor's own order and the vector is not cleared, so the caller
    // should pass an empty one. A sensor without constants still returns true.
    for (const Drosk::IMeasurement* constant : record->sensor->GetConstantMeasurements())
        if (constant != nullptr)
            values.append(constant->GetCurrentValue());
    return true;
}

bool QuarvoLibShim::SetTimerProperties(int sensorId, const QUuid& sensorUuid, const QVector<double>& values)
{
    const QLSSensor* record = FindSensorRecord(sensorUuid);
    // The id must match the sensor found by UUID, so values meant for one timer type are not
    // written to another.
    if (record == nullptr || record->sensor == nullptr || record->sensor->GetId() != sensorId)
        return false;
    for (Drosk::IMeasurement* constant : record->sensor->GetConstantMeasurements()) {
        // The constant's id gives the position of its value: id 100 takes values[0], id 102 takes
        // values[2]. A null constant gets -1 and is skipped, as are ids outside the vector, so a
        // short list updates only part of the constants and the call still returns true.
        const int index = constant != nullptr ? constant->GetId() - kFirstTimerVariableId : -1;
        if (index >= 0 && index < values.size())
            constant->SetCurrentValue(values.at(index));
    }
    return true;
}

bool QuarvoLibShim::SetTimingConfiguration(const QUuid& sensorId, int row, int column, int mode)
{
    const QLSSensor* record = FindSensorRecord(sensorId);
    if (record == nullptr || record->sensor == nullptr)
        return false;
    const int id = record->sensor->GetId();
    // Only sensors 23050 to 23053 accept a timing configuration. The bounds on row and column keep
    // the computed position between 0 and 14, inside the table.
    if (id < 23050 || id > 23053 || row < 0 || row >= kTimingRows || column < 0 || column >= kTimingColumns)
        return false;
    // Row 1 and column 2 give position 1 * 5 + 2 = 7, which holds code 10. The mode is passed on
    // without a check.
    record->sensor->SetUKTimingConfiguration(kTimingCodes[static_cast<std::size_t>(row * kTimingColumns + column)],
                                             mode);
    return true;
}

bool QuarvoLibShim::HasSensorWithMeasurement(int interfaceType, int measurementId) const
{
    for (const QLSSensor* record : m_sensors) {
        const Drosk::ISensor* sensor = record->sensor;
        const Drosk::IInterface* interface = sensor != nullptr ? sensor->GetInterface() : nullptr;
        // Only sensors with a record and an interface of the given type are searched; one matching
        // measurement id is enough.
        if (interface == nullptr || interface->GetType() != interfaceType)
            continue;
        for (const Drosk::IMeasurement* measurement : sensor->GetMeasurements())
            if (measurement != nullptr && measurement->GetId() == measurementId)
                return true;
    }
    return false;
}
