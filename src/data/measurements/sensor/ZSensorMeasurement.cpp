/*
 * Binds a data column to one hardware measurement and keeps the two in step. Attaching copies
 * units, names, display range, colour and number format into the column and subscribes to two
 * hardware events; detaching drops the subscriptions and the pointer. Later colour and digit
 * changes go through the notifier and are applied only if the binding and the user's own settings
 * still allow it. Most answers are read from the hardware at the time of the call, with a fallback
 * when nothing is bound. Edits to type and unit run the other way, into the calibration, and only
 * for a user-defined measurement.
 */
#include "data/measurements/sensor/ZSensorMeasurement.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZUnitsDatabase.h"
#include "hardware/api/ICalibration.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace {
constexpr int MetricUnits = 0;
constexpr int UsCustomaryUnits = 1;
// Stands in when there is no repository. Being neither 0 nor 1, it skips both unit lookups, so the
// measurement's own default unit stays.
constexpr int NoUnitPreference = -1;
constexpr int ErrorSensorType = 21000;
constexpr double UnboundResolution = 1e-8;
constexpr int PlainFixedDecimalsMode = 1;

using ColorDelegate = ZTwoArgDelegate<ZSensorMeasurement, ZSensorMeasurement, Drosk::IMeasurement&,
                                      Drosk::MeasurementPreferredColorChangedEventArgs&>;
using DigitsDelegate = ZTwoArgDelegate<ZSensorMeasurement, ZSensorMeasurement, Drosk::IMeasurement&,
                                       Drosk::MeasurementNumFmtDigitsCountChangedEventArgs&>;

// Modes 0, 2 and 3 are taken as they are; any other becomes fixed decimals.
int UsableOutputMode(int mode)
{
    return mode == 0 || mode == 2 || mode == 3 ? mode : PlainFixedDecimalsMode;
}

int HardwareDigits(const Drosk::IMeasurement& measurement)
{
    return static_cast<int>(measurement.GetPrecision());
}

// A run parameter of the run whose id is the data-set id; invalid when any
// step fails.
QVariant RunParameter(const QUuid& runId, const QUuid& parameterId)
{
    // A result of 0 from the manager means success. Callers get an invalid QVariant for a missing
    // manager and for a failed lookup alike, so they can't tell the two apart.
    const ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    QVariant value;
    if (manager == nullptr || manager->GetRunParameterValue(value, runId, parameterId) != 0)
        return QVariant();
    return value;
}
}  // namespace

ZSensorMeasurement::ZSensorMeasurement(const QUuid& euid, const QUuid& realSensorMeasurementId)
    : ZDataMeasurementFace(euid), m_realSensorMeasurementId(realSensorMeasurementId)
{
    SetDataGroup(RunGroupType);
}

ZSensorMeasurement::ZSensorMeasurement(const QUuid& euid) : ZSensorMeasurement(euid, QUuid()) {}

ZSensorMeasurement::ZSensorMeasurement() : ZDataMeasurementFace(QUuid()) {}

ZSensorMeasurement::~ZSensorMeasurement()
{
    // The hardware events hold delegates to this object, so they must be removed before it goes
    // away.
    DetachHardwareMeasurement();
}

// ---- Binding ----

bool ZSensorMeasurement::AttachHardwareMeasurement(Drosk::IMeasurement* measurement)
{
    // A bound column refuses a second measurement and changes nothing; call
    // DetachHardwareMeasurement first to rebind.
    if (measurement == nullptr || m_hardware != nullptr)
        return false;
    // Set before the steps below because ResetAccuracyDefaults, SubscribeHardware and
    // DecideMultiSensorInterface all read the member rather than the parameter.
    m_hardware = measurement;
    TakeUnitsFromHardware(*measurement);
    TakeNamesFromHardware(*measurement);
    SetDefaultMinimumDisplayValue(measurement->GetTypicalMinimum());
    SetDefaultMaximumDisplayValue(measurement->GetTypicalMaximum());
    ZDataMeasurement::SetUsePreferredColor(measurement->HasPreferredColor());
    ZDataMeasurement::SetPreferredColor(measurement->GetPreferredColor());
    ResetAccuracyDefaults();
    SubscribeHardware(true);
    m_onMultiSensorInterface = DecideMultiSensorInterface();
    return true;
}

