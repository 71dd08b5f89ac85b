#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hardware/wired/older/OlderStreamParser.h"

// The larger older interface's 32-byte sampling configuration (big-endian)
// and the stream entries it makes the device send, built from what sits on
// the channels. Pure, so every layout rule is tested without a device.
namespace Kv710Configuration {

constexpr int kBlockSize = 32;
constexpr int kMaxAnalogEntries = 5;
// Channels 0 to 4 analog (3 the two-signal sensor), 5 to 8 digital inputs.
constexpr int kSensorChannels = 9;
constexpr int kFirstDigitalChannel = 5;

using Block = std::array<std::uint8_t, kBlockSize>;

// A sensor on a channel; an empty slot has a null key. A sensor on two
// channels has the same key on both.
struct Slot {
    const void* key = nullptr;
    int id = 0;
    int gain = 0;
    double periodSeconds = 0.0;
    bool counting = false;
    int resolution = 0;
};

// The hardware trigger asked for: its frame mode, the sensor of the
// trigger measurement, and the measurement's gain and offset when its macro
// chain is linear.
struct Trigger {
    int frameMode = 0;
    const void* sensorKey = nullptr;
    bool linear = false;
    double gain = 1.0;
    double offset = 0.0;
    double level = 0.0;
};

struct Input {
    std::array<Slot, kSensorChannels> channels{};
    // The hardware manager's digital interface has a custom timer.
    bool customTimers = false;
    Trigger trigger;
};

// Digital input modes.
enum InputMode : std::uint8_t { kOff, kEdges, kCounting, kPaired, kRotary, kRotaryHigh };

struct AnalogEntry {
    int channel = 0;
    int code = 0;
    double divisor = 1.0;
};

struct Result {
    // False when the sensors need more analog entries than the device has.
    bool valid = false;
    Block block{};
    std::vector<AnalogEntry> analogEntries;
    std::vector<OlderStreamParser::Entry> streamEntries;
    std::array<InputMode, 4> modes{};
    bool triggerArmed = false;
};

Result Build(const Input& input);

// The block of a single reading on one channel; false for a channel that
// takes none.
bool BuildSingleReading(int channel, const Slot& slot, Block& block);

// The bitwise complement of the byte sum of bytes 0 to 30, into byte 31.
void Seal(Block& block);

}  // namespace Kv710Configuration
