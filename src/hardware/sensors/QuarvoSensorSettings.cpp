/*
 * Writes a sensor's settings to an XML element and reads them back, and shows or hides
 * measurements according to a photogate timing configuration. Loading sets the sensor's own values
 * first, then hands each child element to the measurement with the same id, and applies the timing
 * configuration last. That last step works on the table built by ReadTimingMeasurements, so the
 * table must be filled before a load or a timing change can have an effect on visibility. Showing
 * and hiding change the measurement's flags and then tell the hardware root's listeners through
 * events.
 */
#include "hardware/sensors/QuarvoSensor.h"

#include "core/support/XmlAttributes.h"
#include "core/text/ZLocaleSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoMeasurement.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cmath>

namespace {

// These names are the stored format, shared by saving and loading. A changed name makes the value
// in existing settings unreadable. The ID name serves for both sensors and measurements.
const QString SensorSettingsIdAttribute = QStringLiteral("ID");
const QString SensorSettingsPeriodAttribute = QStringLiteral("SamplePeriod");
const QString SensorSettingsNameAttribute = QStringLiteral("Name");
const QString SensorSettingsUuidAttribute = QStringLiteral("EUID");
const QString SensorSettingsGainAttribute = QStringLiteral("SensorGain");
const QString SensorSettingsResolutionAttribute = QStringLiteral("SensorResolution");
const QString SensorSettingsDistanceAttribute = QStringLiteral("DistanceForFullRotation");
const QString SensorSettingsTimingTypeAttribute = QStringLiteral("UKTimingConfigurationType");
const QString SensorSettingsTimingMaskAttribute = QStringLiteral("UKTimingConfigurationMeasMask");
const QString SensorSettingsZeroOnStartAttribute = QStringLiteral("SensorZeroOnStart");
const QString SensorSettingsTurnedOnAttribute = QStringLiteral("UserTurnedSensorOn");
const QString SensorSettingsIseIdAttribute = QStringLiteral("ConfiguredISEID");
const QString SensorSettingsMeasurementTag = QStringLiteral("Measurement");

// The photogate counters whose period is fixed by the timer hub.
bool KeepsDefaultPeriodOnLoad(int sensorId)
{
    return sensorId == 1128 || sensorId == 1129;
}

// Sensors that zeroed on start already before the settings had a Version.
bool KeptZeroOnStartBeforeVersion1(int sensorId)
{
    return sensorId == 131 || sensorId == 206 || sensorId == 208 || sensorId == 1131;
}

// The kinds are single bits so that a measurement mask can select several: a mask of 3 takes time
// (1) and speed (2) but not acceleration (4). Kind 0 matches no mask, so such a measurement is
// never shown by a timing configuration.
int TimingKindOfMeasType(const QString& measType)
{
    if (measType == QLatin1String("Time"))
        return 1;
    if (measType == QLatin1String("Speed") || measType == QLatin1String("Velocity"))
        return 2;
    if (measType == QLatin1String("Acceleration"))
        return 4;
    return 0;
}

// A missing attribute and text that is not a number both come out as 0, so callers cannot tell
// them from a saved 0. Where that matters they test hasAttribute first.
int SavedIntOrZero(const QDomElement& element, const QString& name)
{
    return element.attribute(name).toInt();
}

}  // namespace

