/*
 * Fits the axes of the graph to their data. HandleScaleToFit turns the request into axis and
 * interface pairs plus optional prediction bounds, and ScaleToFitData then either gives each plot
 * area a common y range or fits each axis by itself. Both ways start from an inverted, empty
 * range, fold statistics and other values into it, add a margin and store it with SetAxisRange.
 * The x range is gathered across all areas on the way and applied last, by FitXAxisToRange.
 * Changed axes collect in one AxisRangeChanges, which is pushed once at the end.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cmath>

namespace {

// The empty range is inverted, with the largest double as low and its negative as high, so the
// first value folded in replaces both. A side still equal to its start value means that nothing
// was folded into it.
constexpr double kGraphNoLow = GraphLimits::Largest;
constexpr double kGraphNoHigh = -GraphLimits::Largest;
constexpr int kGraphIndexGenericType = 2;
// The points of an interface read at once while its error bars are folded.
constexpr unsigned kGraphErrorBarReadBlock = 65536;

// A statistic as a number the range takes: empty counts as 0, NaN (and an
// imaginary value) as nothing, the infinities as the largest doubles.
std::optional<double> GraphStatisticBound(const ZDataStatsResult& statistics, int position)
{
    // Statistics shorter than the wanted position have no such entry, and the range is then left
    // alone.
    if (position >= statistics.Quantities.size())
        return std::nullopt;
    const ZPhysicalQuantity& value = statistics.Quantities[position];
    if (!value.IsPresent())
        return 0.0;
    if (value.IsImaginary() || std::isnan(value.GetStoredValue()))
        return std::nullopt;
    return QuantityToFiniteDouble(value);
}

// Widens low and high by the stored minimum and maximum of one input, 0 for x and 1 for y, without
// reading the points. Each side is folded separately, so one unusable statistic does not discard
// the other.
void FoldGraphStatistics(ZData::IDataBundle& bundle, int input, double& low, double& high)
{
    const ZDataStatsResult statistics = bundle.GetInputStatistics(input);
    if (const std::optional<double> minimum = GraphStatisticBound(statistics, ZDataStatsResult::Minimum))
        low = std::min(low, *minimum);
    if (const std::optional<double> maximum = GraphStatisticBound(statistics, ZDataStatsResult::Maximum))
        high = std::max(high, *maximum);
}

// Widens both sides by a single value; NaN changes nothing.
void FoldGraphValue(double value, double& low, double& high)
{
    if (std::isnan(value))
        return;
    low = std::min(low, value);
    high = std::max(high, value);
}

// A held axis keeps its range during a fit, whether it was locked or its range was fixed.
bool IsGraphAxisHeld(const GraphAxis& axis)
{
    return axis.locked || axis.rangeFixed;
}

// The margin's share of the range; a range of (about) nothing counts as 1.
double GraphMarginOf(double low, double high, double margin, double tolerance)
{
    // For 0 to 10 and a margin of 0.05 this gives 0.5. For 5 to 5 the range counts as 1 and gives
    // 0.05, so a flat curve still gets an axis with some height. With a tolerance of 0 only
    // exactly equal ends count as flat.
    const double range = std::fabs(high - low) <= tolerance ? 1.0 : high - low;
    return std::fabs(range * margin);
}

double GraphBoundNumber(const ZDataValue& value)
{
    return value.IsPresent() ? value.ToDouble() : 0.0;
}

}  // namespace

// Without the list of pairs or the active run text nothing happens and the reply stays untouched.
void GraphViewModel::HandleScaleToFit(const JsonObject& params, JSONRPCResponse& reply)
{
    const JsonArray* elements = HandlerParams::Array(params, JsonKeys::ScaleToFitData);
    const std::string* activeRun = HandlerParams::Text(params, JsonKeys::ActiveRunInterfaceID);
    if (elements == nullptr || activeRun == nullptr)
        return;
    // Every element is read before anything changes, so a bad one leaves the
    // graph as it was.
    QList<ScaleToFitPair> pairs;
    QUuid lockedAxisId;
    for (const JsonValue& element : *elements) {
        const JsonObject& object = RequiredParams::Object(element, "ViewModelRequest", JsonKeys::ScaleToFitData);
        const QUuid axisId =
            HandlerParams::ParseEuid(RequiredParams::Text(object, "ViewModelRequest", JsonKeys::AxisID));
        // An axis the graph does not have is passed over before its interface list is read. The
        // scaling code relies on this, since it indexes m_yAxes by these ids and would otherwise
        // insert a default axis.
        const auto axis = m_yAxes.constFind(axisId);
        if (axis == m_yAxes.constEnd())
            continue;
        if (axis->locked)
            lockedAxisId = axisId;
        ScaleToFitPair pair{axisId, {}};
        // Null entries stand for no interface and are skipped, while any other entry that is not a
        // text rejects the whole request.
        for (const JsonValue& id : RequiredParams::Array(object, "ViewModelRequest", JsonKeys::DataInterfaceList)) {
            if (id.IsNull())
                continue;
            if (!id.IsString())
                throw ViewModelRequestError("ViewModelRequest", JsonKeys::DataInterfaceList,
                                            "holds an element that is no id");
            pair.interfaceIds.append(HandlerParams::ParseEuid(id.AsString()));
        }
        pairs.append(pair);
    }
    std::optional<RequestedBounds> bounds;
    if (const auto prediction = params.find(JsonKeys::PredictionBounds);
        prediction != params.end() && prediction->second.IsObject()) {
        const JsonObject& object = prediction->second.AsObject();
        const std::string* axisId = HandlerParams::Text(object, JsonKeys::AxisID);
        const std::optional<double> xMinimum = HandlerParams::Number(object, JsonKeys::xMin);
        const std::optional<double> xMaximum = HandlerParams::Number(object, JsonKeys::xMax);
        const std::optional<double> yMinimum = HandlerParams::Number(object, JsonKeys::yMin);
        const std::optional<double> yMaximum = HandlerParams::Number(object, JsonKeys::yMax);
        // Prediction bounds count only when all five values are there; an incomplete set is
        // ignored and the fit goes on with the data alone.
        if (axisId != nullptr && xMinimum && xMaximum && yMinimum && yMaximum)
            bounds = RequestedBounds{HandlerParams::ParseEuid(*axisId), *xMinimum, *xMaximum, *yMinimum, *yMaximum};
    }
    constexpr double kMargin = 0.05;
    ScaleToFitData(pairs, HandlerParams::ParseEuid(*activeRun), bounds, lockedAxisId, kMargin, kMargin, reply);
}

// Chooses between three cases. With the origin unlocked each axis is fitted by itself; with it
// locked and no y axis locked, the axes of an area share one range; with it locked and a y axis
// locked too, no range changes. The answer is an empty object in each case.
void GraphViewModel::ScaleToFitData(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                                    const std::optional<RequestedBounds>& bounds, const QUuid&, double lowerMargin,
                                    double upperMargin, JSONRPCResponse& reply)
{
    AxisRangeChanges changes;
    const bool anyLocked = std::any_of(m_yAxes.cbegin(), m_yAxes.cend(), [](const GraphAxis& axis) {
        return axis.locked;
    });
    // Under the origin lock a locked axis leads the others already.
    if (m_originLocked && !anyLocked)
        ScaleAreasToCommonRange(pairs, bounds, lowerMargin, upperMargin, changes);
    else if (!m_originLocked)
        ScaleEachAxis(pairs, activeRunId, bounds, lowerMargin, upperMargin, changes);
    PushAxisBoundsChanged(changes);
    reply.result = JsonObject{};
}

// True only for an x measurement that is both user entered and of the generic type above; an axis
// without a measurement is not indexed.
bool GraphViewModel::IndexedXAxis() const
{
    const ZData::IDataMeasurement* measurement = MeasurementOf(m_xAxis.token.GetEUID());
    return measurement != nullptr && IsUserEnteredSourceType(measurement->GetDataSourceType()) &&
           measurement->GetGenericType() == kGraphIndexGenericType;
}

// Leaves the x range alone while the x axis is held, so it can still be empty after all bundles
// have been visited. For an indexed axis the range is set outright to run from 0 to the sample
// count, so 250 samples give 0 to 250, and the statistics are not used.
void GraphViewModel::FoldXContribution(ZData::IDataBundle& bundle, bool indexedX, double& low, double& high) const
{
    if (IsGraphAxisHeld(m_xAxis))
        return;
    if (indexedX) {
        low = 0.0;
        high = bundle.GetInputSampleCount(0);
        return;
    }
    FoldGraphStatistics(bundle, 0, low, high);
}

// Widens the range by the lower and upper end of each point's error bar. The statistics do not
// cover the bars, so the points have to be read. They come in blocks to bound the memory used:
// 150000 points take reads of 65536, 65536 and 18928.
void GraphViewModel::FoldErrorBars(ZData::IDataBundle2D& bundle, const ErrorBarOptions& options, double& low,
                                   double& high)
{
    const ZDataToken token = bundle.GetInputToken(1);
    const int groupType = InputDataGroupType(bundle, 1);
    const unsigned count = bundle.GetPointCount();
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    for (unsigned first = 0; first < count;) {
        unsigned read = std::min(kGraphErrorBarReadBlock, count - first);
        // A failed read ends the folding but keeps what was folded so far. The test for 0 points
        // is also needed to leave the loop, as first would not advance.
        if (bundle.GetPoints(first, read, xs, ys) != 0 || read == 0)
            return;
        for (unsigned k = 0; k < read && k < static_cast<unsigned>(ys.size()); ++k) {
            double lower = 0.0;
            double upper = 0.0;
            // The index passed is the point's place in the whole interface, first + k, not its
            // place in the block.
            ComputeErrorBarValues(token, first + k, groupType, GraphBoundNumber(ys[static_cast<int>(k)]), lower, upper,
                                  options);
            FoldGraphValue(lower, low, high);
            FoldGraphValue(upper, low, high);
        }
        first += read;
    }
}

// Gives all listed axes in a plot area the same range, so that their origins line up. Each area
// takes two passes: the first folds the data of its axes together, the second assigns the result.
// With curves of 0 to 10 and -5 to 2, both axes get -5.75 to 10.75, as 5 percent of 15 is 0.75.
void GraphViewModel::ScaleAreasToCommonRange(const QList<ScaleToFitPair>& pairs,
                                             const std::optional<RequestedBounds>& bounds, double lowerMargin,
                                             double upperMargin, AxisRangeChanges& changes)
{
    if (m_plotAreas.isEmpty())
        return;
    const bool indexedX = IndexedXAxis();
    double xLow = kGraphNoLow;
    double xHigh = kGraphNoHigh;
    for (auto area = m_plotAreas.constBegin(); area != m_plotAreas.constEnd(); ++area) {
        double low = kGraphNoLow;
        double high = kGraphNoHigh;
        const auto inArea = [&](const ScaleToFitPair& pair) {
            return m_yAxes.value(pair.axisId).plotAreaId == area.key();
        };
        for (const ScaleToFitPair& pair : pairs) {
            if (!inArea(pair))
                continue;
            for (const QUuid& interfaceId : pair.interfaceIds) {
                if (ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId)) {
                    FoldXContribution(*bundle, indexedX, xLow, xHigh);
                    FoldGraphStatistics(*bundle, 1, low, high);
                }
            }
        }
        // Looking up an unknown axis with value gives a default axis, whose plot area id could
        // equal this area's key, so the axis must also be known to m_yAxes.
        if (bounds && m_yAxes.value(bounds->axisId).plotAreaId == area.key() && m_yAxes.contains(bounds->axisId)) {
            xLow = std::min(xLow, bounds->xMinimum);
            xHigh = std::max(xHigh, bounds->xMaximum);
            low = std::min(low, bounds->yMinimum);
            high = std::max(high, bounds->yMaximum);
        }
        // An area with nothing to show keeps its ranges; adding a margin to the start values would
        // give a meaningless axis.
        if (low == kGraphNoLow || high == kGraphNoHigh)
            continue;
        const double margin = GraphMarginOf(low, high, lowerMargin, 0.0);
        for (const ScaleToFitPair& pair : pairs) {
            if (!inArea(pair))
                continue;
            GraphAxis& axis = m_yAxes[pair.axisId];
            // Only axes whose range really changed are recorded, with the bounds read back from
            // the axis after the call.
            if (SetAxisRange(axis, low - margin, high + margin))
                changes[axis.id] = {axis.minimum, axis.maximum};
        }
    }
    if (xLow == kGraphNoLow || xHigh == kGraphNoHigh)
        return;
    FitXAxisToRange(xLow, xHigh, upperMargin, 0.0, changes);
}

// Fits each listed axis to its own interfaces, or to the selection box of the active run. Held
// axes keep their y range, but their interfaces still count towards the shared x range.
void GraphViewModel::ScaleEachAxis(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                                   const std::optional<RequestedBounds>& bounds, double lowerMargin,
                                   double upperMargin, AxisRangeChanges& changes)
{
    constexpr double kEqualTolerance = 1e-9;
    const bool indexedX = IndexedXAxis();
    double xLow = m_plotAreas.isEmpty() ? m_xAxis.minimum : kGraphNoLow;
    double xHigh = kGraphNoHigh;
    for (auto area = m_plotAreas.constBegin(); area != m_plotAreas.constEnd(); ++area) {
        for (const ScaleToFitPair& pair : pairs) {
            GraphAxis& axis = m_yAxes[pair.axisId];
            if (axis.plotAreaId != area.key())
                continue;
            double low = kGraphNoLow;
            double high = kGraphNoHigh;
            bool found = false;
            bool selectionUsed = false;
            for (const QUuid& interfaceId : pair.interfaceIds) {
                ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
                if (bundle == nullptr)
                    continue;
                const auto selection = m_selections.find(interfaceId);
                // The box replaces what earlier interfaces contributed, for x as well as y, and
                // the break leaves the later ones unread. A held axis never takes the box and
                // falls through to its statistics.
                if (interfaceId == activeRunId && selection != m_selections.end() && !IsGraphAxisHeld(axis)) {
                    // The active run's box is what the page looks at.
                    ZDataValue begin;
                    ZDataValue end;
                    selection->second.y.GetValueRange(begin, end);
                    low = GraphBoundNumber(begin);
                    high = GraphBoundNumber(end);
                    selection->second.x.GetValueRange(begin, end);
                    xLow = GraphBoundNumber(begin);
                    xHigh = GraphBoundNumber(end);
                    selectionUsed = true;
                    break;
                }
                found = true;
                FoldXContribution(*bundle, indexedX, xLow, xHigh);
                if (!IsGraphAxisHeld(axis))
                    FoldGraphStatistics(*bundle, 1, low, high);
            }
            // A side that received no data falls back to the axis's present bound, so the folds
            // below widen a real range instead of the start values.
            if (low == kGraphNoLow)
                low = axis.minimum;
            if (high == kGraphNoHigh)
                high = axis.maximum;
            if (!selectionUsed && bounds && bounds->axisId == axis.id && !IsGraphAxisHeld(axis)) {
                low = std::min(low, bounds->yMinimum);
                high = std::max(high, bounds->yMaximum);
            }
            // Options are stored by measurement, so axes showing the same measurement share them.
            // The type is tested as a span of the enumeration, which makes the order of its values
            // matter.
            const auto errorBars = m_errorBars.constFind(axis.token.GetEUID());
            // Bars of a type that draws none do not widen the range.
            if (errorBars != m_errorBars.constEnd() && errorBars->enabled &&
                errorBars->errorBarType >= ErrorBarOptions::FixedValues &&
                errorBars->errorBarType <= ErrorBarOptions::CrossRunSpread) {
                for (const QUuid& interfaceId : pair.interfaceIds) {
                    if (ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId))
                        FoldErrorBars(*bundle, *errorBars, low, high);
                }
            }
            // The active run's interface widens every axis handled here, whether or not it is in
            // the axis's own list.
            if (m_activeRunInterface != nullptr) {
                FoldGraphStatistics(*m_activeRunInterface, 0, xLow, xHigh);
                FoldGraphStatistics(*m_activeRunInterface, 1, low, high);
            }
            if (m_fitIncludesZero)
                FoldGraphValue(0.0, low, high);
            // With no bundle, selection box or prediction bounds there is nothing to fit, and the
            // axis keeps its range. Otherwise each fit would add another margin around the present
            // bounds.
            if ((found || selectionUsed || bounds) && !IsGraphAxisHeld(axis)) {
                const double margin = GraphMarginOf(low, high, lowerMargin, kEqualTolerance);
                if (SetAxisRange(axis, low - margin, high + margin))
                    changes[axis.id] = {axis.minimum, axis.maximum};
            }
            // Once the box has been used, the remaining axes of this area are left alone; the
            // other areas are still fitted.
            if (selectionUsed)
                break;
        }
    }
    // Any side of x that nothing contributed to keeps its present bound.
    if (xLow == kGraphNoLow)
        xLow = m_xAxis.minimum;
    if (xHigh == kGraphNoHigh)
        xHigh = m_xAxis.maximum;
    if (bounds) {
        xLow = std::min(xLow, bounds->xMinimum);
        xHigh = std::max(xHigh, bounds->xMaximum);
    }
    if (m_fitIncludesZero)
        FoldGraphValue(0.0, xLow, xHigh);
    // The y changes are already recorded at this point, so a held x axis ends only its own part of
    // the fit.
    if (IsGraphAxisHeld(m_xAxis))
        return;
    FitXAxisToRange(xLow, xHigh, upperMargin, kEqualTolerance, changes);
}

// Takes the margin in one of two ways. For 0 to 10 and 0.05, a relative margin gives -0.5 to 10.5,
// while an absolute one adds the number itself at the end only and gives 0 to 10.05. The tolerance
// decides when the range counts as flat: 0 from the common fit, 1e-9 from the fit of single axes.
void GraphViewModel::FitXAxisToRange(double low, double high, double margin, double tolerance,
                                     AxisRangeChanges& changes)
{
    // Absolute margins leave the start where the data starts.
    const double share = GraphMarginOf(low, high, margin, tolerance);
    const bool changed = m_xAxis.absoluteMargins ? SetAxisRange(m_xAxis, low, high + margin)
                                                 : SetAxisRange(m_xAxis, low - share, high + share);
    if (changed)
        changes[m_xAxis.id] = {m_xAxis.minimum, m_xAxis.maximum};
}
