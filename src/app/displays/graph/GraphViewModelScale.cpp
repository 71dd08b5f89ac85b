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

constexpr double kNoLow = GraphLimits::Largest;
constexpr double kNoHigh = -GraphLimits::Largest;
constexpr int kIndexGenericType = 2;
// The points of an interface read at once while its error bars are folded.
constexpr unsigned kErrorBarReadBlock = 65536;

// A statistic as a number the range takes: empty counts as 0, NaN (and an
// imaginary value) as nothing, the infinities as the largest doubles.
std::optional<double> StatisticBound(const ZDataStatsResult& statistics, int position)
{
    if (position >= statistics.Quantities.size())
        return std::nullopt;
    const ZPhysicalQuantity& value = statistics.Quantities[position];
    if (!value.IsPresent())
        return 0.0;
    if (value.IsImaginary() || std::isnan(value.GetStoredValue()))
        return std::nullopt;
    return QuantityToFiniteDouble(value);
}

void FoldStatistics(ZData::IDataBundle2D& bundle, int input, double& low, double& high)
{
    const ZDataStatsResult statistics = bundle.GetInputStatistics(input);
    if (const std::optional<double> minimum = StatisticBound(statistics, ZDataStatsResult::Minimum))
        low = std::min(low, *minimum);
    if (const std::optional<double> maximum = StatisticBound(statistics, ZDataStatsResult::Maximum))
        high = std::max(high, *maximum);
}

void FoldValue(double value, double& low, double& high)
{
    if (std::isnan(value))
        return;
    low = std::min(low, value);
    high = std::max(high, value);
}

bool IsHeld(const GraphAxis& axis)
{
    return axis.locked || axis.rangeFixed;
}

// The margin's share of the range; a range of (about) nothing counts as 1.
double MarginOf(double low, double high, double margin, double tolerance)
{
    const double range = std::fabs(high - low) <= tolerance ? 1.0 : high - low;
    return std::fabs(range * margin);
}

double BoundNumber(const ZDataValue& value)
{
    return value.IsPresent() ? value.ToDouble() : 0.0;
}

}  // namespace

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
        const auto axis = m_yAxes.constFind(axisId);
        if (axis == m_yAxes.constEnd())
            continue;
        if (axis->locked)
            lockedAxisId = axisId;
        ScaleToFitPair pair{axisId, {}};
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
        if (axisId != nullptr && xMinimum && xMaximum && yMinimum && yMaximum)
            bounds = RequestedBounds{HandlerParams::ParseEuid(*axisId), *xMinimum, *xMaximum, *yMinimum, *yMaximum};
    }
    constexpr double kMargin = 0.05;
    ScaleToFitData(pairs, HandlerParams::ParseEuid(*activeRun), bounds, lockedAxisId, kMargin, kMargin, reply);
}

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

bool GraphViewModel::IndexedXAxis() const
{
    const ZData::IDataMeasurement* measurement = MeasurementOf(m_xAxis.token.GetEUID());
    return measurement != nullptr && IsUserEnteredSourceType(measurement->GetDataSourceType()) &&
           measurement->GetGenericType() == kIndexGenericType;
}

void GraphViewModel::FoldXContribution(ZData::IDataBundle2D& bundle, bool indexedX, double& low, double& high) const
{
    if (IsHeld(m_xAxis))
        return;
    if (indexedX) {
        low = 0.0;
        high = bundle.GetInputSampleCount(0);
        return;
    }
    FoldStatistics(bundle, 0, low, high);
}

void GraphViewModel::FoldErrorBars(ZData::IDataBundle2D& bundle, const ErrorBarOptions& options, double& low,
                                   double& high)
{
    const ZDataToken token = bundle.GetInputToken(1);
    const int groupType = InputDataGroupType(bundle, 1);
    const unsigned count = bundle.GetPointCount();
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    for (unsigned first = 0; first < count;) {
        unsigned read = std::min(kErrorBarReadBlock, count - first);
        if (bundle.GetPoints(first, read, xs, ys) != 0 || read == 0)
            return;
        for (unsigned k = 0; k < read && k < static_cast<unsigned>(ys.size()); ++k) {
            double lower = 0.0;
            double upper = 0.0;
            ComputeErrorBarValues(token, first + k, groupType, BoundNumber(ys[static_cast<int>(k)]), lower, upper,
                                  options);
            FoldValue(lower, low, high);
            FoldValue(upper, low, high);
        }
        first += read;
    }
}

