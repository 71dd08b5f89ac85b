/*
 * Prepares the timers for a run, routes their raw bytes through the decoder, and reads single
 * values and photogate spacings. PrepareSampling comes before the data: it clears the decoding
 * state, sizes the frames and sends the timers their parameters. DecodeTimerData then finds the
 * timer's record and gives the decoder a RecordOutput, whose callbacks reach the sensors on the
 * record's channels, the timing service or the manager. ReadSingleValue takes the same path with
 * one frame fetched on demand, using the frame size kept in the record.
 */
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>
#include <QtXml/QDomElement>

#include <cmath>

#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerDecoder.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerParameters.h"
#include "hardware/wired/sensorbus/digital/PhotogateSpacingMark.h"

namespace {

constexpr int kBeamletOverflowErrorCode = 3;
// Size of the buffer below; ReadSingleValue refuses a larger frame, which would run past its end.
constexpr int kMaxImmediateFrameBytes = 32;
// In metres, like the limits below; ApplyPortValues uses it when the calibration gives no usable
// value.
constexpr double kFallbackBeamletSpacing = 0.015;
constexpr double kLowestBeamletSpacing = 0.013;
constexpr double kHighestBeamletSpacing = 0.017;

// Only the data poll of the manager's thread uses it.
std::uint8_t g_immediateFrame[kMaxImmediateFrameBytes];

// Asked about the sensor on a timer's first input, not about the timer; the answer becomes the
// decoder's special argument.
bool TakesWholeTimerRecords(int sensorId)
{
    return sensorId == 21130 || sensorId == 23012 || sensorId == 21131 || sensorId == 23013;
}

// A subset of the sensors above: the other two are read without the pause.
bool WaitsAfterImmediateRead(int sensorId)
{
    return sensorId == 21130 || sensorId == 23012;
}

}  // namespace

// Hands the decoder's results of one record to the channels' sensors, the
// timing service and the manager.
class QuadrinDigitalInterface::RecordOutput final : public IDigitalTimerOutput {
public:
    // Keeps references to both, so it must not outlive the DecodeTimerData call that creates it,
    // nor may m_records grow meanwhile.
    RecordOutput(QuadrinDigitalInterface& adapter, const DigitalTimerRecord& record)
        : m_adapter(adapter), m_record(record)
    {
    }

    void OnTransition(double time, std::int32_t value, int input, std::int32_t kind) override
    {
        // Turns the input into a channel: input 1 of a record that starts at channel 4 is channel
        // 5. DecodeTimerData has already checked that the whole run exists.
        m_adapter.DeliverTransition({time, value, m_adapter.ChannelAt(m_record.firstDigitalChannel + input), kind});
    }
    void OnCountSample(int input, const std::uint8_t* twoBytes) override
    {
        // Counts for an input without a sensor are dropped.
        if (QuarvoSensor* sensor = m_adapter.SensorOnChannel(m_record.firstDigitalChannel + input))
            sensor->DecodeSamples(twoBytes, 2, false);
    }
    void OnOverflow() override { m_adapter.ReportOverflow(); }
    void OnSpecialRecord(const std::uint8_t* fourBytes) override
    {
        // The four bytes go to the first input's sensor alone, and with the caller's flag, whereas
        // count samples are passed with false.
        if (QuarvoSensor* sensor = m_adapter.SensorOnChannel(m_record.firstDigitalChannel))
            sensor->DecodeSamples(fourBytes, 4, m_flag);
    }
    void SetFlag(bool flag) { m_flag = flag; }

private:
    QuadrinDigitalInterface& m_adapter;
    const DigitalTimerRecord& m_record;
    bool m_flag = false;
};

void QuadrinDigitalInterface::DeliverTransition(const DigitalTransition& transition)
{
    // The manager makes its service on first request and hands it to the
    // hub; until then a photogate's transitions would be lost.
    if (!m_timingService)
        if (Drosk::IDrosk* hardware = Hardware())
            hardware->GetDigitalInterface();
    // Tested again because the request above may have set the pointer through SetTimingService;
    // its return value is not needed. If the pointer is still null, the transition is dropped.
    if (m_timingService)
        m_timingService->DispatchTransition(transition);
}

void QuadrinDigitalInterface::ReportOverflow()
{
    qDebug().noquote() << QStringLiteral("Beamlet hardware overflow error");
    // Sampling stops before the error is raised, so handlers do not run in the middle of an active
    // run.
    StopSampling();
    if (Drosk::IDrosk* hardware = Hardware()) {
        Drosk::ErrorEventArgs args(kBeamletOverflowErrorCode, 0, true);
        hardware->HardwareError.Raise(*hardware, args);
    }
}

