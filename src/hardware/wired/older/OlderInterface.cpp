/*
 * Bytes that a derived interface has read into the parser's free space enter through AcceptStream,
 * which settles a pending trigger and has them parsed. The parser calls back into this object as
 * its sink, and the values go on to the sensor on each channel. Digital edges take a separate way,
 * to the installed edge sink or else to the hardware's timing service. A lost stream either
 * completes a triggered capture or ends sampling.
 */
#include "hardware/wired/older/OlderInterface.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"
#include "hardware/wired/CustomTimerPresence.h"
#include "hardware/wired/older/IDigitalEdgeSink.h"
#include "hardware/wired/older/OlderInterfaceSupport.h"
#include "hardware/wired/sensorbus/digital/DigitalTransition.h"

namespace {

constexpr double kOlderLongestPeriod = 3600.0;

}  // namespace

OlderInterface::OlderInterface(int type, const QString& name, InterfaceEnvironment environment)
    : QuarvoInterface(type, environment)
{
    SetName(name);
    LoadInterfaceDatasheet(type);
}

bool OlderInterface::SaveSettings(QDomElement& element)
{
    QuarvoInterface::SaveSettings(element);
    return true;
}

QuarvoSensor* OlderInterface::SensorOn(int channel) const
{
    const QuarvoInterfaceChannel* held = GetChannel(channel);
    return held != nullptr ? held->GetSensor() : nullptr;
}

const QuarvoSensor* OlderInterface::OwnSensor(const Drosk::ISensor* sensor) const
{
    const auto* own = dynamic_cast<const QuarvoSensor*>(sensor);
    // A null pointer or a sensor of another class fails the cast, and a sensor not found on this
    // interface's channels is refused too.
    return own != nullptr && FindChannelOfSensor(own) != nullptr ? own : nullptr;
}

double OlderInterface::ClampPeriod(double period, double shortest, double shortestWithTwoAnalog) const
{
    // With limits of 0.001 s and 0.002 s, a request for 0.0015 s stands while one of channels 0 to
    // 2 holds a sensor and becomes 0.002 s with two.
    int analogSensors = 0;
    for (int channel = 0; channel <= 2; ++channel)
        analogSensors += SensorOn(channel) != nullptr ? 1 : 0;
    return std::clamp(period, analogSensors >= 2 ? shortestWithTwoAnalog : shortest, kOlderLongestPeriod);
}

void OlderInterface::AcceptStream(int count)
{
    if (count <= 0)
        return;
    // The trigger is marked before parsing, so the sensors fed by these first bytes already find
    // it fired at time 0. Once triggered is set, later calls skip this.
    if (QuarvoTriggerState* trigger = OlderInterfaceSupport::TriggerState(Hardware());
        trigger != nullptr && trigger->triggerMeasurement != nullptr && trigger->hardwareTriggerArmed &&
        !trigger->triggered) {
        trigger->triggered = true;
        trigger->triggerTime = 0.0;
    }
    m_parser.Accept(count, *this);
}

bool OlderInterface::HasCustomTimers() const
{
    // An installed sink answers alone; the hardware is asked only without one.
    if (m_edgeSink != nullptr)
        return m_edgeSink->HasCustomTimers();
    return AnyCustomTimerDefined(Hardware());
}

void OlderInterface::ReportEdges(unsigned changed, unsigned state, double seconds, unsigned inputs, int firstChannel)
{
    // The service is looked up only without a sink. If there is neither, the edges are dropped.
    IDigitalTimingService* service = m_edgeSink == nullptr ? FindDigitalTimingService(Hardware()) : nullptr;
    for (int input = 0; input < 4; ++input) {
        const unsigned bit = 1u << input;
        if ((changed & inputs & bit) == 0)
            continue;
        const int channel = firstChannel + input;
        // Kind 2 is an input now high, 1 one now low. With changed 0101, state 0001 and all inputs
        // in the mask, input 0 reports kind 2, input 2 kind 1, and inputs 1 and 3 nothing.
        const int kind = (state & bit) != 0 ? 2 : 1;
        if (m_edgeSink != nullptr)
            m_edgeSink->OnEdge(seconds, channel, kind);
        else if (service != nullptr)
            service->DispatchTransition({seconds, 0, GetChannel(channel), kind});
    }
}

void OlderInterface::OnStreamLost(const std::vector<int>& capturedChannels, const char* message)
{
    const QuarvoTriggerState* trigger = OlderInterfaceSupport::TriggerState(Hardware());
    if (trigger != nullptr && trigger->triggerMeasurement != nullptr) {
        // Channels without a sensor are skipped. This path returns without logging, raising the
        // event or stopping the sampling.
        for (int channel : capturedChannels) {
            if (QuarvoSensor* sensor = SensorOn(channel))
                sensor->SetFrameDone(true);
        }
        return;
    }
    ReportLostStream(message);
}

void OlderInterface::ReportLostStream(const char* message)
{
    qDebug().noquote() << QLatin1String(message);
    // The event goes out before the stop, so its handlers run while sampling has not yet been
    // ended here.
    OlderInterfaceSupport::RaiseOverflow(Hardware());
    StopSampling();
}

void OlderInterface::OnAnalogSamples(int channel, const double* values, int valuesPerSample, int samples)
{
    // Values lie sample after sample: with two per sample, sample 3 starts at values + 6.
    for (int sample = 0; sample < samples; ++sample)
        OlderInterfaceSupport::DeliverDoubles(SensorOn(channel), values + sample * valuesPerSample, valuesPerSample,
                                              m_singleReading);
}

void OlderInterface::OnCountDifferences(int channel, const std::int32_t* differences, int samples)
{
    for (int sample = 0; sample < samples; ++sample)
        OlderInterfaceSupport::DeliverInt32(SensorOn(channel), differences[sample], m_singleReading);
}
