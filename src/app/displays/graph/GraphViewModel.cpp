/*
 * Builds, wires up and tears down a graph's data interfaces, and keeps the axis and plot area
 * records they hang on. Connecting goes from an axis and a column's id through the repository's
 * measurement to the data set of a run, then to a bundle that is reused or newly made. Each new
 * bundle is entered in m_dataInterfaces by its own id and in m_axisInterfaces under its axis, and
 * the two maps have to change together. Input 1 of a bundle carries the Y column and input 0 the X
 * values. The event handlers attached on connecting are taken off again in RemoveDataInterface
 * before the bundle goes back to the repository.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/displays/graph/GraphKeys.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/support/ColorValue.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/recovery/ZBundleRecoveryEventArgs.h"
#include "data/values/ZAdapterSettings.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZPhysicalQuantity.h"
#include "experiment/ExperimentControlEventArgs.h"
#include "experiment/ZExperimentControl.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cmath>

namespace {

constexpr int kNoColour = -1;

// Data groups of a measurement's data sets.
constexpr int kRunGroup = 1;
// Besides being the group of user-entered columns, this is the second place ConnectToDataInterface
// looks when the first group has no set for the run.
constexpr int kPlainGroup = 2;
constexpr int kPreviewGroup = 10;
// The two cross-run groups are taken from the request as they are, even for a user-entered column,
// while a preview request for such a column still ends in the plain group.
constexpr int kCrossRunAverageGroup = 14;
constexpr int kCrossRunSpreadGroup = 15;

using GraphInterfaceDataChangedDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                                     ZData::ZBundleDataChangedEventArgs&>;
using GraphInterfaceStatisticsDelegate =
    ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&, ZData::ZDataStatsEventArgs&>;
using GraphInterfaceDataSetDeletedDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                                        ZData::ZInputDataSetDeletedEventArgs&>;

QUuid NewGraphId()
{
    return ZExperimentUIDManager::Instance().CreateUID();
}

}  // namespace

double QuantityToFiniteDouble(ZPhysicalQuantity quantity)
{
    if (!quantity.IsPresent() || quantity.IsImaginary() || std::isnan(quantity.GetStoredValue()))
        return 0.0;
    const double value = quantity.GetStoredValue();
    if (std::isinf(value))
        return value > 0 ? GraphLimits::Largest : -GraphLimits::Largest;
    return value;
}

GraphViewModel::GraphViewModel(const QUuid& id, int type) : ViewModelBase(id, type)
{
    InitializeSettings();
}

// The write lock is held for the whole teardown. m_lock is default constructed and so not
// recursive, which means nothing called from here may take it again; RemoveDataInterface itself
// takes no lock for that reason. Virtual calls made here reach this class's versions, because the
// derived part of the object is already gone.
GraphViewModel::~GraphViewModel()
{
    QWriteLocker locked(&m_lock);
    // keys() returns a list of its own, so RemoveDataInterface can take entries out of the map
    // while the loop runs.
    for (const QUuid& interfaceId : m_dataInterfaces.keys())
        RemoveDataInterface(interfaceId);
    // The active run's bundle is held in its own pointer and has its own data handler, so it is
    // unhooked and released separately from the interfaces above.
    if (m_activeRunInterface != nullptr) {
        m_activeRunInterface->DataChanged.RemoveHandler(
            GraphInterfaceDataChangedDelegate(this, &GraphViewModel::OnActiveRunDataChanged));
        ReleaseBundle(m_activeRunInterface);
        m_activeRunInterface = nullptr;
    }
    // RemoveDataInterface has already dropped the fits of the interfaces it removed; this handles
    // those still in the map. The first entry is looked up anew on each pass because removal
    // invalidates its iterator.
    while (!m_curveFits.empty())
        RemoveCurveFit(m_curveFits.begin()->first);
    m_plotAreas.clear();
    m_yAxes.clear();
    m_axisInterfaces.clear();
    m_xAxis = GraphAxis();
}

// Called from the constructor, where a virtual call stops at this class: an override in a derived
// graph does not run at that point.
void GraphViewModel::InitializeSettings()
{
    m_selectionScopeId = NewGraphId();
    m_statisticsEnabled = false;
    // A graph made while a run records would otherwise act as if idle until
    // the next state change: it would push every live change and keep its
    // read positions in manual recording. The base's rule reads the state.
    if (ZExperimentControl* control = ZExperimentControl::ExistingInstance()) {
        // The qualified call goes to the base's bookkeeping alone and bypasses this class's
        // override, which also resets data ranges and notifies the page.
        ExperimentControls::ZExperimentControlEventArgs current;
        ViewModelBase::OnRecordingStateChanged(*control, current);
    }
    m_originLocked = false;
    m_fitIncludesZero = false;
    m_initialScaleToFitDisabled = false;
    m_initializing = false;
    m_activeRunInterface = nullptr;
    m_includePending = true;
    m_scaleLiveData = true;
}

QString GraphViewModel::GetOwnerName()
{
    return QStringLiteral("GraphViewModel");
}

bool GraphViewModel::OwnerOptionA()
{
    return false;
}

bool GraphViewModel::OwnerOptionB(const QUuid&)
{
    return true;
}

// Only the axis ids are written. Column, unit, range and plot area are not, so an axis that is
// loaded again starts with the defaults of GraphAxis.
void GraphViewModel::SaveToXml(QDomElement& element)
{
    QDomDocument document = element.ownerDocument();
    QDomElement list = document.createElement(GraphKeys::YAxisList);
    for (auto axis = m_yAxes.constBegin(); axis != m_yAxes.constEnd(); ++axis) {
        QDomElement item = document.createElement(GraphKeys::YAxisItem);
        item.setAttribute(GraphKeys::AxisID, axis.key().toString(QUuid::WithBraces));
        list.appendChild(item);
    }
    element.appendChild(list);
}

void GraphViewModel::LoadFromXml(const QDomElement& element)
{
    const QDomElement list = element.firstChildElement(GraphKeys::YAxisList);
    if (list.isNull())
        return;
    for (QDomElement item = list.firstChildElement(GraphKeys::YAxisItem); !item.isNull();
         item = item.nextSiblingElement(GraphKeys::YAxisItem)) {
        // An item without an id is skipped, but text that is not a valid UUID parses to a null id,
        // for which AddDependentAxisRecord makes a new one.
        const QString idText = item.attribute(GraphKeys::AxisID);
        if (idText.isEmpty())
            continue;
        AddDependentAxisRecord(QUuid::fromString(idText));
    }
}

// Ids are entered just as given, without the replacement of null ids that AddDependentAxisRecord
// does. Registering an existing axis again resets its record, while its list in m_axisInterfaces
// stays.
void GraphViewModel::RegisterDataInterfaces(const QList<QUuid>& axisIds)
{
    for (const QUuid& axisId : axisIds) {
        GraphAxis axis;
        axis.id = axisId;
        m_yAxes.insert(axisId, axis);
    }
}

QUuid GraphViewModel::AddDependentAxisRecord(const QUuid& axisId)
{
    GraphAxis axis;
    axis.id = axisId.isNull() ? NewGraphId() : axisId;
    m_yAxes.insert(axis.id, axis);
    return axis.id;
}

// Adding an id that is already present puts a default PlotArea in its place, so its offsets and
// pixel sizes return to 0 until they are set again.
int GraphViewModel::AddPlotArea(QUuid& plotAreaId)
{
    if (plotAreaId.isNull())
        plotAreaId = NewGraphId();
    if (m_plotAreas.isEmpty())
        m_xAxis.plotAreaId = plotAreaId;
    m_plotAreas.insert(plotAreaId, PlotArea());
    return 0;
}

int GraphViewModel::RemovePlotArea(const QUuid& plotAreaId)
{
    constexpr int kNullPlotArea = 35;
    constexpr int kPlotAreaInUse = 36;
    if (plotAreaId.isNull())
        return kNullPlotArea;
    // An unknown area counts as already removed and answers 0, the same as a successful removal.
    if (!m_plotAreas.contains(plotAreaId))
        return 0;
    for (const GraphAxis& axis : m_yAxes) {
        if (axis.plotAreaId == plotAreaId)
            return kPlotAreaInUse;
    }
    m_plotAreas.remove(plotAreaId);
    return 0;
}

ZData::IDataMeasurement* GraphViewModel::MeasurementOf(const QUuid& euid) const
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || euid.isNull())
        return nullptr;
    return repository->GetSourceWithDataSets(euid);
}

void GraphViewModel::ConnectToDataInterface(const QUuid& axisId, const QUuid& euid, int runNumber,
                                            unsigned specialRunNumber, int dataGroup, JSONRPCResponse& reply)
{
    constexpr int kNullAxis = 6;
    constexpr int kNoRun = 4;
    constexpr int kUnknownAxis = 18;
    constexpr int kUnknownColumn = 21;
    constexpr int kNoDataSet = 32;
    QWriteLocker locked(&m_lock);
    // The first failing test decides the code: a null axis with run 0 answers 6, and run 0 on an
    // unknown axis answers 4.
    const int error = axisId.isNull() ? kNullAxis : runNumber == 0 ? kNoRun : !m_yAxes.contains(axisId) ? kUnknownAxis : 0;
    if (error != 0) {
        SetConnectError(reply, ConnectToDataInterfaceFunction, error);
        return;
    }
    // operator[] would insert a default axis for a missing key; the contains test above rules that
    // out.
    const GraphAxis& axis = m_yAxes[axisId];
    ZData::IDataMeasurement* measurement = MeasurementOf(euid);
    if (measurement == nullptr) {
        SetConnectError(reply, ConnectToDataInterfaceFunction, kUnknownColumn);
        return;
    }
    // The token is a local copy, switched to the axis's unit so that every interface on one axis
    // is set up in the same unit.
    ZDataToken columnToken = measurement->GetDataToken();
    if (columnToken.GetUnitType() != axis.token.GetUnitType())
        columnToken.SetUnitType(axis.token.GetUnitType());

    // A special run number that is not zero wins over the plain one: with runNumber 3 and
    // specialRunNumber 7, the search below is for 7.
    const int run = specialRunNumber != 0 ? static_cast<int>(specialRunNumber) : runNumber;
    const bool userEntered = IsUserEnteredSourceType(measurement->GetDataSourceType());
    int groupType = kRunGroup;
    if (dataGroup == kCrossRunAverageGroup || dataGroup == kCrossRunSpreadGroup)
        groupType = dataGroup;
    else if (userEntered)
        groupType = kPlainGroup;
    else if (dataGroup == kPreviewGroup)
        groupType = kPreviewGroup;
    // For a sensor column with dataGroup 10 and run 2, group 10 is searched for number 2 and then
    // group 2. A user-entered column starts at group 2 and ends at group 1.
    ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(groupType, run);
    if (dataSet == nullptr)
        dataSet = measurement->FindDataSetByGroup(kPlainGroup, run);
    // Rows typed by the user during a run are kept in that run's data set.
    if (dataSet == nullptr && userEntered)
        dataSet = measurement->FindDataSetByGroup(kRunGroup, run);
    if (dataSet == nullptr && !ConnectWithoutDataSet()) {
        SetConnectError(reply, ConnectToDataInterfaceFunction, kNoDataSet);
        return;
    }

    // These values go into the reply as they stand when a view allows connecting without a data
    // set, or, for the symbol, when the set has none.
    QString colour = ColorToHexString(static_cast<ColorValue>(kNoColour));
    int symbol = -1;
    if (dataSet != nullptr) {
        colour = ColorToHexString(dataSet->GetSymbolColor());
        if (const ZDataSymbol* dataSymbol = dataSet->GetSymbol())
            symbol = dataSymbol->GetShape();
    }

    // Connecting the same run to an axis again answers the existing interface's id, so no second
    // bundle is made and no handler is attached twice.
    ZData::IDataBundle* bundle = FindDataInterfaceForRun(axisId, run);
    if (bundle == nullptr) {
        bundle = CreateDataInterfaceBundle();
        if (bundle == nullptr) {
            qWarning("GraphViewModel::ConnectToDataInterface: the repository made no bundle");
            SetConnectError(reply, ConnectToDataInterfaceFunction, kNoDataSet);
            return;
        }
        ConfigureDataInterfaceBundle(*bundle);
        // The data set's own token names the source more exactly than the column's, but it brings
        // its own unit, so the axis unit is applied again.
        ZDataToken dependentToken = columnToken;
        if (dataSet != nullptr) {
            dependentToken = dataSet->GetDataToken();
            dependentToken.SetUnitType(columnToken.GetUnitType());
        }
        bundle->SetInputSource(1, dependentToken);
        // This has to follow the setting of input 1, because BindIndependentInput reads that
        // input's source type to choose what input 0 gets.
        BindIndependentInput(*bundle);
        const QUuid interfaceId = bundle->GetBundleId();
        m_dataInterfaces.insert(interfaceId, bundle);
        m_axisInterfaces[axisId].append(interfaceId);
        // Neither -1 nor 0 requests a quick calculation, so the input then keeps its adapter
        // settings.
        if (axis.appliedQC > 0)
            bundle->SetInputAdapterSettings(1, ZAdapterSettings::MakeQuickCalcRequest(axis.appliedQC));
        // Handlers are removed later through newly built delegates, so the object and method given
        // here must match those in RemoveDataInterface.
        bundle->Statistics.AddHandler(GraphInterfaceStatisticsDelegate(this, &GraphViewModel::OnStatisticsComplete));
        bundle->InputDataSetDeleted.AddHandler(
            GraphInterfaceDataSetDeletedDelegate(this, &GraphViewModel::OnInputDataSetDeleted));
    }
    reply.result = JsonObject{
        {JsonKeys::DataInterfaceID, HandlerParams::EuidText(bundle->GetBundleId())},
        {JsonKeys::DataColor, colour.toStdString()},
        {JsonKeys::DataSymbol, symbol},
    };
}

// The master index replaces the X column only when the view pairs this way, input 1 is
// user-entered and the X axis shows time. In every other case, or without a repository, input 0
// takes the X axis's token.
void GraphViewModel::BindIndependentInput(ZData::IDataBundle& bundle)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const bool userEnteredOnTime = PairUserEnteredWithTime() &&
                                   IsUserEnteredSourceType(bundle.GetInputToken(1).GetDataSourceType()) &&
                                   IsTimeSourceType(m_xAxis.token.GetDataSourceType());
    if (userEnteredOnTime && repository != nullptr)
        bundle.SetInputSource(0, repository->GetMasterIndexToken());
    else
        bundle.SetInputSource(0, m_xAxis.token);
}

ZData::IDataBundle* GraphViewModel::CreateDataInterfaceBundle()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository == nullptr ? nullptr : repository->CreateBundle2D(this);
}

// All interfaces of the graph get the same selection scope id.
void GraphViewModel::ConfigureDataInterfaceBundle(ZData::IDataBundle& bundle)
{
    FollowDataInterface(bundle);
    bundle.SetSelectionScope(m_selectionScopeId);
}

void GraphViewModel::FollowDataInterface(ZData::IDataBundle& bundle)
{
    bundle.SetAllInputsTracking(true);
    bundle.DataChanged.AddHandler(GraphInterfaceDataChangedDelegate(this, &GraphViewModel::OnDataInterfaceDataChanged));
}

bool GraphViewModel::PairUserEnteredWithTime() const
{
    return true;
}

bool GraphViewModel::ConnectWithoutDataSet() const
{
    return false;
}

// The match is made on the data set that input 1 really reads, not on the run once asked for.
// Interfaces without an upstream or a data set are passed over, and an unknown axis yields an
// empty list and so null.
ZData::IDataBundle* GraphViewModel::FindDataInterfaceForRun(const QUuid& axisId, int runNumber)
{
    for (const QUuid& interfaceId : m_axisInterfaces.value(axisId)) {
        ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
        if (bundle == nullptr)
            continue;
        ZData::IDataRead* upstream = bundle->GetInputUpstream(1);
        ZData::IDataInfo* dataSet = upstream == nullptr ? nullptr : upstream->GetDataInfo();
        if (dataSet == nullptr)
            continue;
        // A column typed outside runs is connected to a set of its own group
        // by the set's number, so that set counts as its run here.
        const int group = dataSet->GetDataGroupType();
        if ((group == kRunGroup || group == kPlainGroup || group == kCrossRunAverageGroup ||
             group == kCrossRunSpreadGroup) &&
            dataSet->GetDataGroupNumber() == runNumber)
            return bundle;
    }
    return nullptr;
}

ZData::IDataBundle2D* GraphViewModel::GetDataInterface(const QUuid& interfaceId)
{
    return dynamic_cast<ZData::IDataBundle2D*>(m_dataInterfaces.value(interfaceId));
}

ZData::IDataBundle2D* GraphViewModel::GetDataInterfaceById(QUuid interfaceId)
{
    return GetDataInterface(interfaceId);
}

// Any read error, such as on a bundle without a first point, gives a default ZDataValue in place
// of the error code.
ZDataValue GraphViewModel::GetFirstDependentValue(ZData::IDataBundle2D& bundle)
{
    ZDataValue x;
    ZDataValue y;
    if (bundle.GetPoint(0, x, y) != 0)
        return ZDataValue();
    return y;
}

// The entry leaves the map first, so later lookups by this id find nothing. The bundle must stay
// alive until the last step, since handlers, selection and fit are all cleared while it still
// exists.
void GraphViewModel::RemoveDataInterface(const QUuid& interfaceId)
{
    ZData::IDataBundle* bundle = m_dataInterfaces.take(interfaceId);
    if (bundle == nullptr) {
        m_dataInterfaces.remove(interfaceId);
        return;
    }
    bundle->Statistics.RemoveHandler(GraphInterfaceStatisticsDelegate(this, &GraphViewModel::OnStatisticsComplete));
    bundle->DataChanged.RemoveHandler(GraphInterfaceDataChangedDelegate(this, &GraphViewModel::OnDataInterfaceDataChanged));
    bundle->InputDataSetDeleted.RemoveHandler(
        GraphInterfaceDataSetDeletedDelegate(this, &GraphViewModel::OnInputDataSetDeleted));
    m_statisticsFlags.remove(interfaceId);
    // erase returns the following entry, so the iterator moves on only when nothing was erased. An
    // axis whose last interface goes loses its list here but keeps its record in m_yAxes.
    for (auto list = m_axisInterfaces.begin(); list != m_axisInterfaces.end();) {
        list->removeAll(interfaceId);
        list = list->isEmpty() ? m_axisInterfaces.erase(list) : std::next(list);
    }
    DetachDataInterface(bundle);
    if (auto* points = dynamic_cast<ZData::IDataBundle2D*>(bundle))
        RemoveSelection(*points);
    RemoveCurveFit(interfaceId);
    ReleaseBundle(bundle);
}

void GraphViewModel::ReleaseBundle(ZData::IDataBundle* bundle)
{
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->DeleteBundle(bundle);
}

// A column on the X axis and on two Y axes counts 3.
int GraphViewModel::IsColumnOnAnyAxis(const QUuid& euid) const
{
    int count = m_xAxis.token.GetEUID() == euid ? 1 : 0;
    for (const GraphAxis& axis : m_yAxes)
        count += axis.token.GetEUID() == euid ? 1 : 0;
    return count;
}

// Entries are appended in pairs, so the same position in both arrays describes one data set. An
// unknown column leaves both arrays as they were.
void GraphViewModel::ListColumnRuns(const QUuid& euid, JsonArray& runs, JsonArray& groups)
{
    ZData::IDataMeasurement* measurement = MeasurementOf(euid);
    if (measurement == nullptr)
        return;
    QList<ZData::IDataInfo*> dataSets;
    measurement->GetDataSetsOfGroupType(dataSets, kRunGroup);
    for (ZData::IDataInfo* dataSet : dataSets) {
        groups.emplace_back(static_cast<double>(dataSet->GetDataGroupType()));
        runs.emplace_back(static_cast<double>(dataSet->GetDataGroupNumber()));
    }
}
