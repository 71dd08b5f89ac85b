#pragma once

// The names and body keys of the module's calibration and recording events.
namespace SpectrometryEventKeys {
inline constexpr char CalibrationChanged[] = "SpectrometerCalibrationChanged";
inline constexpr char CalibrationPending[] = "SpectrometerCalibrationPending";
inline constexpr char CalType[] = "calType";
inline constexpr char CalProgress[] = "calProgress";
inline constexpr char CalCompleted[] = "calCompleted";
inline constexpr char CalValue[] = "calValue";
inline constexpr char PendingDarkCal[] = "pendingDarkCal";
inline constexpr char PendingRefCal[] = "pendingRefCal";
}  // namespace SpectrometryEventKeys
