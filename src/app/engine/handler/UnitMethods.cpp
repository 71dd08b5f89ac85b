// The unit, display-range and column-name methods of the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "data/analysis/ZDataSummary.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZUnitConverter.h"
#include "data/values/ZUnitsDatabase.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"

namespace {

constexpr int kMetricFormat = 0;
constexpr int kUsFormat = 1;
constexpr int kUnitsScannedPerGroup = 20;
// Clears the low byte of a unit id, which leaves the first id of its group: 0x0105 gives 0x0100.
constexpr int kUnitGroupMask = 0xff00;
constexpr int kSensorUnitsGroupKind = 2;

// The hardware measurement of a sensor column that has a sensor record.
Drosk::IMeasurement* HardwareMeasurementWithSensor(ZData::IDataSource* source)
{
    // The cast gives null both for a null source and for a column of another kind, so callers may
    // pass what a lookup returned without testing it first.
    auto* sensorColumn = dynamic_cast<ZData::ISensorMeasurement*>(source);
    Drosk::IMeasurement* hardware = sensorColumn != nullptr ? sensorColumn->GetHardwareMeasurement() : nullptr;
    // The sensor is tested here because callers go straight on to GetSensor()->GetId() on the
    // result.
    return hardware != nullptr && hardware->GetSensor() != nullptr ? hardware : nullptr;
}

// The unit a format gives a column: the datasheet's defaults for a sensor
// column, the unit group's otherwise; any other format keeps the unit.
UnitWithName ResolveUnitForFormat(const QUuid& euid, int unit, int format)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // A missing repository, a null EUID and a column without a sensor record all end in a null
    // pointer here, and so take the unit-group branch below instead of failing.
    Drosk::IMeasurement* hardware = repository != nullptr && !euid.isNull()
                                        ? HardwareMeasurementWithSensor(repository->GetSensorMeasurement(euid))
                                        : nullptr;
    UnitWithName resolved;
    if (hardware != nullptr)
        ZUnitsDatabase::ResolveDisplayUnit(hardware->GetSensor()->GetId(), hardware->GetId(), unit, format, resolved);
    else
        ZUnitsDatabase::ResolveGroupUnit(unit, format, resolved);
    // Whatever name the resolver left is replaced, so the name always belongs to the unit finally
    // chosen and comes from the same source as the names in GetUnitFamilyInfo.
    resolved.name = ZHWResourceInfo::Instance().GetUnitName(resolved.unit);
    return resolved;
}

JsonObject UnitJson(const UnitWithName& unit)
{
    JsonObject out;
    BuildUnitJson(out, unit.unit, unit.name);
    return out;
}

// The names object of a column in a unit; false, writing nothing, for an
// unknown EUID.
bool BuildMeasurementAndUnitName(JsonObject& out, const QUuid& euid, int unit)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The repository is asked only for a non-null EUID; every other case joins the unknown-column
    // path, where out stays as the caller passed it.
    ZData::IDataSource* source = repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    if (source == nullptr)
        return false;
    out["measurementName"] = HandlerParams::Utf8(GetDataSourceDisplayName(*source, false));
    out["shortMeasName"] = HandlerParams::Utf8(GetDataSourceShortDisplayName(*source, false));
    out["unitName"] = HandlerParams::Utf8(GetUnitDisplayName(*source, unit));
    // The requested unit is echoed unchanged, so the page can match the names to the unit it asked
    // about.
    out["unitType"] = unit;
    return true;
}

// The EUIDs and units of two page arrays of equal length; nothing when an
// element has the wrong kind or the lengths differ.
struct EuidUnitPairs {
    QList<QUuid> euids;
    QList<int> units;
};

