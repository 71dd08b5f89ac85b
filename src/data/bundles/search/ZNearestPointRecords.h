#pragma once

#include "core/events/ZEventArgs.h"
#include "core/threads/ZThreadCompletionArgs.h"

// What a nearest-point search found: the row and the point, and whether the
// data reach to smaller and larger x.
struct NearestPointFields {
    int index = 0;
    double x = 0.0;
    double y = 0.0;
    bool found = false;
    bool hasSmallerIndependentValue = false;
    bool hasLargerIndependentValue = false;
};

// The report of a nearest-point worker, posted to the requesting thread.
class NearestDataPointFoundArgs : public ZThreadCompletionArgs, public NearestPointFields {};

namespace ZData {

// The finder's result event record, copied from the worker's report.
class ZFindNearestPointEventArgs : public ZEventArgs, public NearestPointFields {};

}  // namespace ZData
