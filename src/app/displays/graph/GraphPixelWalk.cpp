/*
 * Thins a run of data points to the pixels worth drawing and collects them, with attributes, error
 * bar rows and selection blocks, for a reply. AddPoints maps each block of points and, for a
 * connected line, gathers those sharing a pixel column; CloseColumn then hands on its first, top,
 * bottom and last points. Take either keeps a point or merges it into the one before, and both
 * ways update the selection. A seed goes in before the points, and WriteTo ends the walk.
 */
#include "app/displays/graph/GraphPixelWalk.h"

#include "app/displays/graph/GraphKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

double AttributesWithoutKind(quint32 attributes)
{
    // Clears the lowest 8 bits: 0x1203 becomes 0x1200, sent as 4608. A double holds every 32-bit
    // value exactly.
    return static_cast<double>(attributes & ~quint32{0xFF});
}

template <typename Number>
JsonArray ToJsonArray(const std::vector<Number>& numbers)
{
    JsonArray array;
    array.reserve(numbers.size());
    for (Number number : numbers)
        array.emplace_back(number);
    return array;
}

}  // namespace

double GraphPixelMapping::RowOf(double y) const
{
    const double fromBottom = (y - yMinimum) * yScale + 0.5 + yPixelOffset;
    // NaN has to leave before the truncation, because it has no integer value.
    if (std::isnan(fromBottom))
        return std::numeric_limits<double>::quiet_NaN();
    // Rows count down from the top, so the distance from the bottom is flipped. With height 400,
    // minimum 0, scale 40 and no offset, y = 2.5 gives 100.5, truncated to 100, hence row 300.
    return static_cast<double>(pixelHeight) - static_cast<double>(GraphPixelMapping::HeldTruncation(fromBottom));
}

GraphPixelWalk::GraphPixelWalk(const GraphPixelMapping& mapping, Options options)
    : m_mapping(mapping), m_options(std::move(options)), m_previous(m_options.lastPixel)
{
}

void GraphPixelWalk::AddSeed(QPoint pixel, quint32 seedIndex, std::optional<double> seedY)
{
    // A seed gets no attributes and is not counted in m_kept, so the pixel lists run one longer
    // than the attribute lists, and selection numbers leave it out.
    m_xPixels.emplace_back(pixel.x());
    m_yPixels.emplace_back(pixel.y());
    if (seedY)
        AddErrorBarRows(seedIndex, *seedY);
}

void GraphPixelWalk::DropSeedPixel()
{
    // Empties the whole lists, so it belongs before the first kept point; later it would leave
    // attributes without their pixels.
    m_xPixels.clear();
    m_yPixels.clear();
}

GraphPixelWalk::Point GraphPixelWalk::MakePoint(quint32 index, QPoint pixel, const ZDataValue& x, const ZDataValue& y)
{
    return Point{index, pixel, x.GetAttributes(), y.GetAttributes(), y.ToDouble(), (y.GetAttributes() & SelectedBit) != 0};
}

