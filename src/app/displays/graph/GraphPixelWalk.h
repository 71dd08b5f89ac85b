#pragma once

#include "app/bridge/JsonValue.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QPoint>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// How values of one Y axis land on the pixels of its plot area. Rows grow
// downward: a larger y gives a smaller row.
struct GraphPixelMapping {
    double xMinimum = 0.0;
    double xScale = 1.0;
    double yMinimum = 0.0;
    double yScale = 1.0;
    quint32 xPixelOffset = 0;
    quint32 yPixelOffset = 0;
    qint32 pixelHeight = 0;
    // The plot's columns run from xPixelOffset to xPixelOffset + pixelWidth
    // (the X axis's maximum lands on the last); 0: not known yet, every
    // column counts as inside.
    qint32 pixelWidth = 0;

    // Where a pixel column lies against the plot's columns: -1 left of them,
    // 0 inside, 1 right of them.
    int SideOfColumn(qint32 column) const
    {
        if (pixelWidth <= 0)
            return 0;
        const qint64 first = xPixelOffset;
        if (column < first)
            return -1;
        return column > first + pixelWidth ? 1 : 0;
    }

    // The pixel of (x, y); nothing when either is not a finite number or the
    // pixel is not. Pixels beyond the integer range are held at its ends.
    // Defined here: a read maps every point of a run.
    std::optional<QPoint> PixelOf(double x, double y) const
    {
        const double column = (x - xMinimum) * xScale + 0.5 + xPixelOffset;
        const double fromBottom = (y - yMinimum) * yScale + 0.5 + yPixelOffset;
        if (!std::isfinite(x) || !std::isfinite(y) || std::isnan(column) || std::isnan(fromBottom))
            return std::nullopt;
        const qint64 row = qint64{pixelHeight} - HeldTruncation(fromBottom);
        return QPoint(HeldTruncation(column),
                      static_cast<qint32>(std::clamp<qint64>(row, std::numeric_limits<qint32>::min(),
                                                             std::numeric_limits<qint32>::max())));
    }
    // The row of y as a double; NaN when it has none.
    double RowOf(double y) const;

    // Truncation toward zero, held inside the int range; value is not NaN.
    static qint32 HeldTruncation(double value)
    {
        constexpr double lowest = std::numeric_limits<qint32>::min();
        constexpr double highest = std::numeric_limits<qint32>::max();
        if (value <= lowest)
            return std::numeric_limits<qint32>::min();
        if (value >= highest)
            return std::numeric_limits<qint32>::max();
        return static_cast<qint32>(value);
    }
};

// How the page draws an interface's kept points, which decides the points a
// read may leave out without changing the pixels drawn. Either way, of a
// stretch of points on one side outside the plot's columns only the points
// next to the plot are kept, since no line between two of them crosses it:
// its last, where the line into the plot starts (and where a continued
// read's line starts when the read ends in the stretch), and its first only
// when a line comes to it from a pixel drawn before that is not on its side
// (a point in the plot, across the plot, or the seed).
enum class GraphDrawing {
    // Each kept point is a mark of its own: a point is left out only when it
    // falls on the pixel of the point kept before it.
    PointsOnly,
    // The kept points are joined by a line: of each run of points in one
    // pixel column only the first, the lowest, the highest and the last are
    // kept, in index order, so a long run costs at most four points a column.
    ConnectedLine,
};

// The walk of one read over an interface's points, in index order: the
// points the drawing can do without merge into the kept point before them,
// the kept points' pixels, attribute words and error-bar rows are collected,
// and the runs of kept points inside an active selection become the
// selection blocks. Two consecutive kept points never share a pixel.
class GraphPixelWalk {
public:
    static constexpr quint32 PendingBit = 0x400;
    static constexpr quint32 SelectedBit = 0x10000;

    // The error-bar rows of the point at the data index with value y; false
    // when it has no bars.
    using ErrorBarRows = std::function<bool(quint32 index, double y, double& lower, double& upper)>;

    struct Options {
        GraphDrawing drawing = GraphDrawing::ConnectedLine;
        // The pixel the previous read ended on.
        QPoint lastPixel;
        bool bundleHasSelection = false;
        // Values still pending are left out.
        bool skipPending = false;
        // The walk stops after this many kept points.
        quint32 maxPixelPoints = std::numeric_limits<quint32>::max();
        // Empty when the interface draws no bars.
        ErrorBarRows errorBarRows;
    };

