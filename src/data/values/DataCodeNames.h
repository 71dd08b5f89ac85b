#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Code vocabularies shared across the data library and its consumers. Each
// names its codes through a fixed table; none of these names is displayed.

// The change kind of a data-changed notice.
namespace ZDataChangeKind {
enum Code : qint32 {
    Undefined = 0,
    Appended = 1,
    Inserted = 2,
    Modified = 3,
    Deleted = 4,
    Attribute_Selection = 5,
    Attribute_Exclusion = 6,
    Attribute_Preview = 7,
    FrameComplete = 8,
};
QString Name(qint32 code);
}  // namespace ZDataChangeKind

// Why a bundle announces a change. The name table has 13 entries; 11 and 12
// are empty.
namespace ZBundleChangeReason {
enum Code : qint32 {
    Undefined = 0,
    MeasurementDataChanged = 1,
    UnitChanged = 2,
    AlignmentModeChanged = 3,
    InputAddedRemoved = 4,
    InputChangedDataConnection = 5,
    AdapterChanged = 6,
    FrameModeChanged = 7,
    UserRequested = 8,
    BundleOpened = 9,
    CurveFitComplete = 10,
};
QString Name(qint32 code);
}  // namespace ZBundleChangeReason

namespace ZFrameMode {
enum Code : qint32 {
    Off = 0,
    CompleteFrame = 1,
    AsDataIsAvailable = 2,
};
QString Name(qint32 code);
}  // namespace ZFrameMode

namespace ZBundleAlignmentMode {
enum Code : qint32 {
    Undefined = 0,
    Index = 1,
    Time_Interleaved = 2,
    Time_Interpolated = 3,
};
QString Name(qint32 code);
}  // namespace ZBundleAlignmentMode

// The codes by which the curve fits choose their function. The name table has
// 19 entries; the hyperbolic-cosine fit has the empty name.
namespace ZCurveFitType {
enum Code : qint32 {
    POLYNOMIAL = 0,
    POWER = 1,
    INVERSE = 2,
    INVERSE_SQUARE = 3,
    INVERSE_NTH = 4,
    EXPONENTIAL = 5,
    EXPONENTIAL_BASE_10 = 6,
    EXPONENTIAL_NATURAL = 7,
    INVERSE_EXPONENTIAL = 8,
    LOG = 9,
    LOG_BASE_10 = 10,
    LOG_NATURAL = 11,
    SINE = 12,
    GAUSSIAN = 13,
    GAUSSIAN_NORMALIZED = 14,
    SINE_DAMPED = 15,
    USER = 16,
    COSINE_SQUARED = 17,
    COSINE_HYPERBOLIC = 18,
};
QString Name(qint32 code);
}  // namespace ZCurveFitType
