/*
 * Builds the JSON objects the page reads from data sources, hardware sensors, units, runs and data
 * blocks, and works out the column names inside them. The measurement object draws on small
 * lookups in the unnamed namespace, which test a source's type code before casting it and answer
 * null, 0 or false when it does not fit. No state is kept between calls: the hardware root,
 * repository, string table and resources are asked each time. Some builders assign a whole new
 * object to out and others only add keys to it, so a caller adds its own keys after the builder
 * has run.
 */
#include "app/engine/handler/PageJsonBuilders.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/bridge/JSONRPCInterface.h"
#include "data/repository/IRepository.h"
#include "core/support/ColorValue.h"
#include "core/text/LabelTemplates.h"
#include "core/text/StringTable.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/transports/IMeasurementDataTransport.h"
#include "data/measurements/transports/IMultiMeasurementDataTransport.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"
#include "data/values/ZUnitConverter.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

using HandlerParams::EuidText;
using HandlerParams::Utf8;

namespace {

// Ids in the string table: the direction flag of the language and the name of the time column.
constexpr int kRightToLeftString = 10;
constexpr int kTimeMeasurementNameString = 14000;
constexpr QChar kRightToLeftMark(0x200F);

// The one value type a user-entered column reports unchanged; its other value types go out as the
// text code below.
constexpr int kNumericValueType = 1;
constexpr int kTextUserEnteredDataType = 2;
// The independent kind that separates the time column from the other independent columns, which
// take the date-time names.
constexpr int kTimeKind = 1;
// Groups of the datasheet database, asked by sensor id. A member of the first counts as connected
// whatever the sensor itself reports.
constexpr int kConnectedAlwaysSensorGroup = 6;
constexpr int kOnBoardSensorGroup = 22;

// A calculation of this generic type that does not track runs has its data sets in this group
// instead of the free group.
constexpr int kFitGroup = 10;
constexpr int kFitGenericType = 86;
bool IsPortNamedSensor(int id)
{
    // These ids take their channel text as qualifier instead of the interface's label; see
    // DecorateSensorMeasurementName.
    return id == 2501 || id == 2502;
}

bool IsNeverCalibratableSensor(int id)
{
    // The list overrides a calibration that exists: IsCalibratable answers false for these ids
    // even with a calibration in effect.
    return id == 2041 || id == 2042 || id == 2097;
}

Drosk::IDrosk* CurrentHardwareRoot()
{
    return Drosk::IDrosk::Current();
}

QString SensorName(const Drosk::ISensor& sensor)
{
    return sensor.GetName();
}

// The channel or port text, the interface's label, or the channel of the
// hardware measurement, joined to the name as the user tells columns apart.
QString DecorateSensorMeasurementName(ZData::ISensorMeasurement& measurement, QString name, bool separateQualifier)
{
    // Marked before any channel or label text is joined, so this pass covers just the parentheses
    // of the measurement's own name.
    if (IsRightToLeftLanguage())
        name = MarkParenthesesRightToLeft(name);
    // The plain name is enough when the measurement hides its channel or the caller shows the
    // qualifier apart from the name.
    if (!measurement.GetShowChannelIDName() || separateQualifier)
        return name;
    Drosk::ISensor* sensor = measurement.GetHardwareSensor();
    Drosk::IInterface* interface = sensor != nullptr ? sensor->GetInterface() : nullptr;
    if (interface != nullptr) {
        int id = sensor->GetId();
        // Sensors with these ids leave the function inside this branch, so their interface's own
        // label is never consulted. The channel text is joined first; the preferred label follows
        // only when a twin of the same id sits on a different interface, where the channel alone
        // could not tell the two columns apart.
        if (IsPortNamedSensor(id)) {
            const auto* quarvo = dynamic_cast<const QuarvoSensor*>(sensor);
            name = FormatNameWithChannel(name, quarvo != nullptr ? quarvo->GetChannelText() : QString(), false, true);
            Drosk::IDrosk* hardware = CurrentHardwareRoot();
            if (hardware != nullptr && hardware->TwinSensorsOnDifferentInterfaces(id))
                name = FormatNameWithChannel(name, interface->GetPreferredLabel(), true, false);
            return name;
        }
        // An interface without a label is no dead end: control falls through to the channel of the
        // hardware measurement.
        if (interface->HasLabel())
            return FormatNameWithChannel(name, interface->GetLabel(), true, false);
    }
    // Reached with no sensor, no interface or an unlabelled one. Without a hardware measurement
    // either, the name goes back unqualified.
    if (Drosk::IMeasurement* hardwareMeasurement = measurement.GetHardwareMeasurement())
        return FormatNameWithChannel(name, measurement.GetChannelIDName(), hardwareMeasurement->IsChannelQualified(),
                                     false);
    return name;
}

ZData::ISensorMeasurement* AsSensorMeasurement(ZData::IDataSource& source)
{
    // The type code is tested first, so a source of another type is turned away without a cast. A
    // source with the right code that does not implement the interface still gives null, and
    // callers need just the one null test.
    if (source.GetDataSourceType() != ZDataSourceType::SensorMeasurement)
        return nullptr;
    return dynamic_cast<ZData::ISensorMeasurement*>(&source);
}

const ZData::IIndependentMeasurement* AsTimeMeasurement(ZData::IDataSource& source)
{
    // Same two steps as for sensor columns: type code, then cast.
    if (source.GetDataSourceType() != ZDataSourceType::Time)
        return nullptr;
    return dynamic_cast<const ZData::IIndependentMeasurement*>(&source);
}

// The untranslated name of the generic type: the first key, in key order,
// whose translation is the type's display name.
QString UntranslatedGenericName(int genericType)
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    const QString translated = resources.GetGenericMeasurementName(genericType);
    const QMap<QString, QString>& strings = resources.GetGenericMeasurementStrings();
    // A reverse look-up has to walk the map. QMap iterates in ascending key order, so when the
    // keys "A" and "B" share one translation the answer is "A" on every call. ApplyGenericType
    // looks up the name in the same map in the forward direction when the page sends it back.
    for (auto entry = strings.cbegin(); entry != strings.cend(); ++entry) {
        if (entry.value() == translated)
            return entry.key();
    }
    // No key translates to the display name: the page gets an empty genericMeasurementName.
    return {};
}

