#include "hardware/wired/sensorbus/digital/DigitalTimerDecoder.h"

namespace {

constexpr double kBeamletTimeBaseUnit = 0.065536;
constexpr double kBeamletTickSeconds = 1.0e-6;
constexpr double kAdapterWrapSeconds = 0.196608;
constexpr double kAdapterTickSeconds = 3.0e-6;
constexpr double kTwoInputTicksPerSecond = 500000.0;
constexpr double kAdapterDeliverySeconds = 1.0;

constexpr std::uint8_t kBeamletOverflowFlag = 0x20;
constexpr std::uint8_t kBeamletTimeBaseFlag = 0x10;
constexpr std::uint8_t kBeamletEdgeFlag = 0x02;
constexpr std::uint8_t kAdapterWrapFlag = 0x10;

std::uint16_t ReadTimerU16(const std::uint8_t* at)
{
    return std::uint16_t(at[0] | (at[1] << 8));
}

std::int32_t ReadTimerI32(const std::uint8_t* at)
{
    return std::int32_t(std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
                        (std::uint32_t(at[3]) << 24));
}

// The input's sensor gets the sum's low two bytes as one sample.
void HandOnSum(DigitalInputRecord& input, int index, IDigitalTimerOutput& output)
{
    const std::uint32_t sum = std::uint32_t(input.countAccumulator);
    const std::uint8_t sample[2] = {std::uint8_t(sum & 0xFF), std::uint8_t((sum >> 8) & 0xFF)};
    output.OnCountSample(index, sample);
    input.countAccumulator = 0;
}

// Sums the count; the sensor gets the sum once per samples-per-delivery
// counts.
void DeliverCount(DigitalInputRecord& input, int index, int count, IDigitalTimerOutput& output)
{
    input.countAccumulator += count;
    input.deliveryCounter += 1;
    if (input.deliveryCounter < input.samplesPerDelivery)
        return;
    HandOnSum(input, index, output);
    input.deliveryCounter = 0;
}

void DecodeBeamlet(DigitalTimerRecord& record, const std::uint8_t* bytes, int length, IDigitalTimerOutput& output)
{
    const int frameSize = DigitalTimerDecoder::BeamletFrameSize(record);
    if (record.InputCount() != 4 || length < frameSize)
        return;
    for (const std::uint8_t* frame = bytes; frame + frameSize <= bytes + length; frame += frameSize) {
        const std::uint8_t* at = frame + 1;
        for (int k = 0; k < 4; ++k) {
            DigitalInputRecord& input = record.inputs[std::size_t(k)];
            if (input.counting)
                DeliverCount(input, k, *at++, output);
        }
        for (int e = 0; e < DigitalTimerDecoder::kBeamletEventsPerFrame; ++e, at += 3) {
            const std::uint8_t flags = at[0];
            const std::uint16_t value = ReadTimerU16(at + 1);
            if (flags & kBeamletOverflowFlag)
                output.OnOverflow();
            if (flags & kBeamletTimeBaseFlag) {
                record.timeBase = value * kBeamletTimeBaseUnit;
            } else if (flags & kBeamletEdgeFlag) {
                const int k = (flags >> 2) & 3;
                if (!record.inputs[std::size_t(k)].counting)
                    output.OnTransition(value * kBeamletTickSeconds + record.timeBase, 0, k, (flags & 1) ? 1 : 2);
            }
        }
    }
}

void DeliverAdapterCountsWhenDue(DigitalTimerRecord& record, double time, IDigitalTimerOutput& output)
{
    if (time - record.nextDeliveryTime < kAdapterDeliverySeconds)
        return;
    bool anyCounting = false;
    for (const DigitalInputRecord& input : record.inputs)
        anyCounting = anyCounting || input.counting;
    if (!anyCounting)
        return;
    record.nextDeliveryTime += kAdapterDeliverySeconds;
    for (int k = 0; k < record.InputCount(); ++k) {
        DigitalInputRecord& input = record.inputs[std::size_t(k)];
        if (input.counting)
            HandOnSum(input, k, output);
    }
}

void DecodeFourInputAdapter(DigitalTimerRecord& record, const std::uint8_t* bytes, int length,
                            IDigitalTimerOutput& output)
{
    // A lone byte is all there is of the first state.
    if (length > 0 && record.lastInputState < 0)
        record.lastInputState = length >= 2 ? ReadTimerU16(bytes) : bytes[0];
    const int inputs = record.InputCount() < 4 ? record.InputCount() : 4;
    for (const std::uint8_t* at = bytes; at + DigitalTimerDecoder::kAdapterRecordBytes <= bytes + length;
         at += DigitalTimerDecoder::kAdapterRecordBytes) {
        const std::uint8_t flags = at[0];
        if (flags & kAdapterWrapFlag)
            record.timeBase += kAdapterWrapSeconds;
        const int state = flags & 0x0F;
        const int changed = state ^ record.lastInputState;
        record.lastInputState = state;
        const double time = ReadTimerU16(at + 1) * kAdapterTickSeconds + record.timeBase;
        for (int k = 0; k < inputs; ++k) {
            if (!(changed & (1 << k)))
                continue;
            const bool set = state & (1 << k);
            DigitalInputRecord& input = record.inputs[std::size_t(k)];
            if (input.counting)
                input.countAccumulator += set ? 1 : 0;
            else
                output.OnTransition(time, 0, k, set ? 1 : 2);
        }
        DeliverAdapterCountsWhenDue(record, time, output);
    }
}

void DecodeTwoInputTimer(DigitalTimerRecord& record, const std::uint8_t* bytes, int length, bool special,
                         IDigitalTimerOutput& output)
{
    if (length < DigitalTimerDecoder::kTwoInputRecordBytes)
        return;
    if (record.lastInputState < 0)
        record.lastInputState = bytes[4] & 3;
    const int inputs = record.InputCount() < 2 ? record.InputCount() : 2;
    for (const std::uint8_t* at = bytes; at + DigitalTimerDecoder::kTwoInputRecordBytes <= bytes + length;
         at += DigitalTimerDecoder::kTwoInputRecordBytes) {
        if (special) {
            output.OnSpecialRecord(at);
            continue;
        }
        const double time = ReadTimerI32(at) / kTwoInputTicksPerSecond;
        const int state = at[4];
        for (int k = 0; k < inputs; ++k) {
            const std::uint8_t count = at[6 - k];
            DigitalInputRecord& input = record.inputs[std::size_t(k)];
            if (input.counting)
                DeliverCount(input, k, count, output);
            else if ((state ^ record.lastInputState) & (1 << k))
                output.OnTransition(time, count, k, (state & (1 << k)) ? 2 : 1);
        }
        record.lastInputState = state;
    }
}

}  // namespace

int DigitalTimerDecoder::BeamletFrameSize(const DigitalTimerRecord& record)
{
    int counting = 0;
    for (const DigitalInputRecord& input : record.inputs)
        counting += input.counting ? 1 : 0;
    return 1 + counting + kBeamletEventsPerFrame * kBeamletEventBytes;
}

bool DigitalTimerDecoder::Decode(DigitalTimerRecord& record, int timerId, const std::uint8_t* bytes, int length,
                                 bool special, IDigitalTimerOutput& output)
{
    if (bytes == nullptr || length <= 0)
        return DigitalTimerId::IsTimer(timerId);
    switch (timerId) {
    case DigitalTimerId::kBeamlet: DecodeBeamlet(record, bytes, length, output); return true;
    case DigitalTimerId::kFourInputAdapter: DecodeFourInputAdapter(record, bytes, length, output); return true;
    case DigitalTimerId::kTwoInputCounter:
    case DigitalTimerId::kTwoInputTimer: DecodeTwoInputTimer(record, bytes, length, special, output); return true;
    default: return false;
    }
}
