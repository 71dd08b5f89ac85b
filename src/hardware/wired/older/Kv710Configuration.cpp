#include "hardware/wired/older/Kv710Configuration.h"

#include <cmath>

#include "hardware/wired/older/OlderInterfaceSupport.h"
#include "hardware/wired/older/OlderSensorIds.h"

namespace Kv710Configuration {
namespace {

constexpr std::uint32_t kPeriodWithoutSensors = 100000;
constexpr std::uint32_t kTickMicroseconds = 100;
constexpr double kTriggerCountsPerVolt = 3276.7;
constexpr double kTriggerMaxPeriod = 100e-6;

double GainDivisor(int gain)
{
    return gain == 1 ? 10.0 : gain == 2 ? 100.0 : 1.0;
}

int GainBits(int gain)
{
    return gain == 1 ? 1 : gain == 2 ? 2 : 0;
}

void PutWord(Block& block, int at, std::uint32_t value)
{
    block[std::size_t(at)] = std::uint8_t(value >> 8);
    block[std::size_t(at + 1)] = std::uint8_t(value);
}

void PutLong(Block& block, int at, std::uint32_t value)
{
    PutWord(block, at, value >> 16);
    PutWord(block, at + 2, value & 0xFFFF);
}

// Inputs 0 to 2 in paired mode as bits, as the device codes them.
int PairedCode(const std::array<InputMode, 4>& modes)
{
    int bits = 0;
    for (int input = 0; input < 3; ++input) {
        if (modes[std::size_t(input)] == kPaired)
            bits |= 1 << input;
    }
    return bits == 3 ? 1 : bits == 6 ? 2 : bits == 7 ? 5 : bits;
}

struct Builder {
    const Input& input;
    Result result;
    std::vector<const void*> analogKeys;
    std::vector<const void*> digitalKeys;
    std::uint32_t basePeriod = 0;
    std::uint32_t pairedPeriod = 0;

    void TakeBasePeriod(const Slot& slot)
    {
        if (basePeriod == 0)
            basePeriod = OlderInterfaceSupport::RoundedMicroseconds(slot.periodSeconds);
    }

    void AddAnalog(int channel, int code, double divisor, const Slot& slot)
    {
        result.analogEntries.push_back({channel, code, divisor});
        analogKeys.push_back(slot.key);
    }

    void CollectAnalog()
    {
        bool highVoltageSeen = false;
        for (int channel = 0; channel < kFirstDigitalChannel; ++channel) {
            if (highVoltageSeen && channel > 2)
                break;
            const Slot& slot = input.channels[std::size_t(channel)];
            if (slot.key == nullptr)
                continue;
            OlderStreamParser::EntryKind kind = OlderStreamParser::EntryKind::Analog;
            if (slot.id == OlderSensorIds::kHighVoltage && channel <= 2) {
                AddAnalog(channel, 5, 1.0, slot);
                AddAnalog(channel, channel, GainDivisor(slot.gain), slot);
                kind = OlderStreamParser::EntryKind::AnalogDoubled;
                highVoltageSeen = true;
            } else if (channel == 3) {
                AddAnalog(channel, 5, 1.0, slot);
                AddAnalog(channel, 4, GainDivisor(slot.gain), slot);
                kind = OlderStreamParser::EntryKind::AnalogWithCurrent;
            } else {
                AddAnalog(channel, channel, GainDivisor(slot.gain), slot);
            }
            result.streamEntries.push_back({kind, channel, kind == OlderStreamParser::EntryKind::Analog
                                                                ? result.analogEntries.back().divisor
                                                                : 1.0});
            TakeBasePeriod(slot);
            if (channel == 3)
                break;
        }
    }

    void CollectDigital()
    {
        for (int inputIndex = 0; inputIndex < 4; ++inputIndex) {
            const int channel = kFirstDigitalChannel + inputIndex;
            const Slot& slot = input.channels[std::size_t(channel)];
            InputMode& mode = result.modes[std::size_t(inputIndex)];
            const bool digitalEntry = slot.key != nullptr && !OlderSensorIds::IsPairedInput(slot.id) &&
                                      (OlderSensorIds::IsRotary(slot.id) || slot.counting);
            if (slot.key == nullptr) {
                mode = input.customTimers ? kEdges : kOff;
            } else if (OlderSensorIds::IsRotary(slot.id)) {
                mode = slot.resolution > 360 ? kRotaryHigh : kRotary;
            } else if (OlderSensorIds::IsPairedInput(slot.id)) {
                mode = kPaired;
                if (pairedPeriod == 0)
                    pairedPeriod = OlderInterfaceSupport::RoundedMicroseconds(slot.periodSeconds);
            } else {
                mode = slot.counting ? kCounting : kEdges;
            }
            if (!digitalEntry)
                continue;
            // A counter on two inputs reads as one difference.
            if (!digitalKeys.empty() && digitalKeys.back() == slot.key &&
                result.streamEntries.back().kind == OlderStreamParser::EntryKind::Digital) {
                result.streamEntries.back().kind = OlderStreamParser::EntryKind::CountDifference;
            } else {
                result.streamEntries.push_back({OlderStreamParser::EntryKind::Digital, channel, 1.0});
            }
            digitalKeys.push_back(slot.key);
            TakeBasePeriod(slot);
        }
    }

