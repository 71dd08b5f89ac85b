/*
 * Points a graph's X and Y axes at data columns, converts and stores their ranges, and tells the
 * page what changed. SetIndependentAxis, SetDependentAxis and SetAxisBounds hold the write lock on
 * m_lock while they work and fill the reply; the other methods take no lock themselves. A new
 * column, or a new QC value on a Y axis, rebinds or drops data interfaces, while a change of unit
 * alone converts the range and then passes the display unit to the bundles. Range changes go
 * through SetAxisRange, which also refreshes the pixel scale and needs the axis to lie in a known
 * plot area.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/displays/graph/GraphKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/support/NumberHelpers.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZUnitConverter.h"

#include <cmath>

namespace {

constexpr double kBoundTolerance = 2.220446049250313e-16;
constexpr int kRowIndexVariable = 2;

// Either test is enough: an independent source type, or the row index as the independent variable.
bool IsIndexLikeColumn(const ZData::IDataMeasurement& measurement)
{
    return IsIndependentSourceType(measurement.GetDataSourceType()) ||
           measurement.GetIndependentVariableType() == kRowIndexVariable;
}

// Without a repository the token is built by hand with the requested unit and a null second id.
ZDataToken ColumnToken(const QUuid& euid, int unitType)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return ZDataToken(euid, QUuid(), 0, unitType);
    return repository->GetDataSetTokenWithUnit(euid, QUuid(), unitType);
}

// The value in the new unit; nothing when the conversion gives no finite
// number.
std::optional<double> ConvertedBound(double value, int oldUnit, int newUnit)
{
    ZUnitConverter converter;
    converter.SetBaseUnit(oldUnit);
    converter.SetConverterUnit(newUnit);
    ZDataValue converted(value);
    converter.ConvertFromBaseUnit(converted);
    const double result = converted.ToDouble();
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::string AxisIdText(const QUuid& id)
{
    return HandlerParams::EuidText(id);
}

}  // namespace

// Gives pixels per axis unit: 500 pixels over a range of 0 to 10 give 50. With no pixels, or a
// span that is zero, negative or not finite, the axis keeps the scale it had.
double GraphViewModel::ScaleFor(const GraphAxis& axis, qint32 pixelSize)
{
    const double span = axis.maximum - axis.minimum;
    // Written as a negated comparison so that a NaN span is caught too.
    if (pixelSize == 0 || !(span > 0.0) || !std::isfinite(span))
        return axis.scale;
    // A tiny span can push the quotient to infinity even though the span itself passed the test.
    const double scale = pixelSize / span;
    return std::isfinite(scale) ? scale : axis.scale;
}

// Returns true when at least one bound moved. An axis without a known plot area is left untouched
// and gives false, the same answer as an unchanged range.
bool GraphViewModel::SetAxisRange(GraphAxis& axis, double minimum, double maximum)
{
    const auto plotArea = m_plotAreas.constFind(axis.plotAreaId);
    if (axis.plotAreaId.isNull() || plotArea == m_plotAreas.constEnd())
        return false;
    // Runs even when both bounds turn out to be equal to the old ones.
    axis.ResetDataRange();
    bool changed = false;
    if (CompareWithTolerance(minimum, axis.minimum, kBoundTolerance) != 0) {
        axis.minimum = minimum;
        changed = true;
    }
    if (CompareWithTolerance(maximum, axis.maximum, kBoundTolerance) != 0) {
        axis.maximum = maximum;
        changed = true;
    }
    // X axes scale by the width of the plot area, the others by its height. The address test
    // recognises m_xAxis without relying on its id.
    const bool isX = &axis == &m_xAxis || IsXAxis(axis.id);
    axis.scale = ScaleFor(axis, isX ? plotArea->pixelWidth : plotArea->pixelHeight);
    return changed;
}

// Each bound is converted on its own, and one that gives no finite number keeps its old value.
// With units a factor of 1000 apart, 0 to 2 becomes 0 to 2000.
bool GraphViewModel::ConvertAxisRange(GraphAxis& axis, int oldUnit, int newUnit)
{
    const double minimum = ConvertedBound(axis.minimum, oldUnit, newUnit).value_or(axis.minimum);
    const double maximum = ConvertedBound(axis.maximum, oldUnit, newUnit).value_or(axis.maximum);
    return SetAxisRange(axis, minimum, maximum);
}

void GraphViewModel::SetIndependentAxis(const QString& euidText, int unitType, JsonObject& reply)
{
    QWriteLocker locked(&m_lock);
    bool unitChanged = false;
    const bool measurementChanged = SetIndependentAxisColumn(euidText, unitType, &unitChanged);
    reply[JsonKeys::MeasurementChanged] = measurementChanged;
    reply[JsonKeys::UnitChanged] = unitChanged;
    reply[JsonKeys::QCChanged] = false;
}

// A new column takes precedence over a new unit: when both change, the range is not converted,
// though unitChanged still reports the unit. Pass null for unitChanged if it is not needed.
bool GraphViewModel::SetIndependentAxisColumn(const QString& euidText, int unitType, bool* unitChanged)
{
    // Copied before the token is replaced, because the comparisons and the conversion below need
    // the old column and unit.
    const ZDataToken oldToken = m_xAxis.token;
    m_xAxis.token = ColumnToken(HandlerParams::ParseEuid(euidText.toStdString()), unitType);
    const bool unitMoved = m_xAxis.token.GetUnitType() != oldToken.GetUnitType();
    const bool measurementChanged = m_xAxis.token.GetEUID() != oldToken.GetEUID();
    if (measurementChanged) {
        // If no measurement is found for the new column, indexLike keeps its previous value.
        if (ZData::IDataMeasurement* measurement = MeasurementOf(m_xAxis.token.GetEUID()))
            m_xAxis.indexLike = IsIndexLikeColumn(*measurement);
        for (ZData::IDataBundle* bundle : m_dataInterfaces)
            BindIndependentInput(*bundle);
    } else if (unitMoved) {
        // The page hears of the bounds only if they moved, but the bundles get the new unit either
        // way.
        if (ConvertAxisRange(m_xAxis, oldToken.GetUnitType(), unitType))
            PushAxisBoundsChanged({{m_xAxis.id, {m_xAxis.minimum, m_xAxis.maximum}}});
        ApplyAxisUnit(m_xAxis.id, unitType);
    }
    if (unitChanged != nullptr)
        *unitChanged = unitMoved;
    return measurementChanged;
}

void GraphViewModel::SetDependentAxis(const QUuid& axisId, const QUuid& euid, int unitType, const QUuid& plotAreaId,
                                      int appliedQC, JSONRPCResponse& reply)
{
    QWriteLocker locked(&m_lock);
    AxisChanges changes;
    JsonArray runs;
    JsonArray groups;
    // The returned id can differ from axisId when a record had to be added, so the reply carries
    // the returned one.
    const QUuid id = SetDependentAxisColumn(axisId, euid, unitType, plotAreaId, appliedQC, changes, runs, groups);
    reply.result = JsonObject{
        {JsonKeys::AxisID, AxisIdText(id)},
        {JsonKeys::MeasurementChanged, changes.measurement},
        {JsonKeys::UnitChanged, changes.unit},
        {JsonKeys::QCChanged, changes.qc},
        {JsonKeys::AppliedQC, appliedQC},
        {JsonKeys::RunList, std::move(runs)},
        {JsonKeys::RunDataGroupList, std::move(groups)},
    };
}

// Adds the axis if its id is unknown, then takes one of three paths: nothing changed, column or QC
// changed, or only the unit changed. Only the second fills runs and groups; on the others they
// stay as passed in.
QUuid GraphViewModel::SetDependentAxisColumn(const QUuid& axisId, const QUuid& euid, int unitType,
                                             const QUuid& plotAreaId, int appliedQC, AxisChanges& changes,
                                             JsonArray& runs, JsonArray& groups)
{
    const QUuid id = m_yAxes.contains(axisId) ? axisId : AddDependentAxisRecord(axisId);
    GraphAxis& axis = m_yAxes[id];
    // Set before any conversion, since SetAxisRange refuses an axis whose plot area is unknown.
    axis.plotAreaId = plotAreaId;
    const ZDataToken oldToken = axis.token;
    axis.token = ColumnToken(euid, unitType);
    changes.measurement = axis.token.GetEUID() != oldToken.GetEUID();
    changes.unit = axis.token.GetUnitType() != oldToken.GetUnitType();
    changes.qc = appliedQC != axis.appliedQC;
    if (changes.qc)
        axis.appliedQC = appliedQC;
    if (!changes.measurement && !changes.unit && !changes.qc)
        return id;

    if (changes.measurement || changes.qc) {
        // The axis already holds its new token, so a count of zero means no axis uses the old
        // column any more. A change of QC alone keeps the subscription.
        if (ZData::IDataMeasurement* old = MeasurementOf(oldToken.GetEUID());
            old != nullptr && changes.measurement && IsColumnOnAnyAxis(oldToken.GetEUID()) == 0)
            UnsubscribeMeasurementRuns(old);
        if (ZData::IDataMeasurement* measurement = MeasurementOf(axis.token.GetEUID())) {
            QList<ZData::IDataInfo*> runDataSets;
            measurement->GetDataSetsOfGroupType(runDataSets, 1);
            // With no data sets of this group type yet, the first scale to fit is left pending,
            // unless it is disabled.
            if (!m_initialScaleToFitDisabled && runDataSets.isEmpty())
                axis.initialScalePending = true;
            axis.indexLike = IsIndexLikeColumn(*measurement);
            SubscribeMeasurementRuns(measurement);
        }
        // A copy of the list, so the loop and the event below do not depend on what
        // RemoveDataInterface does to the map.
        const QList<QUuid> removed = m_axisInterfaces.value(id);
        if (!removed.isEmpty()) {
            for (const QUuid& interfaceId : removed)
                RemoveDataInterface(interfaceId);
            PushAxisMeasurementChanged(id, removed);
        }
        ListColumnRuns(axis.token.GetEUID(), runs, groups);
        return id;
    }

    // Reached only when the unit alone changed. If the id is that of the X axis, the range of
    // m_xAxis is converted instead of that of the record.
    GraphAxis& target = IsXAxis(id) ? m_xAxis : axis;
    if (ConvertAxisRange(target, oldToken.GetUnitType(), unitType))
        PushAxisBoundsChanged({{id, {target.minimum, target.maximum}}});
    ApplyAxisUnit(id, unitType);
    return id;
}

// Unknown ids are ignored. An axis that had no interfaces goes without an event, because
// PushInterfaceList drops empty lists.
void GraphViewModel::RemoveDependentAxis(const QUuid& axisId)
{
    if (!m_yAxes.contains(axisId))
        return;
    // The record is taken out first, so that the column check below does not count the axis being
    // removed.
    const GraphAxis axis = m_yAxes.take(axisId);
    if (ZData::IDataMeasurement* measurement = MeasurementOf(axis.token.GetEUID());
        measurement != nullptr && IsColumnOnAnyAxis(axis.token.GetEUID()) == 0)
        UnsubscribeMeasurementRuns(measurement);
    const QList<QUuid> removed = m_axisInterfaces.value(axisId);
    for (const QUuid& interfaceId : removed)
        RemoveDataInterface(interfaceId);
    m_axisInterfaces.remove(axisId);
    PushDataInterfacesDeleted(axisId, removed);
}

// The reply echoes the id even when no axis matches it, in which case no range is set.
void GraphViewModel::SetAxisBounds(const QUuid& axisId, double minimum, double maximum, JSONRPCResponse& reply)
{
    QWriteLocker locked(&m_lock);
    GraphAxis* target = IsXAxis(axisId) ? &m_xAxis : nullptr;
    if (target == nullptr) {
        const auto axis = m_yAxes.find(axisId);
        target = axis == m_yAxes.end() ? nullptr : &axis.value();
    }
    if (target != nullptr)
        SetAxisRange(*target, minimum, maximum);
    // With the origin lock every unlocked Y axis shares the range the page
    // just gave one of them; the page hears of the others, not of this one.
    if (target != nullptr && target != &m_xAxis && m_originLocked && !m_initializing) {
        AxisRangeChanges changes;
        // Runs whether or not the bounds moved, as the result of SetAxisRange is not consulted.
        AlignAxesToReference(*target, changes);
        PushAxisBoundsChanged(changes);
    }
    reply.result = JsonObject{{JsonKeys::AxisID, AxisIdText(axisId)}};
}

// Returns 0 on success, or kUnknownPlotArea with nothing changed.
int GraphViewModel::SetPlotAreaPixels(const QUuid& plotAreaId, qint64 xOffset, qint64 yOffset, qint32 height,
                                      qint32 width)
{
    constexpr int kUnknownPlotArea = 35;
    const auto plotArea = m_plotAreas.find(plotAreaId);
    if (plotArea == m_plotAreas.end())
        return kUnknownPlotArea;
    plotArea->xPixelOffset = static_cast<quint32>(xOffset);
    plotArea->yPixelOffset = static_cast<quint32>(yOffset);
    plotArea->pixelWidth = width;
    plotArea->pixelHeight = height;
    // Only the axes drawn in this plot area take its size.
    if (!m_xAxis.id.isNull() && m_xAxis.plotAreaId == plotAreaId)
        m_xAxis.scale = ScaleFor(m_xAxis, width);
    // A height of 0 leaves these scales as they were, through ScaleFor.
    for (GraphAxis& axis : m_yAxes) {
        if (axis.plotAreaId == plotAreaId)
            axis.scale = ScaleFor(axis, height);
    }
    return 0;
}

// Input 0 of a bundle takes the unit of the X axis and input 1 that of a Y axis. An X unit goes to
// all bundles, a Y unit only to those listed for that axis.
void GraphViewModel::ApplyAxisUnit(const QUuid& axisId, int unitType)
{
    if (IsXAxis(axisId)) {
        for (ZData::IDataBundle* bundle : m_dataInterfaces)
            bundle->SetInputDisplayUnit(0, unitType);
        return;
    }
    const auto axis = m_yAxes.constFind(axisId);
    if (axis == m_yAxes.constEnd())
        return;
    for (const QUuid& interfaceId : m_axisInterfaces.value(axisId)) {
        // An id with no bundle in the map yields null and is skipped.
        ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
        if (bundle == nullptr)
            continue;
        ZData::IDataSource* source = bundle->GetInputDataSource(1);
        // Bundles whose input 1 still reads another column keep their unit.
        if (source != nullptr && source->GetEUID() == axis->token.GetEUID())
            bundle->SetInputDisplayUnit(1, unitType);
    }
}

// Sends one event for all the given axes, or none if every range was skipped.
void GraphViewModel::PushAxisBoundsChanged(const AxisRangeChanges& bounds)
{
    std::string list;
    for (const auto& [axisId, range] : bounds) {
        // A bound that is not a number stays as the page last had it.
        if (!std::isfinite(range.first) || !std::isfinite(range.second))
            continue;
        // Tests the text rather than the loop position, because skipped axes must not leave a
        // stray comma.
        if (!list.empty())
            list += ',';
        list += FormatEventBody("{AxisID:\"%1\",AxisBoundsMinimum:%2,AxisBoundsMaximum:%3}",
                                {AxisIdText(axisId), ScriptNumber{range.first}, ScriptNumber{range.second}});
    }
    if (list.empty())
        return;
    PushEvent(GraphKeys::AxisBoundsChanged,
              FormatEventBody("\"AxisBoundsChangedInfoList\": [%1]", {ScriptFragment{list}}));
}

// Sends nothing for a null axis id or an empty list. For axis x with interfaces a and b the body
// reads AxisID:"x",DataInterfaces:["a","b"].
void GraphViewModel::PushInterfaceList(const char* eventName, const QUuid& axisId, const QList<QUuid>& interfaceIds)
{
    if (axisId.isNull() || interfaceIds.isEmpty())
        return;
    std::string list;
    for (const QUuid& interfaceId : interfaceIds) {
        if (!list.empty())
            list += ',';
        list += FormatEventBody("\"%1\"", {AxisIdText(interfaceId)});
    }
    PushEvent(eventName, FormatEventBody("AxisID:\"%1\",DataInterfaces:[%2]", {AxisIdText(axisId), ScriptFragment{list}}));
}

void GraphViewModel::PushDataInterfacesDeleted(const QUuid& axisId, const QList<QUuid>& interfaceIds)
{
    PushInterfaceList(GraphKeys::DataInterfacesDeleted, axisId, interfaceIds);
}

// Used when the axis stays but its column or QC changed; the listed interfaces have already been
// removed by then.
void GraphViewModel::PushAxisMeasurementChanged(const QUuid& axisId, const QList<QUuid>& interfaceIds)
{
    PushInterfaceList(GraphKeys::AxisMeasurementChanged, axisId, interfaceIds);
}
