#pragma once

// Which datasheet groups of sensors and interfaces this program supports.
namespace SupportedSensorInterfaceTypes {
enum Enum {
    None = 0,
    First = 1,
    Second = 2,  // what the program selects at start
    Third = 3,
    Fourth = 4,
};

// Any value outside 1..4 (0 included) selects the unsupported group 666.
constexpr int kUnsupportedGroup = 666;

struct Groups {
    int sensorGroupId;
    int interfaceGroupId;
};

constexpr Groups GroupsFor(int value)
{
    switch (value) {
    case First:
        return {kUnsupportedGroup, 100};
    case Second:
        return {31, 3};
    case Third:
        return {32, 4};
    case Fourth:
        return {33, 5};
    default:
        return {kUnsupportedGroup, kUnsupportedGroup};
    }
}
}  // namespace SupportedSensorInterfaceTypes
