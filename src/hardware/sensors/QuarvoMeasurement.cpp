/*
 * Describes one measurement of a sensor and stands between the macro that computes its values and
 * the listeners that receive them. LoadFromDatasheet fills the description from a datasheet
 * element and creates the owned macro, whose delivery buffer then points back at this object.
 * Samples come in through DeliverSamples, are checked against the warning limits, pass the
 * visibility and suppression gates and go out as events. Values set by the user take the other
 * direction, from SetCurrentValue into the macro and, for certain sensor ids, on to the hardware.
 * Suppression is one flag shared by every measurement in the process, so ResetForRun on any of
 * them sets it for all.
 */
#include "hardware/sensors/QuarvoMeasurement.h"

#include "core/support/ZExperimentUIDManager.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/datasheets/BinaryDatasheet.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/SensorCalibrationBlock.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerRecord.h"
#include "platform/keyboard/IKeyboardState.h"

#include <QtCore/QtEndian>
#include <QtXml/QDomElement>

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// Copied from the manager's setting when a run starts; read by every
// delivery on the threads that process samples.
std::atomic<bool> g_deliverySuppressed{false};

// SetGenericType stores its text for this type alone, and GetGenericTypeName then shows that text
// instead of a looked-up name.
constexpr int CustomGenericType = 1000;
// Unit id that SetCustomUnit stores, with the unit's wording kept beside it in m_customUnitText.
constexpr int CustomUnit = 0x8000;
// A spectrum's independent variable: the generic wavelength measurement.
constexpr int WavelengthGenericType = 91;
// First byte of a five-byte write; the other four carry the value as a little-endian single.
constexpr quint8 WriteStoredValueCommand = 51;
// Sent as one byte by itself, after which four bytes are read back in the same little-endian
// single form.
constexpr quint8 ReadStoredValueCommand = 54;
// These two must match ConstantTypeOf, which answers the position in its name table plus one:
// "TDSConst" at index 4 gives 5, "Salinity" at index 5 gives 6.
constexpr int TdsConstantType = 5;
constexpr int SalinityConstantType = 6;

// Datasheet attributes read as the measurement element writes them: an
// unreadable integer or number counts as 0.
int MeasurementAttributeInt(const QDomElement& element, const QString& name)
{
    // Base 10 is fixed, so "0x10" is unreadable and counts as 0, just like a missing attribute.
    return element.attribute(name).toInt(nullptr, 10);
}
bool MeasurementAttributeFlag(const QDomElement& element, const QString& name)
{
    return MeasurementAttributeInt(element, name) != 0;
}
double MeasurementAttributeNumber(const QDomElement& element, const QString& name, const QString& fallback = {})
{
    // The fallback stands in for a missing attribute only; one that is present but empty or
    // unreadable still gives 0. The decimal separator is a point whatever the user's locale.
    return element.attribute(name, fallback).toDouble();
}