void GraphPixelWalk::AddPoints(quint32 firstIndex, const ZDataValue* xs, const ZDataValue* ys, unsigned count)
{
    const bool line = m_options.drawing == GraphDrawing::ConnectedLine;
    Column& column = m_column;
    for (unsigned i = 0; i < count && !IsFull(); ++i) {
        const ZDataValue& x = xs[i];
        const ZDataValue& y = ys[i];
        if (!x.IsPresent() || !y.IsPresent())
            continue;
        if (m_options.skipPending && ((x.GetAttributes() | y.GetAttributes()) & PendingBit) != 0)
            continue;
        const std::optional<QPoint> pixel = m_mapping.PixelOf(x.ToDouble(), y.ToDouble());
        if (!pixel)
            continue;
        // Skipped points still use up their index, so it remains the row in the data.
        const quint32 index = firstIndex + i;
        const int side = m_mapping.SideOfColumn(pixel->x());
        // If closing the old column fills the walk, the point in hand is not taken; the resume
        // index lies at or before it, so the next read meets it again.
        if (column.open && !column.Holds(side, pixel->x()) && !CloseColumnInBlock(firstIndex, xs, ys))
            break;
        if (!line && side == 0) {
            Take(MakePoint(index, *pixel, x, y));
            continue;
        }
        // The column, gathered in place: only its extremes are copied.
        if (!column.open) {
            column.open = true;
            column.side = side;
            column.first = column.top = column.bottom = MakePoint(index, *pixel, x, y);
            column.selectedIndexes.clear();
        } else if (side == 0 && pixel->y() < column.top.pixel.y()) {
            // Smaller rows are higher on the screen. The strict comparison keeps the earliest of
            // several points at the same height.
            column.top = MakePoint(index, *pixel, x, y);
        } else if (side == 0 && pixel->y() > column.bottom.pixel.y()) {
            column.bottom = MakePoint(index, *pixel, x, y);
        }
        column.lastInBlock = true;
        // Only the place is noted for now, which saves building a point for each one that is soon
        // replaced as the last.
        column.lastPlace = i;
        column.lastPixel = *pixel;
        // Blocks must arrive in rising index order, because ColumnSelectsBetween does a binary
        // search on this list.
        if ((y.GetAttributes() & SelectedBit) != 0)
            column.selectedIndexes.push_back(index);
    }
    // The column may go on in the next block, where xs and ys are different arrays, so its last
    // point is copied while these can still be read.
    TakeLastFromBlock(firstIndex, xs, ys);
}

bool GraphPixelWalk::CloseColumnInBlock(quint32 firstIndex, const ZDataValue* xs, const ZDataValue* ys)
{
    TakeLastFromBlock(firstIndex, xs, ys);
    CloseColumn();
    return !IsFull();
}

void GraphPixelWalk::TakeLastFromBlock(quint32 firstIndex, const ZDataValue* xs, const ZDataValue* ys)
{
    if (!m_column.lastInBlock)
        return;
    const unsigned place = m_column.lastPlace;
    m_column.last = MakePoint(firstIndex + place, m_column.lastPixel, xs[place], ys[place]);
    m_column.lastInBlock = false;
}

void GraphPixelWalk::Finish()
{
    // A column still open in a full walk is left out; the next read gathers it again from the
    // resume index.
    if (m_column.open && !IsFull())
        CloseColumn();
}

void GraphPixelWalk::CloseColumn()
{
    m_column.open = false;
    if (m_column.side != 0 && !LineReachesStretchOn(m_column.side)) {
        // Nothing drawn leads out of the plot to the stretch: only the line
        // into it (or a continued read's seed) needs a point, its last; the
        // points before merge into the kept point before them.
        const Point& last = m_column.last;
        if (m_column.first.index != last.index &&
            (m_column.first.selected || ColumnSelectsBetween(m_column.first.index, last.index)))
            Merge(true);
        Take(last);
        return;
    }
    // Sorting by index restores the order of the data, so the line is drawn as it ran. First 10,
    // top 14, bottom 12 and last 14 give 10, 12, 14, the double being skipped. Off the plot, top
    // and bottom never move from the first point, so at most two remain.
    std::array<const Point*, 4> kept{&m_column.first, &m_column.top, &m_column.bottom, &m_column.last};
    std::sort(kept.begin(), kept.end(), [](const Point* a, const Point* b) { return a->index < b->index; });
    const Point* before = nullptr;
    for (const Point* point : kept) {
        if (before != nullptr && before->index == point->index)
            continue;
        // The points left out between two kept ones merge into the first.
        if (before != nullptr && ColumnSelectsBetween(before->index, point->index))
            Merge(true);
        Take(*point);
        // Stopping halfway loses nothing, since the resume index follows the point just kept.
        if (IsFull())
            return;
        before = point;
    }
}

bool GraphPixelWalk::LineReachesStretchOn(int side) const
{
    return !m_xPixels.empty() && m_mapping.SideOfColumn(m_xPixels.back()) != side;
}