bool QuadrinDigitalInterface::DecodeTimerData(const QuarvoSensor* timer, const std::uint8_t* bytes, int length,
                                              bool flag)
{
    DigitalTimerRecord* record = RecordOf(timer);
    if (!record || !HasAllChannels(*record))
        return false;
    // The first input's sensor decides how the whole record is decoded, whatever sits on the other
    // inputs.
    const QuarvoSensor* first = SensorOnChannel(record->firstDigitalChannel);
    const bool special = first && TakesWholeTimerRecords(first->GetId());
    RecordOutput output(*this, *record);
    output.SetFlag(flag);
    // The timer cannot be null here, since RecordOf finds no record for null.
    return DigitalTimerDecoder::Decode(*record, timer->GetId(), bytes, length, special, output);
}

// ---- Sampling set-up ----

void QuadrinDigitalInterface::PrepareRecord(DigitalTimerRecord& record)
{
    for (int k = 0; k < record.InputCount(); ++k) {
        DigitalInputRecord& input = record.inputs[std::size_t(k)];
        const QuarvoSensor* sensor = SensorOnChannel(record.firstDigitalChannel + k);
        input.counting = sensor && sensor->IsDigitalCounter();
        input.samplesPerDelivery = 0;
        // A free record gives 0, which skips the division below and leaves samplesPerDelivery at
        // 0.
        const double timerPeriod = record.timer ? record.timer->GetSampleRate(true) : 0.0;
        if (input.counting && timerPeriod > 0.0) {
            // The fraction is cut off: 0.7 for the sensor over 0.25 for the timer is 2.8 and gives
            // 2. A sensor value below the timer's gives 0.
            const double ratio = std::trunc(sensor->GetSampleRate(true) / timerPeriod);
            // The bound keeps the cast within 32 bits; an infinite or undefined ratio becomes 0.
            input.samplesPerDelivery = std::isfinite(ratio) && ratio < 1.0e9 ? std::int32_t(ratio) : 0;
        }
        // Cleared for all inputs, so that no run starts with counts left from the one before.
        input.countAccumulator = 0;
        input.deliveryCounter = 0;
    }
}

void QuadrinDigitalInterface::SendTimerParameter(const DigitalTimerRecord& record)
{
    // The record must hold a timer, which PrepareSampling checks before it calls. PrepareRecord
    // must also have run, since the counting flags are read below.
    QuarvoInterface* owner = record.timer->GetQuarvoInterface();
    const auto inCustomTimer = [this, &record](int k) {
        return m_timingService && m_timingService->IsChannelInCustomTimer(ChannelAt(record.firstDigitalChannel + k));
    };
    const auto sensorOn = [this, &record](int k) { return SensorOnChannel(record.firstDigitalChannel + k); };
    // The input count is tested first, because on a two-input record index 3 would reach into the
    // next record's channels. A probe is enough here, while input 1 needs a sensor or a custom
    // timer.
    const bool input3InUse = record.InputCount() > 3 && ChannelHoldsSensorOrProbe(record.firstDigitalChannel + 3);
    switch (record.timer->GetId()) {
    case DigitalTimerId::kTwoInputTimer: {
        const QuarvoSensor* first = sensorOn(0);
        // An empty first input is passed on as sensor ID 0 with gain 0.
        const int mode = DigitalTimerParameters::TwoInputTimerMode(first ? first->GetId() : 0,
                                                                   first ? first->GetGain() : 0);
        if (owner)
            owner->SetSensorParameter(record.port, mode, 1);
        break;
    }
    case DigitalTimerId::kBeamlet: {
        int counting = 0;
        for (int k = 0; k < record.InputCount(); ++k)
            counting |= record.inputs[std::size_t(k)].counting ? 1 << k : 0;
        const bool input1InUse = sensorOn(1) || inCustomTimer(1);
        if (owner)
            owner->SetSensorParameter(record.port, DigitalTimerParameters::BeamletWord(counting, input1InUse, input3InUse),
                                      2);
        break;
    }
    case DigitalTimerId::kFourInputAdapter: {
        const bool input1InUse = sensorOn(1) || inCustomTimer(1);
        if (owner)
            owner->SetSensorParameter(record.port, DigitalTimerParameters::FourInputAdapterWord(input1InUse, input3InUse),
                                      2);
        break;
    }
    default: break;
    }
}

