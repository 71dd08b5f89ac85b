/*
 * Builds the starting list of statistics and fills its entries one at a time, the defined flag
 * telling a stored statistic from a starting value.
 */
#include "data/bundles/base/ZDataStatsResult.h"

#include <limits>

QList<ZPhysicalQuantity> ZDataStatsResult::DefaultQuantities()
{
    QList<ZPhysicalQuantity> list;
    list.reserve(QuantityCount);
    for (int i = 0; i < QuantityCount; ++i) {
        double value = 0.0;
        // The maximum starts at -max() because min() is the smallest positive normal double, which
        // negative data would not exceed.
        if (i == Minimum)
            value = std::numeric_limits<double>::max();
        else if (i == Maximum)
            value = -std::numeric_limits<double>::max();
        ZPhysicalQuantity entry(value, 0);
        entry.SetDefined(false);
        list.append(entry);
    }
    return list;
}

void ZDataStatsResult::SetStatisticsEntry(QList<ZPhysicalQuantity>& list, int i, double value)
{
    if (i < 0 || i >= list.size())
        return;
    ZPhysicalQuantity entry(value, 0);
    entry.SetDefined(true);
    list[i] = entry;
}