bool GraphPixelWalk::ColumnSelectsBetween(quint32 after, quint32 before) const
{
    const std::vector<quint32>& selected = m_column.selectedIndexes;
    // Both ends are excluded: with 3, 7 and 12 selected, between 3 and 12 finds 7, but between 7
    // and 12 finds none.
    const auto next = std::upper_bound(selected.begin(), selected.end(), after);
    return next != selected.end() && *next < before;
}

void GraphPixelWalk::Take(const Point& point)
{
    // At the start this compares with the last pixel of the previous read, so a point is not
    // repeated where two reads meet.
    if (point.pixel == m_previous)
        Merge(point.selected);
    else
        Keep(point);
}

void GraphPixelWalk::Keep(const Point& point)
{
    const quint32 number = m_kept++;
    m_previous = point.pixel;
    m_xPixels.emplace_back(point.pixel.x());
    m_yPixels.emplace_back(point.pixel.y());
    m_xAttributes.emplace_back(AttributesWithoutKind(point.xAttributes));
    m_yAttributes.emplace_back(AttributesWithoutKind(point.yAttributes));
    AddErrorBarRows(point.index, point.y);
    if (point.selected) {
        OpenBlockWith(number);
        ++m_selected;
        m_inSelection = true;
    } else {
        m_inSelection = false;
        // An unselected point ends the open block, or adds an empty one if the bundle has a
        // selection. Kept points unselected, selected, selected, unselected, unselected give [],
        // [1, 2], [].
        if (m_openBlock)
            CloseBlock();
        else if (m_options.bundleHasSelection)
            m_blocks.emplace_back(JsonArray{});
    }
    if (IsFull())
        m_resumeIndex = quint64{point.index} + 1;
}

void GraphPixelWalk::Merge(bool selected)
{
    // A kept point counts as selected at most once, however many selected points merge into it,
    // and an unselected one never takes the mark away.
    if (m_inSelection || !selected)
        return;
    // A point merged into the previous read's last pixel opens the block at
    // the first point this read keeps.
    OpenBlockWith(m_kept == 0 ? std::nullopt : std::optional<quint32>(m_kept - 1));
    ++m_selected;
    m_inSelection = true;
}

void GraphPixelWalk::AddErrorBarRows(quint32 index, double y)
{
    double lower = 0.0;
    double upper = 0.0;
    // Both lists grow together or not at all, so they can be shorter than the pixel lists.
    if (!m_options.errorBarRows || !m_options.errorBarRows(index, y, lower, upper))
        return;
    m_minErrorRows.emplace_back(lower);
    m_maxErrorRows.emplace_back(upper);
}

void GraphPixelWalk::OpenBlockWith(std::optional<quint32> pointNumber)
{
    if (!m_openBlock)
        m_openBlock.emplace();
    if (pointNumber)
        m_openBlock->emplace_back(static_cast<double>(*pointNumber));
}

void GraphPixelWalk::CloseBlock()
{
    m_blocks.emplace_back(std::move(*m_openBlock));
    // Moving the array out leaves the optional still holding a value; without the reset the next
    // selected point would join the old block.
    m_openBlock.reset();
}

void GraphPixelWalk::WriteTo(JsonObject& result)
{
    // Has to come first, because the last column can still add pixels and open a block.
    Finish();
    if (m_openBlock)
        CloseBlock();
    result[GraphKeys::XPixels] = ToJsonArray(m_xPixels);
    result[GraphKeys::YPixels] = ToJsonArray(m_yPixels);
    result[GraphKeys::XAttributes] = ToJsonArray(m_xAttributes);
    result[GraphKeys::YAttributes] = ToJsonArray(m_yAttributes);
    result[GraphKeys::YPixelsMinError] = ToJsonArray(m_minErrorRows);
    result[GraphKeys::YPixelsMaxError] = ToJsonArray(m_maxErrorRows);
    if (m_selected > 0 || m_options.bundleHasSelection) {
        result[GraphKeys::SelectionState] = JsonObject{
            {GraphKeys::SelectionBlocks, std::move(m_blocks)},
            {GraphKeys::NumSelectedPoints, static_cast<double>(m_selected)},
        };
    }
}
