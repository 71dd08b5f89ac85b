// The import's graphs, tables and run legends: the page state's
// configurations get new ids and the measurement items of what the
// stand-alone experiment's axes and columns show.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/engine/handler/PageJsonBuilders.h"
#include "app/spectrometry/files/SpectrometryImportNames.h"
#include "app/spectrometry/files/SpectrometryJsonMembers.h"
#include "core/support/XmlAttributes.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/IMeasurement.h"

#include <QtXml/QDomElement>

namespace {

using namespace SpectrometryJsonMembers;
using namespace SpectrometryImportNames;

// The list of names is used only with at least this many entries, which makes the indexes 0 to 4
// in FillMeasurementItem valid.
constexpr int kListedNames = 5;
// Graphs, plot areas and axes each keep their ids or measurement item in a nested object of this
// name.
constexpr char kInternalConfig[] = "InternalConfig";
constexpr char kPlotAreas[] = "PlotAreaConfigList";

QUuid NewId()
{
    return ZExperimentUIDManager::Instance().CreateUID();
}

// A missing attribute counts as 0.0, so an axis scale that lacks one of its limits gets 0 for it.
double PointNumber(const QDomElement& element, const QString& name)
{
    return element.hasAttribute(name) ? ParsePointDecimal(element.attribute(name)) : 0.0;
}

QUuid UuidAttribute(const QDomElement& element, const QString& name)
{
    // Text that is no valid id, or no attribute at all, gives a null QUuid, which
    // FillMeasurementItem refuses as a source.
    return QUuid(element.attribute(name));
}

// Element 0 of the array member as an object; null when there is none.
JsonObject* FirstObjectOf(JsonObject& object, std::string_view name)
{
    JsonArray* array = ArrayMember(object, name);
    // The pointer leads into the array, so the caller's changes reach the page state directly.
    return array != nullptr && !array->empty() && array->front().IsObject() ? &array->front().AsObject() : nullptr;
}

// The "ZPlotArea" of a graph; null without one.
QDomElement PlotAreaOf(const QDomElement& lineGraph)
{
    // Each lookup on a null element gives null again, so one isNull() test by the caller covers
    // both levels.
    return lineGraph.firstChildElement(QStringLiteral("LineGraphPlotAreaElement"))
        .firstChildElement(QStringLiteral("ZPlotArea"));
}

}  // namespace

