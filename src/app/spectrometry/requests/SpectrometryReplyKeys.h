#pragma once

// The keys of the spectrometry module's concentration, run-listing and
// reference-spectrum replies that the module's shared table does not hold.
namespace SpectrometryKeys {
inline constexpr char ConcMeasID[] = "concMeasID";
inline constexpr char ConcSetID[] = "concSetID";
inline constexpr char ConcGroupNumber[] = "concGroupNumber";
inline constexpr char ConcUnitType[] = "concUnitType";
inline constexpr char ConcUnitName[] = "concUnitName";
inline constexpr char MeasID[] = "measID";
inline constexpr char MeasRunID[] = "measRunID";
inline constexpr char MeasRunNumber[] = "measRunNumber";
inline constexpr char ConcRunMap[] = "concRunMap";
inline constexpr char Bounds[] = "bounds";
inline constexpr char AllRunInfo[] = "AllRunInfo";
inline constexpr char StartTime[] = "StartTime";
inline constexpr char StopTime[] = "StopTime";
inline constexpr char XValues[] = "xValues";
inline constexpr char YValues[] = "yValues";
}  // namespace SpectrometryKeys
