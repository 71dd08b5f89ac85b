#pragma once

// The map's own members of its replies, beside the shared request keys of
// JsonKeys.
namespace MapKeys {
inline constexpr char PreviewData[] = "PreviewData";
inline constexpr char Data[] = "Data";
inline constexpr char HasMoreData[] = "HasMoreData";
inline constexpr char MinValue[] = "MinValue";
inline constexpr char MinValueFormatted[] = "MinValueFormatted";
inline constexpr char MaxValue[] = "MaxValue";
inline constexpr char MaxValueFormatted[] = "MaxValueFormatted";
}  // namespace MapKeys