// Gives the graph its new ids, then fills the x axis, finds the data set and fills the left axis.
// The objects that receive the graph and plot ids are all found before the first write, so an
// incomplete configuration is refused unchanged. A missing plot or render set is no failure: the
// new ids stay and the remaining steps are skipped.
bool SpectrometerController::ImportGraphConfig(int pageType, int tabType, const QDomElement& lineGraph,
                                               JsonObject& pageState, const QStringList& names, ImportedGraphIds& ids,
                                               QUuid& dataSetId)
{
    JsonObject* graph = ObjectMember(pageState, GraphConfigName(pageType, tabType));
    JsonObject* plotArea = graph != nullptr ? FirstObjectOf(*graph, kPlotAreas) : nullptr;
    JsonObject* graphInternal = graph != nullptr ? ObjectMember(*graph, kInternalConfig) : nullptr;
    JsonObject* plotInternal = plotArea != nullptr ? ObjectMember(*plotArea, kInternalConfig) : nullptr;
    if (graphInternal == nullptr || plotInternal == nullptr)
        return false;
    ids[ImportedGraphIds::ViewModel] = NewId();
    ids[ImportedGraphIds::Plot] = NewId();
    // The same text goes into the graph and into its internal configuration, which have to name
    // the same view model. The ids also stay in ids for the rewriting of the main document.
    const std::string viewModelText = HandlerParams::EuidText(ids[ImportedGraphIds::ViewModel]);
    SetStringMember(*graph, "viewModelID", viewModelText);
    SetStringMember(*graphInternal, "viewModelID", viewModelText);
    SetStringMember(*plotInternal, "PlotID", HandlerParams::EuidText(ids[ImportedGraphIds::Plot]));

    const QDomElement plot = PlotAreaOf(lineGraph);
    if (plot.isNull())
        return true;
    // The x axis is input 0 of the bundle. Tab -1 matches no real tab, which keeps the time page's
    // replacement of the item away from this axis, and a quick calculation type of 0 leaves the
    // saved one as it is.
    if (JsonObject* xAxis = ObjectMember(*plotArea, "IndependentAxisConfig"))
        ImportAxisConfig(-1, -1, plot.firstChildElement(QStringLiteral("ZLinearAxis")), 0, 0, *xAxis, names,
                         ids[ImportedGraphIds::XAxis], ids[ImportedGraphIds::XAxisMeasurement]);
    const QDomElement renderSet =
        plot.firstChildElement(QStringLiteral("ZPlotAreaRenderSet")).firstChildElement(QStringLiteral("ZRenderSet"));
    if (renderSet.isNull())
        return true;
    const QDomElement renderer = renderSet.firstChildElement(QStringLiteral("ZRSIndividualRenederer"));
    for (QDomElement input = renderer.firstChildElement(QStringLiteral("BundleInput")); !input.isNull();
         input = input.nextSiblingElement(QStringLiteral("BundleInput"))) {
        // Input 1 is the y side, as for the left axis below. The first such input that has a data
        // set id wins; if there is none, dataSetId keeps the null value the caller gave it.
        if (IntegerAttribute(input, QStringLiteral("BundleIndex")) == 1 &&
            input.hasAttribute(QStringLiteral("BundleDataSetID"))) {
            dataSetId = UuidAttribute(input, QStringLiteral("BundleDataSetID"));
            break;
        }
    }
    // Unlike the x axis, this one gets the real page and tab, because the item shown and its name
    // can depend on them.
    if (JsonObject* leftAxis = FirstObjectOf(*plotArea, "LeftAxisConfigList"))
        ImportAxisConfig(pageType, tabType, renderSet.firstChildElement(QStringLiteral("ZLinearAxis")), 1,
                         IntegerAttribute(renderSet, QStringLiteral("LinearAxisQCType")), *leftAxis, names,
                         ids[ImportedGraphIds::LeftAxis], ids[ImportedGraphIds::LeftAxisMeasurement]);
    return true;
}

// The saved state has no object to fill for the second axis, so one is built here and added to the
// right axes of "graphConfigAT". It uses ids.RightAxis and its measurement, apart from the left
// axis that ImportGraphConfig handled.
bool SpectrometerController::ImportSecondAxisConfig(const QDomElement& lineGraph, JsonObject& pageState,
                                                    const QStringList& names, ImportedGraphIds& ids)
{
    JsonObject* graph = ObjectMember(pageState, "graphConfigAT");
    JsonObject* plotArea = graph != nullptr ? FirstObjectOf(*graph, kPlotAreas) : nullptr;
    JsonArray* rightAxes = plotArea != nullptr ? ArrayMember(*plotArea, "RightAxisConfigList") : nullptr;
    // The first render set belongs to the left axis, so the second one is taken. With only one
    // render set, the chain ends in a null element and nothing is added.
    const QDomElement renderSet = PlotAreaOf(lineGraph)
                                      .firstChildElement(QStringLiteral("ZPlotAreaRenderSet"))
                                      .nextSiblingElement(QStringLiteral("ZPlotAreaRenderSet"))
                                      .firstChildElement(QStringLiteral("ZRenderSet"));
    if (rightAxes == nullptr || renderSet.isNull())
        return false;
    // ImportAxisConfig fills only what exists, so the internal configuration and the empty
    // measurement item must be there before the call. The range 0 to 1 stays in effect if the XML
    // axis has no scale element.
    JsonObject axis{
        {kInternalConfig,
         JsonObject{{"IsLocked", false}, {"AxisName", 2}, {"AppliedQuickCalc", 0}, {"CurrentMeasurementItem", JsonObject()}}},
        {"MinimumViewableValue", 0},
        {"MaximumViewableValue", 1},
    };
    const bool found = ImportAxisConfig(-1, -1, renderSet.firstChildElement(QStringLiteral("ZLinearAxis")), 1,
                                        IntegerAttribute(renderSet, QStringLiteral("LinearAxisQCType")), axis, names,
                                        ids[ImportedGraphIds::RightAxis], ids[ImportedGraphIds::RightAxisMeasurement]);
    // Added even when no matching input was found, with the defaults above. The object is moved,
    // so it must not be read after this line.
    rightAxes->emplace_back(std::move(axis));
    return found;
}

