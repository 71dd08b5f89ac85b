#pragma once

#include <cstdlib>
#include <cstring>

// Faults of the roads that are being mended elsewhere. While a guard is on,
// the walk leaves out the action (or the check) that would meet the fault,
// and the step's log line says so; each guard names the behaviour it waits
// for. Delete a guard once its mend is in, and the fixed seeds walk that
// road too. To try a mend first, KELVANE_WALK_UNGUARDED lifts the guards it
// names (comma-separated names, or "all").
namespace UserRoadWalk::KnownFaults {

enum class Fault {
    // ResetHardware (code 12) after a recording lists each built-in sensor
    // twice and a later run cannot be read back. Waits for: a sensor made
    // for a channel takes back the parked sensor of its EUID, and the
    // repository never holds two live columns of one EUID.
    ResetHardwareAfterARun,
    // A timing measurement hidden and shown again makes a second column of
    // its EUID; after it, a recording's time conditions never fire (a stop
    // condition never stops, a delayed start never starts and the stop by
    // hand deletes the run). Waits for: a measurement that arrives for a
    // column kept or deleted without one rebinds that column.
    ShowAfterHiding,
    // Typing (code 7) into a column made by code 15 answers dataError 2.
    // Waits for: the column's first data set is a user-entered one (group 1
    // when run tracked, else 2).
    TypingIntoANewColumn,
    // A zoomed graph read returns every point of the run, in view or not.
    // Waits for: outside the plot only the point next to it on each side.
    ZoomedReadKeepsOnlyThePlot,
    // "copy" or "move" from a missing source onto a staged file answers
    // false and deletes the file. Waits for: a failed transfer changes
    // nothing.
    FailedCopyKeepsTheDestination,
};

inline const char* NameOf(Fault fault)
{
    switch (fault) {
    case Fault::ResetHardwareAfterARun: return "ResetHardwareAfterARun";
    case Fault::ShowAfterHiding: return "ShowAfterHiding";
    case Fault::TypingIntoANewColumn: return "TypingIntoANewColumn";
    case Fault::ZoomedReadKeepsOnlyThePlot: return "ZoomedReadKeepsOnlyThePlot";
    case Fault::FailedCopyKeepsTheDestination: return "FailedCopyKeepsTheDestination";
    }
    return "";
}

inline bool IsGuarded(Fault fault)
{
    const char* lifted = std::getenv("KELVANE_WALK_UNGUARDED");
    if (lifted == nullptr)
        return true;
    if (std::strcmp(lifted, "all") == 0)
        return false;
    const char* name = NameOf(fault);
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(lifted, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == lifted || at[-1] == ',';
        const bool ends = at[length] == '\0' || at[length] == ',';
        if (starts && ends)
            return false;
    }
    return true;
}

}  // namespace UserRoadWalk::KnownFaults
