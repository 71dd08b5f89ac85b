#pragma once

#include <cstdint>
#include <optional>

// The first eight bytes a bus sensor answers before its datasheet: its id
// and three sizes, little-endian.
struct SensorDatasheetHeader {
    static constexpr int kBytes = 8;
    static constexpr int kMaxSize = 8192;

    int sensorId = 0;
    int maximumSize = 0;
    int datasheetSize = 0;
    int extendedSize = 0;

    // None unless all eight bytes came and every field is in its range.
    static std::optional<SensorDatasheetHeader> Parse(const std::uint8_t* bytes, int count);
    // The bytes to read: the datasheet and, from 4 bytes on, its extension.
    int TotalSize() const;
};
