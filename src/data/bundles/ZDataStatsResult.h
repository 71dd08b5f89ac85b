#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

// The record in which the statistics of a column travel from the statistics
// worker through the bundle inputs and bundles to the views. Only the plain
// fields are declared so far; the bundles add the nine statistics quantities.
// Copies are independent: the vector is implicitly shared and detaches on
// write.
struct ZDataStatsResult {
    // 1 once the statistics are complete.
    quint8 State = 0;
    // The data behind the statistics are still being collected.
    quint8 Live = 0;
    // The data set behind them is being monitored rather than recorded.
    quint8 Updating = 0;
    // The input the statistics describe has selections.
    quint8 HasSelection = 0;
    // Percent done; 100 with a complete result.
    qint32 Progress = 0;
    // The points the result covers, where the producer sets it.
    qint32 Count = 0;
    QUuid Id;
    // Numbers whose meaning belongs to the producer.
    QVector<double> Values;
};

namespace ZData {

// The statistics event of a reader, a bundle input or a bundle.
class ZDataStatsEventArgs : public ZEventArgs {
public:
    ZDataStatsResult result;
    // The bundle input the statistics belong to.
    qint32 inputIndex = 0;
};

}  // namespace ZData
