// Logging on the wireless device: starting it, how long the memory lasts,
// and the harvest that downloads the logged memory and replays it as the
// sensors' samples.

#include "hardware/bluetooth/interface/BLEInterface.h"

#include "core/files/Log.h"
#include "core/threads/TickCount.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/bluetooth/interface/LoggedMemory.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoTriggerState.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <optional>

namespace {

constexpr int LogMemoryArea = 4;
constexpr int NewLoggedDataRecord = 31;
constexpr int EraseBeforeLoggingType = 1047;
constexpr double EraseBelowPeriod = 0.001;
constexpr int LoggedSampleSize = 2;
// Logged lengths more than this past the memory size are taken as garbage.
constexpr int LoggedLengthSlack = 100;
constexpr double MicrosecondsPerSecond = 1'000'000.0;
constexpr double TriggerBufferSeconds = 10'000.0;
// A logged frame's samples go through every macro's frame ring, re-timed to
// the trigger like a live frame's.
constexpr int LoggedFrameBufferSamples = 0x4000;
// A sensor that stays on even without a logged period.
constexpr int AlwaysOnSensorId = 2086;
// Channel 1 of this type logs a fixed six bytes a second.
constexpr int FixedRateType = 1063;
constexpr double FixedRateBytesPerSecond = 6.0;

}  // namespace

std::atomic<bool> BLEInterface::s_logTrace{false};

// Replays the blocks of the logged memory into the interface's sensors.
class BLEInterface::LoggedDataReplay final : public ILoggedMemoryReader {
public:
    LoggedDataReplay(BLEInterface& owner, bool metadataOnly, int length)
        : m_owner(owner), m_metadataOnly(metadataOnly), m_length(length), m_queues(owner.GetChannelList().size())
    {
    }

