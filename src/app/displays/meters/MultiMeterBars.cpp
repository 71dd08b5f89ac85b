/*
 * Binds the multi-meter's bars to columns and runs, reads their latest values and releases them
 * again. ConnectBarsToData resolves a token for each bar, ConnectBar puts it on the bundle, and
 * the resulting record goes into the reply; ReadBarValues later builds fresh records from the same
 * bundles and may widen the axis. One bar at most is the connected one, held in
 * m_connectedBarIndex, and it carries the data interface while the others are followed through
 * colour handlers on their data sets. Those handlers have to come off before any input changes and
 * go back on afterwards. m_bars can hold more bundles than the m_barCount in use.
 */
#include "app/displays/meters/MultiMeterViewModel.h"

#include "app/displays/meters/MeterBundles.h"
#include "app/displays/meters/MeterKeys.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZUnitsDatabase.h"

#include <cmath>

namespace {

using MultiMeterBarColorDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs&>;

// The bar's record from the data set it reads, or, without one, its
// column's id and nothing else.
void MultiMeterDescribeBar(ZData::IDataBundle1D& bundle, const QUuid& euidWithoutDataSet, MultiMeterBarInfo& info)
{
    ZData::IDataInfo* dataSet = MeterBundles::BoundDataSet(bundle);
    if (dataSet == nullptr) {
        info.measurementEUID = euidWithoutDataSet;
        info.dataSetID = QUuid();
        info.runNumber = 0;
        info.value = 0.0;
        info.valueText.clear();
        ResetColorValue(info.color);
        info.symbolShape = -1;
        return;
    }
    const ZData::IDataMeasurement* measurement = dataSet->GetDataMeasurement();
    info.measurementEUID = measurement != nullptr ? measurement->GetEUID() : MeterBundles::BoundSourceId(bundle);
    info.dataSetID = dataSet->GetDataSetID();
    info.runNumber = dataSet->GetDataGroupNumber();
    ZDataValue last;
    // A result of 0 means a value was delivered. A delivered but invalid value becomes NaN, while
    // no value at all becomes 0.0, so the two cases stay apart in the number.
    if (bundle.GetLastValue(last) == 0)
        info.value = last.IsValid() ? last.ToDouble() : std::nan("");
    else
        info.value = 0.0;
    // Cleared first, so that no text of an earlier bar remains if the call writes nothing.
    info.valueText.clear();
    bundle.GetLastValueText(info.valueText);
    info.color = dataSet->GetSymbolColor();
    const ZDataSymbol* symbol = dataSet->GetSymbol();
    info.symbolShape = symbol != nullptr ? symbol->GetShape() : -1;
}

}  // namespace

// The handlers sit on the data sets, not on the bundles, so removal reaches only the data sets the
// bars read at that moment. The connected bar is passed over in both directions, which makes the
// result depend on m_connectedBarIndex at the time of the call.
void MultiMeterViewModel::FollowBarColors(bool follow)
{
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        if (static_cast<int>(i) == m_connectedBarIndex)
            continue;
        ZData::IDataInfo* dataSet = MeterBundles::BoundDataSet(*m_bars[i]);
        if (dataSet == nullptr)
            continue;
        const MultiMeterBarColorDelegate delegate(this, &ViewModelBase::OnDataSetColorChanged);
        if (follow)
            dataSet->DataSymbolChanged.AddHandler(delegate);
        else
            dataSet->DataSymbolChanged.RemoveHandler(delegate);
    }
}

