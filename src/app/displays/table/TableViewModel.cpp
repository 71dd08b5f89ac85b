/*
 * Ties the table to one bundle for its lifetime and turns the bundle's events into pushes to the
 * page. The constructor gets the bundle from the repository, with this object as owner, and
 * attaches the handlers; the destructor detaches them before the bundle is deleted. Handlers that
 * concern a single input translate its index into a column number through m_columns, since inputs
 * and columns are numbered separately. Only the data-changed handler comes and goes with the
 * recording state.
 */
#include "app/displays/table/TableViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/sources/IDataSource.h"
#include "data/repository/IRepository.h"
#include "experiment/ExperimentControlEventArgs.h"

namespace {

constexpr int kTableAlignmentMode = 2;
constexpr int kTableLengthMode = 2;
constexpr int kIdleState = 0;

using TableStatisticsDelegate = ZTwoArgDelegate<TableViewModel, TableViewModel, ZData::IDataBundle&,
                                                ZData::ZDataStatsEventArgs&>;
using TableDataChangedDelegate = ZTwoArgDelegate<TableViewModel, TableViewModel, ZData::IDataBundle&,
                                                 ZData::ZBundleDataChangedEventArgs&>;
using TableDataSetChangedDelegate = ZTwoArgDelegate<TableViewModel, TableViewModel, ZData::IDataBundle&,
                                                    ZData::ZInputDataSetChangedEventArgs&>;
using TableNumberFormatDelegate = ZTwoArgDelegate<TableViewModel, TableViewModel, ZData::IDataBundle&,
                                                  ZData::ZInputNumberFormatterChangedEventArgs&>;
using TableDataSetColorDelegate =
    ZTwoArgDelegate<ViewModelBase, ViewModelBase, ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs&>;

// Passing through unsigned keeps column 3 as 3 but turns -1 into 4294967295, unlike the plain
// signed cast in the other column pushes.
long long TableColumnNumber(int column)
{
    return static_cast<long long>(static_cast<unsigned>(column));
}

}  // namespace

TableViewModel::TableViewModel(const QUuid& id) : ViewModelBase(id, kType)
{
    SetSaveable(false);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository != nullptr)
        m_bundle = repository->CreateBundlenD(this);
    // Without a repository or a bundle the object still exists, but with m_bundle null and no
    // handlers attached. Methods that can be called in that state have to test the pointer.
    if (m_bundle == nullptr)
        return;
    m_bundle->SetAlignmentMode(kTableAlignmentMode);
    m_bundle->SetCommonLengthMode(kTableLengthMode);
    m_bundle->Statistics.AddHandler(TableStatisticsDelegate(this, &TableViewModel::OnStatisticsComplete));
    SubscribeDataChanges();
    m_bundle->InputDataSetChanged.AddHandler(
        TableDataSetChangedDelegate(this, &TableViewModel::OnInputDataSetChanged));
    m_bundle->InputNumberFormatChanged.AddHandler(
        TableNumberFormatDelegate(this, &TableViewModel::OnInputNumFormatChanged));
}

TableViewModel::~TableViewModel()
{
    if (m_bundle == nullptr)
        return;
    // Handlers go before the bundle does, so that it holds no delegate to a half-destroyed object.
    // Each removal names the same object and method as its AddHandler call; a handler added to the
    // constructor needs its counterpart here.
    m_bundle->Statistics.RemoveHandler(TableStatisticsDelegate(this, &TableViewModel::OnStatisticsComplete));
    UnsubscribeDataChanges();
    m_bundle->InputDataSetChanged.RemoveHandler(
        TableDataSetChangedDelegate(this, &TableViewModel::OnInputDataSetChanged));
    m_bundle->InputNumberFormatChanged.RemoveHandler(
        TableNumberFormatDelegate(this, &TableViewModel::OnInputNumFormatChanged));
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->DeleteBundle(m_bundle);
    m_bundle = nullptr;
}

// Shared by the constructor and the return to idle; it expects a bundle, which both callers have
// tested.
void TableViewModel::SubscribeDataChanges()
{
    m_bundle->DataChanged.AddHandler(TableDataChangedDelegate(this, &TableViewModel::OnTableBundleDataChanged));
}