    void OnStartTime(quint64 milliseconds) override
    {
        m_owner.m_logStartTime = milliseconds;
        m_owner.m_logStartOffset = 0;
    }
    void OnStartOffset(quint32 milliseconds) override { m_owner.m_logStartOffset = milliseconds; }
    void OnTrigger(const Trigger& trigger, const std::vector<quint32>& periods) override
    {
        qDebug("ExportLogData: Trigger mode=%d, index=%d, src=%d, level=%d, pre=%d, post=%d", trigger.mode,
               trigger.index, trigger.source, trigger.level, trigger.preSamples, trigger.postSamples);
        if (trigger.index >= int(periods.size()) || periods[size_t(trigger.index)] == 0)
            return;
        QuarvoTriggerState* state = m_owner.TriggerState();
        if (!state)
            return;
        KeepLiveFrameState(*state);
        state->triggerHandled = true;
        state->bufferTime2 = TriggerBufferSeconds;
        state->triggerTime = periods[size_t(trigger.index)] / MicrosecondsPerSecond * trigger.preSamples;
        // The logged frame is released as a live one would be: what the
        // rings hold first, then the samples that follow through the rings.
        for (const SensorTiming& timing : m_timings) {
            timing.sensor->DeliverBufferedSamples();
            timing.sensor->SetMacroTiming(LoggedFrameBufferSamples, false);
        }
    }
    // The trigger state and the sensors' rings go back to what live sampling
    // had set, once what the rings hold of the logged frame is delivered: a
    // later live trigger asks for its own burst, not the logged frame's.
    void RestoreLiveFrameState()
    {
        if (!m_liveTrigger)
            return;
        for (const SensorTiming& timing : m_timings)
            for (int i = 0; i < timing.sensor->GetMeasurementCount(); ++i)
                if (QuarvoMeasurementMacro* macro = timing.sensor->GetMeasurementAt(i)->GetMacro()) {
                    macro->GetDeliveryBuffer().Flush(true);
                    macro->SetDeliveryBuffer(timing.capacity, timing.direct);
                }
        m_liveTrigger->state.triggerHandled = m_liveTrigger->triggerHandled;
        m_liveTrigger->state.bufferTime2 = m_liveTrigger->bufferTime2;
        m_liveTrigger->state.triggerTime = m_liveTrigger->triggerTime;
        m_liveTrigger.reset();
    }
    void ApplyPeriods(const std::vector<quint32>& periods) override
    {
        const int count = std::min(int(m_queues.size()), int(periods.size()));
        for (int channel = 0; channel < count; ++channel)
            if (QuarvoSensor* sensor = m_owner.SensorOn(channel))
                sensor->SetTurnedOn(periods[size_t(channel)] != 0 || sensor->GetId() == AlwaysOnSensorId);
        for (int channel = 0; channel < count; ++channel) {
            QuarvoSensor* sensor = m_owner.SensorOn(channel);
            // A period of 0 marks a channel that did not log: it has no rate.
            if (!sensor || periods[size_t(channel)] == 0)
                continue;
            sensor->ResetRatesTo(periods[size_t(channel)] / MicrosecondsPerSecond);
            sensor->SetDecimation(1);
        }
        // The set-up shown before a harvest gives the counter's companion,
        // which logs nothing, the counter's period.
        if (m_metadataOnly && !periods.empty())
            if (const QuarvoSensor* counter = m_owner.SensorOn(0))
                m_owner.PairWithCounter(*counter, periods.front() / MicrosecondsPerSecond);
    }
    bool OnSamples(int channel, const quint8* bytes, int count, int offset) override
    {
        QuarvoSensor* sensor = channel < int(m_queues.size()) ? m_owner.SensorOn(channel) : nullptr;
        if (!sensor)
            return true;
        if (m_metadataOnly)
            return false;
        m_owner.ReportHarvestProgress(int(qint64(offset) * 50 / m_length) + 50, false, false);
        if (s_logTrace) {
            qDebug("ExportLogData: got %d bytes of sample data on channel %d", count, channel);
            LogHexDump(bytes, count);
        }
        std::vector<quint8>& queue = m_queues[size_t(channel)];
        queue.insert(queue.end(), bytes, bytes + count);
        const int sampleSize = std::max(1, sensor->GetSampleSize());
        const int whole = int(queue.size()) - int(queue.size()) % sampleSize;
        if (whole > 0) {
            // Delivered like live samples: the harvest records them into a run.
            sensor->DecodeSamples(queue.data(), whole, false);
            queue.erase(queue.begin(), queue.begin() + whole);
        }
        return true;
    }
    bool ShouldStop() const override { return m_owner.m_errorPending; }

private:
    struct LiveTrigger {
        QuarvoTriggerState& state;
        bool triggerHandled;
        double bufferTime2;
        double triggerTime;
    };
    // A sensor the manager holds, with the ring its macros had.
    struct SensorTiming {
        QuarvoSensor* sensor;
        int capacity;
        bool direct;
    };

    // Kept at the first trigger block only: later ones change the same.
    void KeepLiveFrameState(QuarvoTriggerState& state)
    {
        if (m_liveTrigger)
            return;
        m_liveTrigger.emplace(LiveTrigger{state, state.triggerHandled, state.bufferTime2, state.triggerTime});
        for (Drosk::ISensor* held : m_owner.Hardware()->GetSensors())
            if (auto* sensor = dynamic_cast<QuarvoSensor*>(held)) {
                const MacroDeliveryBuffer* ring = FirstDeliveryBuffer(*sensor);
                m_timings.push_back({sensor, ring ? ring->GetCapacity() : 0, ring ? ring->IsDirect() : true});
            }
    }
    // Live sampling gives every macro of a sensor the same ring.
    static const MacroDeliveryBuffer* FirstDeliveryBuffer(QuarvoSensor& sensor)
    {
        for (int i = 0; i < sensor.GetMeasurementCount(); ++i)
            if (QuarvoMeasurementMacro* macro = sensor.GetMeasurementAt(i)->GetMacro())
                return &macro->GetDeliveryBuffer();
        return nullptr;
    }