// A calibration exists and has a kind; the sensors whose calibration the
// page must not offer never count.
bool IsCalibratable(const ZData::ISensorMeasurement& measurement)
{
    if (!HasCalibrationInEffect(measurement.GetHardwareMeasurement()))
        return false;
    const Drosk::ISensor* sensor = measurement.GetHardwareSensor();
    // Without a sensor there is no id to exclude, so the calibration found above decides alone.
    return sensor == nullptr || !IsNeverCalibratableSensor(sensor->GetId());
}

int MeasurementDataType(const ZData::IDataSource& source)
{
    const int valueType = source.GetValueType();
    // Only user-entered columns are mapped. Value type 3, say, goes out as 2 for a user-entered
    // column and stays 3 for a sensor column.
    if (source.GetDataSourceType() == ZDataSourceType::UserEnteredData && valueType != kNumericValueType)
        return kTextUserEnteredDataType;
    return valueType;
}

int IndependentKind(ZData::IDataSource& source)
{
    // 0 stands both for a source that is not independent and for one whose cast fails.
    if (!IsIndependentSourceType(source.GetDataSourceType()))
        return 0;
    const auto* independent = dynamic_cast<const ZData::IIndependentMeasurement*>(&source);
    return independent != nullptr ? independent->GetIndependentKind() : 0;
}

int RunGroupOf(ZData::IDataMeasurement& measurement)
{
    // Run tracking outranks the type: a user-entered or calculated column that tracks runs is
    // listed by the run group, and the switch decides for the rest.
    if (measurement.TracksRuns())
        return ZDataMeasurement::RunGroupType;
    switch (measurement.GetDataSourceType()) {
    case ZDataSourceType::UserEnteredData:
        return ZUserEnteredDataMeasurement::FreeGroupType;
    case ZDataSourceType::Calculation:
        // Generic type 86 gives group 10; any other calculation gives the free group.
        return measurement.GetGenericType() == kFitGenericType ? kFitGroup : ZUserEnteredDataMeasurement::FreeGroupType;
    default:
        return ZDataMeasurement::RunGroupType;
    }
}

}  // namespace