void ZSensorMeasurement::TakeUnitsFromHardware(Drosk::IMeasurement& measurement)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    const int preference = repository != nullptr ? repository->GetDefaultUnitSystem() : NoUnitPreference;
    const int baseUnit = measurement.GetUnitType();
    // A base unit of 0 turns the unit display off; nothing here turns it back on for other units.
    if (baseUnit == 0)
        SetShowUnits(false);
    int defaultUnit = measurement.GetDefaultUnit();
    // Only the two unit systems the units database knows pick a default; any
    // other preference keeps the measurement's own.
    if ((preference == MetricUnits || preference == UsCustomaryUnits) && measurement.GetSensor() != nullptr) {
        // The lookup is keyed by sensor id and measurement id, which is why a measurement without
        // a sensor keeps its own default. For example, preference 1 with a sensor present goes to
        // the US lookup, while preference -1 reaches neither.
        const int sensorType = measurement.GetSensor()->GetId();
        defaultUnit = preference == MetricUnits
                          ? ZUnitsDatabase::LookupDefaultUnit(sensorType, measurement.GetId(), defaultUnit)
                          : ZUnitsDatabase::LookupUSDefaultUnit(sensorType, measurement.GetId(), defaultUnit);
    }
    SetGenericTypeAndUnits(measurement.GetGenericType(), baseUnit, false, false, 0);
    SetDefaultUnit(defaultUnit);
}

void ZSensorMeasurement::TakeNamesFromHardware(Drosk::IMeasurement& measurement)
{
    // A column made with a real sensor measurement id keeps the names it has, is always shown and
    // carries no channel id name.
    if (!m_realSensorMeasurementId.isNull()) {
        SetVisible(true);
        m_channelIdName.clear();
        return;
    }
    // Only empty names are filled, so names already set survive a detach and a new attach. The
    // measurement name has no test of its own: it is replaced together with an empty long name.
    if (GetLongName().isEmpty()) {
        SetLongName(measurement.GetName());
        SetMeasurementName(measurement.GetName());
    }
    if (GetShortName().isEmpty())
        SetShortName(measurement.GetShortName());
    if (GetSymbolName().isEmpty())
        SetSymbolName(measurement.GetSymbol());
    SetVisible(measurement.IsVisible());
    m_channelIdName = measurement.GetChannelIdName();
}

bool ZSensorMeasurement::DecideMultiSensorInterface() const
{
    const Drosk::IInterface* interface = HardwareInterface();
    if (interface == nullptr)
        return false;
    const int type = interface->GetType();
    // Types 24, 29 and 1024 to 1279 qualify. Within that range 1057 also needs more than one entry
    // for this sensor: with one entry the answer is false, while type 1100 gives true whatever the
    // count. The answer is stored at attach time and not refreshed by the hardware events.
    const bool multiSensorType = type == 24 || type == 29 || (type >= 1024 && type <= 1279);
    return multiSensorType && (type != 1057 || interface->GetSensorEntryCount(GetHardwareSensor()) > 1);
}

void ZSensorMeasurement::SubscribeHardware(bool subscribe)
{
    // Both directions build their delegates from the same object and method, so one function
    // serves to add and to remove them. It dereferences m_hardware and must run only while a
    // measurement is bound.
    SetSubscribed(m_hardware->PreferredColorChanged, ColorDelegate(this, &ZSensorMeasurement::OnHardwareColorChanged),
                  subscribe);
    SetSubscribed(m_hardware->NumFmtDigitsCountChanged,
                  DigitsDelegate(this, &ZSensorMeasurement::OnHardwareDigitsChanged), subscribe);
}

