#include "app/displays/graph/GraphPixelWalk.h"

#include "app/displays/graph/GraphKeys.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero, held inside the int range; nothing for NaN.
std::optional<qint32> TruncatedPixel(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    if (value <= lowest)
        return std::numeric_limits<qint32>::min();
    if (value >= highest)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(value);
}

double AttributesWithoutKind(const ZDataValue& value)
{
    return static_cast<double>(value.GetAttributes() & ~quint32{0xFF});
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

std::optional<QPoint> GraphPixelMapping::PixelOf(double x, double y) const
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const std::optional<qint32> column = TruncatedPixel((x - xMinimum) * xScale + 0.5 + xPixelOffset);
    const double row = RowOf(y);
    if (!column || !std::isfinite(row))
        return std::nullopt;
    return QPoint(*column, *TruncatedPixel(row));
}

double GraphPixelMapping::RowOf(double y) const
{
    const std::optional<qint32> fromBottom = TruncatedPixel((y - yMinimum) * yScale + 0.5 + yPixelOffset);
    if (!fromBottom)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(pixelHeight) - static_cast<double>(*fromBottom);
}

GraphPixelWalk::GraphPixelWalk(const GraphPixelMapping& mapping, QPoint lastPixel, bool bundleHasSelection,
                               bool skipPending, quint32 maxPixelPoints)
    : m_mapping(mapping),
      m_previous(lastPixel),
      m_bundleHasSelection(bundleHasSelection),
      m_skipPending(skipPending),
      m_maxPixelPoints(maxPixelPoints)
{
}

void GraphPixelWalk::AddSeed(QPoint pixel)
{
    m_xPixels.emplace_back(pixel.x());
    m_yPixels.emplace_back(pixel.y());
}

void GraphPixelWalk::DropSeedPixel()
{
    m_xPixels.clear();
    m_yPixels.clear();
}

bool GraphPixelWalk::AddPoint(const ZDataValue& x, const ZDataValue& y)
{
    if (!x.IsPresent() || !y.IsPresent())
        return false;
    if (m_skipPending && ((x.GetAttributes() | y.GetAttributes()) & PendingBit) != 0)
        return false;
    const std::optional<QPoint> pixel = m_mapping.PixelOf(x.ToDouble(), y.ToDouble());
    if (!pixel)
        return false;
    const bool selected = (y.GetAttributes() & SelectedBit) != 0;
    if (*pixel == m_previous) {
        if (!m_inSelection && selected) {
            // A point merged into the previous read's last pixel opens the
            // block at the first point this read keeps.
            OpenBlockWith(m_kept == 0 ? std::nullopt : std::optional<quint32>(m_kept - 1));
            ++m_selected;
            m_inSelection = true;
        }
        return false;
    }
    const quint32 number = m_kept++;
    m_previous = *pixel;
    m_xPixels.emplace_back(pixel->x());
    m_yPixels.emplace_back(pixel->y());
    m_xAttributes.emplace_back(AttributesWithoutKind(x));
    m_yAttributes.emplace_back(AttributesWithoutKind(y));
    if (selected) {
        OpenBlockWith(number);
        ++m_selected;
        m_inSelection = true;
    } else {
        m_inSelection = false;
        if (m_openBlock)
            CloseBlock();
        else if (m_bundleHasSelection)
            m_blocks.emplace_back(JsonArray{});
    }
    return true;
}

void GraphPixelWalk::AddErrorBarRows(double lower, double upper)
{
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
    m_openBlock.reset();
}

void GraphPixelWalk::WriteTo(JsonObject& result)
{
    if (m_openBlock)
        CloseBlock();
    result[GraphKeys::XPixels] = ToJsonArray(m_xPixels);
    result[GraphKeys::YPixels] = ToJsonArray(m_yPixels);
    result[GraphKeys::XAttributes] = ToJsonArray(m_xAttributes);
    result[GraphKeys::YAttributes] = ToJsonArray(m_yAttributes);
    result[GraphKeys::YPixelsMinError] = ToJsonArray(m_minErrorRows);
    result[GraphKeys::YPixelsMaxError] = ToJsonArray(m_maxErrorRows);
    if (m_selected > 0 || m_bundleHasSelection) {
        result[GraphKeys::SelectionState] = JsonObject{
            {GraphKeys::SelectionBlocks, std::move(m_blocks)},
            {GraphKeys::NumSelectedPoints, static_cast<double>(m_selected)},
        };
    }
}
