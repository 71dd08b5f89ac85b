/*
 * Keeps one sensor's state: its measurements, the macro list linked from them, its sample periods,
 * gains and zeroing. LoadFromDatasheet fills it from an XML element and links the macros, which
 * also fixes the sample size by which DecodeSamples cuts incoming bytes. ResetForStart puts the
 * counters back before a run; DecodeSamples and ProcessTimerEvent then feed the macro list, and
 * DeliverBufferedSamples passes on what the macros hold back. Requests to the device go through
 * the interface set by AttachToInterface, and changes are announced as events on the environment's
 * hardware object. Either of these can be null.
 */
#include "hardware/sensors/QuarvoSensor.h"

#include "core/support/ZExperimentUIDManager.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IFrameMode.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/manager/IDatasheetDatabase.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/IDigitalHub.h"

#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// In seconds, like the other periods here. GetMaxSampleRate uses it in place of the datasheet's
// limit for the voltage-range group and two single ids.
constexpr double VoltageRangeShortestPeriod = 1e-7;
// Passed to the interface when the datasheet names no slowest rate (a period of 0), since
// LimitSampleRate needs a period to limit.
constexpr double NoLongestPeriod = 1000000.0;
constexpr int UsbThroughBleTransport = 2;
constexpr int DigitalTimerInputCount = 4;
constexpr int OffsetZeroPauseMilliseconds = 100;
// Sensors of this group leave LoadFromDatasheet with m_userTurnedOn false.
constexpr int StartsSwitchedOffGroup = 22;
// Sensors that show the colour of the interface they are on (carts).
constexpr int InterfaceColouredGroup = 25;
// Sensors the plain-analog query leaves out.
constexpr int NotPlainAnalogGroups[] = {13, 16};
constexpr int GenericAnalogSensorId = 221;
// Calibration kinds of a user-calibratable measurement, and the kind that
// also marks its own flag.
constexpr int CalibratableKinds = 0x387;
// This bit lies outside 0x387, so NoteCalibrationKind has to join both masks for the kind to count
// as calibratable.
constexpr int Kind16Calibration = 0x10;
// The ids of the SupportedCmd elements that LoadFromDatasheet acts on; it ignores other ids.
constexpr int MeasurementMaskCommand = 64;
constexpr int RateModeCommand = 65;

// A missing attribute, or one that is not a decimal integer, reads as 0 and so as false: "1" is
// true, but the text "true" is not.
bool SensorFlagAttribute(const QDomElement& element, const char* name)
{
    return element.attribute(QLatin1String(name)).toInt(nullptr, 10) != 0;
}

// The fallback covers a missing attribute as well as unreadable text, but a written "0" is kept as
// 0.
int SensorIntAttribute(const QDomElement& element, const char* name, int fallback = 0)
{
    bool read = false;
    const int value = element.attribute(QLatin1String(name)).toInt(&read, 10);
    return read ? value : fallback;
}

constexpr int ChannelGainInterfaceType = 10;
constexpr int ThousandfoldGainInterfaceType = 13;
constexpr int RotaryPositionMeasurementId = 11;
constexpr int RotaryDistanceMeasurementId = 7;
constexpr double DegreesPerRevolution = 360.0;

// For these sensors SetDistanceForFullRotation hands the distance macro metres per degree instead
// of metres per turn.
bool CountsInDegrees(int sensorId)
{
    return sensorId == 21131 || sensorId == 23013;
}

bool HasWheels(int sensorId)
{
    return sensorId == 1131 || CountsInDegrees(sensorId);
}

// Their second public measurement is the one shown by default.
bool DefaultsToSecondMeasurement(int sensorId)
{
    return (sensorId >= 20000 && sensorId <= 20299) || (sensorId >= 30000 && sensorId <= 30099);
}

// Gives the error code that ReportSensorError sends with the interface type; types not listed
// share code 1.
int SensorErrorCodeOfInterface(int interfaceType)
{
    switch (interfaceType) {
    case 1059:
        return 7;
    case 1060:
        return 8;
    case 1072:
        return 9;
    case 1074:
        return 10;
    default:
        return 1;
    }
}

// The sensors whose offset zero waits for the device to settle between reads.
bool PausesBetweenZeroReads(int sensorId)
{
    return sensorId == 1130 || sensorId == 21130 || sensorId == 23012 || sensorId == 2048;
}

}  // namespace

// LoadFromDatasheet replaces the id with the one in the datasheet; the UID is drawn here and a
// load leaves it alone.
QuarvoSensor::QuarvoSensor(int id, SensorEnvironment environment)
    : m_id(id), m_environment(std::move(environment)), m_uuid(ZExperimentUIDManager::Instance().CreateUID())
{
}

// The removal events are raised on the environment's hardware object, so that object must outlive
// the sensor.
QuarvoSensor::~QuarvoSensor()
{
    // Whoever follows the measurements learns that they go.
    RemoveMeasurements(false);
}

// Turns a rate text into a period in seconds: "50Hz" loses its last two characters and gives 1/50
// = 0.02, "2s" gives 2. "0Hz" gives 0 instead of a division by zero, and a text with neither
// letter gives 0.1. Numbers are read as whole integers.
double QuarvoSensor::ParseRateText(const QString& text)
{
    if (text.indexOf(QLatin1Char('z')) > 0) {
        const int hertz = text.left(text.size() - 2).toInt();
        return hertz == 0 ? 0.0 : 1.0 / hertz;
    }
    if (text.indexOf(QLatin1Char('s')) > 0)
        return text.left(text.size() - 1).toInt();
    return 0.1;
}