bool QuadrinDigitalInterface::PrepareSampling()
{
    // Goes over the channel list and not the records, so sensors on channels beyond the last
    // record are reset too.
    for (QuarvoInterfaceChannel* channel : GetChannelList())
        if (QuarvoSensor* sensor = channel->GetSensor())
            sensor->ResetForStart();
    for (DigitalTimerRecord& record : m_records) {
        record.ResetDecoding();
        // A break is enough because the runs ascend: when one does not fit in the list, those
        // after it do not fit either.
        if (!HasAllChannels(record))
            break;
        // Runs for free records as well, so their input fields do not keep values from an earlier
        // timer.
        PrepareRecord(record);
        if (record.IsFree())
            continue;
        switch (record.timer->GetId()) {
        case DigitalTimerId::kTwoInputTimer:
            record.frameSize = DigitalTimerDecoder::kTwoInputRecordBytes;
            record.eventsPerFrame = 1;
            break;
        case DigitalTimerId::kBeamlet:
            record.eventsPerFrame = DigitalTimerDecoder::kBeamletEventsPerFrame;
            // Comes after PrepareRecord and the events per frame, so that the size is worked out
            // from a record already filled in. The timer is then given the same size as its sample
            // size.
            record.frameSize = DigitalTimerDecoder::BeamletFrameSize(record);
            record.timer->SetSampleSize(record.frameSize);
            break;
        default: break;
        }
        SendTimerParameter(record);
    }
    return true;
}

// ---- Immediate reading ----

MacroSamplePair QuadrinDigitalInterface::ReadSingleValue(QuarvoMeasurement* measurement)
{
    QuarvoSensor* sensor = measurement ? measurement->GetSensor() : nullptr;
    const QuarvoInterfaceChannel* channel = FindChannelOfSensor(sensor);
    const QuarvoSensor* timer = channel ? FindSensorOnChannel(channel->GetIndex()) : nullptr;
    const DigitalTimerRecord* record = RecordOf(timer);
    QuarvoInterface* owner = timer ? timer->GetQuarvoInterface() : nullptr;
    // Each step above passes null on when the one before found nothing, so this one test covers
    // the chain from sensor to channel, timer, record and interface.
    if (!record || !owner)
        return {};
    const int size = record->frameSize;
    // Without a frame size there is nothing to read.
    if (size <= 0 || size > kMaxImmediateFrameBytes)
        return {};
    owner->ReadSensorRegisters(record->port, 0, size, g_immediateFrame);
    if (WaitsAfterImmediateRead(sensor->GetId()))
        QThread::msleep(20);
    // The decoder's callbacks bring the sensors up to date, so the current value must be read
    // after this call. If the frame holds nothing for this sensor, the earlier value is returned.
    DecodeTimerData(timer, g_immediateFrame, size, true);
    return {0.0, measurement->GetCurrentValue()};
}

// ---- Photogate spacing ----

bool QuadrinDigitalInterface::ReadBeamletSpacing(const QuarvoSensor* timer, double& spacing)
{
    const DigitalTimerRecord* record = RecordOf(timer);
    if (!record || (timer->GetId() != DigitalTimerId::kBeamlet && timer->GetId() != DigitalTimerId::kFourInputAdapter))
        return false;
    QuarvoInterface* owner = timer->GetQuarvoInterface();
    if (!owner)
        return false;
    std::vector<double> values;
    owner->ReadFactoryCalibration(record->port, 1, values);
    double x = 0.0;
    // One kind of timer uses its first value, the other the mean of its first two: 0.0148 and
    // 0.0152 give 0.015. Too few values end in the failure branch.
    if (timer->GetId() == DigitalTimerId::kBeamlet && !values.empty()) {
        x = values[0];
    } else if (timer->GetId() == DigitalTimerId::kFourInputAdapter && values.size() >= 2) {
        x = (values[0] + values[1]) / 2.0;
    } else {
        qDebug().noquote() << QStringLiteral("Failed to read factory calibration data from the Beamlet\n");
        return false;
    }
    // Both limits are excluded, and a NaN fails the test too. The output is written here alone, so
    // callers keep their own value on failure.
    if (x > kLowestBeamletSpacing && x < kHighestBeamletSpacing) {
        spacing = x;
        return true;
    }
    qDebug().noquote() << QStringLiteral("Invalid factory calibration value from the Beamlet\n");
    return false;
}

void QuadrinDigitalInterface::ApplyPortValues()
{
    for (const DigitalTimerRecord& record : m_records) {
        const QuarvoSensor* timer = record.timer;
        if (!timer || !timer->GetQuarvoInterface() ||
            (timer->GetId() != DigitalTimerId::kBeamlet && timer->GetId() != DigitalTimerId::kFourInputAdapter))
            continue;
        // The spacing goes to the sensor on the first input alone; the other inputs are not looked
        // at.
        QuarvoSensor* sensor = SensorOnChannel(record.firstDigitalChannel);
        if (!sensor)
            continue;
        double spacing = kFallbackBeamletSpacing;
        // The result can be ignored because a failed reading leaves the fallback in place.
        ReadBeamletSpacing(timer, spacing);
        for (int i = 0; i < sensor->GetMeasurementCount(); ++i) {
            QuarvoMeasurement* measurement = sensor->GetMeasurementAt(i);
            // The loop does not stop at a match, so each measurement that the datasheet marks gets
            // the value.
            if (DatasheetMarksPhotogateSpacing(Datasheets(), sensor->GetId(), measurement->GetId()))
                measurement->SetCurrentValue(spacing);
        }
    }
}
