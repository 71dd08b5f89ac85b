// The measurement-properties methods of the data-engine handler.
#include "app/engine/handler/DataEngineHandler.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "core/support/ColorValue.h"
#include "core/text/ZNumberFormatter.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZHWResourceInfo.h"

namespace {

// The default range GetMeasurementProperties reports for a column without a hardware measurement.
constexpr double kPlainRangeMinimum = -10.0;
constexpr double kPlainRangeMaximum = 10.0;
// Upper ends of the codes ApplyNumberFormat accepts, each counted from 0 and included.
constexpr int kHighestOutputMode = 5;
constexpr int kHighestExponentFormat = 3;
constexpr int kHighestNegativeNumberStyle = 4;
constexpr int kHighestRangeValidationAction = 3;
// Passed with both kinds of generic type change made here.
constexpr int kPropertiesChangeReason = 0;

ZData::IDataSource* SourceOfParam(const std::string& euidText)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid euid = HandlerParams::ParseEuid(euidText);
    // Null has three causes the callers cannot tell apart: no repository, a text that gives the
    // null EUID, or an EUID the repository does not know. SetMeasurementProperties tests the
    // repository itself beforehand because it answers that case differently.
    return repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
}

ZData::IUserEnteredDataMeasurement* AsUserEnteredMeasurement(ZData::IDataSource& source)
{
    // The type code is checked before the cast, and either one failing gives null; callers then
    // leave out the settings that belong to user-entered columns.
    return source.GetDataSourceType() == ZDataSourceType::UserEnteredData
               ? dynamic_cast<ZData::IUserEnteredDataMeasurement*>(&source)
               : nullptr;
}

Drosk::IMeasurement* HardwareMeasurementOf(ZData::IDataSource& source)
{
    // A column of another type and a sensor column without hardware both end in null, for which
    // GetMeasurementProperties puts in its plain range and an accuracy of 0.
    auto* sensorColumn = source.GetDataSourceType() == ZDataSourceType::SensorMeasurement
                             ? dynamic_cast<ZData::ISensorMeasurement*>(&source)
                             : nullptr;
    return sensorColumn != nullptr ? sensorColumn->GetHardwareMeasurement() : nullptr;
}

void AppendNumberFormatKeys(JsonObject& out, const ZNumberFormatter& formatter)
{
    // The formatter fills these through references, so they are read only after both calls.
    double zeroLower = 0.0;
    double zeroUpper = 0.0;
    formatter.GetZLWindow(zeroLower, zeroUpper);
    bool validate = false;
    int32_t action = 0;
    formatter.GetRangeValidation(validate, action);
    // Fifteen keys are added to whatever the object already holds. ReadRequiredProperties asks for
    // the same fifteen names, so a key renamed in one place must be renamed in the other, or the
    // page's own properties are refused when it sends them back.
    out["numericOutputFormatMode"] = formatter.GetOutputFormatMode();
    out["significantFiguresDigitsCount"] = formatter.GetSignificantFigures();
    out["fixedPrecisionDigitsCount"] = formatter.GetFixedDecimals();
    out["scientificNotationDigitsCount"] = formatter.GetScientificDigits();
    out["engineeringNotationDigitsCount"] = formatter.GetEngineeringDigits();
    out["allowTransitionToScientificNotation"] = formatter.IsSNThresholdAllowed();
    out["lowerScientificNotationExponentTransitionThreshold"] = formatter.GetSNLowerExponent();
    out["upperScientificNotationExponentTransitionThreshold"] = formatter.GetSNUpperExponent();
    out["exponentFormat"] = formatter.GetExponentFormat();
    out["negativeNumberLocaleSettings"] = formatter.GetNegativeNumberStyle();
    out["allowZeroThresholdDetection"] = formatter.IsZLThresholdAllowed();
    out["lowerZeroDetectionThreshold"] = zeroLower;
    out["upperZeroDetectionThreshold"] = zeroUpper;
    out["performRangeValidation"] = validate;
    out["rangeValidationAction"] = action;
}

// Every required key of the page's properties, read before anything is
// applied: a missing key, another kind or an integer that does not fit
// refuses the whole object.
struct RequiredProperties {
    // The order of the fields matters: ReadRequiredProperties fills them by position. Swapping two
    // neighbours of the same type still compiles but exchanges their values.
    double displayMinimum;
    double displayMaximum;
    double accuracy;
    // Codes arrive here as the page sent them; their ranges are tested later, in
    // ApplyNumberFormat.
    int outputMode;
    int significantFigures;
    int fixedDecimals;
    int scientificDigits;
    int engineeringDigits;
    bool scientificSwitch;
    int scientificLower;
    int scientificUpper;
    int exponentFormat;
    int negativeStyle;
    bool zeroWindow;
    double zeroLower;
    double zeroUpper;
    bool rangeValidation;
    int rangeValidationAction;
};

