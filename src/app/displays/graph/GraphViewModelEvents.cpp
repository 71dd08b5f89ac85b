/*
 * Turns notifications from the experiment control and from data bundles into axis rescaling and
 * page events. A data change is first reduced to a GraphDataChange and matched to a known
 * interface; if that interface sits on a Y axis, the new rows are folded into the axis's data
 * range, and then the page is told. The axis itself carries the state between changes: the extent
 * so far, the last row read and the time of the last rescale. Going idle clears the first two.
 * Changes of the active run take a shorter path that reports them without touching the axes.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/displays/graph/GraphKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/IExperimentControl.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "platform/clock/IMonotonicClock.h"

#include <algorithm>

namespace {

// Changes with this origin are dropped in OnDataInterfaceDataChanged, before rescaling and
// reporting. OnActiveRunDataChanged does not test for it.
constexpr int kGraphIgnoredOrigin = 2;
// A change with this origin rescales at once, even inside the interval below.
constexpr int kGraphImmediateRescaleOrigin = 5;
constexpr int kGraphEditedKind = 3;
constexpr qint64 kGraphLiveRescaleIntervalMs = 250;

// An input without a measurement counts as not user-entered.
bool IsUserEnteredGraphInput(ZData::IDataBundle& bundle, int input)
{
    const ZDataMeasurement* measurement = bundle.GetInputMeasurementObject(input);
    return measurement != nullptr && IsUserEnteredSourceType(measurement->GetDataSourceType());
}

// Without an existing control there is no tool mode to ask for, and the answer is false.
bool GraphPlaybackToolModeActive()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr &&
           control->GetActiveExperimentSettings().GetToolMode() == ExperimentControls::ToolModePlayback;
}

// The bundle's record read once, in the graph's words: the origin of a change
// is the record's kind, its kind the record's sub-kind, and the aligned index
// the last row the interface now holds.
GraphDataChange GraphDataChangeOf(const ZData::ZBundleDataChangedEventArgs& args)
{
    // AlignedIndex is a zero-based row, so the count is one more: index 9 means 10 rows.
    return GraphDataChange{args.FirstIndex, args.LastIndex, args.AlignedIndex + 1, args.ChangeKind,
                           args.ChangeSubKind};
}

}  // namespace

qint64 GraphViewModel::NowMilliseconds()
{
    return Platform::CurrentClock().Nanoseconds() / 1000000;
}

void GraphViewModel::OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                             ExperimentControls::ZExperimentControlEventArgs& args)
{
    ViewModelBase::OnRecordingStateChanged(control, args);
    // Back at idle the collected extents are dropped. A scannedCount of -1 makes the next rescale
    // start at row 0, because RescaleToLiveData raises it to 0 before use.
    if (args.newState == ExperimentControls::Idle) {
        m_xAxis.ResetDataRange();
        for (GraphAxis& axis : m_yAxes) {
            axis.ResetDataRange();
            axis.scannedCount = -1;
        }
    }
    // The page hears of just this one transition, from waiting for the trigger to recording; other
    // state changes push nothing here.
    if (args.newState == ExperimentControls::Recording && args.oldState == ExperimentControls::WaitingForTrigger)
        PushEvent("RecordingStateChanged",
                  FormatEventBody("RecordingState:%1,PreviousRecordingState:%2", {args.newState, args.oldState}));
}

void GraphViewModel::OnDataInterfaceDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args)
{
    const GraphDataChange change = GraphDataChangeOf(args);
    if (change.origin == kGraphIgnoredOrigin)
        return;
    const QUuid interfaceId = bundle.GetBundleId();
    ZData::IDataBundle* dataInterface = m_dataInterfaces.value(interfaceId);
    if (dataInterface == nullptr)
        return;
    // A null id means the interface is on no known Y axis. Such a change skips the rescale but is
    // still reported below.
    const QUuid axisId = FindAxisOfDataInterface(interfaceId);
    if (!axisId.isNull() && !m_initializing)
        RescaleToLiveData(*dataInterface, axisId, change);
    ReportDataChange(*dataInterface, change);
}

void GraphViewModel::OnActiveRunDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args)
{
    if (m_activeRunInterface == nullptr || bundle.GetBundleId() != m_activeRunInterface->GetBundleId())
        return;
    ReportDataChange(*m_activeRunInterface, GraphDataChangeOf(args));
}

// Expects axisId to be a key of m_yAxes, since the lookup by operator[] would otherwise insert an
// empty axis. FindAxisOfDataInterface checks exactly that.
void GraphViewModel::RescaleToLiveData(ZData::IDataBundle& bundle, const QUuid& axisId, const GraphDataChange& change)
{
    GraphAxis& axis = m_yAxes[axisId];
    AxisRangeChanges changes;
    // The ordinary case: the axis has had its first range, or the initial fit is switched off.
    if (!axis.initialScalePending || m_initialScaleToFitDisabled) {
        const bool calculated = IsCalculationSourceType(axis.token.GetDataSourceType());
        const qint64 now = NowMilliseconds();
        // Rescaling is limited to one per interval and axis. A change 100 ms after the last
        // rescale is skipped, one after 251 ms is not; calculated columns do not wait. A skipped
        // change leaves scannedCount alone, so the next rescale reads its rows as well.
        if (m_scaleLiveData && (now - axis.lastAutoScaleMs > kGraphLiveRescaleIntervalMs || calculated ||
                                change.origin == kGraphImmediateRescaleOrigin)) {
            axis.lastAutoScaleMs = now;
            // Only the rows not folded in yet are read, so a long run costs
            // no more per change than a short one.
            const int start = std::min(std::max(axis.scannedCount, 0), change.first);
            // Despite its name, scannedCount holds the last row index read. With 40 stored and a
            // change of rows 60 to 60, rows 40 to 60 are read and 60 is stored. A change that
            // begins earlier, say at row 10, pulls the start back to 10 so that rewritten rows are
            // read again.
            GetDataInterfaceExtent(&bundle, start, change.last, m_xAxis.dataMinimum, m_xAxis.dataMaximum,
                                   axis.dataMinimum, axis.dataMaximum);
            axis.scannedCount = change.last;
            ExpandXAxisToData(changes);
            // One whole unit with absolute margins, otherwise 5 percent of the span.
            const double margin = axis.absoluteMargins ? 1.0 : 0.05;
            ExpandAxisToData(axis, margin, margin, changes);
        }
    } else if (!axis.locked && !axis.rangeFixed && !m_originLocked && m_scaleLiveData) {
        // The first data after a column without data: a range around it.
        auto* points = dynamic_cast<ZData::IDataBundle2D*>(&bundle);
        // A bundle that is not two-dimensional gives an empty value, which the test below turns
        // away. A first value of 20 gives the range 19 to 21.
        const ZDataValue first = points != nullptr ? GetFirstDependentValue(*points) : ZDataValue();
        if (first.IsPresentReal() && SetAxisRange(axis, first.ToDouble() - 1.0, first.ToDouble() + 1.0))
            changes[axisId] = {axis.minimum, axis.maximum};
    }
    // Cleared whichever branch ran, so later changes take the ordinary path above.
    axis.initialScalePending = false;
    // The other Y axes follow this one, and only if its own range moved. Their new bounds join the
    // same change set and go out in one push.
    if (m_originLocked && changes.count(axisId) != 0)
        AlignAxesToReference(axis, changes);
    PushAxisBoundsChanged(changes);
}

void GraphViewModel::ReportDataChange(ZData::IDataBundle& bundle, const GraphDataChange& change)
{
    ZDataValue y;
    // Looks at the dependent value of the first changed row alone. A negative row or a failed read
    // (a result other than 0) counts as not pending.
    const bool pending = change.first >= 0 && bundle.GetInputValue(1, change.first, y) == 0 &&
                         (y.GetAttributes() & ZDataValue::Pending) != 0;
    PushDataInterfaceDataChanged(bundle, change.kind == kGraphEditedKind, pending, change.pointCount);
}

void GraphViewModel::PushDataInterfaceDataChanged(ZData::IDataBundle& bundle, bool modified, bool preRecording,
                                                  int count)
{
    // With no active control each change is sent. While control is active, a change must involve a
    // user-entered column, an edit, a pending value or playback mode to get through.
    const bool wanted = !IsControlActive() || IsUserEnteredGraphInput(bundle, 0) ||
                        IsUserEnteredGraphInput(bundle, 1) || modified || preRecording || GraphPlaybackToolModeActive();
    if (!wanted)
        return;
    PushEvent("DataInterfaceDataChanged",
              FormatEventBody("DataInterfaceID:\"%1\",ModifiedData:%2,PreRecording:%3,Count:%4",
                              {HandlerParams::EuidText(bundle.GetBundleId()), modified ? 1 : 0, preRecording ? 1 : 0,
                               count}));
}

void GraphViewModel::OnInputDataSetDeleted(ZData::IDataBundle& bundle, ZData::ZInputDataSetDeletedEventArgs& args)
{
    // Input 1 is the dependent column; losing the data set of another input is ignored here.
    if (args.inputIndex != 1)
        return;
    const QUuid interfaceId = bundle.GetBundleId();
    for (auto list = m_axisInterfaces.constBegin(); list != m_axisInterfaces.constEnd(); ++list) {
        if (!list->contains(interfaceId))
            continue;
        // Copied before the removal, which can drop the list this iterator points to. For the same
        // reason the method returns right after the push instead of going on with the loop.
        const QUuid axisId = list.key();
        // Also takes the id off the axis's list and drops an empty list.
        RemoveDataInterface(interfaceId);
        PushDataInterfacesDeleted(axisId, {interfaceId});
        return;
    }
    // The page still hears of it, without an axis.
    PushEvent(GraphKeys::DataInterfacesDeleted,
              FormatEventBody("AxisID:\"%1\",DataInterfaces:[]", {HandlerParams::EuidText(QUuid())}));
}

// Widens the four values passed in rather than starting afresh, so repeated calls build up one
// extent. The missing ones are filled in before the early returns, so the caller gets four present
// values even when no row is read.
void GraphViewModel::GetDataInterfaceExtent(ZData::IDataBundle* dataInterface, int first, int last, ZDataValue& xMinimum,
                                            ZDataValue& xMaximum, ZDataValue& yMinimum, ZDataValue& yMaximum)
{
    for (ZDataValue* minimum : {&xMinimum, &yMinimum}) {
        // Starting at the largest value lets the first row read replace it.
        if (!minimum->IsPresent())
            *minimum = ZDataValue(GraphLimits::Largest);
    }
    for (ZDataValue* maximum : {&xMaximum, &yMaximum}) {
        if (!maximum->IsPresent())
            *maximum = ZDataValue(0.0);
    }
    auto* bundle = dynamic_cast<ZData::IDataBundle2D*>(dataInterface);
    if (bundle == nullptr || first < 0 || first > last)
        return;
    // Both ends are included: rows 40 to 60 are 21 points.
    unsigned count = static_cast<unsigned>(last - first) + 1;
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    if (bundle->GetPoints(static_cast<unsigned>(first), count, xs, ys) != 0)
        return;
    // The bundle may hand back fewer points than asked for, or columns of unequal length; the loop
    // stops at the shortest.
    const int read = std::min({static_cast<int>(count), static_cast<int>(xs.size()), static_cast<int>(ys.size())});
    for (int i = 0; i < read; ++i) {
        if (xs[i] < xMinimum)
            xMinimum = xs[i];
        if (xs[i] > xMaximum)
            xMaximum = xs[i];
        if (ys[i] < yMinimum)
            yMinimum = ys[i];
        if (ys[i] > yMaximum)
            yMaximum = ys[i];
    }
}

// Returns a null id when no list holds the interface or when its axis is no longer in m_yAxes. The
// search runs to the end, so with several matches the last one in iteration order is returned.
QUuid GraphViewModel::FindAxisOfDataInterface(const QUuid& interfaceId) const
{
    QUuid found;
    for (auto list = m_axisInterfaces.constBegin(); list != m_axisInterfaces.constEnd(); ++list) {
        if (list->contains(interfaceId) && m_yAxes.contains(list.key()))
            found = list.key();
    }
    return found;
}