// Returns false only when the macro inputs form a cycle. An input that names no measurement is
// logged, and the sensor still loads. Linking comes after the measurements are in place because it
// works on the finished list.
bool QuarvoSensor::LoadFromDatasheet(const QDomElement& element, const ZDatasheetDatabase& database,
                                     const MeasurementMacroServices& services, QuarvoTriggerState* triggerState)
{
    const ZHWResourceInfo& resources = database.Resources();
    m_id = SensorIntAttribute(element, "ID");
    m_name = resources.GetSensorName(m_id);
    const QString ownName = element.attribute(QStringLiteral("Name"));
    // The resource name wins; the datasheet's own Name steps in only when the look-up gave nothing
    // or a name starting with '?'.
    if ((m_name.isEmpty() || m_name.startsWith(QLatin1Char('?'))) && !ownName.isEmpty())
        m_name = ownName;
    m_iconPath = resources.GetSensorIconPath(m_id);
    m_class = SensorIntAttribute(element, "Class");
    m_inputCount = SensorIntAttribute(element, "NumInputs", 1);
    m_isDigitalCounter = SensorFlagAttribute(element, "IsDigitalCounter");
    m_supportsTareCommand = SensorFlagAttribute(element, "SupportsTareCmd");
    m_isPhotogateTimer = SensorFlagAttribute(element, "IsPhotogateTimer");
    // The group look-up uses m_id, so it has to come after the id is read.
    m_group3 = IsInGroup(ClampedToMaxRateGroup);
    m_supportsZeroOnStart = SensorFlagAttribute(element, "SupportsZeroOnStart");
    m_firstSampleAtT1 = SensorFlagAttribute(element, "FirstSampleAtT1");
    m_supportsRange = SensorFlagAttribute(element, "SupportsRange");
    m_sendZeroImmediately = SensorFlagAttribute(element, "SendZeroImmediately");

    // Rates are kept as periods, so the maximum rate is the shortest period and the minimum rate
    // the longest one.
    m_defaultPeriod = m_actualPeriod = ParseRateText(element.attribute(QStringLiteral("DefaultRate")));
    m_maxRatePeriod = ParseRateText(element.attribute(QStringLiteral("MaxRate")));
    m_minRatePeriod = ParseRateText(element.attribute(QStringLiteral("MinRate"), QStringLiteral("0s")));
    m_maxBurstPeriod = ParseRateText(element.attribute(QStringLiteral("MaxBurstRate"), QStringLiteral("0s")));
    // A missing MaxBurstRate parses as "0s"; bursts are then limited like normal sampling.
    if (m_maxBurstPeriod == 0.0)
        m_maxBurstPeriod = m_maxRatePeriod;
    m_requestedPeriod = m_actualPeriod;
    m_burstSamples = SensorIntAttribute(element, "MaxBurstSamples");
    m_model = element.attribute(QStringLiteral("Model"));
    // Stored as an index, not a factor: 100 becomes 2, and a missing attribute (0) becomes 0.
    m_gainIndex1 = GainIndexOfFactor(SensorIntAttribute(element, "Gain"));
    m_sendResetCommand = SensorFlagAttribute(element, "SendResetCmd");
    m_zeroOnRead = SensorFlagAttribute(element, "ZeroOnRead");
    // AddMeasurement only ever turns this on, so a reload has to clear it first. The two
    // calibration flags below are cleared for the same reason.
    m_offsetZero = false;

    m_measurements.clear();
    m_hasCalibratable = false;
    m_hasKind16Calibration = false;
    for (QDomElement child = element.firstChildElement(QStringLiteral("Measurement")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Measurement"))) {
        auto measurement = std::make_unique<QuarvoMeasurement>();
        // AddMeasurement sets the sensor again, but only after the load; set here, it is already
        // known while the measurement loads.
        measurement->SetSensor(this);
        measurement->LoadFromDatasheet(child, database, services, triggerState);
        // The digital-channel interface shows these itself.
        if (IsDigitalSensor() && m_id != 266 && m_id != 2055)
            measurement->SetInternal(true);
        // Must stand before the move below, which leaves the local pointer null.
        NoteCalibrationKind(*measurement);
        AddMeasurement(std::move(measurement));
    }

    ReadTimingMeasurements(element);
    m_zeroOnStart = SensorFlagAttribute(element, "ZeroOnStart");
    m_supportsTrigger = element.attribute(QStringLiteral("SupportsTrigger"), QStringLiteral("0")).toUInt() != 0;

    m_maskReadSize = 0;
    m_mode65 = false;
    for (QDomElement command = element.firstChildElement(QStringLiteral("SupportedCmd")); !command.isNull();
         command = command.nextSiblingElement(QStringLiteral("SupportedCmd"))) {
        const int id = SensorIntAttribute(command, "ID");
        if (id == MeasurementMaskCommand) {
            m_maskReadSize = static_cast<quint8>(SensorIntAttribute(command, "Size"));
            // Only the measurement mask read from the sensor makes them
            // available.
            for (const auto& measurement : m_measurements)
                measurement->SetAvailable(false);
        } else if (id == RateModeCommand) {
            m_mode65 = true;
        }
    }

    // A sample laid out by macros that read each other in a circle has no
    // order to compute in.
    if (LinkMacroListLogged().kind == MacroLinkFault::Kind::InputCycle) {
        qWarning().nospace() << "QuarvoSensor::LoadFromDatasheet: sensor " << m_id
                             << " refused: its measurements' inputs form a cycle";
        return false;
    }

    // Starting gain limits while no interface is considered. BuildGainList works them out again,
    // with the list of factors, when ApplyAttachDefaults runs.
    if (IsInGroup(VoltageRangeGroup)) {
        m_gainInputCount = 1;
        m_maxGain = 100;
        m_gainSupported = true;
    } else if (m_group3 && (m_id == 243 || m_id == 235)) {
        m_gainInputCount = 2;
        m_maxGain = 100;
        m_gainSupported = true;
    }
    if (IsInGroup(StartsSwitchedOffGroup))
        m_userTurnedOn = false;

    // Both choices pass over internal measurements, so they wait until the internal marks are set.
    ChooseDefaultMeasurement(SensorFlagAttribute(element, "NoDefaultMeas"));
    ChoosePreferredMeasurement();
    return true;
}

// Does nothing when the datasheet already marks a default or asks for none. Otherwise one public
// measurement is marked; if all are internal, the sensor stays without a default.
void QuarvoSensor::ChooseDefaultMeasurement(bool noDefault)
{
    const auto named = std::any_of(m_measurements.begin(), m_measurements.end(),
                                   [](const auto& measurement) { return measurement->IsDefault(); });
    if (named || noDefault)
        return;
    std::vector<QuarvoMeasurement*> candidates;
    for (const auto& measurement : m_measurements) {
        if (!measurement->IsInternal())
            candidates.push_back(measurement.get());
    }
    if (candidates.empty())
        return;
    // Sensor 20005 with two public measurements gets the second; with just one, the size check
    // falls back to the first.
    const bool second = DefaultsToSecondMeasurement(m_id) && candidates.size() > 1;
    candidates[second ? 1 : 0]->SetDefault(true);
}

// Unlike the default, this choice is not held back by NoDefaultMeas: the first public measurement
// becomes preferred unless one is already marked.
void QuarvoSensor::ChoosePreferredMeasurement()
{
    const auto named = std::any_of(m_measurements.begin(), m_measurements.end(),
                                   [](const auto& measurement) { return measurement->IsPreferred(); });
    if (named)
        return;
    for (const auto& measurement : m_measurements) {
        if (!measurement->IsInternal()) {
            measurement->SetPreferred(true);
            return;
        }
    }
}

// Null detaches the sensor: the pointer is cleared and the measurements' colours stay as they are.
void QuarvoSensor::AttachToInterface(QuarvoInterface* interface)
{
    m_interface = interface;
    // The colour first: most interfaces have none, and the group look-up
    // logs when the datasheets lack the group.
    ColorValue color = kNoColor;
    if (interface == nullptr || !interface->GetPreferredColor(color) || !IsInGroup(InterfaceColouredGroup))
        return;
    for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements)
        if (!measurement->IsInternal())
            measurement->SetPreferredColorState(true, color);
}