// The answer is the name's position in the table plus one, so reordering the names changes the
// meaning of every stored constant type. Matching is case-sensitive, and 0 means the text names no
// known constant.
int ConstantTypeOf(const QString& text)
{
    static const char* const names[] = {"SpeedOfSound", "Declination", "RMSLinear", "RMSResolution", "TDSConst",
                                        "Salinity"};
    for (int i = 0; i < 6; ++i) {
        if (text == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

// The translation of a tag; an untranslated one ("?" first) gives way to
// the element's own text when the sensor element names one.
QString TranslatedOrOwnName(const ZHWResourceInfo& resources, const QDomElement& element, const QString& tagAttribute,
                            const QString& nameAttribute)
{
    const QString translated = resources.TranslateMeasurementName(element.attribute(tagAttribute));
    const bool untranslated = translated.isEmpty() || translated.startsWith(QLatin1Char('?'));
    // The test looks at the parent element but the text comes from the element itself, so the
    // result may be empty. LoadFromDatasheet covers that for the short name by copying the full
    // name.
    if (untranslated && !element.parentNode().toElement().attribute(nameAttribute).isEmpty())
        return element.attribute(nameAttribute);
    return translated;
}

// Stored sensor values and constants are only reached through the sensor's
// first channel.
QuarvoInterface* InterfaceWithChannel(const QuarvoSensor& sensor)
{
    // A non-null answer also proves that the sensor has a channel, which is why callers go on to
    // use GetChannels().front() without another test.
    return sensor.GetChannels().empty() ? nullptr : sensor.GetQuarvoInterface();
}

// Sensor and constant type must match as a pair: sensor 2049 qualifies with the salinity type but
// not with the TDS type.
bool KeepsConstantOnSensor(int sensorId, int constantType)
{
    return ((sensorId == 2033 || sensorId == 2090) && constantType == TdsConstantType) ||
           (sensorId == 2049 && constantType == SalinityConstantType);
}

// For these sensors the value in the sensor's memory is the one that counts: SetCurrentValue
// writes it there and GetCurrentValue reads it back on each call instead of asking the macro.
bool StoresValueInSensorMemory(int sensorId)
{
    return sensorId == 236 || sensorId == 267;
}

}  // namespace

// The id given here lasts until LoadFromDatasheet replaces it with the element's ID; the unique id
// is left alone by loading.
QuarvoMeasurement::QuarvoMeasurement(int id) : m_id(id), m_uuid(ZExperimentUIDManager::Instance().CreateUID()) {}

// Defaulted here, where the macro's type is complete, because deleting the owned macro needs its
// full definition.
QuarvoMeasurement::~QuarvoMeasurement() = default;

// The order of the steps matters. The macro is created before anything configures it, the ordinal
// is read before the names are completed, and the override of the internal flag comes before the
// units are chosen. Unreadable attributes fall back to defaults and do not make the load fail.
bool QuarvoMeasurement::LoadFromDatasheet(const QDomElement& element, const ZDatasheetDatabase& database,
                                          const MeasurementMacroServices& services, QuarvoTriggerState* triggerState)
{
    const ZHWResourceInfo& resources = database.Resources();
    // Kept as a plain pointer for OwnDatasheetElement, so the database must outlive this
    // measurement.
    m_datasheets = &database;
    m_id = MeasurementAttributeInt(element, QStringLiteral("ID"));
    m_name = TranslatedOrOwnName(resources, element, QStringLiteral("NameTag"), QStringLiteral("Name"));
    m_shortName = TranslatedOrOwnName(resources, element, QStringLiteral("ShortNameTag"), QStringLiteral("ShortName"));
    // Copied while the name still holds its placeholder; the replacement further down then
    // completes both.
    if (m_shortName.isEmpty())
        m_shortName = m_name;
    if (!element.attribute(QStringLiteral("SymbolTag")).isEmpty())
        m_symbol = resources.TranslateSymbol(element.attribute(QStringLiteral("SymbolTag")));
    m_description = resources.TranslateDescription(element.attribute(QStringLiteral("Description")));
    // An element without an independent unit is measured against time in seconds.
    m_independentUnitType = database.FindUnitId(element.attribute(QStringLiteral("IndUnitType"), QStringLiteral("s")));
    m_unitType = database.FindUnitId(element.attribute(QStringLiteral("UnitType")));
    // The hasAttribute test keeps the member's initial value when the attribute is missing. Flags
    // read without it become false in that case.
    if (element.hasAttribute(QStringLiteral("IsISE")))
        m_isISE = MeasurementAttributeFlag(element, QStringLiteral("IsISE"));
    if (element.hasAttribute(QStringLiteral("IsDefaultMeas")))
        m_isDefault = MeasurementAttributeFlag(element, QStringLiteral("IsDefaultMeas"));
    if (element.hasAttribute(QStringLiteral("IsPreferredMeas")))
        m_isPreferred = MeasurementAttributeFlag(element, QStringLiteral("IsPreferredMeas"));
    // Either attribute makes the measurement internal, and DeliverSamples passes on no samples of
    // an internal one.
    m_internal = MeasurementAttributeFlag(element, QStringLiteral("Internal")) ||
                 MeasurementAttributeFlag(element, QStringLiteral("InternalUnit"));
    m_visible = MeasurementAttributeFlag(element, QStringLiteral("Visible"));
    // The developer's way to see every measurement of a sensor.
    const Platform::IKeyboardState& keyboard = Platform::CurrentKeyboard();
    // The keys are looked at once, while loading, so holding them later changes nothing. Clearing
    // the internal flag here also makes the compatible units below load.
    if (keyboard.IsShiftHeld() && keyboard.IsControlHeld()) {
        m_internal = false;
        m_visible = true;
    }
    m_hidden = MeasurementAttributeFlag(element, QStringLiteral("Hidden"));
    m_isPhotogateSpacing = MeasurementAttributeFlag(element, QStringLiteral("IsPhotogateSpacing"));
    m_storeValueOnSensor = MeasurementAttributeFlag(element, QStringLiteral("StoreValueOnSensor"));
    m_offsetZero = MeasurementAttributeFlag(element, QStringLiteral("OffsetZero"));
    m_ordinal = MeasurementAttributeInt(element, QStringLiteral("Ordinal"));

    // SetMacro also connects the delivery buffer to this measurement. The lines that follow use
    // the macro without a test, so the factory has to answer one.
    SetMacro(CreateMeasurementMacro(element, this, services));
    m_macro->GetDeliveryBuffer().SetTriggerState(triggerState);
    m_macro->SetSignChangeAllowed(MeasurementAttributeFlag(element, QStringLiteral("CanChangeSign")));
    // Gain 1 and offset 0 leave the values as they are, but SetZeroOffset hands an offset on only
    // when a linear calibration exists.
    if (m_offsetZero)
        m_macro->SetLinearCalibration(1.0, 0.0);
    // The text is a kind with an optional argument: "Polynomial:2" creates a polynomial set from
    // 2. A bare "Polynomial" has one part and sets no calibration, while "Ysi" and "Constant" need
    // no argument.
    const QStringList calibrationParts =
        element.attribute(QStringLiteral("UserCalType")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (calibrationParts.size() >= 2 && calibrationParts[0] == QLatin1String("Polynomial"))
        m_macro->SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(calibrationParts[1].toInt()));
    else if (!calibrationParts.isEmpty() && calibrationParts[0] == QLatin1String("Ysi"))
        m_ysiCalibration = true;
    else if (!calibrationParts.isEmpty() && calibrationParts[0] == QLatin1String("Constant"))
        m_constantCalibration = true;

    // Completes numbered names: with ordinal 2, "Position %1" becomes "Position 2". Texts without
    // the placeholder stay as they are.
    const QString ordinal = QString::number(m_ordinal);
    m_name.replace(QLatin1String("%1"), ordinal);
    m_shortName.replace(QLatin1String("%1"), ordinal);
    m_symbol.replace(QLatin1String("%1"), ordinal);

    // Internal measurements get no list of units to choose from, unless they are ISE measurements.
    if (!m_internal || m_isISE) {
        QList<int> units;
        database.GetCompatibleUnits(element.attribute(QStringLiteral("UnitType")),
                                    element.attribute(QStringLiteral("UnitGroup")), units, m_defaultUnit);
        m_compatibleUnits = QVector<int>(units.begin(), units.end());
    }
    // Read after GetCompatibleUnits, which is handed m_defaultUnit as well, so that a default
    // named by the element has the last word.
    if (element.hasAttribute(QStringLiteral("DefaultUnit")))
        m_defaultUnit = database.FindUnitId(element.attribute(QStringLiteral("DefaultUnit")));

    // One limit is enough to switch the check on. The missing side gets a bound of 1e50 in size,
    // which ordinary readings do not reach.
    m_hasWarningLimits =
        element.hasAttribute(QStringLiteral("WarningLimitMin")) || element.hasAttribute(QStringLiteral("WarningLimitMax"));
    m_warningLimitMin = MeasurementAttributeNumber(element, QStringLiteral("WarningLimitMin"), QStringLiteral("-1e+50"));
    m_warningLimitMax = MeasurementAttributeNumber(element, QStringLiteral("WarningLimitMax"), QStringLiteral("1e+50"));

    // The datasheet points survive a user calibration in p4..p7.
    if (dynamic_cast<QuarvoMacroSimpleCal*>(m_macro.get())) {
        for (int i = 0; i < 4; ++i)
            m_macro->SetParam(i + 4, m_macro->GetParam(i));
    }

    m_minimum = MeasurementAttributeNumber(element, QStringLiteral("Minimum"));
    m_maximum = MeasurementAttributeNumber(element, QStringLiteral("Maximum"));
    // Without typical bounds of its own, the measurement takes its full range as the typical one,
    // each side decided separately.
    m_typicalMinimum = element.hasAttribute(QStringLiteral("TypicalMin"))
                           ? MeasurementAttributeNumber(element, QStringLiteral("TypicalMin"))
                           : m_minimum;
    m_typicalMaximum = element.hasAttribute(QStringLiteral("TypicalMax"))
                           ? MeasurementAttributeNumber(element, QStringLiteral("TypicalMax"))
                           : m_maximum;

    const QString values = element.attribute(QStringLiteral("Values"));
    if (!values.isEmpty()) {
        // Labels and numbers alternate: "Low:1:High:10" gives the labels Low and High and the
        // values 1 and 10. Empty items are kept, because dropping one would shift each later item
        // to the wrong list.
        const QStringList items = values.split(QLatin1Char(':'));
        for (int i = 0; i < items.size(); ++i) {
            if (i % 2 == 0)
                m_valueLabels.append(resources.TranslateMeasurementName(items[i]));
            else
                m_values.append(items[i].toDouble());
        }
    }
    // The form is a measurement id, a bar, then one digit count per range: "3|0:1:2" follows
    // measurement 3 and uses 0, 1 or 2 digits for range index 0, 1 or 2. Text that does not split
    // into exactly two parts is ignored.
    const QString digitCounts = element.attribute(QStringLiteral("RangeSettingsDigitsCounts"));
    if (!digitCounts.isEmpty()) {
        const QStringList parts = digitCounts.split(QLatin1Char('|'));
        if (parts.size() == 2) {
            m_rangeMeasurementId = parts[0].toInt(nullptr, 10);
            for (const QString& count : parts[1].split(QLatin1Char(':')))
                m_rangeDigitCounts.append(count.toInt(nullptr, 10));
        }
    }

    m_hasCustom = MeasurementAttributeFlag(element, QStringLiteral("HasCustom"));
    if (m_hasCustom && element.hasAttribute(QStringLiteral("CustomNameTag")))
        m_customName = resources.TranslateMeasurementName(element.attribute(QStringLiteral("CustomNameTag")));
    m_isRange = MeasurementAttributeFlag(element, QStringLiteral("IsRange"));
    m_constantType = ConstantTypeOf(element.attribute(QStringLiteral("ConstType")));
    // A missing attribute gives 0, which SetCurrentValue and GetCurrentValue take as no calibrated
    // measurement, so a measurement with ID 0 cannot be named here.
    m_calibrationId = MeasurementAttributeInt(element, QStringLiteral("CalibrationID"));
    if (!element.attribute(QStringLiteral("OutputFormatMode")).isEmpty())
        m_outputFormatMode = MeasurementAttributeInt(element, QStringLiteral("OutputFormatMode"));
    if (!element.attribute(QStringLiteral("Precision")).isEmpty())
        m_precision = MeasurementAttributeInt(element, QStringLiteral("Precision"));
    m_accuracy = MeasurementAttributeNumber(element, QStringLiteral("Accuracy"));

    if (!element.attribute(QStringLiteral("MeasType")).isEmpty())
        m_genericType = database.FindGenericMeasurementId(element.attribute(QStringLiteral("MeasType")));
    if (!element.attribute(QStringLiteral("IndMeasType")).isEmpty())
        m_independentGenericType = database.FindGenericMeasurementId(element.attribute(QStringLiteral("IndMeasType")));

    // Base 0 lets the prefix choose the base, so "0xFF0000" and its decimal form 16711680 both
    // work. An unreadable color becomes kNoColor, yet the measurement still counts as having a
    // preferred color.
    if (element.hasAttribute(QStringLiteral("PreferredColor"))) {
        m_hasPreferredColor = true;
        bool read = false;
        const uint color = element.attribute(QStringLiteral("PreferredColor")).toUInt(&read, 0);
        m_preferredColor = read ? color : kNoColor;
    }
    if (element.hasAttribute(QStringLiteral("SupportsTrigger"))) {
        bool read = false;
        const uint supports = element.attribute(QStringLiteral("SupportsTrigger")).toUInt(&read, 0);
        m_supportsTrigger = read && supports != 0;
    }
    return true;
}

Drosk::IDataStreamProvider* QuarvoMeasurement::GetDataStreamProvider() const
{
    // This object is its own stream provider; the cast is needed because the getter is const while
    // the interface it answers is not.
    return const_cast<QuarvoMeasurement*>(this);
}

// Setting the same name again raises nothing. The new name is stored before the event, so handlers
// that ask for it see the new one; without a sensor or hardware the rename happens silently.
void QuarvoMeasurement::Rename(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    if (Drosk::IDrosk* hardware = m_sensor ? m_sensor->GetHardware() : nullptr) {
        Drosk::MeasurementEventArgs args(this);
        hardware->MeasurementSettingChanged.Raise(*hardware, args);
    }
}

QString QuarvoMeasurement::GetGenericTypeName() const
{
    return m_genericType == CustomGenericType ? m_customGenericTypeName
                                              : IHWResourceInfo::GenericMeasurementDisplayName(m_genericType);
}

QString QuarvoMeasurement::GetChannelIdName() const
{
    return m_sensor ? m_sensor->GetMeasurementChannelText(this) : QString();
}

bool QuarvoMeasurement::IsChannelQualified() const
{
    return m_sensor && m_sensor->IsMeasurementChannelFlagged(this);
}

// Answers 6 for a wavelength axis and 1 for every other independent type, including one that was
// not set.
int QuarvoMeasurement::GetIndependentVariableType() const
{
    return m_independentGenericType == WavelengthGenericType ? 6 : 1;
}

bool QuarvoMeasurement::IsLive() const
{
    return m_macro && m_macro->IsLive();
}

// Zero means there is no period: the sensor or macro is missing, or the macro is not live.
double QuarvoMeasurement::GetSamplePeriod() const
{
    if (!HasSensorAndMacro())
        return 0.0;
    // This sensor's period is one of its constants.
    if (m_sensor->GetId() == 23008 && m_id == 0) {
        // If the sensor lists no constants, the general rule below decides instead.
        const std::vector<Drosk::IMeasurement*> constants = m_sensor->GetConstantMeasurements();
        if (!constants.empty())
            return constants.front()->GetCurrentValue();
    }
    return m_macro->IsLive() ? m_sensor->GetSampleRate(true) : 0.0;
}

// A sensor start time other than zero rules out a live data set, and so does averaging. Without a
// macro nothing speaks against it and the answer is true.
bool QuarvoMeasurement::IsDataSetLive() const
{
    if (m_sensor && m_sensor->GetStartTime() != 0.0)
        return false;
    if (!m_macro)
        return true;
    return !m_macro->IsAveraging() && m_macro->IsDataSetLive();
}

double QuarvoMeasurement::GetSamplePeriodHundredth() const
{
    return m_sensor ? m_sensor->GetSampleRate(true) / 100.0 : 0.0;
}

bool QuarvoMeasurement::SetAveraging(int n)
{
    if (!m_macro)
        return false;
    m_macro->SetAveraging(n);
    return true;
}

// An offset the macro may hold is reported as 0 unless the datasheet declared the measurement
// zeroable with OffsetZero.
double QuarvoMeasurement::GetZeroOffset() const
{
    return m_macro && m_offsetZero ? m_macro->GetZeroOffset() : 0.0;
}

bool QuarvoMeasurement::SetZeroOffset(double offset)
{
    if (m_macro && m_offsetZero && m_macro->GetLinearCalibration())
        m_macro->SetZeroOffset(offset);
    return false;
}

int QuarvoMeasurement::GetMeasType() const
{
    return m_macro ? m_macro->GetClassCode() : -1;
}

// The first input can be null as well as absent, so both are tested before its measurement is
// asked for.
Drosk::IMeasurement* QuarvoMeasurement::GetPrimaryInputMeasurement() const
{
    if (!m_macro || m_macro->GetInputs().empty() || !m_macro->GetInputs().front())
        return nullptr;
    return m_macro->GetInputs().front()->GetMeasurement();
}

// fastRate is cleared first, so the caller has a defined value even when the interface is not
// asked. The interface is asked only for measurements that support triggering.
bool QuarvoMeasurement::CanTrigger(bool* fastRate)
{
    if (fastRate)
        *fastRate = false;
    QuarvoInterface* interface = m_sensor ? m_sensor->GetQuarvoInterface() : nullptr;
    return m_supportsTrigger && interface && interface->IsSensorSettled(this, fastRate);
}

// The text is ignored for any type but the custom one. An earlier custom name stays stored, though
// GetGenericTypeName no longer shows it.
void QuarvoMeasurement::SetGenericType(int genericType, const QString& text)
{
    m_genericType = genericType;
    if (genericType == CustomGenericType)
        m_customGenericTypeName = text;
}

// The default unit follows the chosen one, replacing the default read from the datasheet.
void QuarvoMeasurement::SetUnit(int unit)
{
    m_unitType = m_defaultUnit = unit;
}

void QuarvoMeasurement::SetCustomUnit(const QString& text)
{
    m_unitType = m_defaultUnit = CustomUnit;
    m_customUnitText = text;
}

bool QuarvoMeasurement::HasPolynomialUserCalibration() const
{
    return m_macro && m_macro->GetPolynomialCalibration();
}

bool QuarvoMeasurement::GetCompatibleUnits(QVector<int>& units) const
{
    units = m_compatibleUnits;
    return true;
}

// The outputs are filled in either case; false tells the caller that there are no numeric values,
// even if hasCustom is set.
bool QuarvoMeasurement::GetValueList(QStringList& labels, QVector<double>& values, bool& hasCustom) const
{
    labels = m_valueLabels;
    values = m_values;
    hasCustom = m_hasCustom;
    return !m_values.isEmpty();
}

// Replaces the wording of an existing entry and leaves its number alone; an index outside the
// labels changes nothing.
bool QuarvoMeasurement::SetValueLabel(int index, const QString& text)
{
    if (index < 0 || index >= m_valueLabels.size())
        return false;
    m_valueLabels[index] = text;
    return true;
}

// Uses the sensor without a test, so callers must check HasSensorAndMacro first, as
// SetCurrentValue and GetCurrentValue do.
QuarvoMeasurementMacro* QuarvoMeasurement::FindCalibratedMacro() const
{
    const QuarvoMeasurement* calibrated = m_sensor->FindMeasurementById(m_calibrationId);
    return calibrated ? calibrated->GetMacro() : nullptr;
}

// The value goes into the macro first, because later steps read it back from there: the sensor
// constant and the event's pair both come from the macro.
void QuarvoMeasurement::SetCurrentValue(double value)
{
    if (!HasSensorAndMacro())
        return;
    // Equal bounds, such as 0 and 0 when the datasheet names neither, mean no range, and the value
    // is taken as given.
    if (m_maximum > m_minimum)
        value = std::clamp(value, m_minimum, m_maximum);
    m_macro->SetValue(value);
    const int sensorId = m_sensor->GetId();
    QuarvoInterface* interface = InterfaceWithChannel(*m_sensor);
    // Index 0 stands in when there are no channels. It can matter only for the range command
    // below, since InterfaceWithChannel has already answered null for the memory and constant
    // writes.
    const int channelIndex = m_sensor->GetChannels().empty() ? 0 : m_sensor->GetChannels().front()->GetIndex();
    if (interface && StoresValueInSensorMemory(sensorId)) {
        // The value is narrowed to a single, so digits beyond its precision are lost. Its bits are
        // copied with memcpy, as reading a float through an integer pointer is undefined. A value
        // of 1.0 goes out as the bytes 51, 0, 0, 128, 63.
        quint8 command[5] = {WriteStoredValueCommand};
        const float single = static_cast<float>(value);
        quint32 bits;
        std::memcpy(&bits, &single, sizeof bits);
        qToLittleEndian(bits, command + 1);
        interface->WriteSensorBytes(channelIndex, sizeof command, command);
    }
    if (interface && KeepsConstantOnSensor(sensorId, m_constantType))
        interface->SetSensorConstant(m_macro->GetValue());
    // The value is kept as a ratio of two parameters of the calibrated macro. With parameter 3 at
    // 10, setting 4 stores 2.5 in parameter 2, and GetCurrentValue finds 10 / 2.5 = 4 again. Zero
    // is left out because it would be the divisor.
    if (m_calibrationId != 0 && value != 0.0) {
        QuarvoMeasurementMacro* calibrated = FindCalibratedMacro();
        if (!calibrated)
            return;
        calibrated->SetParam(2, calibrated->GetParam(3) / value);
    }
    // The sensor is told the position of the value in the value list, not the value itself, so the
    // macro must already hold the new value here.
    if (m_sensor->GetQuarvoInterface() && m_isRange) {
        const int position = m_sensor->FindRangeMeasurementPosition(this);
        if (position >= 0)
            m_sensor->GetQuarvoInterface()->SetMeasurementRange(channelIndex, position, GetCurrentValueIndex());
    }
    // The sensor handles the change first; CurrentValue handlers are called once that has
    // returned.
    m_sensor->OnRangeOrConstantChanged(this);
    RaiseCurrentValue(m_macro->GetPair());
}

// Answers a null element when there is no sensor, no database or no entry for the sensor. Callers
// must allow for that, since the attributes of a null element read as empty.
QDomElement QuarvoMeasurement::OwnDatasheetElement() const
{
    QDomElement sensorElement;
    if (!m_sensor || !m_datasheets || !m_datasheets->GetSensorElement(m_sensor->GetId(), sensorElement))
        return {};
    return FindMeasurementElement(sensorElement, m_id);
}

// Constants answer the datasheet's value, whatever the user has set since. For other types, or
// when no element is found, the macro's present value is the answer.
double QuarvoMeasurement::GetDefaultValue() const
{
    if (!m_macro)
        return 0.0;
    const QDomElement element = OwnDatasheetElement();
    if (element.attribute(QStringLiteral("Type")) == QLatin1String("Constant"))
        return element.attribute(QStringLiteral("Value")).toDouble();
    return m_macro->GetValue();
}

void QuarvoMeasurement::ResetToDefaultValue()
{
    if (!HasSensorAndMacro())
        return;
    const QDomElement element = OwnDatasheetElement();
    if (element.isNull())
        return;
    m_macro->ReloadConstant(element);
    QuarvoInterface* interface = InterfaceWithChannel(*m_sensor);
    // SetCurrentValue also wrote such a constant to the sensor, so resetting the macro alone would
    // leave the two disagreeing.
    if (interface && KeepsConstantOnSensor(m_sensor->GetId(), m_constantType))
        interface->ResetSensorConstant();
}

// The first source that applies wins: the sensor's memory, the sensor's constant, the ratio kept
// in the calibrated macro, then this macro's value. The first two talk to the hardware on every
// call, so this is no cheap getter for a loop.
double QuarvoMeasurement::GetCurrentValue() const
{
    if (!HasSensorAndMacro())
        return 0.0;
    const int sensorId = m_sensor->GetId();
    QuarvoInterface* interface = InterfaceWithChannel(*m_sensor);
    if (interface && StoresValueInSensorMemory(sensorId)) {
        const int channelIndex = m_sensor->GetChannels().front()->GetIndex();
        // The command must be written before the read, as it asks for the value. A failed read
        // answers 0.0, which the caller cannot tell from a stored zero.
        const quint8 command = ReadStoredValueCommand;
        interface->WriteSensorBytes(channelIndex, 1, &command);
        quint8 reply[4] = {};
        if (!interface->ReadSensorBytes(channelIndex, sizeof reply, reply))
            return 0.0;
        const quint32 bits = qFromLittleEndian<quint32>(reply);
        float single;
        std::memcpy(&single, &bits, sizeof single);
        return single;
    }
    // Narrower than KeepsConstantOnSensor: the TDS constants of sensors 2033 and 2090 are written
    // to the sensor but read from the macro.
    if (interface && sensorId == 2049 && m_constantType == SalinityConstantType) {
        double constant = 0.0;
        return interface->GetSensorConstant(constant) ? constant : 0.0;
    }
    if (m_calibrationId != 0) {
        const QuarvoMeasurementMacro* calibrated = FindCalibratedMacro();
        // Parameter 2 is the divisor, so a zero there answers 0.0 instead of an infinity.
        if (!calibrated || calibrated->GetParam(2) == 0.0)
            return 0.0;
        return calibrated->GetParam(3) / calibrated->GetParam(2);
    }
    return m_macro->GetValue();
}

// The match is exact, without tolerance: with the values 1 and 10, a current value of 10 gives 1
// and 9.99 gives -1. A measurement that is no range also gives -1.
int QuarvoMeasurement::GetCurrentValueIndex() const
{
    return m_isRange ? m_values.indexOf(GetCurrentValue()) : -1;
}

// Reacts only to the measurement named in RangeSettingsDigitsCounts. With "3|0:1:2", range index 2
// of measurement 3 sets the precision to 2, while index 3 lies past the list and leaves it alone.
void QuarvoMeasurement::OnRangeChanged(const QuarvoMeasurement* rangeMeasurement, int rangeIndex, double)
{
    if (!rangeMeasurement || m_rangeMeasurementId < 0 || m_rangeMeasurementId != rangeMeasurement->GetId())
        return;
    if (rangeIndex < 0 || rangeIndex >= m_rangeDigitCounts.size())
        return;
    m_precision = m_rangeDigitCounts[rangeIndex];
    // The precision is already stored at this point; without handlers just the event is skipped.
    if (NumFmtDigitsCountChanged.HandlerCount() == 0)
        return;
    Drosk::MeasurementNumFmtDigitsCountChangedEventArgs args(this, m_outputFormatMode, m_precision);
    NumFmtDigitsCountChanged.Raise(*this, args);
}

void QuarvoMeasurement::SetHasPreferredColor(bool hasColor)
{
    SetPreferredColorState(hasColor, m_preferredColor);
}

void QuarvoMeasurement::SetPreferredColor(ColorValue color)
{
    SetPreferredColorState(m_hasPreferredColor, color);
}

// Both setters end up here, so that the old flag and color are saved before either changes and the
// event can carry both states. It is raised even when the new state equals the old one.
void QuarvoMeasurement::SetPreferredColorState(bool hasColor, ColorValue color)
{
    const bool hadColor = m_hasPreferredColor;
    const ColorValue oldColor = m_preferredColor;
    m_hasPreferredColor = hasColor;
    m_preferredColor = color;
    RaisePreferredColorChanged(hadColor, oldColor);
}

void QuarvoMeasurement::RaisePreferredColorChanged(bool hadColor, ColorValue oldColor)
{
    if (PreferredColorChanged.HandlerCount() == 0)
        return;
    Drosk::MeasurementPreferredColorChangedEventArgs args(this, hadColor, m_hasPreferredColor, oldColor,
                                                         m_preferredColor);
    PreferredColorChanged.Raise(*this, args);
}

// The previous macro is destroyed here. A QuarvoMacroList holds plain pointers to macros, so one
// built earlier must be linked again before it is used. Null is accepted and leaves the
// measurement without a macro.
void QuarvoMeasurement::SetMacro(std::unique_ptr<QuarvoMeasurementMacro> macro)
{
    m_macro = std::move(macro);
    if (m_macro)
        m_macro->GetDeliveryBuffer().SetMeasurement(this);
}

void QuarvoMeasurement::EnableMacro(bool enabled)
{
    if (m_macro)
        m_macro->SetEnabled(enabled);
}

bool QuarvoMeasurement::ResetForRun(bool suppressDelivery)
{
    // The flag belongs to the process, not to this object, so the last call decides for every
    // measurement. Relaxed order is enough because no other data is published through it.
    g_deliverySuppressed.store(suppressDelivery, std::memory_order_relaxed);
    m_hasDeliveredData = false;
    return true;
}

void QuarvoMeasurement::DeliverSamples(const MacroSamplePair* pairs, int count)
{
    if (count <= 0 || !pairs)
        return;
    // Checked before the gates below, so an internal, disabled or suppressed measurement still
    // reports readings outside its limits.
    if (m_hasWarningLimits && m_sensor) {
        for (int i = 0; i < count; ++i) {
            // NaN compares false both ways and passes.
            if (pairs[i].value > m_warningLimitMax || pairs[i].value < m_warningLimitMin) {
                m_sensor->ReportSensorError();
                // One report per batch is enough, however many samples lie outside.
                break;
            }
        }
    }
    if (m_internal || !m_available || m_disabled || g_deliverySuppressed.load(std::memory_order_relaxed))
        return;
    // Set even when nobody listens: it records that samples passed the gates, not that a handler
    // saw them.
    m_hasDeliveredData = true;
    if (NewData.HandlerCount() == 0)
        return;
    // The pairs are handed on as a run of doubles starting at the first time, so MacroSamplePair
    // has to stay a time followed directly by its value.
    Drosk::ZNewDataEventArgs args(&pairs->time, count, this);
    NewData.Raise(*this, args);
    // Raised once per batch, not per sample. The macro's own pair is preferred to the last one of
    // the batch, which serves when there is no macro.
    RaiseCurrentValue(m_macro ? m_macro->GetPair() : pairs[count - 1]);
}

void QuarvoMeasurement::RaiseCurrentValue(const MacroSamplePair& pair)
{
    if (CurrentValue.HandlerCount() == 0)
        return;
    Drosk::ZNewDataEventArgs args(&pair.time, 1, this);
    CurrentValue.Raise(*this, args);
}

// ---- The sensor's calibration block ----

QuarvoMeasurementMacro* QuarvoMeasurement::SensorTwoPointMacro() const
{
    // Only measurement 4 of sensor 263 carries the two-point values of the block. For other
    // sensors the answer is null, and both block methods then leave that part out. The sensor
    // itself must be set.
    constexpr int TwoPointBlockSensorId = 263;
    constexpr int TwoPointBlockMeasurementId = 4;
    if (m_sensor->GetId() != TwoPointBlockSensorId)
        return nullptr;
    const QuarvoMeasurement* measurement = m_sensor->FindMeasurementById(TwoPointBlockMeasurementId);
    return measurement ? measurement->GetMacro() : nullptr;
}

// True means that the bytes were read, not that they held a calibration. If they cannot be
// decoded, m_calibrationBlockRead is not set and the two-point parameters keep their values.
bool QuarvoMeasurement::ReadCalibrationBlock()
{
    if (!HasSensorAndMacro() || !m_macro->GetPolynomialCalibration())
        return false;
    QuarvoInterface* interface = InterfaceWithChannel(*m_sensor);
    if (!interface)
        return false;
    quint8 block[SensorCalibrationBlock::Size] = {};
    if (!interface->ReadUserCalibrationBytes(m_sensor->GetChannels().front()->GetIndex(), sizeof block, block))
        return false;
    double twoPoint[4] = {};
    if (!SensorCalibrationBlock::Decode(block, sizeof block, *m_macro->GetPolynomialCalibration(), twoPoint))
        return true;
    m_calibrationBlockRead = true;
    if (QuarvoMeasurementMacro* twoPointMacro = SensorTwoPointMacro())
        for (int i = 0; i < 4; ++i)
            twoPointMacro->SetParam(i, twoPoint[i]);
    return true;
}

bool QuarvoMeasurement::WriteCalibrationBlock()
{
    if (!HasSensorAndMacro() || !m_macro->GetPolynomialCalibration())
        return false;
    QuarvoInterface* interface = InterfaceWithChannel(*m_sensor);
    if (!interface)
        return false;
    // A block that was decoded earlier is not read again. If the read fails, nothing is written.
    if (!m_calibrationBlockRead && !ReadCalibrationBlock())
        return false;
    double twoPoint[4] = {};
    const QuarvoMeasurementMacro* twoPointMacro = SensorTwoPointMacro();
    if (twoPointMacro)
        for (int i = 0; i < 4; ++i)
            twoPoint[i] = twoPointMacro->GetParam(i);
    // Null, rather than four zeros, lets Encode tell a sensor without two-point values from one
    // whose values are zero.
    const QByteArray block = SensorCalibrationBlock::Encode(*m_macro->GetPolynomialCalibration(), twoPointMacro ? twoPoint : nullptr);
    return interface->WriteUserCalibration(m_sensor->GetChannels().front()->GetIndex(),
                                           reinterpret_cast<const quint8*>(block.constData()), block.size());
}

bool QuarvoMeasurement::IsValueEditable() const
{
    // The hardware is known here by its general interface, and only a QuarvoHardware has a digital
    // hub. Any missing link in this chain ends in a null record, which counts as editable below.
    auto* manager = m_sensor ? dynamic_cast<QuarvoHardware*>(m_sensor->GetHardware()) : nullptr;
    IDigitalHub* hub = manager ? manager->GetDigitalHub(true) : nullptr;
    const DigitalTimerRecord* record = hub && m_sensor && !m_sensor->GetChannels().empty()
                                           ? hub->FindDigitalRecordOfMeasurement(m_sensor->GetChannels().front())
                                           : nullptr;
    // Only a photogate spacing can be fixed, and only when the digital timer on the sensor's first
    // channel is known.
    if (!m_isPhotogateSpacing || !record || !record->timer)
        return true;
    const int timerId = record->timer->GetId();
    return timerId != DigitalTimerId::kBeamlet && timerId != DigitalTimerId::kFourInputAdapter;
}