std::optional<EuidUnitPairs> ReadEuidUnitPairs(const JsonArray& euidTexts, const JsonArray& unitNumbers)
{
    // The units are read first because one bad element there refuses the whole request, before any
    // pair is built.
    std::optional<QList<int>> units = HandlerParams::IntegerList(unitNumbers);
    if (!units || euidTexts.size() != unitNumbers.size())
        return std::nullopt;
    EuidUnitPairs pairs;
    // A text that is not a string becomes a null EUID and keeps its place, so later pairs do not
    // shift. The callers then treat it as an unknown column: a group unit in one list, placeholder
    // names in the other.
    for (const JsonValue& text : euidTexts)
        pairs.euids.append(text.IsString() ? HandlerParams::ParseEuid(text.AsString()) : QUuid());
    pairs.units = std::move(*units);
    return pairs;
}

}  // namespace

// Answers a column's default display limits in the requested unit. Missing parameters or no
// repository leave the reply untouched, while an EUID that finds no column gets an empty object,
// so the page can tell the two apart.
void DataEngineHandler::GetMeasurementDisplayRange(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<int> unit = HandlerParams::Integer(params, "unitType");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (euidText == nullptr || !unit || repository == nullptr)
        return;
    const QUuid euid = HandlerParams::ParseEuid(*euidText);
    ZData::IDataSource* source = euid.isNull() ? nullptr : repository->GetDataSource(euid);
    if (source == nullptr) {
        reply.result = JsonObject();
        return;
    }
    double minimum = source->GetDefaultMinimumDisplayValue();
    double maximum = source->GetDefaultMaximumDisplayValue();
    const int baseUnit = source->GetBaseUnit();
    // Another group keeps the base-unit values: there is no conversion.
    if (*unit != baseUnit && ZUnitsDatabase::AreUnitsInSameGroup(*unit, baseUnit)) {
        ZUnitConverter converter;
        // Both units must be set before the first conversion, as the converter goes from the base
        // unit to the converter unit. The default limits are taken to be in the column's base
        // unit.
        converter.SetBaseUnit(baseUnit);
        converter.SetConverterUnit(*unit);
        // ConvertFromBaseUnit changes its argument in place, so each limit is wrapped in a value
        // of its own and read back afterwards.
        ZDataValue low(minimum);
        ZDataValue high(maximum);
        converter.ConvertFromBaseUnit(low);
        converter.ConvertFromBaseUnit(high);
        minimum = low.ToDouble();
        maximum = high.ToDouble();
    }
    reply.result = JsonObject{{"displayRangeMin", minimum}, {"displayRangeMax", maximum}};
}

// Lists the units that share the group of the given one by probing a fixed range of ids from the
// start of the group. For unit 0x0105 the range is 0x0100 up to and including 0x0113, which is 20
// ids; a unit with a higher low byte would not be listed.
void DataEngineHandler::GetUnitFamilyInfo(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> unit = HandlerParams::Integer(params, "unitType");
    if (!unit)
        return;
    JsonArray units;
    const int first = *unit & kUnitGroupMask;
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    for (int id = first; id < first + kUnitsScannedPerGroup; ++id) {
        // An id counts as a real unit only when its conversion record carries the same id. Gaps in
        // the range are skipped rather than ending the scan, so units after a gap are still found.
        if (ZUnitsDatabase::GetUnitConversion(id).unit != id)
            continue;
        JsonObject entry;
        BuildUnitJson(entry, id, resources.GetUnitName(id));
        units.emplace_back(std::move(entry));
    }
    reply.result = std::move(units);
}

// Answers the unit and name that a format gives one column. An unknown EUID is no error: the unit
// is then resolved from its unit group alone.
void DataEngineHandler::GetUnitFormatInfo(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<int> unit = HandlerParams::Integer(params, "unitType");
    const std::optional<int> format = HandlerParams::Integer(params, "unitFormat");
    if (euidText == nullptr || !unit || !format)
        return;
    reply.result = UnitJson(ResolveUnitForFormat(HandlerParams::ParseEuid(*euidText), *unit, *format));
}