// Fills one axis from the bundle input whose index is wantedIndex, then sets its visible range.
// The two parts are independent: the range is taken over even if no input matched, and the result
// tells only about the input.
bool SpectrometerController::ImportAxisConfig(int pageType, int tabType, const QDomElement& axis, int wantedIndex,
                                              int qcType, JsonObject& axisConfig, const QStringList& names,
                                              QUuid& axisId, QUuid& measId)
{
    if (axis.isNull())
        return false;
    bool matched = false;
    for (QDomElement input = axis.firstChildElement(QStringLiteral("BundleInput")); !input.isNull();
         input = input.nextSiblingElement(QStringLiteral("BundleInput"))) {
        if (IntegerAttribute(input, QStringLiteral("BundleIndex")) != wantedIndex)
            continue;
        JsonObject* internal = ObjectMember(axisConfig, kInternalConfig);
        JsonObject* item = internal != nullptr ? ObjectMember(*internal, "CurrentMeasurementItem") : nullptr;
        // Leaves the loop but not the method, so the scale below is still applied.
        if (item == nullptr)
            break;
        // Set to the measurement the axis really has, even if the item below shows another one.
        // ImportRunLegend later uses this id to find the runs.
        measId = UuidAttribute(input, QStringLiteral("BundleMeasID"));
        axisId = NewId();
        SetStringMember(*internal, "AxisID", HandlerParams::EuidText(axisId));
        // 0 means no quick calculation in the XML and keeps the value already in the
        // configuration.
        if (qcType != 0)
            SetNumberMember(*internal, "AppliedQuickCalc", qcType);
        QUuid itemId = measId;
        // The time page plots the values at the wavelength; anything else
        // there is shown as the concentration versus time.
        if (pageType == Spectrometry::TimePage) {
            // On the absorbance tab both absorbance and transmittance keep their own item; on an
            // excitation tab only the intensity does. With the intensity on the absorbance tab,
            // for example, itemId becomes the concentration versus time.
            const bool ownOfAbsorbanceTab = measId == m_absorbanceId || measId == m_transmittanceId;
            if ((tabType == Spectrometry::AbsorbanceTab && !ownOfAbsorbanceTab) ||
                (Spectrometry::IsExcitationTab(tabType) && measId != m_intensityId))
                itemId = m_concentrationVsTimeId;
        }
        // Only the id written to the item comes from itemId. Names, units and type are still read
        // from measId, and the null data set is right for an axis, which has no run number.
        FillMeasurementItem(pageType, tabType, true, measId, itemId, QUuid(), *item, names);
        matched = true;
        break;
    }
    const QDomElement scale = axis.firstChildElement(QStringLiteral("ZLinearAxisScaleValueController"));
    if (!scale.isNull()) {
        // Both limits are written once the scale element exists, so a missing attribute replaces
        // the saved limit with 0.
        SetNumberMember(axisConfig, "MinimumViewableValue", PointNumber(scale, QStringLiteral("ZLASVCMinimumUnitValue")));
        SetNumberMember(axisConfig, "MaximumViewableValue", PointNumber(scale, QStringLiteral("ZLASVCMaximumUnitValue")));
    }
    return matched;
}