void ZSensorMeasurement::DetachHardwareMeasurement()
{
    if (m_hardware == nullptr)
        return;
    // Must come before the pointer is cleared, since unsubscribing goes through it. Names, units
    // and format taken from the hardware stay on the column.
    SubscribeHardware(false);
    m_hardware = nullptr;
}

void ZSensorMeasurement::RaiseSensorMeasurementEvent()
{
    // A missing sensor counts as disconnected. This looks at the sensor's connection alone, so the
    // connected event can be raised while IsHardwareConnected still answers false, for instance
    // when the interface isn't ready.
    const Drosk::ISensor* sensor = GetHardwareSensor();
    ZData::ZSensorMeasurementEventArgs args(this);
    if (sensor != nullptr && sensor->IsConnected())
        ZSensorConnected.Raise(*this, args);
    else
        ZSensorDisconnected.Raise(*this, args);
}

bool ZSensorMeasurement::IsUserDefinedHardwareMeasurement() const
{
    const Drosk::ISensor* sensor = GetHardwareSensor();
    // A non-null sensor implies m_hardware is set, because GetHardwareSensor returns null without
    // it. The setters at the end rely on this test before they use m_hardware.
    return sensor != nullptr && sensor->GetId() == UserDefinedSensorType &&
           m_hardware->GetId() == UserDefinedMeasurementId;
}

// ---- Hardware changes, carried to the data-engine thread ----

void ZSensorMeasurement::OnHardwareColorChanged(Drosk::IMeasurement&,
                                                Drosk::MeasurementPreferredColorChangedEventArgs& args)
{
    // The values are copied out because the queued call may run after the event arguments are
    // gone. The sending measurement goes along so that a notice from an earlier binding can be
    // recognised.
    Drosk::IMeasurement* from = args.measurement;
    const bool use = args.newHasColor;
    const ColorValue color = args.newColor;
    m_notifier.Deliver([this, from, use, color] { ApplyHardwareColor(from, use, color); });
}

void ZSensorMeasurement::ApplyHardwareColor(Drosk::IMeasurement* from, bool use, ColorValue color)
{
    // The binding may have changed while the notice was on its way.
    if (from != m_hardware || GetUsePreferredColor())
        return;
    SetUsePreferredColor(use);
    SetPreferredColor(color);
}

void ZSensorMeasurement::OnHardwareDigitsChanged(Drosk::IMeasurement&,
                                                 Drosk::MeasurementNumFmtDigitsCountChangedEventArgs& args)
{
    const int digits = args.digitsCount;
    m_notifier.Deliver([this, digits] { ApplyHardwareDigits(digits); });
}

void ZSensorMeasurement::ApplyHardwareDigits(int digits)
{
    // Once the user has changed the mode or the digit count, hardware digit changes are ignored.
    if (m_hardware == nullptr || m_userChangedOutputFormatMode || m_userChangedDigitsCount)
        return;
    ZNumberFormatter formatter = GetNumberFormatter();
    formatter.SetDigitsForMode(digits);
    // Calls the base version directly. This class's own SetNumberFormatter would record the
    // hardware's digits as a user change and block every later update.
    ZDataSource::SetNumberFormatter(formatter);
}

// ---- ISensorMeasurement ----

Drosk::ISensor* ZSensorMeasurement::GetHardwareSensor() const
{
    return m_hardware != nullptr ? m_hardware->GetSensor() : nullptr;
}

Drosk::IInterface* ZSensorMeasurement::HardwareInterface() const
{
    const Drosk::ISensor* sensor = GetHardwareSensor();
    return sensor != nullptr ? sensor->GetInterface() : nullptr;
}

bool ZSensorMeasurement::IsHardwareConnected() const
{
    const Drosk::ISensor* sensor = GetHardwareSensor();
    // All four conditions must hold, and the sensor is tested first so that m_hardware is known to
    // be set when it is read.
    return sensor != nullptr && sensor->IsConnected() && sensor->IsInterfaceReady() && m_hardware->IsAvailable() &&
           m_hardware->IsEnabled();
}