bool HasCalibrationInEffect(const Drosk::IMeasurement* hardware)
{
    // dynamic_cast turns a null pointer into null, so one test covers both missing hardware and a
    // measurement of another class.
    const auto* measurement = dynamic_cast<const QuarvoMeasurement*>(hardware);
    const QuarvoMeasurement* calibration = measurement != nullptr ? measurement->GetCalibrationInEffect() : nullptr;
    // Mode 0 counts as no calibration even though the calibration object exists.
    return calibration != nullptr && calibration->GetCalibrationMode() != 0;
}

bool IsRightToLeftLanguage()
{
    const QString flag = StringTable::GetString(kRightToLeftString);
    // Only the first character counts and case matters: "True" and "1" mean right to left, while
    // "true", "0" and an empty text do not.
    return flag.startsWith(QLatin1Char('T')) || flag.startsWith(QLatin1Char('1'));
}

QString MarkParenthesesRightToLeft(const QString& text)
{
    // The empty test has to come first, since at(0) needs a character. The first character then
    // stands for the whole text: one with a code of 255 or more, such as an Arabic letter, returns
    // the text as it is.
    if (text.isEmpty() || text.at(0).unicode() >= 255)
        return text;
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    // In "a) b (c)" the first ")" is at 1 and the first "(" at 5, so the text stays unchanged.
    // "Force (N" has no ")" at all and is still marked.
    if (open < 0 || (close >= 0 && close < open))
        return text;
    QString marked;
    // Room for two pairs of parentheses; a text with more simply grows. "Force (N)" goes from 9 to
    // 11 characters.
    marked.reserve(text.size() + 4);
    for (const QChar character : text) {
        if (character == QLatin1Char('(') || character == QLatin1Char(')'))
            marked.append(kRightToLeftMark);
        marked.append(character);
    }
    return marked;
}

QString GetDataSourceDisplayName(ZData::IDataSource& source, bool separateQualifier)
{
    const QString name = source.GetLongName();
    // Sensor columns are tried first, then time columns; any other source keeps its long name.
    if (ZData::ISensorMeasurement* sensorMeasurement = AsSensorMeasurement(source))
        return DecorateSensorMeasurementName(*sensorMeasurement, name, separateQualifier);
    if (const ZData::IIndependentMeasurement* time = AsTimeMeasurement(source)) {
        if (time->GetIndependentKind() != kTimeKind)
            return ZHWResourceInfo::Instance().TranslateMeasurementName(QStringLiteral("DateTimeMeas"));
        const QString timeName = StringTable::GetString(kTimeMeasurementNameString);
        // A string table without this entry falls back to the source's own long name instead of
        // showing a blank column.
        return timeName.isEmpty() ? name : timeName;
    }
    return name;
}

QString GetDataSourceShortDisplayName(ZData::IDataSource& source, bool separateQualifier)
{
    const QString name = source.GetShortName();
    if (ZData::ISensorMeasurement* sensorMeasurement = AsSensorMeasurement(source))
        return DecorateSensorMeasurementName(*sensorMeasurement, name, separateQualifier);
    if (const ZData::IIndependentMeasurement* time = AsTimeMeasurement(source)) {
        // Unlike the long name, both kinds are translated by the resources here, and the source's
        // short name is no fallback for them.
        return ZHWResourceInfo::Instance().TranslateMeasurementName(
            time->GetIndependentKind() == kTimeKind ? QStringLiteral("time") : QStringLiteral("DateTimeMeasSN"));
    }
    return name;
}

QString GetUnitDisplayName(ZData::IDataSource& source, int unitId)
{
    return unitId == UnitIds::CustomUnit ? source.GetUnitName() : ZHWResourceInfo::Instance().GetUnitName(unitId);
}

