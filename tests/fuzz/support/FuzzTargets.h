#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace FuzzSupport {

// One fuzz target of the program: its name (the file tests/fuzz/<library>/
// <Name>Fuzz.cpp without "Fuzz.cpp") and its entry, which takes one input.
struct FuzzTarget {
    std::string_view name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target built into the program, from the table the build generates.
std::span<const FuzzTarget> FuzzTargets();

// The target of that name, nullptr when the program has none.
const FuzzTarget* FindFuzzTarget(std::string_view name);

// Prints to stderr that the name is no target, then every target's name.
void ReportUnknownTarget(std::string_view name);

}  // namespace FuzzSupport
