#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZPhysicalQuantity.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

// The record in which the statistics of a column travel from the statistics
// worker through the bundle inputs and bundles to the views. Copies are
// independent: the list and the vector are implicitly shared and detach on
// write.
struct ZDataStatsResult {
    // Entries of Quantities. Minimum and Maximum are running extremes in
    // every producer; the others are what the bundles fill.
    static constexpr int Minimum = 0;
    static constexpr int Maximum = 1;
    static constexpr int Mean = 2;
    static constexpr int StandardDeviation = 3;
    static constexpr int Total = 4;
    static constexpr int ModeCount = 5;
    static constexpr int RootMeanSquare = 7;
    static constexpr int QuantityCount = 9;

    // Entry 0 the largest double and entry 1 its negative, so that any value
    // replaces them; the rest zero. None is defined, all in unit 0.
    static QList<ZPhysicalQuantity> DefaultQuantities();
    // Gives a non-empty list's entry i the value in unit 0, defined.
    static void SetStatisticsEntry(QList<ZPhysicalQuantity>& list, int i, double value);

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
    QList<ZPhysicalQuantity> Quantities = DefaultQuantities();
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