bool QuarvoSensor::SaveSettings(QDomElement& element) const
{
    WriteIntAttribute(element, SensorSettingsIdAttribute, m_id);
    WriteDoubleAttribute(element, SensorSettingsPeriodAttribute, m_actualPeriod);
    element.setAttribute(SensorSettingsNameAttribute, m_name);
    element.setAttribute(SensorSettingsUuidAttribute, m_uuid.toString());
    WriteIntAttribute(element, SensorSettingsGainAttribute, m_gainIndex1);
    WriteIntAttribute(element, SensorSettingsResolutionAttribute, m_sensorResolution);
    WriteDoubleAttribute(element, SensorSettingsDistanceAttribute, m_distanceForFullRotation);
    // Without a timing configuration both attributes are left out. LoadSettings takes the presence
    // of the type attribute as the sign that one was saved.
    if (m_timingType != NoTimingConfiguration) {
        WriteIntAttribute(element, SensorSettingsTimingTypeAttribute, m_timingType);
        WriteIntAttribute(element, SensorSettingsTimingMaskAttribute, m_timingMeasMask);
    }
    WriteBoolAttribute(element, SensorSettingsZeroOnStartAttribute, m_zeroOnStart);
    WriteBoolAttribute(element, SensorSettingsTurnedOnAttribute, m_userTurnedOn);
    // New elements have to be created by the document that owns the parent element.
    QDomDocument document = element.ownerDocument();
    for (const auto& measurement : m_measurements) {
        QDomElement child = document.createElement(SensorSettingsMeasurementTag);
        // The id goes on the sensor's element, not on the measurement's child element.
        if (measurement->IsISE() && measurement->IsEnabled() && !measurement->IsInternal())
            WriteIntAttribute(element, SensorSettingsIseIdAttribute, measurement->GetId());
        measurement->SaveSettings(child);
        element.appendChild(child);
    }
    return true;
}

bool QuarvoSensor::LoadSettings(const QDomElement& element)
{
    // The start value of 0 fails the test below, so a period that is not read leaves the current
    // one in place.
    double period = 0.0;
    ReadDoubleAttribute(element, SensorSettingsPeriodAttribute, period);
    // NaN, infinity, 0 and negative values are refused, so m_actualPeriod is never set to an
    // unusable period from the file.
    if (std::isfinite(period) && period > 0.0)
        m_actualPeriod = period;
    // A missing or malformed attribute gives a null UUID, which replaces the one the sensor had.
    m_uuid = QUuid(element.attribute(SensorSettingsUuidAttribute));
    // The saved name is taken only when localized names are in use; otherwise the sensor keeps the
    // name it already has.
    if (ZLocaleSettings::Instance().UsesLocalizedNames() && element.hasAttribute(SensorSettingsNameAttribute))
        m_name = element.attribute(SensorSettingsNameAttribute);
    m_gainIndex1 = SavedIntOrZero(element, SensorSettingsGainAttribute);
    const int resolution = SavedIntOrZero(element, SensorSettingsResolutionAttribute);
    double distance = 0.0;
    ReadDoubleAttribute(element, SensorSettingsDistanceAttribute, distance);
    ReadBoolAttribute(element, SensorSettingsZeroOnStartAttribute, m_zeroOnStart);
    if (element.hasAttribute(SensorSettingsTurnedOnAttribute))
        ReadBoolAttribute(element, SensorSettingsTurnedOnAttribute, m_userTurnedOn);
    // Must come after the saved period has been taken, because it overrides it.
    if (KeepsDefaultPeriodOnLoad(m_id))
        m_actualPeriod = m_defaultPeriod;
    // Without a load context the settings count as version 1 and the value just read stands. In
    // version 0 settings, sensor 131 keeps its value while sensor 132 is set to false whatever the
    // element says.
    const int version = m_environment.settingsLoad ? m_environment.settingsLoad->version : 1;
    if (version < 1 && !KeptZeroOnStartBeforeVersion1(m_id))
        m_zeroOnStart = false;
    // Both refuse what does not fit the sensor (a count of 0, another id).
    SetSensorResolution(resolution);
    if (std::isfinite(distance))
        SetDistanceForFullRotation(distance);
    // Children are matched by id, not by order. One whose id the sensor does not have is skipped,
    // and a child without an ID is looked up as id 0.
    for (QDomElement child = element.firstChildElement(SensorSettingsMeasurementTag); !child.isNull();
         child = child.nextSiblingElement(SensorSettingsMeasurementTag)) {
        if (QuarvoMeasurement* measurement = FindMeasurementById(SavedIntOrZero(child, SensorSettingsIdAttribute)))
            measurement->LoadSettings(child);
    }
    // Runs after the measurements have loaded, so the visibility it sets has the last word.
    // Without the attribute the current timing configuration stays.
    if (element.hasAttribute(SensorSettingsTimingTypeAttribute))
        SetUKTimingConfiguration(SavedIntOrZero(element, SensorSettingsTimingTypeAttribute),
                                 SavedIntOrZero(element, SensorSettingsTimingMaskAttribute));
    return true;
}