    BLEInterface& m_owner;
    bool m_metadataOnly;
    int m_length;
    // Sample bytes of a channel not yet decoded: the part of a sample that
    // the next block completes.
    std::vector<std::vector<quint8>> m_queues;
    std::optional<LiveTrigger> m_liveTrigger;
    std::vector<SensorTiming> m_timings;
};

bool BLEInterface::StartDataLogging(const QVector<double>& periods, bool deferLogging)
{
    if (!m_driver)
        return false;
    const QuarvoSensor* first = SensorOn(0);
    if (GetType() == EraseBeforeLoggingType && first && first->GetSampleRate(true) < EraseBelowPeriod)
        m_driver->EraseLogMemory();
    bool periodsSet = true;
    if (!periods.isEmpty()) {
        const int count = std::min(int(GetChannelList().size()), int(periods.size()));
        for (int channel = 0; channel < count && periodsSet; ++channel) {
            const QuarvoSensor* sensor = SensorOn(channel);
            if (!sensor) {
                m_driver->SetSamplePeriod(channel, 0, LoggedSampleSize, false);
                continue;
            }
            // The periods come one per sensor in the order the sensors are
            // listed, which is the channels' display order where they have
            // one.
            const int rateIndex = GetChannel(channel)->GetDisplayOrder();
            const double requested =
                rateIndex >= 0 && rateIndex < periods.size() ? periods[rateIndex] : periods[channel];
            const quint32 period = IsSensorActive(sensor) ? quint32(requested) : 0;
            periodsSet = m_driver->SetSamplePeriod(channel, period, LoggedSampleSize, false);
        }
    } else {
        const quint32 period =
            IsSensorActive(first) ? quint32(first->GetSampleRate(true) * MicrosecondsPerSecond + 0.5) : 0;
        periodsSet = m_driver->SetSamplePeriod(0, period, LoggedSampleSize, false);
    }
    if (!periodsSet) {
        qDebug("StartDataLogging:Failed to set sample rate");
        return false;
    }
    if (!SetupHardwareTrigger()) {
        qDebug("Failed to set up hardware trigger");
        return false;
    }
    if (!SaveCalibrationInfo()) {
        qDebug("StartDataLogging: Failed to save calibration info");
        return false;
    }
    const quint8 mark = 1;
    if (!m_driver->WriteNvr(NewLoggedDataRecord, &mark, 1)) {
        qDebug("StartDataLogging: Failed to indicate new logged data");
        return false;
    }
    if (!m_driver->StartLogging(quint64(QDateTime::currentMSecsSinceEpoch()), deferLogging)) {
        qDebug("StartDataLogging: Failed to start logging");
        return false;
    }
    return true;
}

bool BLEInterface::StopDataLogging()
{
    if (!m_driver)
        return false;
    // The advertised mark would otherwise still offer a harvest of the
    // data this run logged until the device advertises again.
    if (IBLEDevice* device = m_driver->GetDevice())
        device->logFlag = false;
    m_driver->StopLogging();
    return m_driver->DeleteNvr(NewLoggedDataRecord);
}

bool BLEInterface::EraseLoggedData()
{
    return m_driver && m_driver->DeleteNvr(NewLoggedDataRecord);
}

QDateTime BLEInterface::GetLoggedDataStartTime() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(m_logStartTime + m_logStartOffset), Qt::UTC);
}

double BLEInterface::GetLoggingDuration(const QVector<double>& periods) const
{
    double bytesPerSecond = 0.0;
    for (int channel = 0; channel < int(GetChannelList().size()); ++channel) {
        const QuarvoSensor* sensor = SensorOn(channel);
        if (!IsSensorActive(sensor))
            continue;
        if (GetType() == FixedRateType && channel == 1) {
            bytesPerSecond += FixedRateBytesPerSecond;
            continue;
        }
        const double period = channel < periods.size() ? periods[channel] : sensor->GetSampleRate(true);
        if (period > 0.0)
            bytesPerSecond += (sensor->GetSampleSize() + 2) / period;
    }
    return bytesPerSecond > 0.0 ? double(int(m_logMemorySize / bytesPerSecond)) : 0.0;
}