std::optional<RequiredProperties> ReadRequiredProperties(const JsonObject& p)
{
    using HandlerParams::Flag;
    using HandlerParams::Integer;
    using HandlerParams::Number;
    // The eighteen keys are the two display limits, the accuracy and the fifteen number-format
    // keys. All are read before the test below, and nothing is changed on the way.
    const auto displayMinimum = Number(p, "displayRangeMinimum");
    const auto displayMaximum = Number(p, "displayRangeMaximum");
    const auto accuracy = Number(p, "accuracy");
    const auto outputMode = Integer(p, "numericOutputFormatMode");
    const auto significant = Integer(p, "significantFiguresDigitsCount");
    const auto fixed = Integer(p, "fixedPrecisionDigitsCount");
    const auto scientific = Integer(p, "scientificNotationDigitsCount");
    const auto engineering = Integer(p, "engineeringNotationDigitsCount");
    const auto scientificSwitch = Flag(p, "allowTransitionToScientificNotation");
    const auto scientificLower = Integer(p, "lowerScientificNotationExponentTransitionThreshold");
    const auto scientificUpper = Integer(p, "upperScientificNotationExponentTransitionThreshold");
    const auto exponentFormat = Integer(p, "exponentFormat");
    const auto negativeStyle = Integer(p, "negativeNumberLocaleSettings");
    const auto zeroWindow = Flag(p, "allowZeroThresholdDetection");
    const auto zeroLower = Number(p, "lowerZeroDetectionThreshold");
    const auto zeroUpper = Number(p, "upperZeroDetectionThreshold");
    const auto rangeValidation = Flag(p, "performRangeValidation");
    const auto action = Integer(p, "rangeValidationAction");
    // The test asks whether each value is present, not what it is, so a flag of false and a count
    // of 0 both pass.
    if (!displayMinimum || !displayMaximum || !accuracy || !outputMode || !significant || !fixed || !scientific ||
        !engineering || !scientificSwitch || !scientificLower || !scientificUpper || !exponentFormat ||
        !negativeStyle || !zeroWindow || !zeroLower || !zeroUpper || !rangeValidation || !action)
        return std::nullopt;
    // Positional, in the field order of the struct; a new field needs its value at the same place
    // here.
    return RequiredProperties{*displayMinimum, *displayMaximum, *accuracy,       *outputMode,     *significant,
                              *fixed,          *scientific,     *engineering,    *scientificSwitch, *scientificLower,
                              *scientificUpper, *exponentFormat, *negativeStyle, *zeroWindow,     *zeroLower,
                              *zeroUpper,      *rangeValidation, *action};
}

// Settings outside their codes keep what the formatter had.
ZNumberFormatter ApplyNumberFormat(ZNumberFormatter formatter, const RequiredProperties& p)
{
    // Mode 5 is set, while 6 or -1 leaves the mode alone and the remaining settings still apply. A
    // code out of range therefore does not refuse the object as a missing key does.
    if (p.outputMode >= 0 && p.outputMode <= kHighestOutputMode)
        formatter.SetOutputFormatMode(p.outputMode);
    formatter.SetSignificantFigures(p.significantFigures);
    formatter.SetFixedDecimals(p.fixedDecimals);
    formatter.SetScientificDigits(p.scientificDigits);
    formatter.SetEngineeringDigits(p.engineeringDigits);
    formatter.SetSNThresholdAllowed(p.scientificSwitch);
    formatter.SetSNLowerExponent(p.scientificLower);
    formatter.SetSNUpperExponent(p.scientificUpper);
    if (p.exponentFormat >= 0 && p.exponentFormat <= kHighestExponentFormat)
        formatter.SetExponentFormat(p.exponentFormat);
    if (p.negativeStyle >= 0 && p.negativeStyle <= kHighestNegativeNumberStyle)
        formatter.SetNegativeNumberStyle(p.negativeStyle);
    formatter.SetZLThresholdAllowed(p.zeroWindow);
    formatter.SetZLLowerValue(p.zeroLower);
    formatter.SetZLUpperValue(p.zeroUpper);
    // With action 4 and validation true, the one-argument form passes on the switch alone; with
    // action 3 both are set.
    if (p.rangeValidationAction < 0 || p.rangeValidationAction > kHighestRangeValidationAction)
        formatter.SetRangeValidation(p.rangeValidation);
    else
        formatter.SetRangeValidation(p.rangeValidation, p.rangeValidationAction);
    // The formatter came in by value, so the result has no effect until the caller hands it to the
    // source.
    return formatter;
}