// Unlike LoadSettings, this also takes over the id, and the name regardless of the locale setting.
// Missing attributes give id 0, a null UUID and an empty name.
bool QuarvoSensor::LoadTimerSettings(const QDomElement& element)
{
    m_id = SavedIntOrZero(element, SensorSettingsIdAttribute);
    m_uuid = QUuid(element.attribute(SensorSettingsUuidAttribute));
    m_name = element.attribute(SensorSettingsNameAttribute);
    return true;
}

// ---- Photogate timing configuration ----

void QuarvoSensor::ReadTimingMeasurements(const QDomElement& element)
{
    // Cleared first, so reading a second definition replaces the table instead of adding to it.
    m_timingMeasurements.clear();
    for (QDomElement child = element.firstChildElement(SensorSettingsMeasurementTag); !child.isNull();
         child = child.nextSiblingElement(SensorSettingsMeasurementTag)) {
        // A measurement without the mask attribute stays out of the table, and timing
        // configurations never touch its visibility.
        if (!child.hasAttribute(QStringLiteral("UKTimingMask")))
            continue;
        // The ID is stored as a position in the measurement list; SetUKTimingConfiguration checks
        // its range before using it as an index.
        m_timingMeasurements.push_back({SavedIntOrZero(child, SensorSettingsIdAttribute),
                                        child.attribute(QStringLiteral("UKTimingMask")).toUInt(),
                                        TimingKindOfMeasType(child.attribute(QStringLiteral("MeasType")))});
    }
}

bool QuarvoSensor::IsRestoringSettings() const
{
    return m_environment.settingsLoad && m_environment.settingsLoad->restoring;
}

// Bit number type of a measurement's typeMask tells whether it belongs to the configuration. For
// type 2 the tested bit is 4, so a typeMask of 6 belongs and 3 does not. The IsInternal tests
// limit the work to real changes, so setting the same configuration twice raises no second event.
void QuarvoSensor::SetUKTimingConfiguration(int type, int measMask)
{
    m_timingType = type;
    m_timingMeasMask = measMask;
    // A type past bit 31 belongs to no measurement's mask.
    const bool selectsType = type >= 0 && type < NoTimingConfiguration;
    for (const TimingMeasurement& timing : m_timingMeasurements) {
        if (timing.position < 0 || timing.position >= GetMeasurementCount())
            continue;
        QuarvoMeasurement& measurement = *GetMeasurementAt(timing.position);
        // selectsType is tested first because shifting a 32-bit value by a negative count or by 32
        // and more is undefined. When it is false, every table entry counts as outside the type.
        const bool inType = selectsType && (timing.typeMask & (quint32(1) << type)) != 0;
        if (inType && (timing.kind & measMask) != 0 && measurement.IsInternal())
            ShowTimingMeasurement(measurement);
        else if (!inType && !measurement.IsInternal())
            HideTimingMeasurement(measurement);
    }
}

// The flags change before the event is raised, so a listener already finds the measurement public
// and visible. While settings are being restored the flags change silently.
void QuarvoSensor::ShowTimingMeasurement(QuarvoMeasurement& measurement)
{
    measurement.SetInternal(false);
    measurement.SetVisible(true);
    if (!m_environment.hardware || IsRestoringSettings())
        return;
    Drosk::MeasurementAddedEventArgs args(&measurement, false);
    m_environment.hardware->MeasurementAdded.Raise(*m_environment.hardware, args);
}

// As with showing, the flags come first: a listener to the removal finds the measurement already
// internal. Without a hardware root only the flags change.
void QuarvoSensor::HideTimingMeasurement(QuarvoMeasurement& measurement)
{
    measurement.SetInternal(true);
    measurement.SetVisible(false);
    if (!m_environment.hardware)
        return;
    Drosk::MeasurementRemovedEventArgs args(&measurement, false);
    m_environment.hardware->MeasurementRemoved.Raise(*m_environment.hardware, args);
}
