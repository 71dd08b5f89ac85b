/*
 * Starts and stops sampling on the interfaces and staggers the sensors in time. A start readies
 * the delivery buffers of the measurements, recomputes the time offsets, prepares the interfaces
 * and then starts them one after another with their start codes. m_sampling links these steps: a
 * failed preparation or start clears it, ends the start loop and leads to StopSampling. The
 * delivery buffers share m_triggerState, whose restarting flag is set for as long as a quiet start
 * or stop runs.
 */
#include "hardware/manager/QuarvoHardware.h"

#include <algorithm>

#include "core/threads/ZStopwatch.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMacroCustomTimer.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/IDigitalHub.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

namespace {

constexpr quint32 kStartAtOnce = 0xfffe;
constexpr quint32 kFrameNumberMask = 0x7ff;
constexpr int kDeliveryBufferSamples = 0x4000;
// Milliseconds each sensor interface adds to the common start, and what a
// Bluetooth LE link adds on top.
constexpr int kStartDelayPerInterfaceMs = 70;
constexpr int kStartDelayPerBleLinkMs = 100;
// USB requests carried over the wireless link.
constexpr int kWirelessLinkTransport = 2;
constexpr int kTwinTimerSensorId = 21130;
constexpr double kSecondTwinTimerOffset = 0.0241;

// A single device of these types starts at once without a common code.
bool StartsAloneAtOnce(int type)
{
    return type == 13 || type == 3 || type == 17 || type == 5;
}

// Writes to first only when it returns true. A measurement without a macro is passed over, since
// the cast of a null pointer gives null.
bool HasTimerMeasurement(const QuarvoSensor& sensor, const QuarvoMeasurement*& first)
{
    for (int i = 0; i < sensor.GetMeasurementCount(); ++i) {
        QuarvoMeasurement* measurement = sensor.GetMeasurementAt(i);
        if (dynamic_cast<QuarvoMacroCustomTimer*>(measurement->GetMacro()) != nullptr) {
            first = measurement;
            return true;
        }
    }
    return false;
}

}  // namespace

// Returns 0 when sampling runs and 5 when an interface could not be prepared or started.
int QuarvoHardware::StartSampling(bool quiet)
{
    m_triggerState.ClearTriggerFlags();
    if (quiet)
        m_triggerState.restarting = true;
    const bool frameSource = m_triggerState.triggerMeasurement != nullptr;
    std::vector<QuarvoMeasurement*> measurements;
    CollectAllMeasurements(measurements);
    // CollectAllMeasurements leaves the custom timers out, so their measurements are added here;
    // otherwise their macros would get no delivery buffer for this run.
    QuarvoSensor* customTimers = CustomTimerSensor();
    if (customTimers != nullptr)
        for (int i = 0; i < customTimers->GetMeasurementCount(); ++i)
            measurements.push_back(customTimers->GetMeasurementAt(i));
    for (QuarvoMeasurement* measurement : measurements) {
        if (QuarvoMeasurementMacro* macro = measurement->GetMacro()) {
            macro->SetDeliveryBuffer(kDeliveryBufferSamples, !frameSource);
            // The buffers keep a pointer to the one shared state, so m_triggerState has to stay in
            // place for as long as they use it.
            macro->GetDeliveryBuffer().SetTriggerState(&m_triggerState);
        }
    }
    if (frameSource)
        FrameSamplingStarted.Raise(0);
    UpdateSensorTimeOffsets();
    if (customTimers != nullptr)
        customTimers->ResetForStart();

    // The hub is prepared first and without a check that it is connected. The first failure leaves
    // the remaining interfaces unprepared.
    bool ok = m_digitalHub == nullptr || m_digitalHub->PrepareSampling();
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        if (ok && interface != m_digitalHub && interface->IsConnected())
            ok = interface->PrepareSampling();
    m_sampling = ok;

    // The interfaces that carry sensors start on one common USB frame, far
    // enough ahead for every one of them to be told; the last registered is
    // told first.
    ZStopwatch sinceOrdering;
    sinceOrdering.Start();
    std::vector<QuarvoInterface*> order;
    std::vector<quint32> codes;
    int delayMs = 0;
    // Interfaces with a code go in at the front and the others at the back, which keeps order[k]
    // and codes[k] paired for every k below codes.size(). If A and C carry sensors and B does not,
    // the order ends as C, A, B and the codes as those of C and A.
    for (QuarvoInterface* interface : std::as_const(m_interfaces)) {
        if (!interface->IsConnected())
            continue;
        const bool wirelessLink = interface->HasUsbDriver() && interface->GetUsbTransportKind() == kWirelessLinkTransport;
        if (!QuarvoInterface::IsSensorCapableType(interface->GetType()) || wirelessLink) {
            order.push_back(interface);
            continue;
        }
        quint32 code = kStartAtOnce;
        if (interface->HasUsbDriver()) {
            // A negative reading leaves the code at kStartAtOnce. Otherwise the mask keeps 0 to
            // 2047, so 2050 becomes 2.
            const int frame = interface->GetUsbFrameNumber();
            if (frame >= 0)
                code = static_cast<quint32>(frame) & kFrameNumberMask;
        } else if (interface->HasBleDriver()) {
            // There is no USB frame to read over Bluetooth LE, so the milliseconds since the
            // ordering began take its place.
            code = static_cast<quint32>(sinceOrdering.ElapsedMilliseconds()) & kFrameNumberMask;
        }
        order.insert(order.begin(), interface);
        codes.insert(codes.begin(), code);
        // Two interfaces, one of them over Bluetooth LE, give 70 + 70 + 100 = 240 ms.
        delayMs += kStartDelayPerInterfaceMs;
        if (interface->HasBleDriver())
            delayMs += kStartDelayPerBleLinkMs;
    }
    // Counts the interfaces with a code, so one without may still be in the order. A single code
    // also guarantees that order has a front.
    const bool singleDevice = codes.size() == 1 && StartsAloneAtOnce(order.front()->GetType());
    // Moved on by the same delay that is added to the codes, unless the single device starts at
    // once.
    m_samplingStartTime = QDateTime::currentDateTime();
    if (!singleDevice)
        m_samplingStartTime = m_samplingStartTime.addMSecs(delayMs);
    for (size_t k = 0; k < order.size() && m_sampling; ++k) {
        quint32 code = kStartAtOnce;
        if (!singleDevice && k < codes.size()) {
            // A full-speed USB frame lasts one millisecond, so the delay can be added to a frame
            // number directly: 2000 with a delay of 240 gives 2240, which is not masked again.
            // kStartAtOnce is a marker and must stay unchanged.
            code = codes[k];
            if (code != kStartAtOnce)
                code += static_cast<quint32>(delayMs);
        }
        m_sampling = order[k]->StartSampling(code);
    }
    // Also reached after a failed preparation, when the loop above started nothing. No event is
    // raised, and the restarting flag is left for the end of this method to clear.
    if (!m_sampling)
        StopSampling(false, false);
    if (quiet)
        m_triggerState.restarting = false;
    return m_sampling ? 0 : 5;
}

