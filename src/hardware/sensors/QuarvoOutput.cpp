#include "hardware/sensors/QuarvoOutput.h"

#include "core/support/XmlAttributes.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/text/LabelTemplates.h"
#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterface.h"

#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>

namespace {

// Output types that are wired to their interface for good.
bool IsAttachedOutputType(int type)
{
    static constexpr int attachedTypes[] = {1, 2, 3, 4, 6, 9, 13, 14, 19};
    return std::find(std::begin(attachedTypes), std::end(attachedTypes), type) != std::end(attachedTypes);
}

constexpr int PowerOutputTypeId = 5;
constexpr int LimitedSupplyOutputTypeId = 4;
constexpr int HighVoltageSensorId = 20129;
constexpr double HighVoltageLimit = 10.0;
constexpr int OutputExponentWithoutStep = -3;

// Datasheet element tags by parameter id.
const QString& OutputParameterTag(int id)
{
    static const QString tags[] = {
        QStringLiteral("Waveform"),      QStringLiteral("Frequency"),      QStringLiteral("DCVoltage"),
        QStringLiteral("Amplitude"),     QStringLiteral("Percent"),        QStringLiteral("Offset"),
        QStringLiteral("VoltageLimit"),  QStringLiteral("CurrentLimit"),   QStringLiteral("SweepType"),
        QStringLiteral("SweepInitFreq"), QStringLiteral("SweepFinalFreq"), QStringLiteral("SweepDuration"),
        QStringLiteral("SweepStepFreq"), QStringLiteral("Phase"),          QStringLiteral("DutyCycle"),
    };
    return tags[id];
}
constexpr int OutputParameterCount = 15;

int OutputParameterIdOfTag(const QString& tag)
{
    for (int id = 0; id < OutputParameterCount; ++id) {
        if (OutputParameterTag(id) == tag)
            return id;
    }
    return -1;
}

int WaveCodeOfName(const QString& name)
{
    static const char* const names[] = {"Sine",      "Square",      "Triangle",    "RampUp",     "RampDown",
                                        "PosSquare", "PosRampUp",   "PosRampDown", "DC",         "External",
                                        "ModSine",   "ModTriangle", "ModRampUp",   "ModRampDown"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (name == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

// The decimal exponent of a positive step; 0 for anything else, so a
// negative or non-finite step cannot reach the integer conversion.
int TruncatedStepLog10(double value)
{
    if (!(value > 0.0) || !std::isfinite(value))
        return 0;
    return static_cast<int>(std::trunc(std::log10(value)));
}

int OutputStepExponent(const QDomElement& element)
{
    if (!element.hasAttribute(QStringLiteral("Step")))
        return OutputExponentWithoutStep;
    const double step = element.attribute(QStringLiteral("Step")).toDouble();
    const double min = element.attribute(QStringLiteral("Min")).toDouble();
    if (min > 0.0)
        return TruncatedStepLog10(step > 0.0 && step < min ? step : min);
    return step == 0.0 ? 0 : TruncatedStepLog10(step);
}

// A saved double, or the fallback when it is absent, unparsable or not
// finite.
double SavedOutputDouble(const QDomElement& element, const QString& name, double fallback)
{
    bool ok = false;
    const double value = element.attribute(name).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

int SavedOutputInt(const QDomElement& element, const QString& name)
{
    return element.attribute(name).toInt();
}

}  // namespace

QuarvoOutput::QuarvoOutput(int outputType, const ZDatasheetDatabase* datasheets, Drosk::IDrosk* hardware)
    : m_type(outputType),
      m_attached(IsAttachedOutputType(outputType)),
      m_hardware(hardware)
{
    LoadOutputDatasheet(outputType, datasheets ? *datasheets : ZDatasheetDatabase::Instance());
    m_uuid = ZExperimentUIDManager::Instance().CreateUID();
    if (const ParameterLimits* limit = FindLimits(Drosk::VoltageLimitParameter))
        m_dcLimit = limit->max;
    if (const ParameterLimits* amplitude = FindLimits(Drosk::AmplitudeParameter)) {
        const double initial = outputType == 19 ? 2.0 : 1.0;
        if (amplitude->min <= initial && initial <= amplitude->max)
            m_dcVoltage = initial;
    }
    if (HasParameter(Drosk::CurrentLimitParameter))
        m_currentLimitType = 2;
}

bool QuarvoOutput::LoadOutputDatasheet(int outputType, const ZDatasheetDatabase& datasheets)
{
    QDomElement element;
    if (!datasheets.GetOutputElement(outputType, element))
        return false;
    const QString nameTag = element.attribute(QStringLiteral("NameTag"));
    m_name = nameTag.isEmpty() ? QString() : datasheets.Resources().TranslateSensorString(nameTag);
    m_ordinal = element.attribute(QStringLiteral("Ordinal")).toInt();
    if (!m_name.isEmpty() && m_ordinal != 0)
        m_name = m_name.arg(m_ordinal);
    QDomElement firstWaveform;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const int id = OutputParameterIdOfTag(child.tagName());
        if (id < 0)
            continue;
        ReadParameterElement(id, child);
        if (id == Drosk::WaveformParameter && firstWaveform.isNull())
            firstWaveform = child;
    }
    if (!firstWaveform.isNull())
        ReadWaves(firstWaveform);
    if (m_waveType == 0 && !m_waveTypes.isEmpty()) {
        m_waveIndex = 0;
        m_waveType = m_waveTypes.front();
    }
    return true;
}

void QuarvoOutput::ReadParameterElement(int id, const QDomElement& element)
{
    ParameterLimits& limits = m_limits[id];
    limits.min = element.attribute(QStringLiteral("Min")).toDouble();
    limits.max = element.attribute(QStringLiteral("Max")).toDouble();
    limits.step = element.attribute(QStringLiteral("Step")).toDouble();
    limits.exponent = OutputStepExponent(element);
    limits.digits = 5;
    if (!element.hasAttribute(QStringLiteral("Default")))
        return;
    if (id == Drosk::FrequencyParameter)
        m_frequency = element.attribute(QStringLiteral("Default")).toInt();
    else if (id == Drosk::DCVoltageParameter)
        m_dcVoltage = SavedOutputDouble(element, QStringLiteral("Default"), m_dcVoltage);
}

void QuarvoOutput::ReadWaves(const QDomElement& waveform)
{
    const QString defaultName = waveform.attribute(QStringLiteral("Default"));
    const QStringList names = waveform.attribute(QStringLiteral("Waveforms")).split(QLatin1Char(','));
    for (const QString& rawName : names) {
        const QString name = rawName.trimmed();
        if (const int code = WaveCodeOfName(name))
            m_waveTypes.append(code);
        if (!m_waveTypes.isEmpty() && !defaultName.isEmpty() && name == defaultName) {
            m_waveIndex = m_waveTypes.size() - 1;
            m_waveType = m_waveTypes.back();
        }
    }
}

const QuarvoOutput::ParameterLimits* QuarvoOutput::FindLimits(int id) const
{
    const auto found = m_limits.find(id);
    return found == m_limits.end() ? nullptr : &found->second;
}

Drosk::IDrosk* QuarvoOutput::Hardware() const
{
    return m_hardware ? m_hardware : Drosk::IDrosk::Current();
}

Drosk::IInterface* QuarvoOutput::GetInterface() const
{
    return m_interface;
}

QString QuarvoOutput::GetDisplayName() const
{
    if (!m_interface || m_interface->GetLabel().isEmpty())
        return m_name;
    return FormatNameWithChannel(m_name, m_interface->GetLabel(), true, false);
}

bool QuarvoOutput::HasInterfaceLabel() const
{
    return m_interface && !m_interface->GetLabel().isEmpty();
}

bool QuarvoOutput::GetWaveTypes(QVector<int>& waveTypes, int& defaultIndex) const
{
    waveTypes = m_waveTypes;
    defaultIndex = m_waveIndex;
    return true;
}

bool QuarvoOutput::GetParameterLimits(int id, double& min, double& max, int& exponent, int& digits) const
{
    const ParameterLimits* limits = FindLimits(id);
    if (!limits)
        return false;
    min = limits->min;
    max = limits->max;
    exponent = limits->exponent;
    digits = limits->digits;
    return true;
}

bool QuarvoOutput::GetParameterValue(int id, double& value) const
{
    if (!HasParameter(id)) {
        value = 1.0;
        return false;
    }
    switch (id) {
    case Drosk::WaveformParameter: value = m_waveType; break;
    case Drosk::FrequencyParameter: value = m_frequency; break;
    case Drosk::DCVoltageParameter:
    case Drosk::AmplitudeParameter: value = m_dcVoltage; break;
    case Drosk::PercentParameter: value = m_scale; break;
    case Drosk::OffsetParameter: value = m_dcOffset; break;
    case Drosk::VoltageLimitParameter: value = m_dcLimit; break;
    case Drosk::CurrentLimitParameter: value = m_currentLimitType; break;
    case Drosk::SweepTypeParameter: value = m_sweepType; break;
    case Drosk::SweepInitFreqParameter: value = m_sweepInitFrequency; break;
    case Drosk::SweepFinalFreqParameter: value = m_sweepFinalFrequency; break;
    case Drosk::SweepDurationParameter: value = m_sweepDuration; break;
    case Drosk::SweepStepFreqParameter: value = m_sweepStepFrequency; break;
    case Drosk::PhaseParameter: value = m_phase; break;
    case Drosk::DutyCycleParameter: value = m_dutyCycle; break;
    default: break;
    }
    return true;
}

bool QuarvoOutput::GetParameterState(int, int& state) const
{
    state = 0;
    return true;
}

bool QuarvoOutput::GetParameterScaling(int, double& factor, int& offsetKind) const
{
    factor = 1.0;
    offsetKind = 0;
    return true;
}

bool QuarvoOutput::GetStatus(int statusKind, double& value) const
{
    return m_interface && m_interface->GetOutputStatus(this, statusKind, value);
}

void QuarvoOutput::SetName(const QString& name)
{
    const QString previous = m_name;
    m_name = name;
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::OutputNameChangedEventArgs args(this, m_name, previous);
        hardware->OutputNameChanged.Raise(*this, args);
    }
}

void QuarvoOutput::RaiseOutputSwitched()
{
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::OutputChangedEventArgs args(m_interface, m_enabled);
        hardware->OutputSwitched.Raise(*this, args);
    }
}

bool QuarvoOutput::SetEnabled(bool on)
{
    m_enabled = on;
    if (!m_interface)
        return false;
    const bool sent = m_interface->SetOutputEnabled(this);
    m_enabled = on && sent;
    RaiseOutputSwitched();
    return sent;
}

bool QuarvoOutput::SetOutputMode(int mode)
{
    const int previous = m_outputMode;
    m_outputMode = mode;
    switch (mode) {
    case 0: return SetEnabled(false);
    case 1: return SetEnabled(true);
    case 2:
        if (previous == 0)
            return SetEnabled(false);
        if (previous == 1) {
            const Drosk::IDrosk* hardware = Hardware();
            if (!hardware || !hardware->IsSampling())
                return SetEnabled(false);
        }
        return false;
    default: return false;
    }
}

template <class Value>
bool QuarvoOutput::Apply(Value& field, Value value, DeviceSetter send, bool limitVoltage)
{
    field = value;
    if (limitVoltage)
        LimitVoltage();
    if (!m_interface)
        return false;
    if (!m_enabled)
        return true;
    return (m_interface->*send)(this);
}

bool QuarvoOutput::SetWaveType(int waveType)
{
    return Apply(m_waveType, waveType, &QuarvoInterface::SetOutputWaveType, true);
}

bool QuarvoOutput::SetFrequency(double frequency)
{
    return Apply(m_frequency, frequency, &QuarvoInterface::SetOutputFrequency, false);
}

bool QuarvoOutput::SetScale(double scale)
{
    return Apply(m_scale, scale, &QuarvoInterface::SetOutputScale, false);
}

bool QuarvoOutput::SetPhase(double phase)
{
    return Apply(m_phase, phase, &QuarvoInterface::SetOutputPhase, false);
}

bool QuarvoOutput::SetDutyCycle(double dutyCycle)
{
    return Apply(m_dutyCycle, dutyCycle, &QuarvoInterface::SetOutputDutyCycle, false);
}

bool QuarvoOutput::SetDCVoltage(double voltage)
{
    return Apply(m_dcVoltage, voltage, &QuarvoInterface::SetOutputAmplitude, true);
}

bool QuarvoOutput::SetDCOffset(double offset)
{
    return Apply(m_dcOffset, offset, &QuarvoInterface::SetOutputOffset, true);
}

bool QuarvoOutput::SetDCLimit(double limit)
{
    return Apply(m_dcLimit, limit, &QuarvoInterface::SetOutputVoltageLimit, true);
}

bool QuarvoOutput::SetCurrentLimitType(int type)
{
    return Apply(m_currentLimitType, type, &QuarvoInterface::SetOutputCurrentLimit, false);
}

bool QuarvoOutput::SetSweepType(int type)
{
    return Apply(m_sweepType, type, &QuarvoInterface::SetOutputSweepType, false);
}

bool QuarvoOutput::SetSweepInitFrequency(double frequency)
{
    return Apply(m_sweepInitFrequency, frequency, &QuarvoInterface::SetOutputSweepStart, false);
}

bool QuarvoOutput::SetSweepFinalFrequency(double frequency)
{
    return Apply(m_sweepFinalFrequency, frequency, &QuarvoInterface::SetOutputSweepEnd, false);
}

bool QuarvoOutput::SetSweepStepFrequency(double frequency)
{
    return Apply(m_sweepStepFrequency, frequency, &QuarvoInterface::SetOutputSweepStep, false);
}

bool QuarvoOutput::SetSweepDuration(double seconds)
{
    return Apply(m_sweepDuration, seconds, &QuarvoInterface::SetOutputSweepDuration, false);
}

void QuarvoOutput::LimitVoltage()
{
    const double limit = m_dcLimit;
    if (m_waveType == DC) {
        m_dcVoltage = std::clamp(m_dcVoltage, -limit, limit);
        return;
    }
    const double amplitude = m_dcVoltage;
    if (m_dcOffset >= 0.0 && amplitude + m_dcOffset > limit)
        m_dcOffset = amplitude >= limit ? 0.0 : limit - amplitude;
    else if (m_dcOffset < 0.0 && amplitude - m_dcOffset > limit)
        m_dcOffset = amplitude >= limit ? 0.0 : -(limit - amplitude);
    m_dcVoltage = std::min(m_dcVoltage, limit);
}

bool QuarvoOutput::SetVoltageLimit(double limit, bool notify)
{
    const auto found = m_limits.find(Drosk::VoltageLimitParameter);
    if (found == m_limits.end())
        return false;
    found->second.max = limit;
    if (notify) {
        Drosk::VoltageLimitChangedEventArgs args(limit);
        VoltageLimitChanged.Raise(*this, args);
    }
    return true;
}

int QuarvoOutput::GetAccessoryType() const
{
    if (m_type == 7)
        return 1;
    if (m_type == 12)
        return 4;
    return 0;
}

bool QuarvoOutput::SaveSettings(QDomElement& element) const
{
    WriteIntAttribute(element, QStringLiteral("ID"), m_type);
    element.setAttribute(QStringLiteral("EUID"), m_uuid.toString());
    element.setAttribute(QStringLiteral("OutputName"), m_name);
    WriteIntAttribute(element, QStringLiteral("Enabled"), m_enabled ? 1 : 0);
    WriteIntAttribute(element, QStringLiteral("WaveType"), m_waveType);
    WriteDoubleAttribute(element, QStringLiteral("Frequency"), m_frequency);
    WriteDoubleAttribute(element, QStringLiteral("Phase"), m_phase);
    WriteDoubleAttribute(element, QStringLiteral("Scale"), m_scale);
    WriteDoubleAttribute(element, QStringLiteral("DCVoltage"), m_dcVoltage);
    WriteDoubleAttribute(element, QStringLiteral("DCOffset"), m_dcOffset);
    WriteDoubleAttribute(element, QStringLiteral("DCLimit"), m_dcLimit);
    WriteIntAttribute(element, QStringLiteral("CurrentLimitType"), m_currentLimitType);
    WriteIntAttribute(element, QStringLiteral("SweepType"), m_sweepType);
    WriteDoubleAttribute(element, QStringLiteral("SweepInitFrequency"), m_sweepInitFrequency);
    WriteDoubleAttribute(element, QStringLiteral("SweepFinalFrequency"), m_sweepFinalFrequency);
    WriteDoubleAttribute(element, QStringLiteral("SweepStepFrequency"), m_sweepStepFrequency);
    WriteDoubleAttribute(element, QStringLiteral("SweepDuration"), m_sweepDuration);
    return true;
}

bool QuarvoOutput::LoadSettings(const QDomElement& element)
{
    m_uuid = QUuid(element.attribute(QStringLiteral("EUID")));
    if (element.hasAttribute(QStringLiteral("OutputName")))
        m_name = element.attribute(QStringLiteral("OutputName"));
    m_enabled = false;
    if (m_type == PowerOutputTypeId)
        m_enabled = SavedOutputInt(element, QStringLiteral("Enabled")) != 0;
    m_waveType = SavedOutputInt(element, QStringLiteral("WaveType"));
    m_frequency = SavedOutputDouble(element, QStringLiteral("Frequency"),
                              element.hasAttribute(QStringLiteral("Frequency")) ? 0.0 : 1.0);
    m_phase = SavedOutputDouble(element, QStringLiteral("Phase"), 0.0);
    m_scale = SavedOutputDouble(element, QStringLiteral("Scale"), 0.0);
    m_dcVoltage = SavedOutputDouble(element, QStringLiteral("DCVoltage"), 0.0);
    m_dcOffset = SavedOutputDouble(element, QStringLiteral("DCOffset"), 0.0);
    m_dcLimit = SavedOutputDouble(element, QStringLiteral("DCLimit"), 0.0);
    m_currentLimitType = SavedOutputInt(element, QStringLiteral("CurrentLimitType"));
    m_sweepType = SavedOutputInt(element, QStringLiteral("SweepType"));
    m_sweepInitFrequency = SavedOutputDouble(element, QStringLiteral("SweepInitFrequency"), 0.0);
    m_sweepFinalFrequency = SavedOutputDouble(element, QStringLiteral("SweepFinalFrequency"), 0.0);
    m_sweepStepFrequency = SavedOutputDouble(element, QStringLiteral("SweepStepFrequency"), 0.0);
    m_sweepDuration = SavedOutputDouble(element, QStringLiteral("SweepDuration"), 0.0);
    if (m_type == LimitedSupplyOutputTypeId && m_interface) {
        std::vector<QuarvoSensor*> sensors;
        m_interface->GetSensors(sensors);
        const bool highVoltageSensor = std::any_of(sensors.begin(), sensors.end(), [](const QuarvoSensor* sensor) {
            return sensor->GetId() == HighVoltageSensorId;
        });
        if (highVoltageSensor)
            SetVoltageLimit(HighVoltageLimit, false);
    }
    RaiseOutputSwitched();
    return true;
}