// Describes one data source in the JSON form that axes and table columns share, then adds the
// members of the one or the other. An unknown or null source returns false before anything is
// written, so the item keeps its old content.
bool SpectrometerController::FillMeasurementItem(int pageType, int tabType, bool isAxis, const QUuid& sourceId,
                                                 const QUuid& itemId, const QUuid& dataSetId, JsonObject& item,
                                                 const QStringList& names)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository != nullptr && !sourceId.isNull() ? repository->GetDataSource(sourceId)
                                                                             : nullptr;
    if (source == nullptr)
        return false;
    const quint32 type = source->GetDataSourceType();
    // May be null although the source exists; the run members then fall back to false or 0.
    ZData::IDataMeasurement* measurement = RepositoryMeasurement(sourceId);
    bool enabled = true;
    bool calibratable = false;
    bool hasRuns = measurement != nullptr && measurement->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter) != 0;
    // Sources that are not sensors count as enabled and not calibratable. A sensor is enabled only
    // while its hardware is connected.
    if (type == ZDataSourceType::SensorMeasurement) {
        auto* sensor = dynamic_cast<ZData::ISensorMeasurement*>(source);
        Drosk::IMeasurement* hardware = sensor != nullptr ? sensor->GetHardwareMeasurement() : nullptr;
        enabled = sensor != nullptr && sensor->IsHardwareConnected();
        calibratable = HasCalibrationInEffect(hardware);
    }
    int runNumber = 0;
    // Only columns show a run. The number is that of the data set's group, and stays 0 when the
    // measurement does not have the data set.
    if (!isAxis && type >= ZDataSourceType::SensorMeasurement && measurement != nullptr) {
        if (ZData::IDataInfo* dataSet = measurement->GetDataSet(dataSetId))
            runNumber = dataSet->GetDataGroupNumber();
    }
    const bool independent = IsIndependentSourceType(type);

    int listed = -1;
    // With a shorter list no index is chosen, and the source's own names are used.
    if (names.size() >= kListedNames) {
        if (sourceId == m_absorbanceSpectrumId || sourceId == m_absorbanceId || sourceId == m_unknownAbsorbanceId)
            listed = 1;
        else if (sourceId == m_transmittanceSpectrumId || sourceId == m_transmittanceId ||
                 sourceId == m_unknownTransmittanceId)
            listed = 2;
        else if (sourceId == m_intensitySpectrumId || sourceId == m_intensityId || sourceId == m_unknownIntensityId)
            listed = pageType == Spectrometry::LightPage               ? 0
                     : tabType == Spectrometry::FirstExcitationTab  ? 3
                     : tabType == Spectrometry::SecondExcitationTab ? 4
                                                                     : -1;
    }
    const QString name = listed >= 0 ? names[listed] : QString();
    SetStringMember(item, "measurementEUID", HandlerParams::EuidText(itemId));
    // A listed name replaces both the long and the short name. An empty entry in the list counts
    // as not listed, so the item does not end up without a name.
    SetStringMember(item, "measurementName", (name.isEmpty() ? source->GetLongName() : name).toStdString());
    SetStringMember(item, "shortMeasName", (name.isEmpty() ? source->GetShortName() : name).toStdString());
    SetStringMember(item, "symbolMeasName", source->GetSymbolName().toStdString());
    SetNumberMember(item, "measurementType", type);
    SetStringMember(item, "unitName", source->GetUnitName().toStdString());
    SetNumberMember(item, "unitType", source->GetBaseUnit());
    if (isAxis) {
        SetBoolMember(item, "enabled", enabled);
        SetBoolMember(item, "measurementHasRuns", hasRuns);
        SetNumberMember(item, "defaultUnitId", source->GetDefaultUnit());
        // The variable types are read only from independent sources; the others get 0.
        SetNumberMember(item, "IndependentType", independent ? source->GetIndependentVariableTypes() : 0);
        SetNumberMember(item, "GenericMeasType", source->GetGenericType());
        SetBoolMember(item, "IsCalibratable", calibratable);
    } else {
        SetNumberMember(item, "runNumber", runNumber);
        // A column shows at most one run: group number 3 gives runNumber 3 and runCount 1, and
        // without a run both are 0.
        SetNumberMember(item, "runCount", runNumber != 0 ? 1 : 0);
        if (type == ZDataSourceType::UserEnteredData) {
            // The cast also gives null for a null measurement, so one test covers both cases and
            // the group falls back to 0.
            auto* column = dynamic_cast<ZDataMeasurement*>(measurement);
            SetNumberMember(item, "DataGroup", column != nullptr ? column->GetDataGroup() : 0);
            SetNumberMember(item, "UEDType", source->GetValueType());
        }
    }
    return true;
}