// With no interface and no channels, IsConnected answers false, except for the sound input, which
// needs neither.
void QuarvoSensor::UnlinkFromInterface()
{
    AttachToInterface(nullptr);
    SetChannels({});
}

// The name changes before the event goes out, so handlers read the new one. Setting the same name
// again raises nothing.
void QuarvoSensor::Rename(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    if (!m_environment.hardware)
        return;
    Drosk::SensorEventArgs args(this);
    m_environment.hardware->SensorRenamed.Raise(*m_environment.hardware, args);
}

bool QuarvoSensor::IsConnected() const
{
    // Tested first so that it also covers the sound input, which would otherwise always count as
    // connected.
    if (m_detached)
        return false;
    // The computer's own sound input needs no interface.
    if (!m_interface)
        return m_id == 21000;
    // Every channel that holds this sensor must answer, and at least one
    // must: a sensor on no channel is not connected.
    bool answered = false;
    // Empty channels and channels that hold another sensor are passed over. With two channels of
    // this sensor, one silent channel is enough for false.
    for (const Drosk::IInterfaceChannel* channel : m_channels) {
        if (channel == nullptr || channel->GetSensor() != this)
            continue;
        if (!m_interface->IsChannelConnected(channel))
            return false;
        answered = true;
    }
    return answered;
}

bool QuarvoSensor::IsInterfaceReady() const
{
    // The null check is needed although IsConnected passed: sensor 21000 counts as connected
    // without an interface.
    return IsConnected() && m_interface != nullptr && m_interface->IsReady();
}

Drosk::IInterface* QuarvoSensor::GetInterface() const
{
    return m_interface;
}

QVector<Drosk::ISensor*> QuarvoSensor::GetRateLinkedSensors() const
{
    if (m_interface == nullptr)
        return {};
    const std::vector<Drosk::ISensor*> linked = m_interface->GetRateLinkedSensors(this);
    return {linked.begin(), linked.end()};
}

// These sensors run at a fixed period (see HasFixedPeriod), and the measurements of 1128 and 1129
// are made internal on loading.
bool QuarvoSensor::IsDigitalSensor() const
{
    return m_id == 1129 || m_id == 1128 || m_id == 266 || m_id == 2055;
}

// Takes ownership. The returned pointer stays good when the vector grows, because the vector holds
// unique_ptrs. The macro list is not relinked here, so a measurement added after loading needs
// LinkMacros before its macro takes part.
QuarvoMeasurement* QuarvoSensor::AddMeasurement(std::unique_ptr<QuarvoMeasurement> measurement)
{
    measurement->SetSensor(this);
    m_offsetZero = m_offsetZero || measurement->IsOffsetZero();
    m_measurements.push_back(std::move(measurement));
    return m_measurements.back().get();
}

void QuarvoSensor::DeliverBufferedSamples()
{
    for (const auto& measurement : m_measurements)
        if (QuarvoMeasurementMacro* macro = measurement->GetMacro())
            macro->GetDeliveryBuffer().DeliverBufferedSamples();
}

void QuarvoSensor::SetMacroTiming(int bufferSamples, bool direct)
{
    for (const auto& measurement : m_measurements)
        if (QuarvoMeasurementMacro* macro = measurement->GetMacro())
            macro->SetDeliveryBuffer(bufferSamples, direct);
}

// The measurements adjust to a new range before the events go out. SensorConstantChanging is
// raised for every change, SensorConstantChanged for a range only. Index and value are read once
// and handed to all measurements, the changed one included.
void QuarvoSensor::OnRangeOrConstantChanged(QuarvoMeasurement* changed)
{
    // Only a range measurement reads its value back (from the sensor, for
    // some): the others answer -1 without asking.
    const bool range = changed->IsRange();
    if (range) {
        const int rangeIndex = changed->GetCurrentValueIndex();
        const double value = changed->GetMacro() ? changed->GetMacro()->GetValue() : 0.0;
        for (const auto& measurement : m_measurements)
            measurement->OnRangeChanged(changed, rangeIndex, value);
    }
    if (!m_environment.hardware)
        return;
    Drosk::SensorConstantEventArgs args(this, changed);
    m_environment.hardware->SensorConstantChanging.Raise(*m_environment.hardware, args);
    if (range)
        m_environment.hardware->SensorConstantChanged.Raise(*m_environment.hardware, args);
}