// The generic type a known tag gives, with the base unit the page's default
// unit asks for; a tag the registry does not translate takes the page's
// custom type.
void ApplyGenericType(ZData::IDataSource& source, const JsonObject& p, int unit)
{
    // Without a tag the generic type stays as it is, and the default unit the caller has set
    // stands.
    const std::optional<QString> tag = HandlerParams::QText(p, "genericMeasurementName");
    if (!tag)
        return;
    ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    const QMap<QString, QString>& strings = resources.GetGenericMeasurementStrings();
    const auto translated = strings.constFind(*tag);
    if (translated == strings.cend()) {
        const std::optional<QString> unitText = HandlerParams::QText(p, "unitName");
        const std::optional<int> customType = HandlerParams::Integer(p, "GenericMeasType");
        // The custom type needs both its unit text and its type number, and the source's consent.
        // If one is lacking, nothing changes and no error is reported. The unit can be -1 here,
        // when the page sent no default unit.
        if (unitText && customType && source.CanChangeGenericType(*customType, unit, false))
            source.SetCustomGenericType(*customType, *unitText, kPropertiesChangeReason);
        return;
    }
    const QMap<QString, ZHWResourceInfo::GenericMeasurementUnit>& units = resources.GetGenericMeasurementUnits();
    // Two look-ups in a row: the tag gives the translated name, and that name, not the tag, is the
    // key of the unit table.
    const auto found = units.constFind(translated.value());
    if (found == units.cend())
        return;
    const int genericType = found->genericMeasurement;
    const int defaultUnit = found->unit;
    // Say the tag gives unit 20. With no page unit (-1) or with 20, the base unit is 20. With page
    // unit 21 and a new generic type, it becomes 21. With 21 and the type the source already has,
    // it stays 20, and 21 is set only as the default unit below.
    const bool keepsTagUnit = source.GetGenericType() == genericType || unit == -1 || unit == defaultUnit;
    const int baseUnit = keepsTagUnit ? defaultUnit : unit;
    // A refusal skips the default unit below as well.
    if (!source.CanChangeGenericType(genericType, baseUnit, true))
        return;
    source.SetGenericTypeAndBaseUnit(genericType, baseUnit, true, kPropertiesChangeReason);
    // The caller has set this unit once already, under the previous type; it is set again now that
    // the type and base unit are in place.
    if (unit != -1 && unit != defaultUnit)
        source.SetDefaultUnit(unit);
}

}  // namespace

void DataEngineHandler::GetMeasurementProperties(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    ZData::IDataSource* source = euidText != nullptr ? SourceOfParam(*euidText) : nullptr;
    // The reply is left untouched, with no result set, when the key is missing or no source is
    // found.
    if (source == nullptr)
        return;
    JsonObject result;
    // Must run first, since it replaces the whole object and would drop keys added earlier. The
    // runs are not counted for this reply: measurementHasRuns goes out as false. A missing
    // separateQualifier counts as false, which keeps the channel text in the names.
    BuildMeasurementJson(result, *source, false, HandlerParams::Flag(params, "separateQualifier").value_or(false));
    const Drosk::IMeasurement* hardware = HardwareMeasurementOf(*source);
    // The hardware gives the default range, while the display range below comes from the source,
    // so the two can differ.
    result["defaultRangeMinimum"] = hardware != nullptr ? hardware->GetMinimum() : kPlainRangeMinimum;
    result["defaultRangeMaximum"] = hardware != nullptr ? hardware->GetMaximum() : kPlainRangeMaximum;
    result["displayRangeMinimum"] = source->GetDefaultMinimumDisplayValue();
    result["displayRangeMaximum"] = source->GetDefaultMaximumDisplayValue();
    result["accuracy"] = hardware != nullptr ? hardware->GetAccuracy() : 0.0;
    AppendNumberFormatKeys(result, source->GetNumberFormatter());
    if (const ZData::IUserEnteredDataMeasurement* userEntered = AsUserEnteredMeasurement(*source)) {
        // The page's flag is the opposite of the library's: data sets that follow the deletion of
        // runs are not protected, so true becomes false. SetMeasurementProperties inverts it again
        // on the way back.
        result["protectDataFromRunDeletion"] = !userEntered->GetDataSetDeletionFollowsRuns();
        result["getNewSetGetsPriorSetDataBool"] = userEntered->GetNewDataSetCopiesPriorDataSet();
    }
    result["UsePreferredColor"] = source->GetUsePreferredColor();
    result["PreferredColor"] = HandlerParams::Utf8(ColorToHexString(source->GetPreferredColor()));
    reply.result = std::move(result);
}

