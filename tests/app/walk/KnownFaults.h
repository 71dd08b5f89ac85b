#pragma once

// Faults of the roads that are being mended elsewhere. While a guard is on,
// the walk leaves out the action (or the check) that would meet the fault,
// and the step's log line says so; each guard names the behaviour it waits
// for. Turn a guard off (or delete it) once its mend is in: the fixed seeds
// then walk that road too.
namespace UserRoadWalk::KnownFaults {

// ResetHardware (code 12) after a recording lists each built-in sensor twice
// and a later run cannot be read back. Waits for: a sensor made for a
// channel takes back the parked sensor of its EUID, and the repository never
// holds two live columns of one EUID.
inline constexpr bool kResetHardwareAfterARun = true;

// A timing measurement hidden while its column holds a run, then shown,
// makes a second column of the same EUID. Waits for: a measurement that
// arrives for a kept column without one rebinds that column.
inline constexpr bool kShowAfterHidingARecordedMeasurement = true;

// Typing (code 7) into a column made by code 15 answers dataError 2. Waits
// for: the column's first data set is a user-entered one (group 1 when run
// tracked, else 2).
inline constexpr bool kTypingIntoANewColumn = true;

// A zoomed graph read returns every point of the run, in view or not.
// Waits for: outside the plot only the point next to it on each side.
inline constexpr bool kZoomedReadKeepsOnlyThePlot = true;

// "copy" or "move" from a missing source onto a staged file answers false
// and deletes the file. Waits for: a failed transfer changes nothing.
inline constexpr bool kFailedCopyKeepsTheDestination = true;

}  // namespace UserRoadWalk::KnownFaults
