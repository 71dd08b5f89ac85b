#pragma once

#include "app/bridge/JsonValue.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QPoint>
#include <QtCore/QtGlobal>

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

    // The pixel of (x, y); nothing when either is not a finite number or the
    // pixel is not. Pixels beyond the integer range are held at its ends.
    std::optional<QPoint> PixelOf(double x, double y) const;
    // The row of y as a double; NaN when it has none.
    double RowOf(double y) const;
};

// The walk of one read over an interface's points: points that fall on the
// pixel of the point before collapse into it, the kept points' pixels and
// attribute words are collected, and the runs of kept points inside an active
// selection become the selection blocks.
class GraphPixelWalk {
public:
    static constexpr quint32 PendingBit = 0x400;
    static constexpr quint32 SelectedBit = 0x10000;

    // lastPixel is the pixel the previous read ended on; skipPending drops
    // values still pending; the walk stops after maxPixelPoints kept points.
    GraphPixelWalk(const GraphPixelMapping& mapping, QPoint lastPixel, bool bundleHasSelection, bool skipPending,
                   quint32 maxPixelPoints);

    // Starts the line where the previous read ended; it is not a kept point.
    void AddSeed(QPoint pixel);
    // Drops the seed's pixel again (its error-bar rows stay).
    void DropSeedPixel();
    // One point of the walk: true when it opened a new pixel (a kept point),
    // whose error-bar rows may follow through AddErrorBarRows.
    bool AddPoint(const ZDataValue& x, const ZDataValue& y);
    void AddErrorBarRows(double lower, double upper);
    // The kept-point limit was reached: the walk must stop.
    bool IsFull() const { return m_kept > m_maxPixelPoints; }

    // Writes "XPixels", "YPixels", "XAttributes", "YAttributes",
    // "YPixelsMinError", "YPixelsMaxError" and, when a point was selected or
    // the bundle has a selection, "SelectionState".
    void WriteTo(JsonObject& result);

private:
    void OpenBlockWith(std::optional<quint32> pointNumber);
    void CloseBlock();

    GraphPixelMapping m_mapping;
    QPoint m_previous;
    bool m_bundleHasSelection;
    bool m_skipPending;
    quint32 m_maxPixelPoints;
    quint32 m_kept = 0;
    quint32 m_selected = 0;
    bool m_inSelection = false;
    std::optional<JsonArray> m_openBlock;
    // Kept in plain numbers while walking and made JSON once, at their final
    // size, by WriteTo: a whole-run read keeps hundreds of thousands.
    std::vector<qint32> m_xPixels;
    std::vector<qint32> m_yPixels;
    std::vector<double> m_xAttributes;
    std::vector<double> m_yAttributes;
    std::vector<double> m_minErrorRows;
    std::vector<double> m_maxErrorRows;
    JsonArray m_blocks;
};
