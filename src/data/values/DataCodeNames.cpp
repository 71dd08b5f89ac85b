/*
 * Turns the numeric codes of five vocabularies into names, each by using the code as the index
 * into its own constant table, so the order of a table has to follow the enumerator values in the
 * header.
 */
#include "data/values/DataCodeNames.h"

#include "data/values/NameTable.h"

namespace ZDataChangeKind {
QString Name(qint32 code)
{
    // The size is written out by hand: too many names fail to compile, but too few leave null
    // pointers at the end. Code 5 gives "Attribute_Selection".
    static constexpr std::array<const char*, 9> Names = {
        "Undefined", "Appended",            "Inserted",          "Modified",     "Deleted",
        "Attribute_Selection", "Attribute_Exclusion", "Attribute_Preview", "FrameComplete",
    };
    return NameFromTable(Names, code);
}
}  // namespace ZDataChangeKind

namespace ZBundleChangeReason {
QString Name(qint32 code)
{
    // The two empty entries keep codes 11 and 12 inside the table, although no enumerator has
    // these values.
    static constexpr std::array<const char*, 13> Names = {
        "Undefined",         "MeasurementDataChanged",     "UnitChanged",
        "AlignmentModeChanged", "InputAddedRemoved",       "InputChangedDataConnection",
        "AdapterChanged",    "FrameModeChanged",           "UserRequested",
        "BundleOpened",      "CurveFitComplete",           "",
        "",
    };
    return NameFromTable(Names, code);
}
}  // namespace ZBundleChangeReason

namespace ZFrameMode {
QString Name(qint32 code)
{
    static constexpr std::array<const char*, 3> Names = {"Off", "CompleteFrame", "AsDataIsAvailable"};
    return NameFromTable(Names, code);
}
}  // namespace ZFrameMode

namespace ZBundleAlignmentMode {
QString Name(qint32 code)
{
    static constexpr std::array<const char*, 4> Names = {
        "Undefined", "Index", "Time_Interleaved", "Time_Interpolated"};
    return NameFromTable(Names, code);
}
}  // namespace ZBundleAlignmentMode

namespace ZCurveFitType {
QString Name(qint32 code)
{
    // The last entry, index 18, belongs to COSINE_HYPERBOLIC, so an empty result can stand for a
    // valid fit.
    static constexpr std::array<const char*, 19> Names = {
        "POLYNOMIAL",  "POWER",       "INVERSE",     "INVERSE_SQUARE",      "INVERSE_NTH",
        "EXPONENTIAL", "EXPONENTIAL_BASE_10", "EXPONENTIAL_NATURAL", "INVERSE_EXPONENTIAL",
        "LOG",         "LOG_BASE_10", "LOG_NATURAL", "SINE",                "GAUSSIAN",
        "GAUSSIAN_NORMALIZED", "SINE_DAMPED", "USER", "COSINE_SQUARED",     "",
    };
    return NameFromTable(Names, code);
}
}  // namespace ZCurveFitType