bool MeasurementHasRuns(ZData::IDataSource& source)
{
    if (!IsMeasurementSourceType(source.GetDataSourceType()))
        return false;
    const auto* measurement = dynamic_cast<const ZData::IDataMeasurement*>(&source);
    // The count lacks the group test that AppendRunItems makes, so a measurement can answer true
    // here and still yield no run objects.
    return measurement != nullptr && measurement->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter) != 0;
}

void BuildMeasurementJson(JsonObject& out, ZData::IDataSource& source, bool hasRuns, bool separateQualifier)
{
    QString displayName = GetDataSourceDisplayName(source, separateQualifier);
    const QString shortName = GetDataSourceShortDisplayName(source, separateQualifier);
    // Asked with false whatever the caller chose, so the page has the name with its channel or
    // port text even when measurementName leaves it out.
    const QString qualifiedName = GetDataSourceDisplayName(source, false);
    ZData::ISensorMeasurement* sensorMeasurement = AsSensorMeasurement(source);
    // A column that is not a sensor column has no hardware to lose and counts as enabled.
    const bool enabled = sensorMeasurement == nullptr || sensorMeasurement->IsHardwareConnected();
    const bool calibratable = sensorMeasurement != nullptr && IsCalibratable(*sensorMeasurement);
    if (IsRightToLeftLanguage())
        displayName = MarkParenthesesRightToLeft(displayName);
    const int genericType = source.GetGenericType();
    // Read once and sent under two keys, unitType and defaultUnitId, which therefore agree.
    const int defaultUnit = source.GetDefaultUnit();

    // The assignment drops whatever out held before, so measurementId can be added only after it.
    out = JsonObject{
        {"measurementName", Utf8(displayName)},
        {"shortMeasName", Utf8(shortName)},
        {"symbolMeasName", Utf8(source.GetSymbolName())},
        {"measurementEUID", EuidText(source.GetEUID())},
        {"measurementHasRuns", hasRuns},
        {"canSetGenericType", source.CanChangeGenericType(genericType, source.GetBaseUnit(), false)},
        {"canSetCustomUnits", source.AllowsCustomUnits()},
        {"canSetBaseUnit", source.CanChangeBaseUnit()},
        {"genericMeasurementName", Utf8(UntranslatedGenericName(genericType))},
        {"qualifiedName", Utf8(qualifiedName)},
        {"unitName", Utf8(source.GetUnitName())},
        {"unitType", defaultUnit},
        {"defaultUnitId", defaultUnit},
        {"enabled", enabled},
        {"IsCalibratable", calibratable},
        {"IndependentType", IndependentKind(source)},
        {"GenericMeasType", genericType},
        {"measurementType", source.GetDataSourceType()},
        {"measurementDataType", MeasurementDataType(source)},
    };
    // The key is left out, not sent as null, when no hardware measurement is bound.
    if (sensorMeasurement != nullptr) {
        if (const Drosk::IMeasurement* hardwareMeasurement = sensorMeasurement->GetHardwareMeasurement())
            out["measurementId"] = hardwareMeasurement->GetId();
    }
}

void BuildMeasurementJsonUnqualified(JsonObject& out, ZData::IDataSource& source, bool hasRuns)
{
    // With false, the names keep their channel or port text where the measurement shows one.
    BuildMeasurementJson(out, source, hasRuns, false);
}

void BuildSensorJson(JsonObject& out, Drosk::ISensor& sensor)
{
    // Null for a sensor of another class, which then counts as turned on, cannot zero and goes by
    // its plain name.
    const auto* quarvo = dynamic_cast<const QuarvoSensor*>(&sensor);
    const ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
    int id = sensor.GetId();
    const bool enabled = sensor.IsPowerEnabled();
    const bool turnedOn = quarvo == nullptr || quarvo->IsUserTurnedOn();
    // Outside the always-connected group a sensor needs both its connection and its power: one
    // that is plugged in but unpowered goes out with isConnected false.
    const bool connected =
        datasheets.IsSensorInGroup(id, kConnectedAlwaysSensorGroup) || (sensor.IsConnected() && enabled);
    Drosk::IDrosk* hardware = CurrentHardwareRoot();
    const bool twins = hardware != nullptr && hardware->HasTwinSensors(id);
    // The long name is used only when the hardware has twins of this id, which the plain name
    // would leave alike.
    const QString name = twins && quarvo != nullptr ? quarvo->GetLongName() : SensorName(sensor);

    out = JsonObject{
        {"enabled", enabled},
        {"isConnected", connected},
        {"isTurnedOff", !turnedOn},
        {"sensorEUID", EuidText(sensor.GetUuid())},
        {"sensorId", sensor.GetId()},
        {"sensorName", Utf8(name)},
        {"isOnboardSensor", datasheets.IsSensorInGroup(sensor.GetId(), kOnBoardSensorGroup)},
        {"canZero", quarvo != nullptr && quarvo->SupportsZeroOnStart()},
    };
}