bool ZSensorMeasurement::QueryHardwareMeasurementOption() const
{
    return m_hardware != nullptr && m_hardware->IsPreferred();
}

// ---- Answers from the hardware ----

int ZSensorMeasurement::GetIndependentVariableType() const
{
    return m_hardware != nullptr ? m_hardware->GetIndependentVariableType() : 0;
}

int ZSensorMeasurement::GetIndependentVariable(QUuid&) const
{
    return GetIndependentVariableType();
}

bool ZSensorMeasurement::IsLive() const
{
    // In the preview state the column is not live and GetSamplePeriod gives 0.0, whatever the
    // hardware reports.
    return GetRecordingState() != PreviewState && m_hardware != nullptr && m_hardware->IsLive();
}

double ZSensorMeasurement::GetSamplePeriod() const
{
    return GetRecordingState() != PreviewState && m_hardware != nullptr ? m_hardware->GetSamplePeriod() : 0.0;
}

bool ZSensorMeasurement::IsDataSetLive(const QUuid&) const
{
    return m_hardware != nullptr && m_hardware->IsDataSetLive();
}

double ZSensorMeasurement::GetSamplePeriodForRate() const
{
    // Unbound columns fall back to the default accuracy.
    return m_hardware != nullptr ? m_hardware->GetSamplePeriodHundredth() : GetDefaultAccuracy();
}

int ZSensorMeasurement::GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid&) const
{
    const ZDataSet* dataSet = GetDataSetByID(dataSetId);
    if (dataSet == nullptr)
        return 0;
    if (dataSet->GetDataGroupType() == RunGroupType) {
        // For a run, a stored mode equal to PreviewState overrides the variable type the data set
        // itself reports. The validity test matters because an invalid QVariant converts to 0,
        // which would pass for a stored mode.
        const QVariant mode = RunParameter(dataSetId, ModeParameterID);
        if (mode.isValid() && mode.toInt() == PreviewState)
            return PreviewState;
    }
    return dataSet->GetIndependentVariableType();
}

bool ZSensorMeasurement::UsesRecordedSampleRates() const
{
    const Drosk::ISensor* sensor = GetHardwareSensor();
    return sensor != nullptr && !sensor->IsPhotogateTimer();
}

double ZSensorMeasurement::GetDataSetSampleRate(const QUuid& dataSetId) const
{
    // Beyond ruling out photogate timers, UsesRecordedSampleRates guarantees a sensor, so the
    // sensor's id can be read below without another null test.
    if (GetDataSetByID(dataSetId) == nullptr || !UsesRecordedSampleRates())
        return 0.0;
    // A missing parameter converts to an empty map, so the loop is skipped and the rate is 0.0.
    const QVariantMap rates = RunParameter(dataSetId, RatesParameterID).toMap();
    const QUuid sensorId = GetHardwareSensor()->GetUuid();
    // The map may have been written with any of the id's text forms.
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        // Keys are compared as parsed ids, not as text, so a key with braces matches the same id
        // written without them.
        if (QUuid(it.key()) == sensorId)
            return it.value().toDouble();
    }
    return 0.0;
}

ZDataResultCode ZSensorMeasurement::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    // The two outputs are left untouched when nothing is bound, so check the result code before
    // reading them.
    if (m_hardware == nullptr)
        return ZDataResultCode::NoDataConnection;
    minimum = ZDataValue(m_hardware->GetTypicalMinimum());
    maximum = ZDataValue(m_hardware->GetTypicalMaximum());
    return ZDataResultCode::NoError;
}

bool ZSensorMeasurement::QueryErrorState(bool& flag) const
{
    flag = false;
    const Drosk::ISensor* sensor = GetHardwareSensor();
    if (sensor == nullptr)
        return false;
    // The flag and the return value answer separate questions: the flag tells whether the sensor
    // has the error type's id, the return value whether it is a photogate timer. Without a sensor
    // both are false.
    flag = sensor->GetId() == ErrorSensorType;
    return sensor->IsPhotogateTimer();
}