// Reports at most once until ResetForStart clears the flag. The flag is set before the checks, so
// an error that meets no interface or no hardware object also counts as reported.
void QuarvoSensor::ReportSensorError()
{
    if (m_errorReported)
        return;
    m_errorReported = true;
    if (!m_interface || !m_environment.hardware)
        return;
    Drosk::ErrorEventArgs args(SensorErrorCodeOfInterface(m_interface->GetType()), m_interface->GetType());
    m_environment.hardware->HardwareError.Raise(*m_environment.hardware, args);
}

// Stricter than loading: an unknown input gives false here, though LoadFromDatasheet accepts it.
bool QuarvoSensor::LinkMacros()
{
    return LinkMacroListLogged().kind == MacroLinkFault::Kind::None;
}

// Renews the macro list and the sample size together. DecodeSamples cuts packets by m_sampleSize
// and feeds them to m_macroList, so one must not change without the other.
MacroLinkFault QuarvoSensor::LinkMacroListLogged()
{
    MacroLinkFault fault;
    LinkMacroList(m_macroList, GetMeasurementList(true), &fault);
    m_sampleSize = ::GetSampleSize(m_macroList);
    if (fault.kind == MacroLinkFault::Kind::UnknownInput)
        qWarning().nospace() << "QuarvoSensor::LinkMacros: sensor " << m_id << ", measurement " << fault.measurementId
                             << ": an input names no measurement of the sensor; the measurement yields nothing";
    else if (fault.kind == MacroLinkFault::Kind::InputCycle)
        qWarning().nospace() << "QuarvoSensor::LinkMacros: sensor " << m_id << ", measurement " << fault.measurementId
                             << ": its inputs come round to it again; no macro input is linked";
    return fault;
}

// ---- Sample rates ----

void QuarvoSensor::SetRateLimits(double defaultPeriod, double minRatePeriod, double maxRatePeriod,
                                 double maxBurstPeriod)
{
    // Only the limits change; the requested and actual periods stay until SetSampleRate or
    // ResetRatesTo is called.
    m_defaultPeriod = defaultPeriod;
    m_minRatePeriod = minRatePeriod;
    m_maxRatePeriod = maxRatePeriod;
    m_maxBurstPeriod = maxBurstPeriod;
}

// Returns the longest period in seconds, not a frequency. Without an interface a 0, meaning no
// limit, is returned as it is; with one, the interface limits 1000000 s instead.
double QuarvoSensor::GetMinSampleRate() const
{
    if (!m_interface)
        return m_minRatePeriod;
    return m_interface->LimitSampleRate(this, m_minRatePeriod == 0.0 ? NoLongestPeriod : m_minRatePeriod, false);
}

// Returns the shortest period, again in seconds.
double QuarvoSensor::GetMaxSampleRate(bool limitByInterface, bool burst) const
{
    double period = burst ? m_maxBurstPeriod : m_maxRatePeriod;
    // Overrides the datasheet value for bursts and normal sampling alike; only the interface can
    // then lengthen the period.
    if (IsInGroup(VoltageRangeGroup) || m_id == 20300 || m_id == 20302)
        period = VoltageRangeShortestPeriod;
    if (limitByInterface && m_interface)
        return m_interface->LimitSampleRate(this, period, burst);
    return period;
}

// Looks at the sensors on the four inputs of the digital hub. A hardware object of another class,
// or one without a hub, counts as having no such input.
bool QuarvoSensor::HasRotaryOrMotionInput() const
{
    auto* manager = dynamic_cast<QuarvoHardware*>(m_environment.hardware);
    if (manager == nullptr || !manager->HasDigitalHub())
        return false;
    const IDigitalHub* hub = manager->GetDigitalHub(false);
    for (int input = 0; input < DigitalTimerInputCount; ++input) {
        const QuarvoSensor* sensor = hub != nullptr ? hub->GetSensorOnInput(this, input) : nullptr;
        if (sensor == nullptr)
            continue;
        const int id = sensor->GetId();
        if (id == 21130 || id == 23012 || id == 21131 || id == 23013)
            return true;
    }
    return false;
}

bool QuarvoSensor::HasFixedPeriod(double& period) const
{
    // A rotary or motion sensor on one of its inputs times the sensor as any
    // other: its rate is the user's.
    if (!IsDigitalSensor() || HasRotaryOrMotionInput())
        return false;
    // A BLE-only interface gives 0.02 s for 266 and 2055 and 0.01 s for the other digital sensors.
    // USB carried through BLE gives 0.005 s, and everything else, a missing interface included,
    // gives 0.002 s. The argument is left untouched when the method returns false.
    if (m_interface && !m_interface->HasUsbDriver() && m_interface->HasBleDriver())
        period = (m_id == 266 || m_id == 2055) ? 0.02 : 0.01;
    else if (m_interface && m_interface->HasUsbDriver() && m_interface->GetUsbTransportKind() == UsbThroughBleTransport)
        period = 0.005;
    else
        period = 0.002;
    return true;
}

