/*
 * Answers page requests about the data behind the graph: run lists, formatted differences,
 * smoothing, error bars and the connection to the active run. Most of them look up an interface or
 * column by id, act on it and write the reply at once. The active run is the exception, because it
 * keeps state: one bundle, created on first need and pointed at new sources when another run is
 * chosen. Its change handler is attached and detached here, and that decides whether the page
 * hears of the run's data.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/values/ZAdapterSettings.h"

namespace {

using GraphActiveRunChangedDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                                 ZData::ZBundleDataChangedEventArgs&>;

constexpr int kGraphSmoothingAdapter = 1010;
// The one error bar type that also needs the measurement to know which runs to include.
constexpr int kGraphCrossRunSpreadBars = 3;

// The token of the run's data set (group 1, else 2) in the column's unit,
// or the column itself; none for an unknown column.
std::optional<ZDataToken> GraphActiveRunToken(ZData::IDataMeasurement* measurement, int runNumber, bool columnWhenNoRun)
{
    // No value tells ConnectActiveRun to give up. The default token returned further down is
    // different: it stands for a known column without data for the run, and the connection goes on
    // with it.
    if (measurement == nullptr)
        return std::nullopt;
    const ZDataToken columnToken = measurement->GetDataToken();
    ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(1, runNumber);
    if (dataSet == nullptr)
        dataSet = measurement->FindDataSetByGroup(2, runNumber);
    // The dependent column asks for its own token as a fallback, while the independent one settles
    // for a default token.
    if (dataSet == nullptr)
        return columnWhenNoRun ? columnToken : ZDataToken();
    ZDataToken token = dataSet->GetDataToken();
    token.SetUnitType(columnToken.GetUnitType());
    return token;
}

}  // namespace

// The runs are those of the column whose token the axis carries; an unknown axis is answered with
// an error.
void GraphViewModel::GetAxisRunList(const QUuid& axisId, JSONRPCResponse& reply)
{
    constexpr int kUnknownAxis = 18;
    const auto axis = m_yAxes.constFind(axisId);
    if (axis == m_yAxes.constEnd()) {
        SetConnectError(reply, GetRunListsFunction, kUnknownAxis);
        return;
    }
    JsonArray runs;
    JsonArray groups;
    ListColumnRuns(axis->token.GetEUID(), runs, groups);
    reply.result = JsonObject{{JsonKeys::RunList, std::move(runs)}, {JsonKeys::RunDataGroupList, std::move(groups)}};
}

void GraphViewModel::FormatDeltaValues(const QUuid& interfaceId, double deltaX, double deltaY, JSONRPCResponse& reply)
{
    ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
    if (bundle == nullptr) {
        reply.result = JsonObject{};
        return;
    }
    ZNumberFormatter xFormatter = bundle->GetInputNumberFormatter(0);
    // Set on a local formatter and for X alone, so a difference along a time column is written as
    // a duration. Y keeps the format of its column.
    xFormatter.SetElapsedTime(true);
    ZNumberFormatter yFormatter = bundle->GetInputNumberFormatter(1);
    reply.result = JsonObject{{JsonKeys::DeltaValueX, HandlerParams::Utf8(xFormatter.Format(deltaX))},
                              {JsonKeys::DeltaValueY, HandlerParams::Utf8(yFormatter.Format(deltaY))}};
}

// Acts on the dependent input. Fewer than two points cannot be averaged, so 0 or 1 removes the
// smoothing adapter, while 5 requests smoothing over 5 points. An unknown interface is ignored.
void GraphViewModel::SetSmoothing(const QUuid& interfaceId, int points)
{
    ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
    if (bundle == nullptr)
        return;
    bundle->SetInputAdapterSettings(1, points < 2 ? ZAdapterSettings::MakeRemoveRequest(kGraphSmoothingAdapter)
                                                  : ZAdapterSettings::MakeSmoothingRequest(points));
}

void GraphViewModel::SetErrorBarOptions(const QUuid& euid, const ErrorBarOptions& options)
{
    // Stored for each type, even when no measurement has this id.
    m_errorBars[euid] = options;
    if (options.errorBarType != kGraphCrossRunSpreadBars)
        return;
    if (ZData::IDataMeasurement* measurement = MeasurementOf(euid))
        measurement->SetCrossRunGroups(options.errorBarRunsToInclude);
}

// Has three outcomes: it detaches from the run already shown, connects the bundle to the requested
// run, or returns without filling the reply when a column is unknown or no bundle can be created.
void GraphViewModel::ConnectActiveRun(bool showUnknown, const QUuid& euid, int runNumber, const QUuid& independentEuid,
                                      int independentRunNumber, JSONRPCResponse& reply)
{
    m_includePending = !showUnknown;
    // Stays -1 when there is no bundle, no upstream or no data set.
    int shown = -1;
    if (m_activeRunInterface != nullptr) {
        ZData::IDataRead* upstream = m_activeRunInterface->GetInputUpstream(1);
        if (ZData::IDataInfo* dataSet = upstream == nullptr ? nullptr : upstream->GetDataInfo())
            shown = dataSet->GetDataGroupNumber();
    }
    // Run number -1 also matches when nothing is connected. The bundle may then be null, hence the
    // check inside, and the reply carries a null id.
    if (!showUnknown && runNumber == shown) {
        // The run shown already: the page stops hearing of its changes.
        QUuid shownId;
        if (m_activeRunInterface != nullptr) {
            // Just the handler goes. The bundle and its sources stay, ready for a later connect.
            m_activeRunInterface->DataChanged.RemoveHandler(
                GraphActiveRunChangedDelegate(this, &GraphViewModel::OnActiveRunDataChanged));
            shownId = m_activeRunInterface->GetBundleId();
        }
        reply.result = JsonObject{{JsonKeys::DataInterfaceID, HandlerParams::EuidText(shownId)}};
        return;
    }
    const std::optional<ZDataToken> dependent = GraphActiveRunToken(MeasurementOf(euid), runNumber, true);
    const std::optional<ZDataToken> independent = GraphActiveRunToken(MeasurementOf(independentEuid), independentRunNumber,
                                                                 false);
    if (!dependent || !independent)
        return;
    // Created once and then reused, so the page sees the same interface id when it switches runs.
    if (m_activeRunInterface == nullptr)
        m_activeRunInterface = CreateDataInterfaceBundle();
    if (m_activeRunInterface == nullptr)
        return;
    m_activeRunInterface->SetAllInputsTracking(true);
    m_activeRunInterface->SetSelectionScope(m_selectionScopeId);
    m_activeRunInterface->DataChanged.AddHandler(
        GraphActiveRunChangedDelegate(this, &GraphViewModel::OnActiveRunDataChanged));
    // The handler is already attached at this point, so a change raised while the sources are
    // being set reaches OnActiveRunDataChanged.
    m_activeRunInterface->SetInputSource(1, *dependent);
    m_activeRunInterface->SetInputSource(0, *independent);
    reply.result = JsonObject{{JsonKeys::DataInterfaceID, HandlerParams::EuidText(m_activeRunInterface->GetBundleId())}};
}
