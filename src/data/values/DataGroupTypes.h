#pragma once

// The types of data group a data set belongs to: the first number of its
// (type, number) group.
namespace ZDataGroupType {

inline constexpr int Run = 1;
inline constexpr int UserEntered = 2;
inline constexpr int Range = 3;
inline constexpr int SingleOutput = 10;
// A run data set recorded by a column of its own.
inline constexpr int RecordedRun = 1536;
inline constexpr int Trial = 2048;

}  // namespace ZDataGroupType
