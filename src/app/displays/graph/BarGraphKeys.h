#pragma once

// The bar graph's own members of its replies, pushes and workbook element,
// beside the shared request keys of JsonKeys.
namespace BarGraphKeys {
inline constexpr char YDataStrings[] = "YDataStrings";
inline constexpr char YDataValues[] = "YDataValues";
inline constexpr char XDataStrings[] = "XDataStrings";
inline constexpr char XMeasurementItem[] = "XMeasurementItem";
inline constexpr char YMeasurementItem[] = "YMeasurementItem";

// Pushes.
inline constexpr char XAxisLabelsUpdated[] = "XAxisLabelsUpdated";

// Workbook names.
inline constexpr char DefaultMeasurementEUIDX[] = "DefaultMeasurementEUIDX";
inline constexpr char MeasEUIDX[] = "MeasEUIDX";
inline constexpr char DefaultMeasurementEUIDY[] = "DefaultMeasurementEUIDY";
inline constexpr char MeasEUIDY[] = "MeasEUIDY";
}  // namespace BarGraphKeys
