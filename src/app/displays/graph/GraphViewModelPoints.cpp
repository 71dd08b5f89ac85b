/*
 * Answers the page's point requests on a graph: nearest point, interpolation, box selection,
 * anchor row, stepping along the run, jumping to an x value and slope. HandlePointTool checks the
 * parameters and hands the request to a method that looks up the bundle by id and fills the reply.
 * Nearest-point and interpolation requests reply with an empty object, and their results reach the
 * page as events pushed from the On... handlers. m_selections links a bundle id to its x and y
 * selections and its anchor row: SetSelection fills it, OnSelectionUpdated refreshes the anchor,
 * and RemoveSelection drops the entry.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/search/ZInterpolationRecords.h"
#include "data/bundles/search/ZNearestPointRecords.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

#include <cmath>
#include <limits>

namespace {

using GraphNearestPointDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                             ZData::ZFindNearestPointEventArgs&>;
using GraphInterpolatedDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                             ZData::ZInterpolatedValuesResultArgs&>;
using GraphSelectionUpdatedDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                                 ZData::ZSelectionUpdatedEventArgs&>;

// The code a point read gives for a row outside the run. StepToDataPoint and
// MoveToIndependentValue treat it as a cue to fall back to the last row, where other codes go to
// the page as errors.
constexpr int kGraphIndexOutOfRange = 2;
// A selection type, compared with GetType() in SetSelection. It shares the value 2 with the read
// code above but has nothing to do with it.
constexpr int kGraphIndexRangeSelection = 2;
constexpr int kGraphInterpolateLinear = 1;

// One flagged half is enough: a point counts as excluded or selected when either its x or its y
// carries the attribute.
bool GraphPointHasAttribute(const ZDataValue& x, const ZDataValue& y, quint32 attribute)
{
    return ((x.GetAttributes() | y.GetAttributes()) & attribute) != 0;
}

const char* GraphBoolText(bool value)
{
    return value ? "true" : "false";
}

// The graph's point reads in the bundle's row numbers; an index outside
// them is out of range.
int ReadGraphPoint(ZData::IDataBundle2D& bundle, qint64 index, ZDataValue& x, ZDataValue& y)
{
    // The check has to come before the cast, because -1 cast to unsigned would become 4294967295
    // and ask the bundle for a row far beyond the run.
    if (index < 0 || index > std::numeric_limits<unsigned>::max())
        return kGraphIndexOutOfRange;
    return bundle.GetPoint(static_cast<unsigned>(index), x, y);
}

int ReadGraphPointText(ZData::IDataBundle2D& bundle, qint64 index, QString& x, QString& y)
{
    if (index < 0 || index > std::numeric_limits<unsigned>::max())
        return kGraphIndexOutOfRange;
    return bundle.GetPointText(static_cast<unsigned>(index), x, y);
}

// The searches, steps and slopes below take their row bounds from this one count, so valid rows
// run from 0 to count - 1.
int GraphPointCountOf(ZData::IDataBundle2D& bundle)
{
    return bundle.GetAlignedCount();
}

// A point read that failed, as the page reads it.
void AnswerGraphReadError(JSONRPCResponse& reply, int error)
{
    // Replaces the whole result, so the page gets the error code without any half-written point
    // members.
    reply.result = JsonObject{{JsonKeys::DataError, error}};
}

// "<prefix>X", "<prefix>Y" and their texts, as the page reads a point.
void WriteGraphPointMembers(const char* prefix, const ZDataValue& x, const ZDataValue& y, const QString& xText,
                       const QString& yText, JsonObject& result)
{
    // The prefix picks the member family: "Point" gives PointX, PointY, PointXStr and PointYStr,
    // while "AnchorPoint" gives AnchorPointX and so on. Numbers go out unformatted beside the
    // texts the bundle supplied.
    const std::string name(prefix);
    result[name + "X"] = x.ToDouble();
    result[name + "Y"] = y.ToDouble();
    result[name + "XStr"] = HandlerParams::Utf8(xText);
    result[name + "YStr"] = HandlerParams::Utf8(yText);
}

}  // namespace

// Routes a request by its function number. When a required parameter is absent the target method
// is not called and the reply stays as the caller passed it in.
void GraphViewModel::HandlePointTool(int function, const JsonObject& params, JSONRPCResponse& reply)
{
    const auto id = [&params](std::string_view key) -> std::optional<QUuid> {
        const std::string* text = HandlerParams::Text(params, key);
        return text == nullptr ? std::nullopt : std::optional<QUuid>(HandlerParams::ParseEuid(*text));
    };
    const auto number = [&params](std::string_view key) { return HandlerParams::Number(params, key); };
    const auto flag = [&params](std::string_view key) { return HandlerParams::Flag(params, key); };
    const std::optional<QUuid> axisId = id(JsonKeys::AxisID);
    const std::optional<QUuid> interfaceId = id(JsonKeys::DataInterfaceID);
    if (!interfaceId)
        return;
    // Interpolation is handled before the axis check because it needs only a bundle and an x
    // value; the functions further down need an axis id as well.
    if (function == InterpolateAtXFunction) {
        if (const std::optional<double> x = number(JsonKeys::PointX))
            InterpolateAtX(*interfaceId, *x, reply);
        return;
    }
    if (!axisId)
        return;
    switch (function) {
    case FindNearestPointFunction: {
        const std::optional<double> x = number(JsonKeys::PointX);
        const std::optional<double> y = number(JsonKeys::PointY);
        if (x && y)
            FindNearestPoint(*axisId, *interfaceId, *x, *y, reply);
        break;
    }
    case SetSelectionFunction: {
        const std::optional<double> startX = number(JsonKeys::StartPointX);
        const std::optional<double> startY = number(JsonKeys::StartPointY);
        const std::optional<double> endX = number(JsonKeys::EndPointX);
        const std::optional<double> endY = number(JsonKeys::EndPointY);
        if (startX && startY && endX && endY)
            SetSelection(*axisId, *interfaceId, *startX, *startY, *endX, *endY, reply);
        break;
    }
    case ClearSelectionFunction:
        ClearSelection(*axisId, *interfaceId, reply);
        break;
    case GetSelectionAnchorFunction:
        // These two flags are optional and count as false when absent, unlike the flags of the
        // step functions, which must be present.
        GetSelectionAnchor(*axisId, *interfaceId, flag(JsonKeys::GetSlope).value_or(false),
                           flag(JsonKeys::GetLastIndex).value_or(false), reply);
        break;
    case GetSelectionRangeFunction:
        GetSelectionRange(*axisId, *interfaceId, reply);
        break;
    case StepToDataPointFunction:
    case StepFromDataPointFunction: {
        const std::optional<double> begin = number(JsonKeys::BeginDataIndex);
        const std::optional<bool> rescale = flag(JsonKeys::RescaleIfOutOfBounds);
        const std::optional<bool> getSlope = flag(JsonKeys::GetSlope);
        const std::optional<bool> searchForNext = flag(JsonKeys::SearchForNext);
        if (!begin || !rescale || !getSlope || !searchForNext)
            break;
        // The index goes through a 64-bit number; what lies beyond it is
        // past any run.
        const double truncated = std::isfinite(*begin) ? std::trunc(*begin) : -1.0;
        // Casting a double that does not fit in 64 bits is undefined, so the limit sits just under
        // 2^63. For example, 3.7 becomes row 3, while NaN, an infinity or 1e19 becomes -1, which
        // the read helpers reject as out of range.
        const qint64 index = std::fabs(truncated) < 9.0e18 ? static_cast<qint64>(truncated) : -1;
        // The locks matter only when the axes may move, so they are read only with rescale set.
        // They also count only as a pair: if one of them is missing, both axes are treated as
        // unlocked.
        const std::optional<bool> xLocked = *rescale ? flag(JsonKeys::XAxisLocked) : std::nullopt;
        const std::optional<bool> yLocked = *rescale ? flag(JsonKeys::YAxisLocked) : std::nullopt;
        const bool bothLocks = xLocked && yLocked;
        if (function == StepToDataPointFunction)
            StepToDataPoint(*axisId, *interfaceId, index, *rescale, bothLocks && *xLocked, bothLocks && *yLocked,
                            *getSlope, *searchForNext, true, reply);
        else
            StepFromDataPoint(*axisId, *interfaceId, index, *searchForNext, *rescale, bothLocks && *xLocked,
                              bothLocks && *yLocked, *getSlope, reply);
        break;
    }
    case MoveToIndependentValueFunction: {
        const std::optional<double> x = number(JsonKeys::IndependentValue);
        const std::optional<bool> rescale = flag(JsonKeys::RescaleIfOutOfBounds);
        if (x && rescale)
            MoveToIndependentValue(*axisId, *interfaceId, *rescale, *x, reply);
        break;
    }
    case ExcludeOrDeleteSelectionFunction:
        if (const std::optional<int> mode = HandlerParams::Integer(params, JsonKeys::ExcludeDelete))
            ExcludeOrDeleteSelection(*interfaceId, *mode);
        break;
    default:
        break;
    }
}

// The ids are copied out, so a caller can remove selections while walking the list without
// disturbing the iteration.
QList<QUuid> GraphViewModel::SelectionInterfaceIds() const
{
    QList<QUuid> ids;
    for (const auto& pair : m_selections)
        ids.append(pair.first);
    return ids;
}

void GraphViewModel::FindNearestPoint(const QUuid& axisId, const QUuid& interfaceId, double x, double y,
                                      JSONRPCResponse& reply)
{
    // The empty object is the complete reply to the request, also when the bundle or axis is
    // unknown. The point itself reaches the page through OnNearestPointFound.
    reply.result = JsonObject{};
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    const auto axis = m_yAxes.constFind(axisId);
    if (bundle == nullptr || axis == m_yAxes.constEnd())
        return;
    // Attached before the search starts, so an answer raised during the call below still finds its
    // handler. RemoveSelection takes this handler off again. The weights passed are 1.0 for x and
    // the ratio of the scales for y: a y scale of 50 and an x scale of 10 give 5.0.
    bundle->NearestPointFound.AddHandler(GraphNearestPointDelegate(this, &GraphViewModel::OnNearestPointFound));
    // Distances as on the screen.
    bundle->FindNearestPoint(x, y, 1.0, axis->scale / m_xAxis.scale, false);
}

void GraphViewModel::InterpolateAtX(const QUuid& interfaceId, double x, JSONRPCResponse& reply)
{
    reply.result = JsonObject{};
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr)
        return;
    // As with the nearest point, the handler goes on before the request so that an immediate
    // answer is not lost.
    bundle->InterpolatedValues.AddHandler(GraphInterpolatedDelegate(this, &GraphViewModel::OnInterpolatedResults));
    bundle->RequestInterpolation(kGraphInterpolateLinear, ZDataValue(x), 1);
}

// Creates the box selection on the first call and moves the existing one on later calls. The
// selection is stored per bundle, not per axis; the axis id only has to be known.
void GraphViewModel::SetSelection(const QUuid& axisId, const QUuid& interfaceId, double startX, double startY,
                                  double endX, double endY, JSONRPCResponse& reply)
{
    reply.result = JsonObject{};
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr || !m_yAxes.contains(axisId))
        return;
    // A pair of row ranges is not reused: a fresh pair takes the box.
    if (const auto held = m_selections.find(interfaceId);
        held != m_selections.end() && !held->second.y.IsEmpty() && held->second.y.GetType() == kGraphIndexRangeSelection)
        RemoveSelection(*bundle);
    // Taken only after the removal above, which erases the map entry and would leave an earlier
    // reference dangling. If no entry exists, the lookup creates an empty pair, and an empty y
    // selection marks it as not yet made.
    SelectionPair& pair = m_selections[interfaceId];
    const ZDataValue x1(startX);
    const ZDataValue y1(startY);
    const ZDataValue x2(endX);
    const ZDataValue y2(endY);
    // The update handler is attached only on this creating path and taken off in RemoveSelection,
    // so dragging an existing box does not attach it again.
    if (pair.y.IsEmpty()) {
        bundle->SelectValueRanges(0, x1, x2, pair.x, 1, y1, y2, pair.y);
        bundle->SelectionUpdated.AddHandler(GraphSelectionUpdatedDelegate(this, &GraphViewModel::OnSelectionUpdated));
        return;
    }
    // Sets a range only if both new bounds are valid and at least one differs from the present
    // bound, so a repeated request with the same corners leaves the selection's range alone.
    const auto moveBounds = [](ZSelection& selection, const ZDataValue& begin, const ZDataValue& end) {
        ZDataValue oldBegin;
        ZDataValue oldEnd;
        selection.GetValueRange(oldBegin, oldEnd);
        const bool usable = begin.IsValid() && end.IsValid();
        if (usable && (begin != oldBegin || end != oldEnd))
            selection.SetValueRange(begin, end);
    };
    moveBounds(pair.x, x1, x2);
    moveBounds(pair.y, y1, y2);
    // Handed to the bundle even if neither range changed, with the x selection on input 0 and the
    // y selection on input 1.
    bundle->SetSelectionPair(0, pair.x, 1, pair.y, false);
}

void GraphViewModel::ClearSelection(const QUuid& axisId, const QUuid& interfaceId, JSONRPCResponse& reply)
{
    reply.result = JsonObject{};
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    // The axis id only gates the request; the selection to drop is found by the bundle's id, so
    // any known axis clears the same pair.
    if (bundle != nullptr && m_yAxes.contains(axisId))
        RemoveSelection(*bundle);
}

// Undoes SetSelection for one bundle and also detaches the nearest-point handler, which the next
// FindNearestPoint attaches again. Does nothing when no pair is held.
void GraphViewModel::RemoveSelection(ZData::IDataBundle2D& bundle)
{
    const auto held = m_selections.find(bundle.GetBundleId());
    if (held == m_selections.end())
        return;
    // Copied because the erase below ends the life of the stored pair while its ids are still
    // needed. Erasing before the bundle is told means that an update raised during the removal
    // finds no entry in OnSelectionUpdated and is ignored.
    const SelectionPair pair = held->second;
    m_selections.erase(held);
    bundle.RemoveSelectionPair(pair.x.GetId(), pair.y.GetId());
    bundle.SelectionUpdated.RemoveHandler(GraphSelectionUpdatedDelegate(this, &GraphViewModel::OnSelectionUpdated));
    bundle.NearestPointFound.RemoveHandler(GraphNearestPointDelegate(this, &GraphViewModel::OnNearestPointFound));
}

// Checks the ids for GetSelectionAnchor. A null return means the error is already in the reply, so
// the caller just returns.
ZData::IDataBundle2D* GraphViewModel::AnchorInterface(const QUuid& axisId, const QUuid& interfaceId,
                                                     JSONRPCResponse& reply)
{
    constexpr int kUnknownInterface = 25;
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    // The first failing check decides the code, and the axis is tested before the interface: a
    // null axis id together with an unknown interface answers 6, not 25.
    const int error = axisId.isNull()              ? 6
                      : !m_yAxes.contains(axisId)  ? 18
                      : interfaceId.isNull()       ? 1
                      : bundle == nullptr          ? kUnknownInterface
                                                   : 0;
    if (error != 0)
        SetConnectError(reply, GetSelectionAnchorFunction, error);
    return error == 0 ? bundle : nullptr;
}

// Returns -1 when input 1 has no selection, which makes GetSelectionAnchor search for a row by
// itself. When the bundle has a selection that this view holds no pair for, the anchor is row 0.
int GraphViewModel::SelectionAnchorIndex(ZData::IDataBundle2D& bundle) const
{
    if (bundle.GetInputSelectionCount(1) <= 0)
        return -1;
    const auto pair = m_selections.find(bundle.GetBundleId());
    return pair == m_selections.end() ? 0 : static_cast<int>(pair->second.anchorIndex);
}

// Expects a row inside the run; GetSelectionAnchor picks it after ruling out an empty run.
JsonObject GraphViewModel::AnchorPointResult(ZData::IDataBundle2D& bundle, int index, bool getSlope)
{
    ZDataValue x;
    ZDataValue y;
    QString xText;
    QString yText;
    bundle.GetPoint(static_cast<unsigned>(index), x, y);
    bundle.GetPointText(static_cast<unsigned>(index), xText, yText);
    JsonObject result{{JsonKeys::DataIndex, index}};
    WriteGraphPointMembers("AnchorPoint", x, y, xText, yText, result);
    if (getSlope)
        AddSlopeToResult(bundle.GetBundleId(), index, x.ToDouble(), y.ToDouble(), result);
    return result;
}

// Chooses the anchor row in this order: the last row if asked for, the anchor of the current
// selection, or else a visible row near the middle of the x axis. An empty run answers success
// false rather than an error.
void GraphViewModel::GetSelectionAnchor(const QUuid& axisId, const QUuid& interfaceId, bool getSlope,
                                        bool getLastIndex, JSONRPCResponse& reply)
{
    constexpr int kNoFind = 15;
    ZData::IDataBundle2D* bundle = AnchorInterface(axisId, interfaceId, reply);
    if (bundle == nullptr)
        return;
    const auto axis = m_yAxes.constFind(axisId);
    const int count = GraphPointCountOf(*bundle);
    if (count == 0) {
        reply.result = JsonObject{{JsonKeys::success, false}};
        return;
    }
    int index = getLastIndex ? count - 1 : SelectionAnchorIndex(*bundle);
    if (index < 0) {
        // Searches input 0, the x values, and returns the bundle's error code. A return of 0 can
        // still leave row at -1, so callers test both.
        const auto find = [&](double value, bool upward, int& row) {
            ZDataValue found;
            ZStringDataValue text;
            bool more = false;
            return bundle->FindNearestValue(0, ZDataValue(value), upward, found, text, row, more);
        };
        int start = -1;
        // Starts from the centre of the x axis: a range of 20 to 60 searches upward from 40.
        if (find(m_xAxis.minimum + (m_xAxis.maximum - m_xAxis.minimum) * 0.5, true, start) != 0) {
            SetConnectError(reply, GetSelectionAnchorFunction, kNoFind);
            return;
        }
        // Nothing was found from the centre up, so the start becomes the middle of the rows found
        // up from the axis minimum and down from its maximum. Rows 10 and 21 give 10 + 11 / 2 = 15
        // in whole numbers. If either search finds no row, row 0 is used.
        if (start < 0) {
            int low = -1;
            int high = -1;
            if (find(m_xAxis.minimum, true, low) != 0 || find(m_xAxis.maximum, false, high) != 0) {
                SetConnectError(reply, GetSelectionAnchorFunction, kNoFind);
                return;
            }
            start = low < 0 || high < 0 ? 0 : low + (high - low) / 2;
        }
        // A row qualifies if it can be read, is not excluded and has its y within this axis,
        // limits included. A NaN y fails both comparisons and so never qualifies. The x value is
        // not tested.
        const auto visible = [&](int row) {
            ZDataValue x;
            ZDataValue y;
            if (bundle->GetPoint(static_cast<unsigned>(row), x, y) != 0 ||
                GraphPointHasAttribute(x, y, ZDataValue::Excluded))
                return false;
            const double value = y.ToDouble();
            return value >= axis->minimum && value <= axis->maximum;
        };
        // Both walks begin at the start row itself, so a visible start is found by both at
        // distance 0 and wins. If nothing is visible they run to the two ends of the run.
        int backward = -1;
        for (int row = std::min(start, count - 1); row >= 0 && backward < 0; --row)
            backward = visible(row) ? row : -1;
        int forward = -1;
        for (int row = std::max(start, 0); row < count && forward < 0; ++row)
            forward = visible(row) ? row : -1;
        // The nearer row wins and a tie goes forward. From start 50, rows 47 and 53 are equally
        // far, so 53 is taken; with 47 and 54 it is 47. When no row is visible the middle of the
        // run serves as anchor.
        if (backward < 0 && forward < 0)
            index = count / 2;
        else if (backward < 0 || (forward >= 0 && forward - start <= start - backward))
            index = forward;
        else
            index = backward;
    }
    JsonObject result = AnchorPointResult(*bundle, index, getSlope);
    result[JsonKeys::success] = true;
    reply.result = std::move(result);
}

// Describes the whole run and does not consult the selection: its first and last rows are the ends
// and the middle row is the anchor. With 9 points those are rows 0, 8 and 4. Unknown ids and empty
// runs keep the empty object.
void GraphViewModel::GetSelectionRange(const QUuid& axisId, const QUuid& interfaceId, JSONRPCResponse& reply)
{
    reply.result = JsonObject{};
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr || !m_yAxes.contains(axisId))
        return;
    const int count = GraphPointCountOf(*bundle);
    if (count <= 0)
        return;
    JsonObject result{{"NumberOfPoints", count}, {JsonKeys::DataIndex, count / 2}};
    const auto point = [&](int index, const char* xName, const char* yName) {
        ZDataValue x;
        ZDataValue y;
        bundle->GetPoint(static_cast<unsigned>(index), x, y);
        result[xName] = x.ToDouble();
        result[yName] = y.ToDouble();
    };
    point(0, JsonKeys::StartPointX, JsonKeys::StartPointY);
    point(count - 1, JsonKeys::EndPointX, JsonKeys::EndPointY);
    point(count / 2, "AnchorPointX", "AnchorPointY");
    reply.result = std::move(result);
}

// Both reads are done before anything is written, so on a failure the result is left as it was and
// the caller gets the error code.
int GraphViewModel::WritePointResult(ZData::IDataBundle2D& bundle, int index, JsonObject& result)
{
    ZDataValue x;
    ZDataValue y;
    QString xText;
    QString yText;
    if (const int error = ReadGraphPoint(bundle, index, x, y); error != 0)
        return error;
    if (const int error = ReadGraphPointText(bundle, index, xText, yText); error != 0)
        return error;
    result[JsonKeys::DataIndex] = index;
    WriteGraphPointMembers("Point", x, y, xText, yText, result);
    return 0;
}

// Answers with the point at the index, or with the nearest one in the search direction that is not
// excluded. A missing bundle leaves the reply untouched, while an unknown axis answers an empty
// object.
void GraphViewModel::StepToDataPoint(const QUuid& axisId, const QUuid& interfaceId, qint64 index, bool rescale,
                                     bool xLocked, bool yLocked, bool getSlope, bool searchForNext, bool retry,
                                     JSONRPCResponse& reply)
{
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr)
        return;
    if (!m_yAxes.contains(axisId)) {
        reply.result = JsonObject{};
        return;
    }
    const qint64 count = GraphPointCountOf(*bundle);
    const qint64 start = index;
    qint64 at = index;
    ZDataValue x;
    ZDataValue y;
    int error = ReadGraphPoint(*bundle, at, x, y);
    // Excluded points are stepped over; past the end the search turns back.
    while (error == 0 && GraphPointHasAttribute(x, y, ZDataValue::Excluded)) {
        // Turning back restarts from the original row, since the rows after it were already seen
        // to be excluded. In a run of 10 with rows 8 and 9 excluded, a search from 8 tries 9,
        // returns to 8 and goes on to 7.
        if (searchForNext && at + 1 >= count) {
            searchForNext = false;
            at = start;
        }
        at += searchForNext ? 1 : -1;
        // Leaves with error still 0 and the row at -1. WritePointResult then reports that row as
        // out of range, which leads into the retry below.
        if (at < 0)
            break;
        error = ReadGraphPoint(*bundle, at, x, y);
    }
    JsonObject result;
    if (error == 0)
        error = WritePointResult(*bundle, static_cast<int>(std::min<qint64>(at, std::numeric_limits<int>::max())),
                                 result);
    // Starts once more from the last row. The retry flag is passed as false, so a run with nothing
    // but excluded points ends in an error reply instead of recursing without end.
    if (error == kGraphIndexOutOfRange && retry && count > 0) {
        StepToDataPoint(axisId, interfaceId, count - 1, rescale, xLocked, yLocked, getSlope, searchForNext, false,
                        reply);
        return;
    }
    if (error != 0) {
        AnswerGraphReadError(reply, error);
        return;
    }
    // At this point x and y still hold the row the loop stopped on, the same one written to the
    // result, so axes and slope use them without another read.
    AxisRangeChanges changes;
    if (rescale)
        ExtendAxesToPoint(axisId, x.ToDouble(), y.ToDouble(), xLocked, yLocked, changes);
    if (getSlope)
        AddSlopeToResult(interfaceId, static_cast<int>(at), x.ToDouble(), y.ToDouble(), result);
    reply.result = std::move(result);
    PushAxisBoundsChanged(changes);
}

// Looks for the next selected point before or after the index, without wrapping round at the ends.
// If there is none, it answers with the given row and leaves the axes alone.
void GraphViewModel::StepFromDataPoint(const QUuid& axisId, const QUuid& interfaceId, qint64 index,
                                       bool searchForNext, bool rescale, bool xLocked, bool yLocked, bool getSlope,
                                       JSONRPCResponse& reply)
{
    // Brings the index into int range for the reply, with -1 standing for anything below the run.
    // The search below still uses the full 64-bit index.
    const int given = static_cast<int>(std::clamp<qint64>(index, -1, std::numeric_limits<int>::max()));
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    JsonObject result;
    // Unlike StepToDataPoint, this answers a zero point with empty texts and the given index when
    // the bundle or axis is unknown.
    if (bundle == nullptr || !m_yAxes.contains(axisId)) {
        result[JsonKeys::DataIndex] = given;
        WriteGraphPointMembers("Point", ZDataValue(0.0), ZDataValue(0.0), QString(), QString(), result);
        reply.result = std::move(result);
        return;
    }
    const int count = GraphPointCountOf(*bundle);
    int found = -1;
    ZDataValue x;
    ZDataValue y;
    // The starting row itself is not tested. An index of -1 with a forward search therefore begins
    // at row 0, and from row 0 a backward search ends at once.
    for (qint64 row = index + (searchForNext ? 1 : -1); row >= 0 && row < count && found < 0;
         row += searchForNext ? 1 : -1) {
        if (ReadGraphPoint(*bundle, row, x, y) == 0 && GraphPointHasAttribute(x, y, ZDataValue::Selected))
            found = static_cast<int>(row);
    }
    const int at = found >= 0 ? found : given;
    WritePointResult(*bundle, at, result);
    ReadGraphPoint(*bundle, at, x, y);
    AxisRangeChanges changes;
    if (found >= 0 && rescale)
        ExtendAxesToPoint(axisId, x.ToDouble(), y.ToDouble(), xLocked, yLocked, changes);
    if (getSlope)
        AddSlopeToResult(interfaceId, at, x.ToDouble(), y.ToDouble(), result);
    reply.result = std::move(result);
    PushAxisBoundsChanged(changes);
}

// Finds the row whose x is closest to the given value and answers with it, extending unlocked axes
// if asked. It relies on x values that ascend along the run.
void GraphViewModel::MoveToIndependentValue(const QUuid& axisId, const QUuid& interfaceId, bool rescale, double x,
                                            JSONRPCResponse& reply)
{
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr || !m_yAxes.contains(axisId)) {
        reply.result = JsonObject{};
        return;
    }
    const int count = GraphPointCountOf(*bundle);
    // Stays -1 for an empty run. WritePointResult rejects that row, and with count at 0 the
    // fallback is skipped, so the page gets the read error.
    int index = -1;
    if (count > 0) {
        ZDataValue firstX;
        ZDataValue lastX;
        ZDataValue y;
        bundle->GetPoint(0, firstX, y);
        bundle->GetPoint(static_cast<unsigned>(count - 1), lastX, y);
        // Values beyond either end take the end row, which also guarantees that the bisection
        // starts with x between its two limits.
        index = x < firstX.ToDouble()  ? 0
                : x > lastX.ToDouble() ? count - 1
                                       : FindIndexOfValue(*bundle, 0, count - 1, x);
    }
    JsonObject result;
    const int error = WritePointResult(*bundle, index, result);
    // Also taken when the bisection gives -1. The step starts at the last row and moves back over
    // excluded points; retry is false because it already starts where a retry would.
    if (error == kGraphIndexOutOfRange && count > 0) {
        StepToDataPoint(axisId, interfaceId, count - 1, rescale, false, false, false, true, false, reply);
        return;
    }
    if (error != 0) {
        AnswerGraphReadError(reply, error);
        return;
    }
    AxisRangeChanges changes;
    if (rescale) {
        ZDataValue pointX;
        ZDataValue pointY;
        bundle->GetPoint(static_cast<unsigned>(index), pointX, pointY);
        ExtendAxesToPoint(axisId, pointX.ToDouble(), pointY.ToDouble(), false, false, changes);
    }
    reply.result = std::move(result);
    PushAxisBoundsChanged(changes);
}

// Bisects for the row with the x nearest to the given value. Returns -1 for a range of one or two
// rows, or when a row it needs cannot be read or has no valid x.
int GraphViewModel::FindIndexOfValue(ZData::IDataBundle2D& bundle, int first, int last, double x)
{
    if (last - first + 1 <= 2)
        return -1;
    const auto xAt = [&bundle](int row, double& value) {
        ZDataValue pointX;
        ZDataValue pointY;
        if (bundle.GetPoint(static_cast<unsigned>(row), pointX, pointY) != 0 || !pointX.IsValid())
            return false;
        value = pointX.ToDouble();
        return true;
    };
    int low = first;
    int high = last;
    // Keeps the value between low and high until the two are neighbours. With x values 0, 10, 20,
    // 30, 40 and a target of 24, the middle row 2 becomes low, then row 3 becomes high.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        double value = 0.0;
        if (!xAt(middle, value))
            return -1;
        (value < x ? low : high) = middle;
    }
    double lowX = 0.0;
    double highX = 0.0;
    if (!xAt(low, lowX) || !xAt(high, highX))
        return -1;
    // Picks the closer neighbour, and the higher row on a tie. Between 20 and 30, a target of 24
    // gives the row of 20, and 25 gives the row of 30.
    return highX - x <= x - lowX ? high : low;
}

void GraphViewModel::ExcludeOrDeleteSelection(const QUuid& interfaceId, int mode)
{
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr)
        return;
    // Mode 2 and other unlisted numbers change nothing. No reply is written here for any mode.
    switch (mode) {
    case 0:
        bundle->ExcludeSelectedData();
        break;
    case 1:
        bundle->IncludeSelectedData();
        break;
    case 3:
        bundle->DeleteSelectedData();
        break;
    case 4:
        bundle->DeleteExcludedSelectedData();
        break;
    default:
        break;
    }
}

// An end row uses the line to its one neighbour; an inner row uses the line between its two
// neighbours and ignores the x and y passed in. For (1,2), (2,5), (3,10) the slopes are 3, 4 and
// 5. When no slope can be worked out the result is 0, which looks the same as a flat line.
double GraphViewModel::ComputeSlopeAt(ZData::IDataBundle2D& bundle, int index, double x, double y)
{
    const int count = GraphPointCountOf(bundle);
    if (count < 2 || index < 0)
        return 0.0;
    ZDataValue otherX;
    ZDataValue otherY;
    if (index == 0 || index == count - 1) {
        const int other = index == 0 ? 1 : index - 1;
        if (bundle.GetPoint(static_cast<unsigned>(other), otherX, otherY) != 0)
            return 0.0;
        return index == 0 ? (otherY.ToDouble() - y) / (otherX.ToDouble() - x)
                          : (y - otherY.ToDouble()) / (x - otherX.ToDouble());
    }
    unsigned read = 3;
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    if (bundle.GetPoints(static_cast<unsigned>(index - 1), read, xs, ys) != 0 || read < 2 || xs.size() < 2 ||
        ys.size() < 2)
        return 0.0;
    // Limited by the reported count and by both arrays, so a short read of two points still gives
    // a slope, from the previous row to the row itself.
    const int last = std::min({static_cast<int>(read), static_cast<int>(xs.size()), static_cast<int>(ys.size())}) - 1;
    return (ys[last].ToDouble() - ys[0].ToDouble()) / (xs[last].ToDouble() - xs[0].ToDouble());
}

void GraphViewModel::AddSlopeToResult(const QUuid& interfaceId, int index, double x, double y, JsonObject& result)
{
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr)
        return;
    const double slope = ComputeSlopeAt(*bundle, index, x, y);
    result["SlopeValue"] = slope;
    // Uses the number format of input 1, so the slope's text looks like the y values.
    result["SlopeStr"] = HandlerParams::Utf8(bundle->GetInputNumberFormatter(1).Format(slope));
}

void GraphViewModel::AddPointToResult(const QUuid& interfaceId, JsonObject& result)
{
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr)
        return;
    // Adds the middle row, row 2 of 4 for instance. An empty run or a failed read leaves the
    // result as it was.
    const int count = GraphPointCountOf(*bundle);
    ZDataValue x;
    ZDataValue y;
    if (count <= 0 || bundle->GetPoint(static_cast<unsigned>(count / 2), x, y) != 0)
        return;
    result[JsonKeys::DataIndex] = count / 2;
    result[JsonKeys::PointX] = x.ToDouble();
    result[JsonKeys::PointY] = y.ToDouble();
}

// Widens the x axis and the given y axis just enough to show a point, and returns whether either
// moved. Moved axes are recorded in changes, which the callers push to the page after setting the
// reply.
bool GraphViewModel::ExtendAxesToPoint(const QUuid& axisId, double x, double y, bool xLocked, bool yLocked,
                                       AxisRangeChanges& changes)
{
    if (m_initializing)
        return false;
    const auto extend = [&](GraphAxis& axis, double value, bool isX) {
        const auto plotArea = m_plotAreas.constFind(axis.plotAreaId);
        if (axis.plotAreaId.isNull() || plotArea == m_plotAreas.constEnd())
            return false;
        axis.ResetDataRange();
        // Five percent of the range before the move. On an axis from 0 to 100, a value of 120
        // moves the maximum to 125 and a value of -10 moves the minimum to -15. The opposite limit
        // stays where it is.
        const double margin = std::fabs((axis.maximum - axis.minimum) * 0.05);
        bool moved = false;
        if (value < axis.minimum) {
            axis.minimum = value - margin;
            moved = true;
        }
        if (value > axis.maximum) {
            axis.maximum = value + margin;
            moved = true;
        }
        if (!moved)
            return false;
        // The scale depends on the range as well as the pixel size, so it must be renewed with the
        // limits or points would be placed by the old range.
        axis.scale = ScaleFor(axis, isX ? plotArea->pixelWidth : plotArea->pixelHeight);
        changes.emplace(axis.id, std::make_pair(axis.minimum, axis.maximum));
        return true;
    };
    bool moved = false;
    if (!xLocked && !m_xAxis.id.isNull())
        moved = extend(m_xAxis, x, true);
    const auto axis = m_yAxes.find(axisId);
    // The call stands before moved on purpose: the other way round, an x axis that had moved would
    // short-circuit the expression and the y axis would never be extended.
    if (!yLocked && axis != m_yAxes.end())
        moved = extend(*axis, y, false) || moved;
    return moved;
}

// Turns the bundle's search result into a page event, adding formatted texts and the slope at the
// row found. A result for a bundle this view no longer holds is dropped.
void GraphViewModel::OnNearestPointFound(ZData::IDataBundle& bundle, ZData::ZFindNearestPointEventArgs& args)
{
    ZData::IDataBundle2D* dataInterface = GetDataInterface(bundle.GetBundleId());
    if (dataInterface == nullptr)
        return;
    QString xText;
    QString yText;
    ReadGraphPointText(*dataInterface, args.index, xText, yText);
    const double slope = ComputeSlopeAt(*dataInterface, args.index, args.x, args.y);
    const QString slopeText = dataInterface->GetInputNumberFormatter(1).Format(slope);
    PushEvent("NearestPointFound",
              FormatEventBody("NextDataPointIndex:%1,PointX:%2,PointY:%3,PointXStr:\"%4\",PointYStr:\"%5\","
                              "SlopeValue:%6,SlopeStr:\"%7\",DataInterfaceID:\"%8\",%9",
                              {args.index, ScriptNumber{args.x, 15}, ScriptNumber{args.y, 15}, xText, yText, slope,
                               slopeText, HandlerParams::EuidText(bundle.GetBundleId()),
                               ScriptFragment{std::string("HasSmallerIndependentValue:") +
                                              GraphBoolText(args.hasSmallerIndependentValue) +
                                              ",HasLargerIndependentValue:" +
                                              GraphBoolText(args.hasLargerIndependentValue)}}));
}

// Sends the interpolated y values to the page as one script array. Entries are joined with commas,
// so an empty result gives an empty array.
void GraphViewModel::OnInterpolatedResults(ZData::IDataBundle& bundle, ZData::ZInterpolatedValuesResultArgs& args)
{
    ZData::IDataBundle2D* dataInterface = GetDataInterface(bundle.GetBundleId());
    if (dataInterface == nullptr)
        return;
    ZNumberFormatter yFormatter = dataInterface->GetInputNumberFormatter(1);
    std::string values;
    for (const ZDataValue& value : args.values) {
        if (!values.empty())
            values += ',';
        values += FormatEventBody("{currentValue: %1, stringValue: '%2'}",
                                  {value.ToDouble(), yFormatter.Format(value.ToDouble())});
    }
    const double x = args.value.ToDouble();
    PushEvent("InterpolatedResultsComplete",
              FormatEventBody("DataInterfaceID:'%1',PointXStr:'%2',PointX:%3,InterpolatedParams:[%4],"
                              "HasSmallerIndependentValue:%5,HasLargerIndependentValue:%6",
                              {HandlerParams::EuidText(bundle.GetBundleId()),
                               dataInterface->GetInputNumberFormatter(0).Format(x), x, ScriptFragment{values},
                               ScriptFragment{GraphBoolText(args.hasSmallerIndependentValue)},
                               ScriptFragment{GraphBoolText(args.hasLargerIndependentValue)}}));
}

// A box consists of two selections on the same bundle, and only updates of its y selection are
// passed on, so x updates cause no event.
void GraphViewModel::OnSelectionUpdated(ZData::IDataBundle& bundle, ZData::ZSelectionUpdatedEventArgs& args)
{
    const auto pair = m_selections.find(bundle.GetBundleId());
    if (pair == m_selections.end() || args.selection.GetId() != pair->second.y.GetId())
        return;
    const ZSelectionSummary& summary = args.summary;
    // Kept because SelectionAnchorIndex reads it for later anchor requests. In the event the index
    // passes through unsigned, so -1 would arrive at the page as 4294967295.
    pair->second.anchorIndex = summary.anchorIndex;
    PushEvent("SelectionUpdated",
              FormatEventBody("HasSelectedPoints:%1,StartPointX:%2,StartPointY:%3,EndPointX:%4,EndPointY:%5,"
                              "AnchorPointX:%6,AnchorPointY:%7,DataIndex:%8,DataInterfaceID:'%9'",
                              {ScriptFragment{GraphBoolText(summary.pointCount > 0)}, summary.startX.ToDouble(),
                               summary.startY.ToDouble(), summary.endX.ToDouble(), summary.endY.ToDouble(),
                               summary.anchorX.ToDouble(), summary.anchorY.ToDouble(),
                               static_cast<long long>(static_cast<unsigned>(summary.anchorIndex)),
                               HandlerParams::EuidText(bundle.GetBundleId())}));
}
