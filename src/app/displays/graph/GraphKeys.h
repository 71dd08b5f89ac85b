#pragma once

// The graph's own members of its replies and of its workbook element, beside
// the shared request keys of JsonKeys.
namespace GraphKeys {
inline constexpr char XPixels[] = "XPixels";
inline constexpr char YPixels[] = "YPixels";
inline constexpr char XAttributes[] = "XAttributes";
inline constexpr char YAttributes[] = "YAttributes";
inline constexpr char YPixelsMinError[] = "YPixelsMinError";
inline constexpr char YPixelsMaxError[] = "YPixelsMaxError";
inline constexpr char SelectionState[] = "SelectionState";
inline constexpr char SelectionBlocks[] = "SelectionBlocks";
inline constexpr char NumSelectedPoints[] = "NumSelectedPoints";
inline constexpr char NextDataPointIndex[] = "NextDataPointIndex";
inline constexpr char MoreDataToGet[] = "MoreDataToGet";
inline constexpr char PreRecording[] = "PreRecording";

// Workbook names.
inline constexpr char YAxisList[] = "YAxisList";
inline constexpr char YAxisItem[] = "YAxisItem";
inline constexpr char AxisID[] = "AxisID";

// Pushes and their body members.
inline constexpr char AxisBoundsChanged[] = "AxisBoundsChanged";
inline constexpr char DataInterfacesDeleted[] = "DataInterfacesDeleted";
inline constexpr char AxisMeasurementChanged[] = "AxisMeasurementChanged";
}  // namespace GraphKeys