int QuarvoHardware::StopSampling(bool raise, bool quiet)
{
    if (quiet)
        m_triggerState.restarting = true;
    // Cleared before the interfaces are told, so a query made while they stop already gets false.
    m_sampling = false;
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        interface->StopSampling();
    if (quiet)
        m_triggerState.restarting = false;
    if (raise) {
        ZEventArgs stopped;
        SamplingStopped.Raise(*this, stopped);
    }
    return 0;
}

bool QuarvoHardware::IsSampling() const
{
    return m_sampling;
}

QDateTime QuarvoHardware::GetSamplingStartTime() const
{
    return m_samplingStartTime;
}

Drosk::IFrameMode* QuarvoHardware::GetFrameMode() const
{
    // This is the object the delivery buffers point to, so a change made through the result
    // reaches them as well.
    return const_cast<QuarvoTriggerState*>(&m_triggerState);
}

// Spreads the sensors evenly over one sample period of the first of them, at most 0.5 apart. Four
// sensors with a period of 0.1 get 0, 0.025, 0.05 and 0.075; with a period of 10 the step would be
// 2.5 and is cut to 0.5.
void QuarvoHardware::UpdateSensorTimeOffsets()
{
    std::vector<QuarvoSensor*> sensors;
    CollectInterfaceSensors(sensors);
    std::vector<QuarvoSensor*> kept;
    for (QuarvoSensor* sensor : sensors) {
        // Sensors of class 0 keep the offset they have and take no share of the period.
        if (sensor->GetClass() == 0)
            continue;
        sensor->SetTimeOffset(0.0);
        if (sensor->IsConnected() || m_loading)
            kept.push_back(sensor);
    }
    // With fewer than two sensors there is nothing to spread, and the offset of 0 set above
    // stands.
    if (kept.size() < 2)
        return;
    const double period = kept.front()->GetSampleRate(true);
    const double step = std::min(0.5, period / static_cast<double>(kept.size()));
    int twinTimersMet = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        QuarvoSensor& sensor = *kept[i];
        const double offset = static_cast<double>(i) * step;
        sensor.SetTimeOffset(offset);
        const QuarvoMeasurement* timer = nullptr;
        if (sensor.GetId() != kTwinTimerSensorId || !HasTimerMeasurement(sensor, timer))
            continue;
        // Counts just the sensors of this id that have a timer measurement. The second one, if on
        // a type 9 interface, gets the fixed offset in place of its share; in the other cases the
        // hub is given the share for the timer measurement.
        ++twinTimersMet;
        const QuarvoInterface* interface = sensor.GetQuarvoInterface();
        if (interface != nullptr && interface->GetType() == 9 && twinTimersMet == 2)
            sensor.SetTimeOffset(kSecondTwinTimerOffset);
        else if (m_digitalHub != nullptr)
            m_digitalHub->SetTimeOffsetOfMeasurement(timer, offset);
    }
}

void QuarvoHardware::OnSensorsChanged(QuarvoSensor* attached, QuarvoSensor* detached)
{
    // Comes first, so that the interfaces are told of the change when the new offsets are already
    // in place.
    UpdateSensorTimeOffsets();
    for (QuarvoInterface* interface : std::as_const(m_interfaces))
        interface->OnSensorSetChanged(attached, detached);
}

bool QuarvoHardware::SetAllSamplePeriods(double seconds)
{
    // Reaches unconnected sensors and the custom timer sensor too. The offsets, which depend on
    // the period, are not recomputed here but at the next start or sensor change.
    std::vector<QuarvoSensor*> sensors;
    CollectAllSensors(sensors);
    for (QuarvoSensor* sensor : sensors)
        sensor->SetSampleRate(seconds);
    return true;
}
