#pragma once

#include <QtCore/QtGlobal>

// The codes by which every adapter kind presents itself (GetAdapterType);
// bundles find the adapters of a chain by them. 1005 is not used.
namespace ZDataAdapterType {
enum Code : qint32 {
    DataSet = 1000,  // also the index data-set and parameter adapters
    Constant = 1001,
    Selection = 1002,
    UnitConverter = 1003,
    DataInput = 1004,
    QuickCalculation = 1006,
    UserOffset = 1007,
    ConditionTester = 1008,
    SoftTrigger = 1009,
    Smooth = 1010,
    Frame = 1011,
    ZeroOffset = 1012,  // the negated zero offset of a time input's data set
    PreviewFixedValue = 1013,
    PreviewFixedLength = 1014,
    PreviewSlidingWindow = 1015,
    PreviewFixedStringValue = 1016,
    DateTimeOffset = 1017,  // the data set's start time in seconds since the epoch
};
}  // namespace ZDataAdapterType

// The ranks the adapter kinds are built with: ranks grow from the source at
// the top of a chain down to the consumer at its bottom.
namespace ZDataAdapterRank {
enum Code : qint32 {
    Source = 0,
    PreviewFixedValue = 1,
    PreviewFixedLength = 2,
    PreviewSlidingWindow = 3,
    PreviewFixedStringValue = 4,
    Selection = 10,
    UnitConverter = 50,
    Offset = 300,
    DataInput = 2147483647,
};
}  // namespace ZDataAdapterRank
