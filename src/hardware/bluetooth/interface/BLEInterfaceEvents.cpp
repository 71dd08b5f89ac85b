/*
 * Turns device events and polled driver state into the events that the hardware object raises. The
 * driver callbacks only log and store a code, and the polling methods later take that code with an
 * exchange that empties the slot, so one stored code is acted on once. Each slot holds a single
 * value, so a newer code replaces one that has not been polled yet. The melt-temperature and
 * block-code operations further down send driver commands and raise their own start and stop codes
 * directly.
 */
#include "hardware/bluetooth/interface/BLEInterface.h"

#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"

#include <QtCore/QDebug>

namespace {

enum CounterEvent { CounterSignal = 0, CounterStarted = 1, CounterStopped = 2 };
enum GlyphetStatus { GlyphetStarted = 3, GlyphetStopped = 4, GlyphetRunning = 5, GlyphetEnded = 6 };
// Values overlap between the enums: 6 is both GlyphetEnded and CalibrationStarted. They stay
// distinct because each set goes out through its own event.
enum MeltTempCode { CalibrationStarted = 6, CooldownStarted = 7, CalibrationEnded = 8, CooldownEnded = 9 };
constexpr int CooldownTarget = 40;
constexpr int OvercurrentDevice = 1073;
constexpr int OvercurrentChannel = 2;

}  // namespace

// ---- Driver events: codes kept for the next poll ----

void BLEInterface::OnOverload()
{
    qDebug() << "OnOverload";
    m_overloadPending = true;
}

void BLEInterface::OnGlyphetEvent(int event, int code)
{
    qDebug("OnGlyphetEvent: evt=%d code=%d", event, code);
    // A device event of 3 is kept as 5 and 4 as 6, so handlers can tell it from the 3 and 4 that
    // ExecuteGlyphet raises itself. Other events leave the pending status as it was.
    if (event == 3)
        m_pendingGlyphetStatus = GlyphetRunning;
    else if (event == 4)
        m_pendingGlyphetStatus = GlyphetEnded;
}

void BLEInterface::OnMeltTempEvent(int event)
{
    qDebug("OnMeltTempEvent: evt=%d", event);
    // Without a profile the code is dropped, since RunMeltTempProfile would return before taking
    // it.
    if (m_meltTemp)
        m_meltDeviceStatus = event;
}

void BLEInterface::OnGMEvent(int event)
{
    qDebug("OnGMEvent: evt=%d", event);
    m_pendingCounterEvent = event;
}

// ---- What the polls raise ----

void BLEInterface::RaisePendingGlyphetStatus()
{
    // Zero marks the empty slot. The slot is cleared even if no handler is attached, so that
    // status is not raised again later.
    if (const int status = m_pendingGlyphetStatus.exchange(0); status != 0)
        RaiseGlyphetStatus(status);
}

void BLEInterface::RaisePendingCounterEvent()
{
    // The empty mark is -1 because 0 is a real event, CounterSignal. Taking the code before the
    // hardware check means an event polled without hardware is discarded.
    const int counter = m_pendingCounterEvent.exchange(-1);
    if (counter == -1 || !Hardware())
        return;
    if (counter == CounterSignal) {
        Drosk::InterfaceEventArgs args(this);
        Hardware()->InterfaceIdentified.Raise(*Hardware(), args);
    } else if (counter == CounterStarted || counter == CounterStopped) {
        Drosk::InterfaceStateChangedEventArgs args(this, counter == CounterStarted);
        Hardware()->InterfaceStateChanged.Raise(*Hardware(), args);
    }
}

void BLEInterface::CheckOvercurrentAndOverload()
{
    if (GetType() == OvercurrentDevice)
        WatchOvercurrent();
    // Several overloads between two polls give one report.
    if (m_overloadPending.exchange(false))
        if (QuarvoSensor* sensor = SensorOn(0))
            sensor->ReportSensorError();
}

void BLEInterface::WatchOvercurrent()
{
    const quint32 now = IBLEDevice::NowMs();
    // Unsigned subtraction survives the wrap of the millisecond counter: from 4294967290 to 10
    // gives 16 elapsed.
    if (quint32(now - m_lastOvercurrentPoll) < quint32(OvercurrentPollMs))
        return;
    // Stamped before the output and driver checks, so a failed attempt also waits the full
    // interval.
    m_lastOvercurrentPoll = now;
    QuarvoInterfaceChannel* channel = GetChannelList().size() > 2 ? GetChannel(OvercurrentChannel) : nullptr;
    QuarvoOutput* output = channel ? channel->GetOutput() : nullptr;
    if (!output || !m_driver)
        return;
    const bool overcurrent = m_driver->CustomIsActive();
    // Handlers hear only changes of state, not every poll.
    if (overcurrent == m_overcurrent)
        return;
    m_overcurrent = overcurrent;
    Drosk::OvercurrentChangedEventArgs args(overcurrent);
    output->OvercurrentChanged.Raise(*output, args);
}