// Returns 0 when the request is handled and 1 when it is refused. Sensors with a fixed period also
// return 0, though they take their own period and not the one asked for.
int QuarvoSensor::SetSampleRate(double period)
{
    // A period from a settings file or the page that cannot be sampled
    // would reach the device's timer unchecked.
    if (!std::isfinite(period) || period <= 0.0)
        return 1;
    if (m_id == 23008) {
        m_requestedPeriod = m_actualPeriod = 1.0;
        return 0;
    }
    double fixedPeriod = 0.0;
    if (HasFixedPeriod(fixedPeriod)) {
        m_requestedPeriod = m_actualPeriod = fixedPeriod;
        return 0;
    }
    // A connected sensor keeps its rate during a normal run. In frame mode the change is let
    // through, and the frame is restarted at the end.
    const bool burst = IsFrameModeActive();
    if (!burst && IsConnectedWhileSampling())
        return 1;
    m_requestedPeriod = period;
    // The larger period is the slower rate: asking for 0.001 s where the shortest allowed is 0.01
    // s gives 0.01 s.
    if (IsInGroup(ClampedToMaxRateGroup))
        m_requestedPeriod = std::max(m_requestedPeriod, burst ? m_maxBurstPeriod : m_maxRatePeriod);
    if (!m_interface) {
        m_actualPeriod = m_requestedPeriod;
    } else {
        m_actualPeriod = m_interface->LimitSampleRate(this, m_requestedPeriod, burst);
        // A limit of 0 is no usable period, so a sensor that is turned on falls back to its
        // default. One that is turned off keeps the 0.
        if (m_actualPeriod == 0.0 && m_userTurnedOn)
            m_actualPeriod = m_defaultPeriod;
        RaiseSamplePeriodChanged(*this);
        // Linked sensors share one period, so they take over the limited value, as their request
        // too. It is written directly because SetSampleRate on them would walk their own linked
        // sensors in turn. The list may contain this sensor, which is skipped.
        for (Drosk::ISensor* linked : m_interface->GetRateLinkedSensors(this)) {
            auto* sensor = dynamic_cast<QuarvoSensor*>(linked);
            if (!sensor || sensor == this)
                continue;
            sensor->m_requestedPeriod = sensor->m_actualPeriod = m_actualPeriod;
            RaiseSamplePeriodChanged(*sensor);
        }
    }
    // A frame is laid out from the periods: a new one needs a new frame.
    if (burst) {
        // No null check on the hardware is needed here: IsFrameModeActive is true only when there
        // is a hardware object.
        if (auto* frameMode = dynamic_cast<QuarvoTriggerState*>(m_environment.hardware->GetFrameMode()))
            frameMode->RestartIfSampling();
    }
    return 0;
}

bool QuarvoSensor::IsConnectedWhileSampling() const
{
    return IsConnected() && m_environment.hardware && m_environment.hardware->IsSampling();
}

bool QuarvoSensor::IsFrameModeActive() const
{
    const Drosk::IFrameMode* frameMode = m_environment.hardware ? m_environment.hardware->GetFrameMode() : nullptr;
    return frameMode && frameMode->IsFrameModeActive();
}

// The sensor is a parameter so that SetSampleRate can announce linked sensors as well; the event
// always goes out on this sensor's hardware object.
void QuarvoSensor::RaiseSamplePeriodChanged(QuarvoSensor& sensor)
{
    if (!m_environment.hardware)
        return;
    Drosk::SensorEventArgs args(&sensor);
    m_environment.hardware->SensorSamplePeriodChanged.Raise(*m_environment.hardware, args);
}

bool QuarvoSensor::IsDualInputVoltageSensor() const
{
    return (m_id == 243 || m_id == 235) && IsInGroup(ClampedToMaxRateGroup);
}

// Looks up the interface by its type. The environment's database comes before the shared one;
// without an interface or any database the answer is false.
bool QuarvoSensor::IsInterfaceInGroup(int group) const
{
    const IDatasheetDatabase* datasheets =
        m_environment.datasheets ? m_environment.datasheets : IDatasheetDatabase::Instance();
    return m_interface && datasheets && datasheets->IsInterfaceInGroup(m_interface->GetType(), group);
}

// Without an interface, or during a run, the device is not asked and a default-constructed pair
// comes back.
MacroSamplePair QuarvoSensor::ReadMeasurementValue(QuarvoMeasurement* measurement) const
{
    if (!m_interface || (m_environment.hardware && m_environment.hardware->IsSampling()))
        return {};
    return m_interface->ReadSingleValue(measurement);
}

// Only raises flags, so callers clear them first. Kind 0x10 raises both, kind 0x01 only the
// calibratable flag, kind 0x08 neither.
void QuarvoSensor::NoteCalibrationKind(const QuarvoMeasurement& measurement)
{
    const int kind = measurement.GetCalibrationKind();
    if ((kind & (CalibratableKinds | Kind16Calibration)) != 0)
        m_hasCalibratable = true;
    if ((kind & Kind16Calibration) != 0)
        m_hasKind16Calibration = true;
}

// The result says whether the sensor has measurements at all, not whether one can be calibrated.
bool QuarvoSensor::RecomputeCalibrationFlags()
{
    m_hasCalibratable = false;
    m_hasKind16Calibration = false;
    for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements)
        NoteCalibrationKind(*measurement);
    return !m_measurements.empty();
}

bool QuarvoSensor::CanChangeSign() const
{
    return std::any_of(m_measurements.cbegin(), m_measurements.cend(), [](const auto& measurement) {
        const QuarvoMeasurementMacro* macro = measurement->GetMacro();
        return macro != nullptr && macro->IsSignChangeAllowed();
    });
}

// Macros that do not allow a sign change keep their state, so the call has no effect where
// CanChangeSign is false.
void QuarvoSensor::SetSignChanged(bool changed)
{
    for (const std::unique_ptr<QuarvoMeasurement>& measurement : m_measurements)
        if (QuarvoMeasurementMacro* macro = measurement->GetMacro(); macro != nullptr && macro->IsSignChangeAllowed())
            macro->SetNegated(changed);
}

// One negated macro is enough, whether or not it allows the change.
bool QuarvoSensor::IsSignChanged() const
{
    return std::any_of(m_measurements.cbegin(), m_measurements.cend(), [](const auto& measurement) {
        const QuarvoMeasurementMacro* macro = measurement->GetMacro();
        return macro != nullptr && macro->IsNegated();
    });
}

