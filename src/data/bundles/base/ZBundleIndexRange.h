#pragma once

// Rows first..last of one bundle input, as the range collectors hand them to
// the bundle's range deletion.
struct ZBundleIndexRange {
    int inputIndex = -1;
    int firstIndex = -1;
    int lastIndex = -1;
    // Found by scanning the whole input rather than one selection: the rows
    // are then aligned rows, else the input's own rows.
    bool wholeInputScan = false;

    bool operator==(const ZBundleIndexRange&) const = default;
};
