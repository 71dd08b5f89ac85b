#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace UserRoadWalk {

// What a user does, one step of a walk.
enum class Act {
    Record,         // 1-2 s at 10 Hz, sometimes to a stop condition, sometimes after a delayed start
    StopWhenIdle,   // the stop button pressed with nothing recording
    DeleteRun,      // one of the runs the user holds
    ResetHardware,  // the experiment's code 12
    PlugAdapter,    // the sensor-bus adapter, with its two sensors
    UnplugAdapter,
    TakeSensor,     // a sensor out of one of the adapter's ports
    PutSensorBack,
    HideTiming,     // the gate timer's timing measurement
    ShowTiming,
    NewColumn,      // a table column of typed values (code 15)
    Type,           // a value into one of them (code 7)
    ReadGraph,      // a run's measurement, axes fitted, then zoomed
    WriteFile,      // into the workbook's images folder
    CopyFile,
    MoveFile,
    Save,
    OpenLastSave,
    OpenMinimal,
    ResetSubsystems,
    Export,
};

// A step and its numbers, drawn before the walk starts: each executor reads
// them against the state it finds (an index modulo the runs there are), so
// that a walk with steps left out still means the same for the others.
struct Step {
    Act act = Act::StopWhenIdle;
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
};

// The walk of a seed: the same steps on every platform.
std::vector<Step> DrawSteps(std::uint32_t seed, int count);

const char* NameOf(Act act);
std::string Describe(const Step& step);

// What the command line asks for: "--seed N --steps M", and optionally
// "--keep 3,17,42", the indices of the drawn steps a shrunk walk keeps.
struct WalkRequest {
    std::uint32_t seed = 0;
    int steps = 0;
    std::optional<std::vector<int>> keep;
};
std::optional<WalkRequest> WalkRequestOf(const std::vector<std::string>& arguments);

}  // namespace UserRoadWalk