double BLEInterface::GetLoggingDurationAtCurrentRates() const
{
    return GetLoggingDuration({});
}

void BLEInterface::ReportHarvestProgress(int percent, bool done, bool failed)
{
    Drosk::HarvestDataProgressEventArgs progress(this, percent, done, failed);
    if (Hardware())
        Hardware()->HarvestDataProgress.Raise(*Hardware(), progress);
    if (progress.cancel) {
        m_harvestCancelled = true;
        m_errorPending = true;
    }
}

bool BLEInterface::ExportLoggedData(bool metadataOnly)
{
    if (!m_driver)
        return false;
    if (!metadataOnly) {
        m_driver->StopLogging();
        if (!RestoreCalibrationInfo()) {
            qDebug("ExportLoggedData: Failed to restore calibration info");
            return false;
        }
    }
    const BLELogStatus status = m_driver->GetLogStatus();
    if (s_logTrace)
        qDebug("ExportLogData Status: meta=%d, logging=%d, newData=%d, len=%d", int(metadataOnly),
               int(status.loggingActive), int(status.hasStoredData), status.loggedLength);
    m_harvestCancelled = false;
    if (!metadataOnly)
        ReportHarvestProgress(-1, false, false);
    const int logged = status.loggedLength;
    if (logged > 2 && logged <= status.memoryBytes + LoggedLengthSlack) {
        const int length = std::min(logged, status.memoryBytes);
        std::vector<quint8> memory(size_t(length), 0);
        if (DownloadLoggedMemory(memory, metadataOnly)) {
            if (!metadataOnly)
                for (int channel = 0; channel < int(GetChannelList().size()); ++channel)
                    if (QuarvoSensor* sensor = SensorOn(channel))
                        sensor->ResetForStart();
            LoggedDataReplay replay(*this, metadataOnly, length);
            LoggedMemory::Read(memory.data(), length, replay);
            replay.RestoreLiveFrameState();
        }
    }
    // The last event tells how the harvest ended: a failed chunk, or a link
    // lost on the way, is a failure; a handler's own cancel is not.
    const bool failed = m_errorPending && !m_harvestCancelled;
    if (!metadataOnly)
        ReportHarvestProgress(failed ? 0 : 100, true, failed);
    return !m_errorPending;
}

bool BLEInterface::DownloadLoggedMemory(std::vector<quint8>& memory, bool metadataOnly)
{
    const int length = int(memory.size());
    const int chunk = m_driver->GetMaxBurstSize(true);
    const qint64 started = GetTickCountMs();
    for (int offset = 0; offset < length && !m_errorPending;) {
        const int count = std::min(chunk, length - offset);
        bool copied = m_driver->TransferBurstRam(true, LogMemoryArea, quint32(offset), count, nullptr);
        if (!copied)
            qDebug("ExportLoggedData: Failed to copy %d bytes of logged data at offset %d into burst RAM", count,
                   offset);
        else if (!(copied = m_driver->BurstRead(memory.data() + offset, count)))
            qDebug("ExportLoggedData: Failed to read %d bytes of logged data from burst RAM", count);
        if (!copied) {
            m_errorPending = true;
            return false;
        }
        if (s_logTrace) {
            qDebug("Recvd %d bytes of log data", count);
            LogHexDump(memory.data() + offset, count);
        }
        offset += count;
        if (metadataOnly)
            break;
        ReportHarvestProgress(int(qint64(offset) * 50 / length), false, false);
    }
    qDebug("***** Download time: %d ms", int(GetTickCountMs() - started));
    return !m_errorPending;
}