// Returns true only if a handler was attached to receive the status.
bool BLEInterface::RaiseGlyphetStatus(int status)
{
    if (!Hardware() || Hardware()->GlyphetStatusChanged.HandlerCount() == 0)
        return false;
    Drosk::GlyphetStatusChangedEventArgs args(this, status);
    Hardware()->GlyphetStatusChanged.Raise(*Hardware(), args);
    return true;
}

void BLEInterface::RaiseMeltTempCommand(int code, int step, int value, double secondValue)
{
    if (!Hardware())
        return;
    Drosk::MeltTempCommandEventArgs args(this, code, step, value, secondValue);
    Hardware()->MeltTempCommand.Raise(*Hardware(), args);
}

void BLEInterface::FinishMeltTempOperation()
{
    if (m_calibrating)
        RaiseMeltTempCommand(CalibrationEnded);
    else if (m_coolingDown)
        RaiseMeltTempCommand(CooldownEnded);
    m_calibrating = false;
    m_coolingDown = false;
}

void BLEInterface::RunMeltTempProfile()
{
    if (!m_meltTemp)
        return;
    // Poll runs even when no device code is waiting; it then gets 0 and the current time.
    const std::optional<MeltTempProfile::Step> step =
        m_meltTemp->Poll(m_meltDeviceStatus.exchange(0), IBLEDevice::NowMs());
    if (!step)
        return;
    if (step->sendsCommand)
        m_driver->CustomSetPair(step->commandFirst, step->commandSecond);
    RaiseMeltTempCommand(step->code, step->index, step->value, step->secondValue);
}

// ---- Melt-temperature operations ----

bool BLEInterface::SetMeltTempProfile(const QString& text)
{
    if (!m_meltTemp)
        return false;
    m_meltTemp->SetText(text);
    // Keeps a code left from the previous text from reaching the new profile.
    m_meltDeviceStatus = 0;
    return true;
}

bool BLEInterface::AdvanceMeltTempProfile()
{
    if (m_meltTemp)
        m_meltTemp->Advance();
    return true;
}

bool BLEInterface::StartMeltTempCalibration()
{
    if (!m_driver)
        return false;
    // Exactly one flag is set, so FinishMeltTempOperation can pick the matching end code.
    m_calibrating = true;
    m_coolingDown = false;
    RaiseMeltTempCommand(CalibrationStarted);
    return m_driver->CustomStartMeltTempCalibration();
}

bool BLEInterface::StartMeltTempCooldown()
{
    if (!m_driver)
        return false;
    m_calibrating = false;
    m_coolingDown = true;
    RaiseMeltTempCommand(CooldownStarted);
    return m_driver->CustomStartMeltTempCooldown(CooldownTarget);
}

bool BLEInterface::StopMeltTempOperation()
{
    if (!m_driver)
        return false;
    // Clears both flags, so a repeated stop raises no second end event.
    FinishMeltTempOperation();
    return m_driver->CustomStopMeltTempOperation();
}

bool BLEInterface::SetMeltTempRamp(int target, int rate)
{
    return m_driver && m_driver->CustomSetMeltTempRamp(target, rate);
}

int BLEInterface::GetMeltTempStatus()
{
    // The apparatus's byte is signed.
    const int status = m_driver ? m_driver->CustomGetMeltTempStatus() : -1;
    // A byte of 200 comes back as -56, while 255 gives -1, the same as a failed read.
    return status < 0 ? -1 : int(qint8(status));
}

// ---- Block code ----

bool BLEInterface::ExecuteGlyphet(int start, int program)
{
    const bool sent = m_driver && m_driver->ExecuteGlyphet(start != 0, program);
    // The status is raised whether or not the command went out.
    RaiseGlyphetStatus(start != 0 ? GlyphetStarted : GlyphetStopped);
    return sent;
}

bool BLEInterface::ReadGlyphetStatus(bool& running, int& value, bool& flag)
{
    if (!m_driver) {
        value = -1;
        return false;
    }
    if (!m_driver->ReadGlyphetStatus(running, value, flag))
        return false;
    // The device's byte is signed.
    value = int(qint8(value));
    return true;
}