double ZSensorMeasurement::GetResolution() const
{
    return m_hardware != nullptr ? m_hardware->GetResolution() : UnboundResolution;
}

void ZSensorMeasurement::ResetAccuracyDefaults()
{
    if (m_hardware == nullptr) {
        ZDataMeasurement::ResetAccuracyDefaults();
        return;
    }
    SetDefaultAccuracy(m_hardware->GetAccuracy());
    SetDefaultMinimumDisplayValue(m_hardware->GetMinimum());
    SetDefaultMaximumDisplayValue(m_hardware->GetMaximum());
    ZNumberFormatter formatter = GetNumberFormatter();
    // The mode is set before the digits because SetDigitsForMode takes a count for the formatter's
    // mode. A hardware mode of 5, for example, becomes 1, and the digits are then set for mode 1.
    formatter.SetOutputFormatMode(UsableOutputMode(m_hardware->GetOutputFormatMode()));
    formatter.SetDigitsForMode(HardwareDigits(*m_hardware));
    // Stored without going through SetNumberFormatter, so a reset doesn't mark the format as
    // changed by the user.
    StoreNumberFormatter(formatter);
    SetAccuracyType(0);
    SetMinAccuracy(0.0, 0);
    SetMaxAccuracy(0.0, 0);
    SetMinAccuracyReference(ZDataToken());
    SetMaxAccuracyReference(ZDataToken());
}

// ---- Settings the user changes ----

int ZSensorMeasurement::SetNumberFormatter(const ZNumberFormatter& formatter)
{
    // The current format must be read before the base call replaces it. Digit counts are compared
    // only when the modes agree; a change of both sets just the mode flag, which is enough to stop
    // hardware digit updates.
    const ZNumberFormatter current = GetNumberFormatter();
    if (formatter.GetOutputFormatMode() != current.GetOutputFormatMode())
        m_userChangedOutputFormatMode = true;
    else if (formatter.GetDigitsForMode() != current.GetDigitsForMode())
        m_userChangedDigitsCount = true;
    return ZDataSource::SetNumberFormatter(formatter);
}

void ZSensorMeasurement::SetCustomGenericTypeString(const QString& text)
{
    // For other measurements the call is silently ignored, here and in the three setters below, so
    // their type and unit stay as the hardware gave them.
    if (!IsUserDefinedHardwareMeasurement())
        return;
    ZDataMeasurement::SetCustomGenericTypeString(text);
    m_hardware->GetCalibration()->SetGenericType(CustomGenericType, text);
}

void ZSensorMeasurement::SetCustomUnitString(const QString& text, int reason)
{
    if (!IsUserDefinedHardwareMeasurement())
        return;
    ZDataMeasurement::SetCustomUnitString(text, reason);
    m_hardware->GetCalibration()->SetCustomUnit(text);
}

void ZSensorMeasurement::SetGenericTypeAndBaseUnit(int genericType, int unit, bool alsoDefault, int reason)
{
    if (!IsUserDefinedHardwareMeasurement())
        return;
    Drosk::ICalibration* calibration = m_hardware->GetCalibration();
    // An empty text goes with a numbered type; SetCustomGenericTypeString is the one that passes
    // text. Here the calibration is written before the column, the reverse of the other three
    // setters.
    calibration->SetGenericType(genericType, QString());
    calibration->SetUnit(unit);
    ZDataMeasurement::SetGenericTypeAndBaseUnit(genericType, unit, alsoDefault, reason);
}

void ZSensorMeasurement::SetCustomGenericType(int genericType, const QString& unitText, int reason)
{
    if (!IsUserDefinedHardwareMeasurement())
        return;
    ZDataMeasurement::SetCustomGenericType(genericType, unitText, reason);
    Drosk::ICalibration* calibration = m_hardware->GetCalibration();
    calibration->SetGenericType(genericType, QString());
    calibration->SetCustomUnit(unitText);
}