void DataEngineHandler::SetMeasurementProperties(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    const JsonObject::const_iterator properties = params.find("measurementProperties");
    // Without a repository the reply stays as it was, which differs from the false given for bad
    // parameters below.
    if (ZData::IRepository::Instance() == nullptr)
        return;
    // The end test must stand before the iterator is used; the order of the conditions ensures it.
    if (euidText == nullptr || properties == params.end() || !properties->second.IsObject()) {
        reply.result = false;
        return;
    }
    const JsonObject& p = properties->second.AsObject();
    ZData::IDataSource* source = SourceOfParam(*euidText);
    // A measurement that is not found is answered with true, though nothing was changed; false is
    // kept for parameters that cannot be used.
    if (source == nullptr) {
        reply.result = true;
        return;
    }
    // Read in full before the first setter, so a refused object leaves the source exactly as it
    // was.
    const std::optional<RequiredProperties> required = ReadRequiredProperties(p);
    if (!required) {
        reply.result = false;
        return;
    }
    // From here on keys are optional: one that is absent or of another kind leaves its setting
    // alone and does not turn the reply to false.
    if (const std::optional<QString> name = HandlerParams::QText(p, "measurementName"))
        source->SetLongName(*name);
    const std::optional<int> unit = HandlerParams::Integer(p, "defaultUnitId");
    if (unit)
        source->SetDefaultUnit(*unit);
    // -1 tells ApplyGenericType that the page named no unit.
    ApplyGenericType(*source, p, unit.value_or(-1));
    source->SetDefaultMinimumDisplayValue(required->displayMinimum);
    source->SetDefaultMaximumDisplayValue(required->displayMaximum);
    source->SetDefaultAccuracy(required->accuracy);
    // The formatter is fetched only now, after the unit and type changes, so settings the page's
    // codes do not replace come from the source's present state and not from an earlier one.
    source->SetNumberFormatter(ApplyNumberFormat(source->GetNumberFormatter(), *required));
    if (ZData::IUserEnteredDataMeasurement* userEntered = AsUserEnteredMeasurement(*source)) {
        // The optional holds the flag itself: a present false is applied as well, and makes the
        // data sets follow the deletion of runs.
        if (const std::optional<bool> protect = HandlerParams::Flag(p, "protectDataFromRunDeletion"))
            userEntered->SetDataSetDeletionFollowsRuns(!*protect);
        if (const std::optional<bool> prior = HandlerParams::Flag(p, "getNewSetGetsPriorSetDataBool"))
            userEntered->SetNewDataSetCopiesPriorDataSet(*prior);
    }
    // The switch and the colour are independent; a page can send either one without the other.
    if (const std::optional<bool> usePreferred = HandlerParams::Flag(p, "UsePreferredColor"))
        source->SetUsePreferredColor(*usePreferred);
    if (const std::optional<QString> color = HandlerParams::QText(p, "PreferredColor"))
        source->SetPreferredColor(ColorFromHexString(*color));
    reply.result = true;
}

void DataEngineHandler::GetMeasurementNumberFormatter(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    if (euidText == nullptr || ZData::IRepository::Instance() == nullptr)
        return;
    JsonObject result;
    // An unknown measurement is answered with an empty object, whereas a missing key or repository
    // sets no result at all.
    if (ZData::IDataSource* source = SourceOfParam(*euidText))
        AppendNumberFormatKeys(result, source->GetNumberFormatter());
    reply.result = std::move(result);
}

void DataEngineHandler::GetMeasurementSamplePeriod(const JsonObject& params, JSONRPCResponse& reply)
{
    const std::string* euidText = HandlerParams::Text(params, "measurementEUID");
    if (euidText == nullptr || ZData::IRepository::Instance() == nullptr)
        return;
    // A text that gives the null EUID is passed on as it is; the builder answers it with a period
    // of 0, so past the guard above a result is set in every case.
    SetSamplePeriodResult(HandlerParams::ParseEuid(*euidText), reply);
}