void GraphViewModel::ScaleAreasToCommonRange(const QList<ScaleToFitPair>& pairs,
                                             const std::optional<RequestedBounds>& bounds, double lowerMargin,
                                             double upperMargin, AxisRangeChanges& changes)
{
    if (m_plotAreas.isEmpty())
        return;
    const bool indexedX = IndexedXAxis();
    double xLow = kNoLow;
    double xHigh = kNoHigh;
    for (auto area = m_plotAreas.constBegin(); area != m_plotAreas.constEnd(); ++area) {
        double low = kNoLow;
        double high = kNoHigh;
        const auto inArea = [&](const ScaleToFitPair& pair) {
            return m_yAxes.value(pair.axisId).plotAreaId == area.key();
        };
        for (const ScaleToFitPair& pair : pairs) {
            if (!inArea(pair))
                continue;
            for (const QUuid& interfaceId : pair.interfaceIds) {
                if (ZData::IDataBundle2D* bundle = m_dataInterfaces.value(interfaceId)) {
                    FoldXContribution(*bundle, indexedX, xLow, xHigh);
                    FoldStatistics(*bundle, 1, low, high);
                }
            }
        }
        if (bounds && m_yAxes.value(bounds->axisId).plotAreaId == area.key() && m_yAxes.contains(bounds->axisId)) {
            xLow = std::min(xLow, bounds->xMinimum);
            xHigh = std::max(xHigh, bounds->xMaximum);
            low = std::min(low, bounds->yMinimum);
            high = std::max(high, bounds->yMaximum);
        }
        if (low == kNoLow || high == kNoHigh)
            continue;
        const double margin = MarginOf(low, high, lowerMargin, 0.0);
        for (const ScaleToFitPair& pair : pairs) {
            if (!inArea(pair))
                continue;
            GraphAxis& axis = m_yAxes[pair.axisId];
            if (SetAxisRange(axis, low - margin, high + margin))
                changes[axis.id] = {axis.minimum, axis.maximum};
        }
    }
    if (xLow == kNoLow || xHigh == kNoHigh)
        return;
    const double margin = MarginOf(xLow, xHigh, upperMargin, 0.0);
    const bool changed = m_xAxis.absoluteMargins ? SetAxisRange(m_xAxis, xLow, xHigh + upperMargin)
                                                 : SetAxisRange(m_xAxis, xLow - margin, xHigh + margin);
    if (changed)
        changes[m_xAxis.id] = {m_xAxis.minimum, m_xAxis.maximum};
}

void GraphViewModel::ScaleEachAxis(const QList<ScaleToFitPair>& pairs, const QUuid& activeRunId,
                                   const std::optional<RequestedBounds>& bounds, double lowerMargin,
                                   double upperMargin, AxisRangeChanges& changes)
{
    constexpr double kEqualTolerance = 1e-9;
    const bool indexedX = IndexedXAxis();
    double xLow = m_plotAreas.isEmpty() ? m_xAxis.minimum : kNoLow;
    double xHigh = kNoHigh;
    for (auto area = m_plotAreas.constBegin(); area != m_plotAreas.constEnd(); ++area) {
        for (const ScaleToFitPair& pair : pairs) {
            GraphAxis& axis = m_yAxes[pair.axisId];
            if (axis.plotAreaId != area.key())
                continue;
            double low = kNoLow;
            double high = kNoHigh;
            bool found = false;
            bool selectionUsed = false;
            for (const QUuid& interfaceId : pair.interfaceIds) {
                ZData::IDataBundle2D* bundle = m_dataInterfaces.value(interfaceId);
                if (bundle == nullptr)
                    continue;
                const auto selection = m_selections.find(interfaceId);
                if (interfaceId == activeRunId && selection != m_selections.end() && !IsHeld(axis)) {
                    // The active run's box is what the page looks at.
                    ZDataValue begin;
                    ZDataValue end;
                    selection->second.y.GetValueRange(begin, end);
                    low = BoundNumber(begin);
                    high = BoundNumber(end);
                    selection->second.x.GetValueRange(begin, end);
                    xLow = BoundNumber(begin);
                    xHigh = BoundNumber(end);
                    selectionUsed = true;
                    break;
                }
                found = true;
                FoldXContribution(*bundle, indexedX, xLow, xHigh);
                if (!IsHeld(axis))
                    FoldStatistics(*bundle, 1, low, high);
            }
            if (low == kNoLow)
                low = axis.minimum;
            if (high == kNoHigh)
                high = axis.maximum;
            if (!selectionUsed && bounds && bounds->axisId == axis.id && !IsHeld(axis)) {
                low = std::min(low, bounds->yMinimum);
                high = std::max(high, bounds->yMaximum);
            }
            const auto errorBars = m_errorBars.constFind(axis.token.GetEUID());
            // Bars of a type that draws none do not widen the range.
            if (errorBars != m_errorBars.constEnd() && errorBars->enabled &&
                errorBars->errorBarType >= ErrorBarOptions::FixedValues &&
                errorBars->errorBarType <= ErrorBarOptions::CrossRunSpread) {
                for (const QUuid& interfaceId : pair.interfaceIds) {
                    if (ZData::IDataBundle2D* bundle = m_dataInterfaces.value(interfaceId))
                        FoldErrorBars(*bundle, *errorBars, low, high);
                }
            }
            if (m_activeRunInterface != nullptr) {
                FoldStatistics(*m_activeRunInterface, 0, xLow, xHigh);
                FoldStatistics(*m_activeRunInterface, 1, low, high);
            }
            if (m_fitIncludesZero)
                FoldValue(0.0, low, high);
            if ((found || selectionUsed || bounds) && !IsHeld(axis)) {
                const double margin = MarginOf(low, high, lowerMargin, kEqualTolerance);
                if (SetAxisRange(axis, low - margin, high + margin))
                    changes[axis.id] = {axis.minimum, axis.maximum};
            }
            if (selectionUsed)
                break;
        }
    }
    if (xLow == kNoLow)
        xLow = m_xAxis.minimum;
    if (xHigh == kNoHigh)
        xHigh = m_xAxis.maximum;
    if (bounds) {
        xLow = std::min(xLow, bounds->xMinimum);
        xHigh = std::max(xHigh, bounds->xMaximum);
    }
    if (m_fitIncludesZero)
        FoldValue(0.0, xLow, xHigh);
    if (IsHeld(m_xAxis))
        return;
    const double margin = MarginOf(xLow, xHigh, upperMargin, kEqualTolerance);
    const bool changed = m_xAxis.absoluteMargins ? SetAxisRange(m_xAxis, xLow, xHigh + upperMargin)
                                                 : SetAxisRange(m_xAxis, xLow - margin, xHigh + margin);
    if (changed)
        changes[m_xAxis.id] = {m_xAxis.minimum, m_xAxis.maximum};
}
