#pragma once

#include <QtCore/QtGlobal>

#include <algorithm>

namespace BenchData {

// The short pass the test suite runs (KELVANE_BENCH_QUICK set): every
// benchmark once over small set-ups, to see that it still runs. By hand the
// variable is unset and the figures are the real ones.
inline bool QuickPass()
{
    static const bool quick = qEnvironmentVariableIsSet("KELVANE_BENCH_QUICK");
    return quick;
}

// A set-up's size: as given, or a thousandth of it (at least the floor) in
// the short pass.
inline int Sized(int full, int floor = 100)
{
    return QuickPass() ? std::max(std::min(full, floor), full / 1000) : full;
}

}  // namespace BenchData
