/*
 * Turns a seed into a repeatable list of weighted random steps, names those steps as text, and
 * reads the seed, step count and optional keep list from command-line arguments. Drawing depends
 * only on its two parameters and the constant weight table, so equal inputs give equal walks. A
 * parsed request supplies both parameters; its keep list is only carried along here and does not
 * affect drawing.
 */
#include "app/walk/WalkSteps.h"

#include <array>
#include <random>
#include <sstream>
#include <utility>

namespace UserRoadWalk {

namespace {

// How often a user does each thing, out of the sum of the weights.
constexpr std::array<std::pair<Act, unsigned>, 21> kWeights = {{
    {Act::Record, 14},        {Act::StopWhenIdle, 2},    {Act::DeleteRun, 5},     {Act::ResetHardware, 4},
    {Act::PlugAdapter, 4},    {Act::UnplugAdapter, 3},   {Act::TakeSensor, 3},    {Act::PutSensorBack, 3},
    {Act::HideTiming, 3},     {Act::ShowTiming, 3},      {Act::NewColumn, 4},     {Act::Type, 9},
    {Act::ReadGraph, 5},      {Act::WriteFile, 6},       {Act::CopyFile, 5},      {Act::MoveFile, 4},
    {Act::Save, 6},           {Act::OpenLastSave, 4},    {Act::OpenMinimal, 2},   {Act::ResetSubsystems, 3},
    {Act::Export, 3},
}};

}  // namespace

std::vector<Step> DrawSteps(std::uint32_t seed, int count)
{
    // The engine is fixed by the standard; the distributions are not, so
    // the numbers are taken from it directly.
    std::mt19937 engine(seed);
    // Summed from the table, so a changed weight needs no other edit, though it changes what
    // existing seeds produce; so does reordering the rows. The weights now add up to 95.
    unsigned total = 0;
    for (const auto& [act, weight] : kWeights)
        total += weight;
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        unsigned pick = static_cast<unsigned>(engine() % total);
        Step step;
        // Walks the table, taking off each weight until the pick falls inside one. A pick of 17
        // passes Record (17-14=3) and StopWhenIdle (3-2=1), then lands in DeleteRun since 1 < 5.
        // As pick starts below total, some row matches.
        for (const auto& [act, weight] : kWeights) {
            if (pick < weight) {
                step.act = act;
                break;
            }
            pick -= weight;
        }
        // Each step uses four engine values in a fixed order, so a smaller count yields a prefix
        // of the longer walk. Separate statements keep that order defined.
        step.a = static_cast<unsigned>(engine() % 1000);
        step.b = static_cast<unsigned>(engine() % 1000);
        step.c = static_cast<unsigned>(engine() % 1000);
        steps.push_back(step);
    }
    return steps;
}

const char* NameOf(Act act)
{
    switch (act) {
    case Act::Record: return "record";
    case Act::StopWhenIdle: return "stop-when-idle";
    case Act::DeleteRun: return "delete-run";
    case Act::ResetHardware: return "reset-hardware";
    case Act::PlugAdapter: return "plug-adapter";
    case Act::UnplugAdapter: return "unplug-adapter";
    case Act::TakeSensor: return "take-sensor";
    case Act::PutSensorBack: return "put-sensor-back";
    case Act::HideTiming: return "hide-timing";
    case Act::ShowTiming: return "show-timing";
    case Act::NewColumn: return "new-column";
    case Act::Type: return "type";
    case Act::ReadGraph: return "read-graph";
    case Act::WriteFile: return "write-file";
    case Act::CopyFile: return "copy-file";
    case Act::MoveFile: return "move-file";
    case Act::Save: return "save";
    case Act::OpenLastSave: return "open-last-save";
    case Act::OpenMinimal: return "open-minimal";
    case Act::ResetSubsystems: return "reset-subsystems";
    case Act::Export: return "export";
    }
    return "?";
}

std::string Describe(const Step& step)
{
    std::ostringstream text;
    text << NameOf(step.act) << "(" << step.a << "," << step.b << "," << step.c << ")";
    return text.str();
}

std::optional<WalkRequest> WalkRequestOf(const std::vector<std::string>& arguments)
{
    WalkRequest request;
    bool seed = false;
    // Looks at each adjacent pair, so a trailing name without a value is ignored, as are unknown
    // names. A repeated option overwrites the earlier one.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        const std::string& value = arguments[i + 1];
        try {
            if (name == "--seed") {
                request.seed = static_cast<std::uint32_t>(std::stoul(value));
                seed = true;
            } else if (name == "--steps") {
                request.steps = std::stoi(value);
            } else if (name == "--keep") {
                std::vector<int> keep;
                std::istringstream list(value);
                // "3,17" gives two indices; an empty item, as in "3,,17", makes stoi throw and
                // rejects the whole request.
                for (std::string item; std::getline(list, item, ',');)
                    keep.push_back(std::stoi(item));
                request.keep = std::move(keep);
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!seed)
        return std::nullopt;
    // Covers a missing count as well as zero or a negative one.
    if (request.steps <= 0)
        request.steps = 300;
    return request;
}

}  // namespace UserRoadWalk