// Fills the first two columns of the table's saved configuration from the bundle inputs.
// Configuration, columns and bundle must all be present, or nothing is changed.
bool SpectrometerController::ImportTableConfig(int pageType, int tabType, const QDomElement& table,
                                               JsonObject& pageState, const QStringList& names)
{
    JsonObject* config = ObjectMember(pageState, TableConfigName(pageType, tabType));
    const QDomElement bundle = table.firstChildElement(QStringLiteral("DataBundle"));
    JsonArray* columns = config != nullptr ? ArrayMember(*config, "columns") : nullptr;
    if (columns == nullptr || bundle.isNull())
        return false;
    // This id goes only into the page state; unlike those of a graph, it is not handed back to the
    // caller.
    SetStringMember(*config, "viewModelID", HandlerParams::EuidText(NewId()));
    bool filled = false;
    for (QDomElement input = bundle.firstChildElement(QStringLiteral("BundleInput")); !input.isNull();
         input = input.nextSiblingElement(QStringLiteral("BundleInput"))) {
        const int index = IntegerAttribute(input, QStringLiteral("BundleIndex"));
        // The negative test must come before the cast, since -1 as std::size_t would be a huge
        // index. An input for a column the configuration lacks is passed over.
        if (index < 0 || index > 1 || static_cast<std::size_t>(index) >= columns->size() ||
            !(*columns)[static_cast<std::size_t>(index)].IsObject())
            continue;
        JsonObject& column = (*columns)[static_cast<std::size_t>(index)].AsObject();
        // The column gets its new id before its source is looked up, so it has one even if the
        // source is unknown.
        SetStringMember(column, "ColumnID", HandlerParams::EuidText(NewId()));
        const QUuid source = UuidAttribute(input, QStringLiteral("BundleMeasID"));
        // Source and item are the same here: the time page's replacement applies to axes only. The
        // data set id supplies the run number.
        filled = FillMeasurementItem(pageType, tabType, false, source, source,
                                     UuidAttribute(input, QStringLiteral("BundleDataSetID")), column, names);
    }
    return filled;
}

// Carries the visibility of the runs into the graph and into runVisibility for ImportGraphTools.
// It needs the left axis measurement in ids, so ImportGraphConfig has to run first. A missing
// legend, measurement or target leaves everything as it is and still counts as success.
bool SpectrometerController::ImportRunLegend(int pageType, int tabType, const QDomElement& page,
                                             const ImportedGraphIds& ids, JsonObject& pageState,
                                             QMap<int, bool>& runVisibility)
{
    const QDomElement legend = page.firstChildElement(QStringLiteral("RunLegend"));
    JsonObject* graph = ObjectMember(pageState, GraphConfigName(pageType, tabType));
    const QDomElement items = legend.firstChildElement(QStringLiteral("RunItems"));
    ZData::IDataMeasurement* measurement = RepositoryMeasurement(ids[ImportedGraphIds::LeftAxisMeasurement]);
    JsonObject* visibilityItems = graph != nullptr ? ObjectMember(*graph, "RunVisibilityItems") : nullptr;
    if (legend.isNull() || items.isNull() || measurement == nullptr || visibilityItems == nullptr)
        return true;
    // Comparison mode makes all listed runs visible: a run with Selected false is still shown when
    // the mode is on. Without the attribute the mode is off.
    bool comparison = false;
    ReadBoolAttribute(legend, QStringLiteral("ComparsionMode"), comparison);
    for (QDomElement item = items.firstChildElement(QStringLiteral("RunItem")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("RunItem"))) {
        bool selected = false;
        ReadBoolAttribute(item, QStringLiteral("Selected"), selected);
        // Looked up in the left axis measurement only. A run whose data set is not found there is
        // skipped and gets no entry.
        ZData::IDataInfo* dataSet = measurement->GetDataSet(UuidAttribute(item, QStringLiteral("DataSetID")));
        if (dataSet == nullptr)
            continue;
        // The group number is the key in both results: run 3 is stored under "3" with RunNumber 3.
        // If two items lead to the same number, the later one wins.
        const int run = dataSet->GetDataGroupNumber();
        const bool visible = selected || comparison;
        (*visibilityItems)[std::to_string(run)] = JsonObject{{"RunNumber", run}, {"Visible", visible}};
        runVisibility[run] = visible;
    }
    return true;
}