// Expects units to hold one entry for all bars or at least one for each id, as
// MultiMeterReadBarRequest ensures; the loop indexes it without a check. An empty id list is
// allowed: every bar is then cleared and the connected index in the reply is -1.
void MultiMeterViewModel::ConnectBarsToData(const std::vector<QUuid>& ids, const std::vector<int>& units,
                                            int runNumber, bool initialization, JSONRPCResponse& reply)
{
    const int n = static_cast<int>(ids.size());
    const int firstUnit = units.empty() ? -1 : units.front();
    QUuid runId = MeterBundles::RunIdForRunNumber(runNumber);

    // The connected bar gives up its role when the new list no longer reaches it or has a null id
    // in its place. With bar 2 connected and two ids given, 2 >= 2 detaches it, and the first bar
    // with a non-null token id takes over in ConnectBar.
    if (m_connectedBarIndex >= 0 && (m_connectedBarIndex >= n || ids[static_cast<std::size_t>(m_connectedBarIndex)].isNull())) {
        DetachDataInterface(m_bars[static_cast<std::size_t>(m_connectedBarIndex)]);
        m_connectedBarIndex = -1;
    }
    // Has to happen while the bundles still read their old data sets; after rebinding, the old
    // handlers could no longer be found through the bars.
    FollowBarColors(false);
    while (BundleCount() < n) {
        if (AddBar() == nullptr)
            break;
    }
    // If AddBar fails, the request is served as far as bundles exist: four ids with three bundles
    // give three bars, and the fourth id is dropped.
    m_barCount = std::min(n, BundleCount());

    bool convertAxis = false;
    int oldUnit = -1;
    // The old unit is taken from bar 0 now because the loop below replaces its token. Conversion
    // needs one common unit, an axis id, and two different units of the same group; otherwise the
    // bounds stay as they are.
    if (units.size() == 1 && m_barCount >= 1 && !m_axisId.isNull()) {
        oldUnit = m_bars.front()->GetInputToken(0).GetUnitType();
        convertAxis = oldUnit != firstUnit &&
                      ZUnitsDatabase::GetUnitGroup(oldUnit) == ZUnitsDatabase::GetUnitGroup(firstUnit);
    }

    JsonArray infos;
    int connectedIndex = -1;
    std::string genericName;
    int replyUnit = firstUnit;
    int replyRun = runNumber;
    for (int i = 0; i < m_barCount; ++i) {
        ZData::IDataBundle1D& bundle = *m_bars[static_cast<std::size_t>(i)];
        const int unit = units.size() == 1 ? firstUnit : units[static_cast<std::size_t>(i)];
        // When the run number gave no id, the bar's present data set stands in for it. Once found,
        // here or from the record after binding, the id is kept for all later bars, so they show
        // the same run.
        if (runId.isNull())
            runId = bundle.GetInputToken(0).GetDataSetID();
        ZDataToken token = MeterBundles::DataTokenForRun(ids[static_cast<std::size_t>(i)], runId, unit);
        // Typed rows are shown whatever the run; a column that keeps none
        // stays on the run asked for.
        if (const QUuid typedRows = MeterBundles::UserEnteredDataSetId(token); !typedRows.isNull())
            token = MeterBundles::DataTokenForRun(token.GetEUID(), typedRows, unit);
        MultiMeterBarInfo info;
        ConnectBar(i, token, info);
        infos.emplace_back(info.ToJson());
        if (runId.isNull())
            runId = info.dataSetID;
        // A request for run 0 is answered with the first real run met: bars reporting 0, 5 and 7
        // give 5.
        if (replyRun == 0)
            replyRun = info.runNumber;
        // This index is worked out anew for the reply and is separate from m_connectedBarIndex. A
        // bar with a column id but no data source still sets the reply's unit, and the search goes
        // on to the next bar.
        if (connectedIndex == -1 && !token.GetEUID().isNull()) {
            if (const ZData::IDataSource* source = bundle.GetInputDataSource(0)) {
                connectedIndex = i;
                genericName = source->GetGenericTypeName().toStdString();
            }
            replyUnit = bundle.GetInputToken(0).GetUnitType();
        }
    }
    // Surplus bundles are kept but unbound, ready for a later request with more bars.
    for (std::size_t i = static_cast<std::size_t>(m_barCount); i < m_bars.size(); ++i)
        m_bars[i]->ClearInputSource(0);
    FollowBarColors(true);

    reply.result = JsonObject{{MeterKeys::MultiMeterDataInfoValues, std::move(infos)},
                              {MeterKeys::ConnectedIndex, connectedIndex},
                              {MeterKeys::GenericMeasName, genericName},
                              {JsonKeys::UnitType, replyUnit},
                              {JsonKeys::RunNumber, replyRun}};

    // A bar that was already connected to the same token pushes nothing in ConnectBar, so
    // initialization announces the current column explicitly.
    if (initialization && m_connectedBarIndex >= 0) {
        ZData::IDataBundle1D& connected = *m_bars[static_cast<std::size_t>(m_connectedBarIndex)];
        PushMeasurementChanged(connected, connected.GetInputToken(0).GetEUID());
    }
    if (convertAxis)
        ConvertAxisBounds(oldUnit, firstUnit, !m_axisLocked);
}

