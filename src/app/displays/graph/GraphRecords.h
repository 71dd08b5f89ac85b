#pragma once

#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <limits>
#include <map>
#include <utility>

// The value records of a graph: its axes, the plot areas they are drawn in and
// the error bars of a column.

namespace GraphLimits {
inline constexpr double Largest = std::numeric_limits<double>::max();
}  // namespace GraphLimits

// One axis of a graph, the X axis or a Y axis. The extreme defaults make a
// fresh range empty (minimum above maximum), so the first value sets both
// ends.
struct GraphAxis {
    QUuid id;
    // Time, index or wavelength on the axis, or row-indexed data.
    bool indexLike = false;
    // The column and unit shown.
    ZDataToken token;
    double minimum = GraphLimits::Largest;
    double maximum = -GraphLimits::Largest;
    // The range of the axis's data seen since the last reset.
    ZDataValue dataMinimum = ZDataValue(GraphLimits::Largest);
    ZDataValue dataMaximum = ZDataValue(-GraphLimits::Largest);
    // Points of the newest data folded into the data range; -1 none.
    int scannedCount = -1;
    // Pixels per axis unit.
    double scale = 1.0;
    bool locked = false;
    bool rangeFixed = false;
    bool absoluteMargins = false;
    bool initialScalePending = false;
    qint64 lastAutoScaleMs = 0;
    QUuid plotAreaId;
    // The quick calculation applied to the column; -1 none.
    int appliedQC = -1;

    // Forgets the data range seen so far.
    void ResetDataRange()
    {
        dataMinimum = ZDataValue(GraphLimits::Largest);
        dataMaximum = ZDataValue(-GraphLimits::Largest);
    }
};

// Where a plot area lies in the page's drawing, in pixels.
struct PlotArea {
    quint32 xPixelOffset = 0;
    quint32 yPixelOffset = 0;
    qint32 pixelWidth = 0;
    qint32 pixelHeight = 0;
};

// The error bars drawn for one column.
struct ErrorBarOptions {
    // What the bars show.
    enum Type { FixedValues = 1, PercentOfValue = 2, CrossRunSpread = 3 };

    bool enabled = false;
    double errorValueBelow = 0.0;
    double errorValueAbove = 0.0;
    double percentErrorBelow = 0.0;
    double percentErrorAbove = 0.0;
    int errorBarType = 0;
    QVector<int> errorBarRunsToInclude;
};

// New bounds (minimum, maximum) per axis id, collected by an operation and
// then pushed at once in id order.
using AxisRangeChanges = std::map<QUuid, std::pair<double, double>>;

// A data change of an interface as the graph reads it from the bundle's
// event: the rows first..last changed, the interface now holds pointCount
// aligned rows, origin says what raised it (2 ignored, 5 rescale at once,
// 10 a finished fit) and kind what happened to the rows (3 edited).
struct GraphDataChange {
    int first = 0;
    int last = 0;
    int pointCount = 0;
    int origin = 0;
    int kind = 0;
};

// A Y axis and the interfaces of it a scale to fit fits.
struct ScaleToFitPair {
    QUuid axisId;
    QList<QUuid> interfaceIds;
};

// Bounds the page asks a scale to fit to include, for one Y axis and X.
struct RequestedBounds {
    QUuid axisId;
    double xMinimum = 0.0;
    double xMaximum = 0.0;
    double yMinimum = 0.0;
    double yMaximum = 0.0;
};