bool QuarvoSensor::IsInSensorGroup3() const
{
    return IsInGroup(ClampedToMaxRateGroup);
}

bool QuarvoSensor::IsInSensorGroup6() const
{
    return IsInGroup(VoltageRangeGroup);
}

// Sensor 221 qualifies on any channel or none. A sensor of group 6 is judged by its first channel
// alone, and does not qualify without one.
bool QuarvoSensor::IsAdapterPlacedSensor() const
{
    constexpr int kPhotogateTimerId = 221;
    if (GetId() == kPhotogateTimerId)
        return true;
    return IsInSensorGroup6() && !m_channels.empty() && m_channels.front() != nullptr &&
           m_channels.front()->GetKind() != QuarvoInterfaceChannel::JxAnalogKind;
}

// The index is the factor's position in the list 1, 10, 100, 1000 that BuildGainList sets up. Any
// other factor is taken as 1, index 0.
int QuarvoSensor::GainIndexOfFactor(int factor)
{
    switch (factor) {
    case 10:
        return 1;
    case 100:
        return 2;
    case 1000:
        return 3;
    default:
        return 0;
    }
}

bool QuarvoSensor::IsInSensorGroup22() const
{
    return IsInGroup(StartsSwitchedOffGroup);
}

bool QuarvoSensor::IsPlainAnalogSensor() const
{
    if (IsDigitalSensor() || IsPhotogateTimer())
        return false;
    return std::none_of(std::begin(NotPlainAnalogGroups), std::end(NotPlainAnalogGroups),
                        [this](int group) { return IsInGroup(group); });
}

// Sensor 221 qualifies even without an interface; every other sensor needs a suitable interface
// type, group 6 and a suitable first channel.
bool QuarvoSensor::IsScopeCapable() const
{
    if (m_id == GenericAnalogSensorId)
        return true;
    if (m_interface == nullptr || !QuarvoInterface::IsSensorCapableType(m_interface->GetType())
        || !IsInSensorGroup6() || m_channels.empty())
        return false;
    // The cast gives null for an empty first channel as well as for one of another class, and both
    // mean no.
    const auto* first = dynamic_cast<const QuarvoInterfaceChannel*>(m_channels.front());
    return first != nullptr && !first->IsInSecondSpecialPortRange();
}

// Answers false when no database can be reached, so every choice made by group then falls to its
// ungrouped branch.
bool QuarvoSensor::IsInGroup(int group) const
{
    const IDatasheetDatabase* datasheets =
        m_environment.datasheets ? m_environment.datasheets : IDatasheetDatabase::Instance();
    return datasheets && datasheets->IsSensorInGroup(m_id, group);
}

// ---- Decoding ----

bool QuarvoSensor::DecodeSamples(const quint8* data, int length, bool logged)
{
    // Unless linking has given a positive sample size nothing can be cut; the check also protects
    // the division below.
    if (m_sampleSize <= 0 || !data || length < 0)
        return false;
    // Ten bytes at a sample size of 4 give a count of 2 and a wholeLength of 8. The last two bytes
    // are dropped, not carried into the next packet.
    const int count = length / m_sampleSize;
    const int wholeLength = count * m_sampleSize;
    if (wholeLength != length)
        qWarning().nospace() << "Sensor " << m_id << ": dropped " << length - wholeLength
                             << " bytes of a partial sample";
    // Without decimation the packet goes to the macros in one call, with the time of its first
    // sample: start time plus index times period.
    if (m_decimation <= 0) {
        m_macroList.ProcessPacket(data, wholeLength, m_actualPeriod, m_startTime + m_sampleIndex * m_actualPeriod,
                                  logged);
        m_sampleIndex += count;
        return true;
    }
    for (int i = 0; i < count; ++i) {
        // Only samples at phase 0 are processed, and the phase lives on between packets. With a
        // decimation of 3, a packet of five samples yields its first and fourth; the next packet
        // then starts at phase 2 and yields its second.
        if (m_decimationPhase == 0) {
            // The widening keeps the byte offset from overflowing int.
            m_macroList.ProcessPacket(data + static_cast<qint64>(i) * m_sampleSize, m_sampleSize, m_actualPeriod,
                                      m_startTime + m_sampleIndex * m_actualPeriod, logged);
            // Counts kept samples only, so m_actualPeriod is the spacing of the samples that are
            // left, not of those received.
            ++m_sampleIndex;
        }
        if (++m_decimationPhase >= m_decimation)
            m_decimationPhase = 0;
    }
    return true;
}

bool QuarvoSensor::ProcessTimerEvent(const CustomTimerEvent& event)
{
    m_macroList.ProcessTimerEvent(event);
    return true;
}

void QuarvoSensor::ResolveTimerInputs()
{
    for (const auto& measurement : m_measurements)
        if (QuarvoMeasurementMacro* macro = measurement->GetMacro(); macro && macro->GetTestSet())
            macro->GetTestSet()->ResolveSources(true);
}

bool QuarvoSensor::ResetForStart()
{
    const auto* manager = dynamic_cast<const QuarvoHardware*>(m_environment.hardware);
    const bool suppressDelivery = manager && manager->GetAuxiliaryFlag();
    for (const auto& measurement : m_measurements)
        measurement->ResetForRun(suppressDelivery);
    m_frameDone = false;
    // The option has to be set before the reset, because the reset acts on it; ZeroByReading
    // relies on the same order.
    SetRotaryZeroOnStart(m_macroList, m_zeroOnStart);
    ResetMacroList(m_macroList);
    m_decimationPhase = 0;
    m_errorReported = false;
    // Starting at index 1 puts the first sample one period after the start: with 0.1 s it is
    // stamped 0.1 instead of 0. The return value tells the caller which case holds.
    m_sampleIndex = m_firstSampleAtT1 ? 1 : 0;
    return m_firstSampleAtT1;
}