// Gives the data interface to the first bar with a column when no bar has it. Such a bar that
// already reads the token gets its push directly, because no input change will follow; any other
// bar is rebound only if its token differs.
void MultiMeterViewModel::ConnectBar(int index, const ZDataToken& token, MultiMeterBarInfo& info)
{
    ZData::IDataBundle1D& bundle = *m_bars[static_cast<std::size_t>(index)];
    const ZDataToken current = bundle.GetInputToken(0);
    if (m_connectedBarIndex == -1 && !token.GetEUID().isNull()) {
        m_connectedBarIndex = index;
        AttachDataInterface(&bundle);
        if (MeterBundles::SameToken(current, token))
            PushMeasurementChanged(bundle, token.GetEUID());
        else
            bundle.SetInputSource(0, token);
    } else if (!MeterBundles::SameToken(current, token)) {
        bundle.SetInputSource(0, token);
    }
    // The record is taken after binding, so it describes the new data set; if there is none, it
    // carries the token's column id.
    MultiMeterDescribeBar(bundle, token.GetEUID(), info);
}

void MultiMeterViewModel::ReadBarValues(bool withStatistics, int statisticType, JSONRPCResponse& reply)
{
    JsonArray values;
    bool axisChanged = false;
    MultiMeterBarInfo info;
    for (int i = 0; i < m_barCount; ++i) {
        // Each bar is read even after one has widened the axis, and the page gets a single push
        // for all of them after the loop.
        if (ReadBarValue(i, withStatistics, statisticType, info))
            axisChanged = true;
        values.emplace_back(info.ToValueJson());
    }
    reply.result = JsonObject{{MeterKeys::MultiMeterDataValues, std::move(values)}};
    if (axisChanged && !m_axisLocked)
        PushAxisBoundsChanged();
}

bool MultiMeterViewModel::ReadBarValue(int index, bool withStatistics, int statisticType, MultiMeterBarInfo& info)
{
    ZData::IDataBundle1D& bundle = *m_bars[static_cast<std::size_t>(index)];
    MultiMeterDescribeBar(bundle, MeterBundles::BoundSourceId(bundle), info);
    info.statisticText.clear();
    // Stops before the axis is touched, since the 0.0 of a bar without data is a placeholder and
    // must not widen the range.
    if (MeterBundles::BoundDataSet(bundle) == nullptr)
        return false;
    const bool widened = WidenAxisTo(info.value);
    if (withStatistics)
        info.statisticText = GetBarStatisticText(index, statisticType);
    return widened;
}

QString MultiMeterViewModel::GetBarStatisticText(int index, int statisticType)
{
    ZData::IDataBundle1D& bundle = *m_bars[static_cast<std::size_t>(index)];
    const ZDataStatsResult statistics = bundle.GetInputStatistics(0);
    // Only the upper end is checked here; HandleReadData has already limited the index to 0 to 8.
    // A shorter list is possible, and then index 8 in a list of eight entries gives an empty text.
    if (statistics.Quantities.isEmpty() || statisticType >= statistics.Quantities.size())
        return QString();
    ZNumberFormatter formatter = MeterBundles::SourceNumberFormatter(bundle);
    return MeterBundles::StatisticEntryText(statistics.Quantities[statisticType], statisticType, formatter);
}

void MultiMeterViewModel::DisconnectAllBars(JSONRPCResponse& reply)
{
    if (m_connectedBarIndex >= 0) {
        ZData::IDataBundle1D& connected = *m_bars[static_cast<std::size_t>(m_connectedBarIndex)];
        DetachDataInterface(&connected);
        // Reset before the colour handlers are removed, so FollowBarColors no longer skips this
        // bar.
        m_connectedBarIndex = -1;
        PushMeasurementChanged(connected, QUuid(), 0);
    }
    FollowBarColors(false);
    JsonArray infos;
    // Runs over all bundles, not just m_barCount, so the reply can hold more records than the last
    // connect request had bars. Each is a default record: no ids, value 0, opaque black, symbol
    // -1.
    for (ZData::IDataBundle1D* bundle : m_bars) {
        bundle->ClearInputSource(0);
        infos.emplace_back(MultiMeterBarInfo().ToJson());
    }
    reply.result = JsonObject{{MeterKeys::MultiMeterDataInfoValues, std::move(infos)},
                              {MeterKeys::ConnectedIndex, -1},
                              {MeterKeys::GenericMeasName, ""},
                              {JsonKeys::UnitType, -1},
                              {JsonKeys::RunNumber, 0}};
}
