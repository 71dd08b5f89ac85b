#pragma once

// A run of rows of one input of a bundle, first to last inclusive, in the
// bundle's aligned rows; the flag is the collector's own.
struct ZBundleIndexRange {
    int input = -1;
    int first = 0;
    int last = 0;
    bool flag = false;
};