// The list form of GetUnitFormatInfo: one format is applied to every pair, and the answers keep
// the order of the request. Arrays that do not pair up give an empty list instead of no reply.
void DataEngineHandler::GetUnitFormatInfoList(const JsonObject& params, JSONRPCResponse& reply)
{
    const JsonArray* euids = HandlerParams::Array(params, "measurementEUID");
    const JsonArray* units = HandlerParams::Array(params, "unitType");
    const std::optional<int> format = HandlerParams::Integer(params, "unitFormat");
    if (euids == nullptr || units == nullptr || !format)
        return;
    JsonArray out;
    if (const std::optional<EuidUnitPairs> pairs = ReadEuidUnitPairs(*euids, *units)) {
        for (int index = 0; index < pairs->euids.size(); ++index)
            out.emplace_back(UnitJson(ResolveUnitForFormat(pairs->euids[index], pairs->units[index], *format)));
    }
    reply.result = std::move(out);
}

// Gives every sensor column in the repository the default unit of a format, then stores the format
// as the default unit system. Columns without a sensor record keep the default unit they have.
void DataEngineHandler::SetDefaultUnitsByUnitFormat(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::optional<int> format = HandlerParams::Integer(params, "unitFormat");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!format || repository == nullptr)
        return;
    ZDataSummaryDefinition definition;
    definition.AddChild(kSensorUnitsGroupKind)->AddChild(ZDataSummaryDefinition::DataSourceKind);
    ZDataSummary summary;
    repository->ConstructDataSummary(&summary, &definition, 2, 1, -1, -1, {});
    for (int group = 0; group < summary.GetChildCount(); ++group) {
        const ZDataSummary& entries = *summary.GetChildSummary(group);
        for (int index = 0; index < entries.GetChildCount(); ++index) {
            ZData::IDataSource* source = entries.GetChildSummary(index)->GetDataSource();
            Drosk::IMeasurement* hardware = HardwareMeasurementWithSensor(source);
            if (hardware == nullptr)
                continue;
            const int sensorId = hardware->GetSensor()->GetId();
            // The lookup starts from the base unit and not from the current default, so switching
            // between formats does not build on an earlier choice. A format that is neither metric
            // nor US sets the base unit itself.
            int unit = source->GetBaseUnit();
            if (*format == kMetricFormat)
                unit = ZUnitsDatabase::LookupDefaultUnit(sensorId, hardware->GetId(), unit);
            else if (*format == kUsFormat)
                unit = ZUnitsDatabase::LookupUSDefaultUnit(sensorId, hardware->GetId(), unit);
            source->SetDefaultUnit(unit);
        }
    }
    // Done once after all columns, and also when the summary held none, so the stored system
    // follows the request even without sensors.
    repository->SetDefaultUnitSystem(*format);
    reply.result = true;
}

void DataEngineHandler::GetMeasurementAndUnitName(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const std::optional<int> unit = HandlerParams::Integer(params, "unitType");
    if (euidText == nullptr || !unit || ZData::IRepository::Instance() == nullptr)
        return;
    JsonObject names;
    // The result is ignored on purpose: for an unknown EUID nothing is written to names, and the
    // reply becomes an empty object.
    BuildMeasurementAndUnitName(names, HandlerParams::ParseEuid(*euidText), *unit);
    reply.result = std::move(names);
}

// The list form of GetMeasurementAndUnitName. Where the single form answers an empty object for an
// unknown column, this one puts in a placeholder.
void DataEngineHandler::GetMeasurementAndUnitNameList(const JsonObject& params, JSONRPCResponse& reply)
{
    const JsonArray* euids = HandlerParams::Array(params, "measurementEUID");
    const JsonArray* units = HandlerParams::Array(params, "unitType");
    if (euids == nullptr || units == nullptr || ZData::IRepository::Instance() == nullptr)
        return;
    JsonArray out;
    if (const std::optional<EuidUnitPairs> pairs = ReadEuidUnitPairs(*euids, *units)) {
        for (int index = 0; index < pairs->euids.size(); ++index) {
            JsonObject names;
            // The placeholder keeps the answer at one object per pair, so the page can match
            // results to its request by index. It has empty names and unit 0, and no
            // shortMeasName.
            if (!BuildMeasurementAndUnitName(names, pairs->euids[index], pairs->units[index]))
                names = JsonObject{{"measurementName", ""}, {"unitName", ""}, {"unitType", 0}};
            out.emplace_back(std::move(names));
        }
    }
    reply.result = std::move(out);
}