void BuildUnitJson(JsonObject& out, int unitId, const QString& unitText)
{
    out = JsonObject{{"unitName", Utf8(unitText)}, {"unitType", unitId}};
}

bool BuildRunItem(JsonObject& out, ZData::IDataInfo* dataSet)
{
    if (dataSet == nullptr)
        return false;
    const int runNumber = dataSet->GetDataGroupNumber();
    // Keys are added one by one, so others already in out survive. The data group number serves as
    // both RunNumber and DataSymbol.
    out["RunNumber"] = runNumber;
    out["RunName"] = Utf8(dataSet->GetName());
    out["DataSymbol"] = runNumber;
    out["DataColor"] = Utf8(ColorToHexString(dataSet->GetSymbolColor()));
    out["DataGroup"] = dataSet->GetDataGroupType();
    return true;
}

void AppendRunItems(JsonArray& out, ZData::IDataMeasurement& measurement)
{
    // Settled once before the loop, since it depends on the measurement and not on the data set.
    const int runGroup = RunGroupOf(measurement);
    QList<ZData::IDataInfo*> dataSets;
    measurement.GetDataSetsOfGroupType(dataSets, ZDataMeasurement::AllDataSetsFilter);
    for (ZData::IDataInfo* dataSet : dataSets) {
        const int group = dataSet->GetDataGroupType();
        // The two cross-run groups pass whatever the run group is. A fit column, for example,
        // keeps its sets of group 10 and the cross-run ones and drops the rest.
        if (group != runGroup && group != ZDataMeasurement::CrossRunGroupType &&
            group != ZDataMeasurement::CrossRunStdDevGroupType)
            continue;
        JsonObject run;
        if (BuildRunItem(run, dataSet))
            out.emplace_back(std::move(run));
    }
}

void AppendSensorDataBlocks(JsonArray& out, const ZData::IMultiMeasurementDataTransport& transport)
{
    for (int index = 0; index < transport.GetTransportCount(); ++index) {
        const ZData::IMeasurementDataTransport* block = transport.GetTransport(index);
        // Null blocks are skipped, so the array can be shorter than the transport and a position
        // in it is not a block index.
        if (block == nullptr)
            continue;
        // A block without a measurement is still sent, under the null EUID, and keeps its data.
        const ZData::IDataMeasurement* measurement = block->GetDataSource();
        // An undefined first independent value stays NaN, which is written
        // as null.
        out.emplace_back(JsonObject{
            {"type", block->GetLayout()},
            {"EUID", EuidText(measurement != nullptr ? measurement->GetEUID() : QUuid())},
            {"start", static_cast<double>(block->GetStartIndex())},
            {"count", block->GetCount()},
            {"data", block->GetData().toStdString()},
            {"timeOffset", block->GetTimeOffset()},
        });
    }
}

bool FillSummaryGroupObject(JsonObject& out, JsonArray measurements, const QString& title, int categoryType)
{
    // The measurements arrive by value and are moved into the object, so a caller that moves its
    // array in avoids a copy. The result is true for any input.
    out["sensorName"] = Utf8(title);
    out["enabled"] = true;
    out["isConnected"] = true;
    out["measurements"] = std::move(measurements);
    out["categoryMeasType"] = categoryType;
    return true;
}

