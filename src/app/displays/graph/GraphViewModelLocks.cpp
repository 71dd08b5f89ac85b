/*
 * Handles the page's axis and origin locks and computes how axis ranges grow with live data. A
 * locked axis keeps its range, while a locked origin makes the unlocked Y axes copy the range of
 * one reference axis. The range methods write to the axes and collect the new bounds in a change
 * set, which the caller pushes to the page once at the end.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"

#include <cmath>

void GraphViewModel::SetAxisLocked(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int kNoAxisId = 6;
    constexpr int kNoLockFlag = 16;
    constexpr int kUnknownAxis = 18;
    const std::string* idText = HandlerParams::Text(params, JsonKeys::AxisID);
    const std::optional<bool> locked = HandlerParams::Flag(params, JsonKeys::AxisLocked);
    if (idText == nullptr || !locked) {
        // When both parameters are missing, the missing axis id is the one reported.
        SetConnectError(reply, SetAxisLockedFunction, idText == nullptr ? kNoAxisId : kNoLockFlag);
        return;
    }
    const QUuid axisId = HandlerParams::ParseEuid(*idText);
    // The X axis takes no part in the alignment, which covers Y axes alone, so its lock is just
    // stored.
    if (IsXAxis(axisId)) {
        m_xAxis.locked = *locked;
        reply.result = JsonObject{};
        return;
    }
    // The reference: the named axis when it was just locked, else the last
    // locked Y axis.
    GraphAxis reference;
    bool found = false;
    for (GraphAxis& axis : m_yAxes) {
        if (axis.id == axisId) {
            axis.locked = *locked;
            found = true;
            if (*locked) {
                reference = axis;
                // Without this break a locked axis further on would replace the one the user just
                // locked.
                break;
            }
        }
        // When the named axis has just been unlocked, its flag is already false here, so it is not
        // picked.
        if (axis.locked)
            reference = axis;
    }
    if (m_originLocked) {
        AxisRangeChanges changes;
        AlignAxesToReference(reference, changes);
        PushAxisBoundsChanged(changes);
    }
    if (!found) {
        SetConnectError(reply, SetAxisLockedFunction, kUnknownAxis);
        return;
    }
    reply.result = JsonObject{};
}

void GraphViewModel::SetOriginLocked(const JsonObject& params, JSONRPCResponse& reply)
{
    constexpr int kNoOriginFlag = 17;
    const std::optional<bool> originLocked = HandlerParams::Flag(params, JsonKeys::OriginLocked);
    if (!originLocked) {
        SetConnectError(reply, SetOriginLockedFunction, kNoOriginFlag);
        return;
    }
    m_originLocked = *originLocked;
    if (m_originLocked) {
        // With no locked axis this keeps its null id, and AlignAxesToReference chooses one itself.
        GraphAxis reference;
        for (const GraphAxis& axis : m_yAxes) {
            if (axis.locked)
                reference = axis;
        }
        AxisRangeChanges changes;
        AlignAxesToReference(reference, changes);
        PushAxisBoundsChanged(changes);
    }
    reply.result = JsonObject{};
}

// Takes the reference by value, since the loop writes to the axes and the fallback replaces it.
// Locked axes and the reference itself keep their ranges, and bounds already in the change set are
// not overwritten.
void GraphViewModel::AlignAxesToReference(GraphAxis reference, AxisRangeChanges& changes)
{
    if (reference.id.isNull() && !m_yAxes.isEmpty())
        reference = m_yAxes.last();
    for (GraphAxis& axis : m_yAxes) {
        if (axis.id == reference.id || axis.locked)
            continue;
        if (SetAxisRange(axis, reference.minimum, reference.maximum) && changes.count(axis.id) == 0)
            changes[axis.id] = {axis.minimum, axis.maximum};
    }
}

void GraphViewModel::ExpandXAxisToData(AxisRangeChanges& changes)
{
    // Index-like axes grow at the upper end only. If data reaches 12 on an axis from 0 to 10, a
    // quarter of the new span is added and the maximum becomes 15, so points 13 to 15 need no
    // further rescale.
    if (m_xAxis.indexLike)
        ExpandAxisToData(m_xAxis, 0.0, m_xAxis.absoluteMargins ? 1.0 : 0.25, changes);
    else
        ExpandAxisToData(m_xAxis, m_xAxis.absoluteMargins ? 1.0 : 0.05, 0.05, changes);
}

// Widens an axis and does not shrink it; an end moves only when data passes it. On an axis from 0
// to 10 with data from -2 to 12 and margins of 0.05, the span is 14 and the result is -2.7 to
// 12.7.
void GraphViewModel::ExpandAxisToData(GraphAxis& axis, double below, double above, AxisRangeChanges& changes)
{
    if (m_initializing || axis.locked || axis.rangeFixed || axis.plotAreaId.isNull())
        return;
    const auto plotArea = m_plotAreas.constFind(axis.plotAreaId);
    if (plotArea == m_plotAreas.constEnd())
        return;
    const double dataMinimum = axis.dataMinimum.ToDouble();
    const double dataMaximum = axis.dataMaximum.ToDouble();
    const bool lowChanged = dataMinimum < axis.minimum;
    // With absolute margins, touching the upper end is enough: data at 10 on a maximum of 10 moves
    // it to 11 for a margin of 1.
    const bool highChanged = dataMaximum > axis.maximum || (axis.absoluteMargins && axis.maximum <= dataMaximum);
    if (!lowChanged && !highChanged)
        return;
    double minimum = lowChanged ? dataMinimum : axis.minimum;
    double maximum = highChanged ? dataMaximum : axis.maximum;
    // Taken before the margins are added, so both ends use the same span.
    const double span = maximum - minimum;
    if (lowChanged)
        minimum -= axis.absoluteMargins ? below : std::fabs(span * below);
    if (highChanged)
        maximum += axis.absoluteMargins ? above : std::fabs(span * above);
    axis.minimum = minimum;
    axis.maximum = maximum;
    // The X axis is recognised by its address. The scale depends on range and pixel size together,
    // so it is recomputed after the new bounds are stored.
    const bool isX = &axis == &m_xAxis;
    axis.scale = ScaleFor(axis, isX ? plotArea->pixelWidth : plotArea->pixelHeight);
    changes[axis.id] = {axis.minimum, axis.maximum};
}
