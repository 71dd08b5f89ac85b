#pragma once

// The meters' own members of their replies and pushes, beside the shared
// request keys of JsonKeys.
namespace MeterKeys {
// Requests.
inline constexpr char Horizontal[] = "Horizontal";

// Bar records and the multi-meter's replies.
inline constexpr char YDataString[] = "YDataString";
inline constexpr char YDataValue[] = "YDataValue";
inline constexpr char YStatString[] = "YStatString";
inline constexpr char MultiMeterDataColor[] = "MultiMeterDataColor";
inline constexpr char MultiMeterDataSymbol[] = "MultiMeterDataSymbol";
inline constexpr char MultiMeterDataInfoValues[] = "MultiMeterDataInfoValues";
inline constexpr char MultiMeterDataValues[] = "MultiMeterDataValues";
inline constexpr char ConnectedIndex[] = "ConnectedIndex";
inline constexpr char GenericMeasName[] = "GenericMeasName";

// The digits meter's replies.
inline constexpr char CurrentAuxStringDataValue[] = "CurrentAuxStringDataValue";
inline constexpr char AuxUnitName[] = "AuxUnitName";
inline constexpr char IsPreviewData[] = "IsPreviewData";
inline constexpr char MeasurementDeleted[] = "MeasurementDeleted";

// Pushes.
inline constexpr char DataInterfaceMeasurementChanged[] = "DataInterfaceMeasurementChanged";
inline constexpr char DataInterfaceDataSetChanged[] = "DataInterfaceDataSetChanged";
inline constexpr char StatisticsChanged[] = "StatisticsChanged";
inline constexpr char AxisBoundsChanged[] = "AxisBoundsChanged";
}  // namespace MeterKeys