// ---- Gains and rotary options ----

void QuarvoSensor::BuildGainList()
{
    // The list is rebuilt from nothing, so a sensor whose gain is not supported ends with an empty
    // one. An interface of type 10 decides by the channel alone; elsewhere the sensor's group
    // decides.
    m_gainList.clear();
    if (m_interface && m_interface->GetType() == ChannelGainInterfaceType) {
        const QuarvoInterfaceChannel* channel = m_interface->FindChannelOfSensor(this);
        if (!channel)
            return;
        if (channel->GetIndex() == 2) {
            m_gainSupported = true;
            m_maxGain = 1;
            m_gainList = {1};
            m_gainIndex1 = 0;
        } else if (channel->GetKind() == QuarvoInterfaceChannel::JxAnalogKind) {
            m_gainSupported = true;
            m_maxGain = 10;
            m_gainList = {1, 10};
            // The list has only two entries here, so an index of 2 (factor 100) from the datasheet
            // comes down to 1 (factor 10).
            m_gainIndex1 = std::min(m_gainIndex1, 1);
        } else {
            m_gainSupported = false;
        }
        return;
    }
    if (IsInGroup(VoltageRangeGroup)) {
        m_gainSupported = true;
        m_maxGain = 100;
        m_gainList = {1, 10, 100};
        // This interface type adds a fourth factor, which makes gain index 3 usable.
        if (m_interface && m_interface->GetType() == ThousandfoldGainInterfaceType) {
            m_maxGain = 1000;
            m_gainList.append(1000);
        }
    } else if (IsDualInputVoltageSensor()) {
        m_gainSupported = true;
        m_gainInputCount = 2;
        m_maxGain = 100;
        m_gainList = {1, 10, 100};
    } else {
        m_gainSupported = false;
    }
}

// The gains depend on the interface and its channel, so both should be set before this runs.
void QuarvoSensor::ApplyAttachDefaults()
{
    BuildGainList();
    if (CountsInDegrees(m_id)) {
        m_resolutionSupported = true;
        m_sensorResolution = 360;
    }
    SetDistanceForFullRotation(0.15);
    if (HasWheels(m_id)) {
        m_wheelChoicesOffered = true;
        // Metres per turn; the 0.15 set above is choice 3. Choice 5 has no distance of its own:
        // GetWheelIndex returns it for a distance that matches no other entry.
        m_wheelChoices.append({{0, 0.0789}, {1, 0.03}, {2, 0.09}, {3, 0.15}, {4, 0.175}, {5, 0.0}});
    }
}

void QuarvoSensor::SetSensorResolution(int countsPerRevolution)
{
    // A count of 0 would turn every position into infinity.
    if (!CountsInDegrees(m_id) || countsPerRevolution <= 0)
        return;
    m_sensorResolution = countsPerRevolution;
    // The macro gets degrees per count: 1440 counts per turn give 360 / 1440 = 0.25. Without a
    // position macro only the stored count changes.
    if (QuarvoMeasurementMacro* position = FindMacroByMeasurementId(m_macroList, RotaryPositionMeasurementId))
        position->SetParam(0, DegreesPerRevolution / countsPerRevolution);
}

void QuarvoSensor::SetDistanceForFullRotation(double metres)
{
    if (!HasWheels(m_id) && m_id != 2047)
        return;
    m_distanceForFullRotation = metres;
    // This sensor keeps the distance in a measurement constant instead of a macro parameter; the
    // first measurement with constant type 3 takes it.
    if (m_id == 2047) {
        for (const auto& measurement : m_measurements) {
            if (measurement->GetConstantType() == 3) {
                measurement->SetCurrentValue(metres);
                return;
            }
        }
        return;
    }
    // The distance macro's factor is per degree or per turn, depending on the sensor: 0.15 m
    // becomes 0.15 / 360, about 0.000417, for those that count in degrees, and stays 0.15 for
    // 1131.
    if (QuarvoMeasurementMacro* distance = FindMacroByMeasurementId(m_macroList, RotaryDistanceMeasurementId))
        distance->SetParam(0, CountsInDegrees(m_id) ? metres / DegreesPerRevolution : metres);
}

int QuarvoSensor::GetWheelIndex() const
{
    for (const WheelChoice& choice : m_wheelChoices) {
        // An exact comparison works because a distance picked from the list is the very same
        // double; a value that differs at all counts as choice 5.
        if (choice.distance == m_distanceForFullRotation)
            return choice.index;
    }
    return 5;
}

// ---- Zeroing ----

void QuarvoSensor::SetZeroOptions(bool zeroOnRead, bool supportsTareCommand, bool sendZeroImmediately)
{
    m_zeroOnRead = zeroOnRead;
    m_supportsTareCommand = supportsTareCommand;
    m_sendZeroImmediately = sendZeroImmediately;
}

// -1 means no channel; Zero and ClearZero test for that before they send a command.
int QuarvoSensor::FirstChannelIndex() const
{
    return m_channels.empty() ? -1 : m_channels.front()->GetIndex();
}