    GraphPixelWalk(const GraphPixelMapping& mapping, Options options);

    // Starts the line where the previous read ended; it is not a kept point.
    // seedIndex and seedY give its error-bar rows when it has a value.
    void AddSeed(QPoint pixel, quint32 seedIndex, std::optional<double> seedY);
    // Drops the seed's pixel again (its error-bar rows stay).
    void DropSeedPixel();
    // The count points of a block read, at the data indexes firstIndex,
    // firstIndex + 1, ...; indexes grow from call to call.
    void AddPoints(quint32 firstIndex, const ZDataValue* xs, const ZDataValue* ys, unsigned count);
    // The points given so far are all walked: the last pixel column is kept.
    void Finish();
    // The kept-point limit was reached: the walk must stop.
    bool IsFull() const { return m_kept > m_options.maxPixelPoints; }
    // Once full, the data index the next read continues at: the one after the
    // kept point that filled the walk.
    quint64 ResumeIndex() const { return m_resumeIndex; }

    // Writes "XPixels", "YPixels", "XAttributes", "YAttributes",
    // "YPixelsMinError", "YPixelsMaxError" and, when a point was selected or
    // the bundle has a selection, "SelectionState". Finishes the walk first.
    void WriteTo(JsonObject& result);

private:
    // A usable point as the walk needs it once it is kept.
    struct Point {
        quint32 index = 0;
        QPoint pixel;
        quint32 xAttributes = 0;
        quint32 yAttributes = 0;
        double y = 0.0;
        bool selected = false;
    };

    // The pixel column being gathered by a line walk, or a stretch of points
    // outside the plot on one side: its first point, the first of its
    // topmost and of its bottommost row (in a stretch: the first point), its
    // last point and the indexes of its selected points.
    struct Column {
        bool open = false;
        // SideOfColumn of its points.
        int side = 0;
        Point first;
        Point top;
        Point bottom;
        Point last;
        // The last point is still in the block being walked, at this place;
        // it is copied out only when the column closes or the block ends.
        bool lastInBlock = false;
        unsigned lastPlace = 0;
        QPoint lastPixel;
        std::vector<quint32> selectedIndexes;

        // Whether a point of that side and pixel column belongs to it.
        bool Holds(int pointSide, qint32 pixelColumn) const
        {
            return pointSide == side && (side != 0 || pixelColumn == first.pixel.x());
        }
    };

    static Point MakePoint(quint32 index, QPoint pixel, const ZDataValue& x, const ZDataValue& y);
    void TakeLastFromBlock(quint32 firstIndex, const ZDataValue* xs, const ZDataValue* ys);
    // Closes the open column, its last point still in the block; false when
    // that filled the walk.
    bool CloseColumnInBlock(quint32 firstIndex, const ZDataValue* xs, const ZDataValue* ys);
    void CloseColumn();
    // Whether a pixel was drawn before (a kept point or the seed) and lies
    // anywhere but beside the plot on that side, so that the line from it
    // reaches a stretch there.
    bool LineReachesStretchOn(int side) const;
    // Whether a point of the open column strictly between the two indexes
    // is selected.
    bool ColumnSelectsBetween(quint32 after, quint32 before) const;
    // The point opens a new pixel and is kept unless it lies on the pixel
    // before, when it merges into the kept point before it.
    void Take(const Point& point);
    void Keep(const Point& point);
    void Merge(bool selected);
    void AddErrorBarRows(quint32 index, double y);
    void OpenBlockWith(std::optional<quint32> pointNumber);
    void CloseBlock();

    GraphPixelMapping m_mapping;
    Options m_options;
    QPoint m_previous;
    quint32 m_kept = 0;
    quint64 m_resumeIndex = 0;
    quint32 m_selected = 0;
    bool m_inSelection = false;
    Column m_column;
    std::optional<JsonArray> m_openBlock;
    // Kept in plain numbers while walking and made JSON once, at their final
    // size, by WriteTo.
    std::vector<qint32> m_xPixels;
    std::vector<qint32> m_yPixels;
    std::vector<double> m_xAttributes;
    std::vector<double> m_yAttributes;
    std::vector<double> m_minErrorRows;
    std::vector<double> m_maxErrorRows;
    JsonArray m_blocks;
};