void TableViewModel::UnsubscribeDataChanges()
{
    m_bundle->DataChanged.RemoveHandler(TableDataChangedDelegate(this, &TableViewModel::OnTableBundleDataChanged));
}

void TableViewModel::OnRecordingStateChanged(ExperimentControls::IExperimentControl&,
                                             ExperimentControls::ZExperimentControlEventArgs& args)
{
    if (m_bundle == nullptr)
        return;
    // Every state other than idle drops the subscription, so data arriving during a recording
    // causes no push from here. The other bundle handlers stay attached throughout.
    if (args.newState == kIdleState)
        SubscribeDataChanges();
    else
        UnsubscribeDataChanges();
}

void TableViewModel::OnTableBundleDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&)
{
    PushEvent("TableBundleDataChanged", "");
}

// Moves the colour subscription from the old data set to the new one, then reports the column with
// its run number, or 0 when the input has lost its data set.
void TableViewModel::OnInputDataSetChanged(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
{
    if (args.newDataSet != nullptr)
        args.newDataSet->DataSymbolChanged.AddHandler(
            TableDataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    // When old and new are the same object the removal is skipped, as it would take off the
    // handler just added.
    if (args.oldDataSet != nullptr && args.oldDataSet != args.newDataSet)
        args.oldDataSet->DataSymbolChanged.RemoveHandler(
            TableDataSetColorDelegate(this, &ViewModelBase::OnDataSetColorChanged));
    const long long run =
        args.newDataSet != nullptr ? static_cast<long long>(static_cast<quint32>(args.newDataSet->GetDataGroupNumber()))
                                   : 0;
    PushEvent("InputDataSetChanged",
              FormatEventBody("ColumnIndex:%1,RunNumber:%2",
                              {static_cast<long long>(m_columns.ColumnOfInput(args.inputIndex)), run}));
}

void TableViewModel::OnInputNumFormatChanged(ZData::IDataBundle&, ZData::ZInputNumberFormatterChangedEventArgs& args)
{
    PushEvent("InputNumFormatChanged",
              FormatEventBody("ColumnIndex:%1", {TableColumnNumber(m_columns.ColumnOfInput(args.bundleIndex))}));
}

void TableViewModel::OnUserEnteredDataTypeChanged(ZData::IUserEnteredDataMeasurement& measurement,
                                                  ZData::ZDataTypeChangedEventArgs& args)
{
    // The measurement's id is read through its IDataSource side, reached by a cast across the
    // class hierarchy. If the object has no such side, the null id is sent.
    const auto* source = dynamic_cast<const ZData::IDataSource*>(&measurement);
    PushEvent("UEDDataTypeChanged",
              FormatEventBody("MeasurementEUID:'%1',measurementDataType:%2",
                              {HandlerParams::EuidText(source != nullptr ? source->GetEUID() : QUuid()),
                               static_cast<long long>(args.newType)}));
}

void TableViewModel::OnStatisticsComplete(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args)
{
    // A result in state 0 is dropped without a push, so the page keeps what it last received.
    if (args.result.State == 0)
        return;
    ZNumberFormatter formatter = bundle.GetInputNumberFormatter(args.inputIndex);
    const QList<ZPhysicalQuantity>& values = args.result.Quantities;
    // Values are formatted with the input's own formatter, and missing ones become empty strings:
    // with three quantities, slots 3 and 4 are sent as ''. The body therefore has five entries
    // however short the list is.
    const auto text = [&](int i) { return i < values.size() ? formatter.Format(values[i].ToDouble()) : QString(); };
    const std::string stats = FormatEventBody("DataExists:true,0:'%1',1:'%2',2:'%3',3:'%4',4:'%5'",
                                              {text(0), text(1), text(2), text(3), text(4)});
    // The inner body is already formatted script, so it goes in as a ScriptFragment and not as a
    // text argument; it becomes the nested object between the braces.
    PushEvent("TableStatisticsComplete",
              FormatEventBody("ColumnIndex:%1,ColumnDataStats:{%2}",
                              {static_cast<long long>(m_columns.ColumnOfInput(args.inputIndex)),
                               ScriptFragment{stats}}));
}