// The environment can supply its own way of waiting; without one the calling thread sleeps.
void QuarvoSensor::Wait(int milliseconds) const
{
    if (m_environment.wait)
        m_environment.wait(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Returns true without touching the device when zeroing on read is off; false means there is no
// interface or nothing to read.
bool QuarvoSensor::ZeroByReading()
{
    if (!m_interface || m_measurements.empty())
        return false;
    if (!m_zeroOnRead)
        return true;
    m_interface->ReadSingleValue(m_measurements.front().get());
    // The zero-on-start option is forced on for this one reset, so that the reset zeroes whatever
    // the user chose, and is then put back.
    const bool zeroOnStart = GetRotaryZeroOnStart(m_macroList);
    SetRotaryZeroOnStart(m_macroList, true);
    ResetMacroList(m_macroList);
    SetRotaryZeroOnStart(m_macroList, zeroOnStart);
    return true;
}

// Tare command, zero on read, offset zero and zero command each hang on their own flag, and
// several can run in one call. True means the steps were carried out; their own results are not
// checked.
bool QuarvoSensor::Zero()
{
    if (!m_interface || m_measurements.empty())
        return false;
    m_interface->SetSampleMode(this, false);
    if (m_supportsTareCommand && !m_channels.empty())
        m_interface->SendTareCommand(FirstChannelIndex());
    if (m_zeroOnRead)
        ZeroByReading();
    if (m_offsetZero) {
        // During a run the macros already hold live values, and single reads are not made, so the
        // offsets are taken straight from the macros.
        if (m_environment.hardware && m_environment.hardware->IsSampling()) {
            ZeroMacroList(m_macroList);
        } else {
            QuarvoMeasurement* first = m_measurements.front().get();
            const bool pauses = PausesBetweenZeroReads(m_id);
            // The order matters: old state is cleared, two reads are made in logged mode, and only
            // then does ZeroMacroList take the offsets. The second reset and the mode change
            // follow, so the reads leave no state behind for the next run.
            ResetMacroList(m_macroList);
            SetLoggedMode(m_macroList, true);
            m_interface->ReadSingleValue(first);
            if (pauses)
                Wait(OffsetZeroPauseMilliseconds);
            m_interface->ReadSingleValue(first);
            if (pauses)
                Wait(OffsetZeroPauseMilliseconds);
            ZeroMacroList(m_macroList);
            ResetMacroList(m_macroList);
            SetLoggedMode(m_macroList, false);
            // The next decoded sample is timed from m_startTime again.
            m_sampleIndex = 0;
        }
    }
    if (m_sendZeroImmediately && !m_channels.empty())
        m_interface->SendZeroCommand(FirstChannelIndex(), 0, nullptr);
    m_interface->ApplyMode(0, 0.0);
    return true;
}

// Unlike Zero, it needs no measurements: it clears the offsets in the macros and sends the device
// the same zero command.
bool QuarvoSensor::ClearZero()
{
    if (!m_interface)
        return false;
    m_interface->SetSampleMode(this, true);
    ClearZeroOffsets(m_macroList);
    if (m_sendZeroImmediately && !m_channels.empty())
        m_interface->SendZeroCommand(FirstChannelIndex(), 0, nullptr);
    return true;
}

void QuarvoSensor::RemoveMeasurements(bool kept)
{
    Drosk::IDrosk* hardware = m_environment.hardware;
    // Here the measurements are only announced as gone and stay in the sensor. The flag keeps a
    // second call from announcing them again.
    if (kept) {
        if (m_measurementsKeptAway)
            return;
        m_measurementsKeptAway = true;
        for (const auto& measurement : m_measurements) {
            if (hardware) {
                Drosk::MeasurementRemovedEventArgs args(measurement.get(), true);
                hardware->MeasurementRemoved.Raise(*hardware, args);
            }
        }
        return;
    }
    // Events go out while the measurements still exist, so handlers can use the pointer, but must
    // not hold on to it: the measurements are destroyed below.
    for (const auto& measurement : m_measurements) {
        if (hardware) {
            Drosk::MeasurementRemovedEventArgs args(measurement.get(), false);
            hardware->MeasurementRemoved.Raise(*hardware, args);
        }
    }
    // Emptied before the measurements go, because it was linked from the macros they hold.
    m_macroList = QuarvoMacroList();
    m_measurements.clear();
}

// Raises an event only on a real change, and after the flag is set, so handlers see the new state.
void QuarvoSensor::SetTurnedOn(bool on)
{
    if (on == m_userTurnedOn)
        return;
    m_userTurnedOn = on;
    if (Drosk::IDrosk* hardware = m_environment.hardware) {
        Drosk::SensorEventArgs args(this);
        (on ? hardware->SensorTurnedOn : hardware->SensorTurnedOff).Raise(*hardware, args);
    }
}

// Sets both periods as given: no limits are applied, no event is raised and linked sensors are
// left alone. SetSampleRate does all of that.
void QuarvoSensor::ResetRatesTo(double period)
{
    m_actualPeriod = period;
    m_requestedPeriod = period;
}

namespace {

// Null when the measurement has no macro, has one of another class, or has a simple calibration
// that is not the factory's.
const QuarvoMacroSimpleCal* FactoryCalibrationMacro(const QuarvoMeasurement& measurement)
{
    const auto* macro = dynamic_cast<const QuarvoMacroSimpleCal*>(measurement.GetMacro());
    return macro && macro->IsFactoryCalibration() ? macro : nullptr;
}

}  // namespace

// Gives the count that ApplyFactoryCoefficients can serve; it needs four values for each.
int QuarvoSensor::CountFactoryCalibratedMeasurements() const
{
    return int(std::count_if(m_measurements.begin(), m_measurements.end(),
                             [](const auto& measurement) { return FactoryCalibrationMacro(*measurement) != nullptr; }));
}

// Deals out the values four at a time in measurement order: with a count of 2 and eight values,
// the first factory macro gets values 0 to 3 and the second 4 to 7. With only six values the
// result is false, and the first macro keeps its new parameters.
bool QuarvoSensor::ApplyFactoryCoefficients(int count, const std::vector<double>& values)
{
    constexpr std::size_t valuesPerMacro = 4;
    int served = 0;
    std::size_t next = 0;
    for (const auto& measurement : m_measurements) {
        // Checked before anything is written, so no macro ends up with only some of its four
        // parameters.
        if (served == count || next + valuesPerMacro > values.size())
            break;
        if (!FactoryCalibrationMacro(*measurement))
            continue;
        QuarvoMeasurementMacro* macro = measurement->GetMacro();
        for (std::size_t i = 0; i < valuesPerMacro; ++i)
            macro->SetParam(int(i), values[next + i]);
        next += valuesPerMacro;
        ++served;
    }
    return served == count;
}