void BuildCalibrationValueJson(JsonObject& out, ZData::ISensorMeasurement* measurement, int unitId,
                               bool withInputValue, bool noScientificSwitch)
{
    if (measurement == nullptr) {
        out = JsonObject{{"measurementEUID", EuidText(QUuid())}, {"unitName", ""}, {"valueString", "0.0"}};
        return;
    }
    QString unitName = measurement->GetUnitName();
    ZNumberFormatter formatter = measurement->GetNumberFormatter();
    // Changes the local formatter only; nothing is written back to the measurement.
    if (noScientificSwitch)
        formatter.SetSNThresholdAllowed(false);
    // These zeros and the empty text remain when the hardware measurement is absent or of another
    // class, and valueString is then a formatted 0.
    double value = 0.0;
    double inputValue = 0.0;
    QString inputText;
    if (const auto* hardware = dynamic_cast<const QuarvoMeasurement*>(measurement->GetHardwareMeasurement())) {
        value = hardware->GetCurrentValue();
        const int unitType = hardware->GetUnitType();
        // Three cases. The requested unit is the hardware's current and default one: value and
        // column unit name stay. It is current but not the default: only the name changes. It
        // differs from the current one: value and name both change.
        if (unitId == unitType) {
            if (unitType != hardware->GetDefaultUnit())
                unitName = ZHWResourceInfo::Instance().GetUnitName(unitId);
        } else {
            ZUnitConverter converter;
            // The value is in the hardware's current unit, so that unit is the base and the
            // requested one the target; swapping them would convert the wrong way.
            converter.SetBaseUnit(unitType);
            converter.SetConverterUnit(unitId);
            ZDataValue converted(value);
            converter.ConvertFromBaseUnit(converted);
            value = converted.ToDouble();
            unitName = ZHWResourceInfo::Instance().GetUnitName(unitId);
        }
        if (withInputValue) {
            const Drosk::IMeasurement* input = hardware->GetPrimaryInputMeasurement();
            // A measurement without a primary input stands in as its own input. The value is read
            // afresh and does not go through the converter above.
            inputValue = input != nullptr ? input->GetCurrentValue() : hardware->GetCurrentValue();
            ZNumberFormatter inputFormatter;
            inputFormatter.SetOutputFormatMode(ZNumberFormatter::kSignificantFigures);
            // An input of 1.234567 is written as 1.2346 in the text, while calibrationY carries
            // the full number.
            inputFormatter.SetSignificantFigures(5);
            inputText = inputFormatter.Format(inputValue);
        }
    }
    // The six keys are there even when no input value was asked for; calibrationY is then 0 and
    // its text empty.
    out = JsonObject{
        {"unitType", unitId},
        {"measurementEUID", EuidText(measurement->GetEUID())},
        {"unitName", Utf8(unitName)},
        {"valueString", Utf8(formatter.Format(value))},
        {"calibrationY", inputValue},
        {"calibrationYFormatted", Utf8(inputText)},
    };
}

void SetEuidListKey(JsonObject& out, const std::string& key, const QList<QUuid>& euids)
{
    JsonArray texts;
    texts.reserve(static_cast<std::size_t>(euids.size()));
    for (const QUuid& euid : euids)
        texts.emplace_back(EuidText(euid));
    // Written for an empty list too, as an empty array, and it replaces a value already under the
    // key.
    out[key] = std::move(texts);
}

void SetSamplePeriodResult(const QUuid& measurement, JSONRPCResponse& reply)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The null tests come before the look-up, and each later step passes a null on, so a break
    // anywhere in the chain ends in one reply with period 0.
    auto* sensorColumn = repository == nullptr || measurement.isNull()
                             ? nullptr
                             : dynamic_cast<ZData::ISensorMeasurement*>(repository->GetSensorMeasurement(measurement));
    const Drosk::IMeasurement* hardware = sensorColumn != nullptr ? sensorColumn->GetHardwareMeasurement() : nullptr;
    const Drosk::ISensor* sensor = hardware != nullptr ? hardware->GetSensor() : nullptr;
    reply.result = JsonObject{{"Period", sensor != nullptr ? sensor->GetSampleRate(true) : 0.0}};
}