    void FillEntries()
    {
        std::uint32_t sequence = 0;
        int gainBits = 0;
        for (auto entry = result.analogEntries.rbegin(); entry != result.analogEntries.rend(); ++entry) {
            sequence = (sequence << 3) + std::uint32_t(entry->code);
            if (entry->code < 3)
                gainBits |= GainBits(input.channels[std::size_t(entry->channel)].gain) << (2 * entry->code);
        }
        Block& block = result.block;
        PutWord(block, 0, sequence);
        block[2] = std::uint8_t(result.analogEntries.size());
        block[3] = std::uint8_t(gainBits);
        int flags = 0;
        int rotary = 0;
        for (int i = 0; i < 4; ++i) {
            const InputMode mode = result.modes[std::size_t(i)];
            if (mode == kEdges)
                flags |= 1 << i;
            if (mode == kCounting || mode == kRotary || mode == kRotaryHigh)
                flags |= 1 << (4 + i);
            if (mode == kRotary || mode == kRotaryHigh)
                rotary |= 1 << i;
            if (mode == kRotaryHigh)
                rotary |= 1 << (4 + i);
        }
        block[4] = std::uint8_t(flags);
        block[5] = std::uint8_t(PairedCode(result.modes));
        block[16] = std::uint8_t(rotary);
    }

    void FillTiming()
    {
        Block& block = result.block;
        const bool anyEntries = !result.streamEntries.empty();
        const std::uint32_t base = basePeriod != 0 ? basePeriod : kPeriodWithoutSensors;
        bool edges = block[5] != 0;
        for (InputMode mode : result.modes)
            edges = edges || mode == kEdges;
        if (edges) {
            PutLong(block, 6, kTickMicroseconds);
            PutLong(block, 10, anyEntries ? base / kTickMicroseconds : 0);
        } else {
            PutLong(block, 6, anyEntries ? base : 0);
            PutLong(block, 10, anyEntries ? 1 : 0);
        }
        PutWord(block, 14, pairedPeriod / 200 + 1);
    }

    void FillTrigger()
    {
        const Trigger& trigger = input.trigger;
        if ((trigger.frameMode != 2 && trigger.frameMode != 3) || trigger.sensorKey == nullptr || !trigger.linear)
            return;
        int entryIndex = -1;
        for (std::size_t i = 0; i < analogKeys.size() && entryIndex < 0; ++i) {
            if (analogKeys[i] == trigger.sensorKey)
                entryIndex = int(i);
        }
        if (entryIndex < 0 ||
            input.channels[std::size_t(result.analogEntries[std::size_t(entryIndex)].channel)].periodSeconds >
                kTriggerMaxPeriod)
            return;
        const double code = std::trunc((trigger.gain * trigger.level + trigger.offset) * kTriggerCountsPerVolt);
        const double limited = std::isnan(code) ? 0.0 : std::fmin(std::fmax(code, -32768.0), 32767.0);
        result.block[17] = std::uint8_t(entryIndex + 1);
        result.block[18] = trigger.frameMode == 2 ? 1 : 0;
        PutWord(result.block, 19, std::uint16_t(std::int16_t(limited)));
        result.triggerArmed = true;
    }
};

}  // namespace

void Seal(Block& block)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < kBlockSize - 1; ++i)
        sum = std::uint8_t(sum + block[std::size_t(i)]);
    block[kBlockSize - 1] = std::uint8_t(~sum);
}

Result Build(const Input& input)
{
    Builder builder{input, {}, {}, {}};
    builder.CollectAnalog();
    if (builder.result.analogEntries.size() > std::size_t(kMaxAnalogEntries))
        return {};
    builder.CollectDigital();
    builder.FillEntries();
    builder.FillTiming();
    builder.FillTrigger();
    Seal(builder.result.block);
    builder.result.valid = true;
    return builder.result;
}

bool BuildSingleReading(int channel, const Slot& slot, Block& block)
{
    block.fill(0);
    if (channel >= 0 && channel <= 2) {
        block[1] = std::uint8_t(channel);
        block[2] = 1;
        block[3] = std::uint8_t(GainBits(slot.gain) << (2 * channel));
        PutLong(block, 6, 10000);
        PutLong(block, 10, 1);
    } else if (channel == 3) {
        PutWord(block, 0, 0x002C);
        block[2] = 2;
        PutLong(block, 6, 10000);
        PutLong(block, 10, 1);
    } else if (channel >= kFirstDigitalChannel && channel < kSensorChannels && slot.id == OlderSensorIds::kPairedTimer) {
        std::array<InputMode, 4> modes{};
        modes[std::size_t(channel - kFirstDigitalChannel)] = kPaired;
        block[5] = std::uint8_t(PairedCode(modes));
        PutLong(block, 6, 100);
        PutLong(block, 10, 0);
        PutWord(block, 14, 10000);
    } else {
        return false;
    }
    Seal(block);
    return true;
}

}  // namespace Kv710Configuration
