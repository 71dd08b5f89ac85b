/*
 * Builds a tree of summary entries from a tree of requests, using the repository's data sources,
 * sensors and parameters. ConstructDataSummary clears the result and starts
 * ConstructDataSummaryGroup, which works through the requests of one level and recurses with the
 * new entry and its request, so entries nest as the definition does. Helpers for particular kinds
 * add their own entries and return to the recursion, mostly through AddSourceEntry. What a
 * data-source request lists depends on the kind of the entry it sits under. The filters travel
 * down unchanged, except that a hidden-sources request switches the mode to 1.
 */
#include "data/repository/ZDataRepository.h"

#include <QtCore/QDebug>

#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/video/IVideoAnalysisMeasurement.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ISummaryHardware.h"
#include "data/repository/ISummaryItemCollection.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZUnitsDatabase.h"

#include <memory>

// The arguments every step of one walk shares.
struct SummaryWalk {
    // Mode 0 keeps visible sources, and 2 or more ignores visibility. Mode 1 depends on which of
    // the two tests below is used. From 3 on, sources marked hidden pass as well.
    int mode;
    int dataGroupType;
    // A value of -1 here or in unit means no restriction.
    int genericType;
    int unit;
    QList<int> excludedGenericTypes;

    bool Excludes(const ZDataSource* source) const { return excludedGenericTypes.contains(source->GetGenericType()); }
    // The mode of the data-source requests.
    bool PassesMode(const ZDataSource* source) const
    {
        // Being invisible and being hidden are separate flags. A source that is both invisible and
        // hidden fails in modes 0, 1 and 2 and passes in mode 3, while one that is merely
        // invisible already passes in modes 1 and 2.
        if (source->IsDeleted() || (mode < 3 && source->IsHidden()))
            return false;
        return mode == 0 ? source->IsVisible() : mode == 1 ? !source->IsVisible() : true;
    }
    // The mode as the group builders read it: 1 like 2.
    bool PassesBuilderMode(const ZDataSource* source) const
    {
        // In mode 1 visible and invisible sources both pass here, whereas PassesMode accepts only
        // the invisible ones.
        if (source->IsDeleted() || (mode == 0 && !source->IsVisible()))
            return false;
        return mode > 2 || !source->IsHidden();
    }
};

namespace {

// The same numbers label requests in the definition and entries in the summary. The values from 14
// to 29 are also tested as a range, so a new header kind has to lie inside it, and a kind that is
// not a header has to be handled before that range test.
enum SummaryKind : int {
    RootKind = 1,
    SensorKind = 2,
    FreeSensorKind = 3,
    SpecialSensorKind = 4,
    HardwareItemKind = 5,
    AnalysisObjectKind = 6,
    CalculationsKind = 7,
    ImmediateCalculationsKind = 8,
    ConstantsKind = 9,
    SingleValueCalculationsKind = 10,
    DataSourceKind = 11,
    DataSetKind = 12,
    ParameterKind = 13,
    IndexHeaderKind = 14,
    ClockHeaderKind = 15,
    FrequencyHeaderKind = 16,
    UserEnteredHeaderKind = 17,
    CalculationsHeaderKind = 18,
    CalculatedColumnsHeaderKind = 19,
    ConstantsHeaderKind = 20,
    VideoHeaderKind = 21,
    SnapshotVideoHeaderKind = 22,
    VideoAnalysisKind = 23,
    HistogramHeaderKind = 24,
    TrialParameterHeaderKind = 25,
    TrialParameterGroupKind = 26,
    RunParameterHeaderKind = 27,
    RunParameterGroupKind = 28,
    SenseAndControlHeaderKind = 29,
    HiddenSourcesKind = 30,
};

constexpr int CustomUnit = 0x8000;
constexpr int RunParameterGroup = 1;
constexpr int TrialParameterGroup = 2048;
// This attribute bit decides where a parameter appears: with it, as a column under the parameter
// header; without it, as an entry of the parameter group. Attributes of 5 contain the bit,
// attributes of 4 do not.
constexpr int ListedByHeaderBit = 0x1;
// Sensors no summary lists, and the one kind 4 stands for.
constexpr int UnlistedSensorIds[] = {221, 1129, 266, 2055};
constexpr int SpecialSensorId = 33002;

bool IsUnlistedSensor(int id)
{
    for (int unlisted : UnlistedSensorIds)
        if (id == unlisted)
            return true;
    return false;
}

bool SourceMatchesSummaryFilter(const ZDataSummary* entry, const ZDataSource* source, int genericType, int unit)
{
    // Without a type restriction even a null source matches, and the unit is not looked at.
    if (genericType == -1)
        return true;
    if (source == nullptr || source->GetGenericType() != genericType)
        return false;
    if (unit == -1 || ZUnitsDatabase::AreUnitsInSameGroup(source->GetBaseUnit(), unit))
        return true;
    // Custom units share one code, so the code cannot tell them apart and the unit's name is
    // compared with the entry's name instead. With type 0 and unit 0x8000, a source whose unit is
    // called "widgets" matches under an entry named "widgets".
    if (genericType == 0 && unit == CustomUnit && source->GetBaseUnit() == CustomUnit)
        return source->GetUnitName() == entry->GetName();
    return false;
}

// Whether an immediate calculation's formula reads other data.
bool DependsOnData(const ZDataSource* source)
{
    const auto* calculation = dynamic_cast<const ZImmediateCalculation*>(source);
    // Sources of other classes and calculations without an expression count as independent. This
    // answer divides immediate calculations between the calculations group, which takes the
    // dependent ones, and the immediate-calculations group, which takes the rest.
    const ZCalculationSupport::ICalculationExpression* expression =
        calculation != nullptr ? calculation->GetExpression() : nullptr;
    return expression != nullptr && expression->HasDependencies();
}

// The camera a video or picture column records from, as a kind-5 item.
const void* CameraOfVideoSource(ZDataSource* source)
{
    const quint32 type = source->GetDataSourceType();
    if (type != ZDataSourceType::Video && type != ZDataSourceType::VideoSnapshot)
        return nullptr;
    // The interface is fetched only after the type test, and null comes back for everything that
    // is not a video or picture column. Callers must rule out a null camera before comparing, or
    // unrelated columns would seem to match.
    const auto* video = dynamic_cast<const ZData::IVideoDataSource*>(source->GetDataSourceInterface());
    return video != nullptr ? video->GetVideoSensor() : nullptr;
}

const ZData::IVideoAnalysisMeasurement* AsVideoAnalysis(ZDataSource* source)
{
    if (source->GetDataSourceType() != ZDataSourceType::VideoAnalysis)
        return nullptr;
    // Both accessors below depend on this cast and return null when it fails, so they can be
    // called on a source of another type.
    return dynamic_cast<const ZData::IVideoAnalysisMeasurement*>(source->GetDataSourceInterface());
}

// The first reference of a video-analysis column: its camera.
const void* CameraOfVideoAnalysis(ZDataSource* source)
{
    const ZData::IVideoAnalysisMeasurement* analysis = AsVideoAnalysis(source);
    return analysis != nullptr ? analysis->GetVideoSensor() : nullptr;
}

// The second reference of a video-analysis column: the analysed object.
void* AnalysisObjectOf(ZDataSource* source)
{
    const ZData::IVideoAnalysisMeasurement* analysis = AsVideoAnalysis(source);
    return analysis != nullptr ? analysis->GetCallerContext() : nullptr;
}

// A video-analysis column the kind-6 step may list.
bool IsListableVideoAnalysis(const ZDataSource* source, const SummaryWalk& walk)
{
    // Uses the builders' reading of the mode, so in mode 1 visible and invisible columns can both
    // bring their object into the list.
    return source->GetDataSourceType() == ZDataSourceType::VideoAnalysis && walk.PassesBuilderMode(source) &&
           !walk.Excludes(source);
}

Drosk::ISensor* HardwareSensorOf(ZDataSource* source)
{
    if (source->GetDataSourceType() != ZDataSourceType::SensorMeasurement)
        return nullptr;
    const auto* sensorColumn = dynamic_cast<const ZData::ISensorMeasurement*>(source->GetDataSourceInterface());
    // The result serves as an identity: callers compare the pointer with the sensor stored in an
    // entry. Null means that the column is no sensor column or has no sensor attached.
    return sensorColumn != nullptr ? sensorColumn->GetHardwareSensor() : nullptr;
}

bool HasHeaderBit(const QUuid& parameterId)
{
    const ZDataParameterManager* manager = ZDataRepository::GetDataParameterManager();
    int attributes = 0;
    // The manager reports success as 0. With no manager, or after a failed lookup, the bit counts
    // as unset, and the source stays out from under its parameter header.
    return manager != nullptr && manager->GetDataParameterAttributes(parameterId, attributes) == 0 &&
           (attributes & ListedByHeaderBit) != 0;
}

void LogUnexpectedKind(int kind, bool forDataSet)
{
    const QString text = forDataSet
                             ? QStringLiteral("ZDataRepository::ConstructDataSummaryGroup: Unexpected data summary type "
                                              "%1 in data summary for data set.")
                             : QStringLiteral("ZDataRepository::ConstructDataSummaryGroup: Unexpected data summary type "
                                              "%1 in data summary");
    qDebug().noquote() << text.arg(kind);
}

}  // namespace

void ZDataRepository::ConstructDataSummary(ZDataSummary* summary, ZDataSummaryDefinition* definition, int mode,
                                           int dataGroupType, int genericType, int unit,
                                           const QList<int>& excludedGenericTypes)
{
    if (summary == nullptr)
        return;
    // Clearing comes before the definition is examined, so a null definition leaves an empty
    // summary rather than the previous contents.
    summary->Clear();
    ConstructDataSummaryGroup(summary, definition, mode, dataGroupType, genericType, unit, excludedGenericTypes);
}

void ZDataRepository::ConstructDataSummaryGroup(ZDataSummary* entry, const ZDataSummaryDefinition* definition,
                                                int mode, int dataGroupType, int genericType, int unit,
                                                const QList<int>& excludedGenericTypes)
{
    // A definition of kind 0 asks for nothing. The recursion ends by itself at requests without
    // children, where the loop below does not run.
    if (entry == nullptr || definition == nullptr || definition->GetKind() == 0)
        return;
    // The walk bundles the arguments for the helpers; the recursive calls take them singly and
    // build a walk of their own.
    const SummaryWalk walk{mode, dataGroupType, genericType, unit, excludedGenericTypes};
    for (int index = 0; index < definition->GetChildCount(); ++index) {
        const ZDataSummaryDefinition* request = definition->GetChild(index);
        const int kind = request->GetKind();
        switch (kind) {
        case SensorKind:
        case FreeSensorKind:
            // Both kinds go through one helper, and the flag limits the second to sensors whose
            // first channel is not in use.
            AddSensorEntries(entry, request, walk, kind == FreeSensorKind);
            break;
        case SpecialSensorKind: {
            Drosk::ISensor* sensor =
                m_summaryHardware != nullptr ? m_summaryHardware->FindSensorById(SpecialSensorId) : nullptr;
            // Without hardware, or when the sensor is not found, the request leaves no trace in
            // the summary.
            if (sensor != nullptr && SensorMatchesSummaryFilter(sensor, genericType, unit)) {
                ZDataSummary* child = entry->AddEntry(kind);
                child->SetSensor(sensor);
                ConstructDataSummaryGroup(child, request, mode, dataGroupType, genericType, unit,
                                          excludedGenericTypes);
            }
            break;
        }
        case HardwareItemKind:
            if (m_summaryHardware != nullptr) {
                for (Drosk::IVideoSensor* camera : m_summaryHardware->GetKindFiveItems()) {
                    ZDataSummary* child = entry->AddEntry(kind);
                    // The camera's pointer is kept as the entry's item, and IsChosenForEntry later
                    // compares it with the camera of each column.
                    child->SetHardwareItem(camera);
                    ConstructDataSummaryGroup(child, request, mode, dataGroupType, genericType, unit,
                                              excludedGenericTypes);
                }
            }
            break;
        case AnalysisObjectKind:
        case ParameterKind:
            // Nothing is done for these two at this level: objects are added by
            // BuildVideoAnalysisGroup and parameters by BuildParameterGroup, each of which knows
            // the surrounding group.
            break;
        case CalculationsKind:
            BuildCalculationsGroup(entry, request, walk);
            break;
        case ImmediateCalculationsKind:
            BuildImmediateCalculationGroup(entry, request, walk);
            break;
        case ConstantsKind:
        case SingleValueCalculationsKind:
            BuildSingleValueGroup(entry, request, walk);
            break;
        case VideoAnalysisKind:
            BuildVideoAnalysisGroup(entry, request, walk);
            break;
        case TrialParameterGroupKind:
        case RunParameterGroupKind:
            BuildParameterGroup(entry, request);
            break;
        case DataSourceKind:
            AddDataSourceEntries(entry, request, walk);
            break;
        case DataSetKind:
            AddDataSetEntries(entry, walk);
            break;
        case HiddenSourcesKind: {
            ZDataSummary* child = entry->AddEntry(kind);
            // The header remembers the entry that the request was found under.
            // BuildHiddenVideoAnalysisEntries needs this owner to know whose columns to list.
            child->SetGroupHeader(
                std::make_unique<SummaryGroupHeader>(SummaryGroupHeader{QStringLiteral("!Hidden Sources!"), entry}));
            // Mode 1 replaces the caller's mode for everything beneath, so that PassesMode selects
            // the invisible columns. A summary built in mode 0 can thus still show them, but in
            // this group only.
            ConstructDataSummaryGroup(child, request, 1, dataGroupType, genericType, unit, excludedGenericTypes);
            break;
        }
        default:
            // Kinds 23, 26 and 28 also lie in this range but were handled by their own cases
            // above. Kinds outside it are ignored.
            if (kind >= IndexHeaderKind && kind <= SenseAndControlHeaderKind) {
                ZDataSummary* child = entry->AddEntry(kind);
                child->SetGroupHeader(std::make_unique<SummaryGroupHeader>(SummaryGroupHeader{GroupTitle(kind), nullptr}));
                ConstructDataSummaryGroup(child, request, mode, dataGroupType, genericType, unit,
                                          excludedGenericTypes);
            }
            break;
        }
    }
}

// Header kinds without a title of their own get an empty string.
QString ZDataRepository::GroupTitle(int kind) const
{
    switch (kind) {
    case IndexHeaderKind:
        return m_names.index;
    case ClockHeaderKind:
        return m_names.clock;
    case FrequencyHeaderKind:
        return m_names.frequency;
    case UserEnteredHeaderKind:
        return m_names.userEnteredData;
    case CalculationsHeaderKind:
    case CalculatedColumnsHeaderKind:
        return m_names.calculations;
    case ConstantsHeaderKind:
        return m_names.experimentConstants;
    case VideoHeaderKind:
    case SnapshotVideoHeaderKind:
        return m_names.video;
    case HistogramHeaderKind:
        return m_names.histogram;
    case TrialParameterHeaderKind:
        return QStringLiteral("!Trial Parameters!");
    case RunParameterHeaderKind:
        return QStringLiteral("!Run Parameters!");
    case SenseAndControlHeaderKind:
        return m_names.senseAndControl;
    default:
        return QString();
    }
}

void ZDataRepository::AddSourceEntry(ZDataSummary* entry, ZDataSource* source, const ZDataSummaryDefinition* request,
                                     const SummaryWalk& walk)
{
    ZDataSummary* child = entry->AddEntry(DataSourceKind);
    child->SetDataSource(source->GetDataSourceInterface());
    // Recursing here lets the request nest further, for example a data-set request below a
    // data-source request, which then finds its source in the entry just made.
    ConstructDataSummaryGroup(child, request, walk.mode, walk.dataGroupType, walk.genericType, walk.unit,
                              walk.excludedGenericTypes);
}

void ZDataRepository::AddSensorEntries(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                       const SummaryWalk& walk, bool onlyFreeSensors)
{
    if (m_summaryHardware == nullptr)
        return;
    for (Drosk::ISensor* sensor : m_summaryHardware->GetSensors()) {
        // The three tests are independent: the sensor's id, for free-sensor requests whether its
        // first channel is in use, and the type and unit filter.
        if (IsUnlistedSensor(m_summaryHardware->GetSensorId(sensor)) ||
            (onlyFreeSensors && m_summaryHardware->IsFirstChannelInUse(sensor)) ||
            !SensorMatchesSummaryFilter(sensor, walk.genericType, walk.unit))
            continue;
        // Entries for free sensors are stored with the plain sensor kind too, so the steps below
        // treat both alike.
        ZDataSummary* child = entry->AddEntry(SensorKind);
        child->SetSensor(sensor);
        ConstructDataSummaryGroup(child, request, walk.mode, walk.dataGroupType, walk.genericType, walk.unit,
                                  walk.excludedGenericTypes);
    }
}

bool ZDataRepository::SensorMatchesSummaryFilter(const Drosk::ISensor* sensor, int genericType, int unit) const
{
    if (m_summaryHardware == nullptr || !m_summaryHardware->IsSensorEnabled(sensor))
        return false;
    // With no type restriction an enabled sensor matches even if no column uses it. With one, the
    // sensor itself carries no type here, so a column attached to it must supply a matching type
    // and unit.
    if (genericType == -1)
        return true;
    for (ZDataSource* source : m_dataSources) {
        if (HardwareSensorOf(source) == sensor && source->GetGenericType() == genericType &&
            (unit == -1 || ZUnitsDatabase::AreUnitsConvertible(source->GetDefaultUnit(), unit)))
            return true;
    }
    return false;
}

void ZDataRepository::AddDataSourceEntries(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                           const SummaryWalk& walk)
{
    const int kind = entry->GetKind();
    // The masters skip the mode test but still obey the exclusions and the filter.
    // IsChosenForEntry rejects them for this header, so the general loop below does not list them
    // a second time.
    if (kind == ClockHeaderKind) {
        // The master columns lead, whatever the mode.
        for (ZDataSource* master : {m_masterTime, m_masterDateTime})
            if (master != nullptr && !walk.Excludes(master) &&
                SourceMatchesSummaryFilter(entry, master, walk.genericType, walk.unit))
                AddSourceEntry(entry, master, request, walk);
    }
    // Hidden sources are chosen by the owner of the header and not by the entry's kind, so they
    // bypass the general loop.
    if (kind == HiddenSourcesKind) {
        BuildHiddenVideoAnalysisEntries(entry, request, walk);
        return;
    }
    // Kinds that build their own lists, such as the calculation groups and the parameter groups,
    // are not accepted as parents of a data-source request; such a request is logged and adds
    // nothing.
    const bool known = kind == RootKind || kind == SensorKind || kind == FreeSensorKind ||
                       kind == SpecialSensorKind || kind == HardwareItemKind || kind == AnalysisObjectKind ||
                       (kind >= IndexHeaderKind && kind <= SenseAndControlHeaderKind &&
                        kind != TrialParameterGroupKind && kind != RunParameterGroupKind);
    if (!known) {
        LogUnexpectedKind(kind, false);
        return;
    }
    for (ZDataSource* source : m_dataSources) {
        // These checks hold for each kind of parent. Whether the source belongs under this
        // particular entry is asked last.
        if (!walk.PassesMode(source) || walk.Excludes(source) ||
            !SourceMatchesSummaryFilter(entry, source, walk.genericType, walk.unit))
            continue;
        if (IsChosenForEntry(entry, source))
            AddSourceEntry(entry, source, request, walk);
    }
}

// Decides only whether a source belongs under an entry of this kind; mode, exclusions and filter
// have been applied by the caller.
bool ZDataRepository::IsChosenForEntry(const ZDataSummary* entry, ZDataSource* source) const
{
    const quint32 type = source->GetDataSourceType();
    const bool master = source == m_masterTime || source == m_masterDateTime;
    switch (entry->GetKind()) {
    case RootKind:
        return true;
    case SensorKind:
    case FreeSensorKind:
        // The type test comes first because HardwareSensorOf returns null for other columns, which
        // would equal the sensor of an entry that has none.
        return type == ZDataSourceType::SensorMeasurement && HardwareSensorOf(source) == entry->GetSensor();
    case SpecialSensorKind: {
        const Drosk::ISensor* sensor = HardwareSensorOf(source);
        // The entry's own sensor is not compared. Columns of sensors whose first channel is in use
        // are gathered here, which complements the free-sensor request that leaves those sensors
        // out.
        return sensor != nullptr && m_summaryHardware != nullptr && m_summaryHardware->IsFirstChannelInUse(sensor);
    }
    case HardwareItemKind: {
        const void* camera = entry->GetKind5Item();
        // A camera's entry takes its video and picture columns as well as the analysis columns
        // made from it. The null test keeps columns without a camera from matching an entry
        // without one.
        return camera != nullptr && (CameraOfVideoSource(source) == camera || CameraOfVideoAnalysis(source) == camera);
    }
    case AnalysisObjectKind: {
        const void* object = entry->GetKind6Item();
        return object != nullptr && AnalysisObjectOf(source) == object;
    }
    case IndexHeaderKind:
        return !master && type == ZDataSourceType::Index;
    case ClockHeaderKind:
        return !master && type == ZDataSourceType::Time;
    case FrequencyHeaderKind:
        return !master && type == ZDataSourceType::IndependentReserved;
    case UserEnteredHeaderKind:
        return !master && type == ZDataSourceType::UserEnteredData;
    case CalculationsHeaderKind:
        // Dependent and independent immediate calculations are both accepted here; the split
        // between them is made only in the separate groups.
        return type == ZDataSourceType::ImmediateCalculation || type == ZDataSourceType::ModelRange ||
               type == ZDataSourceType::Calculation;
    case CalculatedColumnsHeaderKind:
        return type == ZDataSourceType::Calculation;
    case ConstantsHeaderKind:
        return !master && type == ZDataSourceType::ExperimentalConstant;
    case VideoHeaderKind:
        return !master && type == ZDataSourceType::Video;
    case SnapshotVideoHeaderKind:
        return !master && type == ZDataSourceType::VideoSnapshot;
    case VideoAnalysisKind:
        return !master && type == ZDataSourceType::VideoAnalysis;
    case HistogramHeaderKind:
        return type == ZDataSourceType::Snapshot;
    case TrialParameterHeaderKind:
        // A matching source type is not enough: the parameter must also carry the header bit.
        // Parameters without it are listed by BuildParameterGroup instead.
        return IsTrialParameterSourceType(type) && HasHeaderBit(source->GetEUID());
    case RunParameterHeaderKind:
        return IsRunParameterSourceType(type) && HasHeaderBit(source->GetEUID());
    case SenseAndControlHeaderKind:
        return !master && type == ZDataSourceType::SenseAndControl;
    default:
        return false;
    }
}

void ZDataRepository::AddDataSetEntries(ZDataSummary* entry, const SummaryWalk& walk) const
{
    const int kind = entry->GetKind();
    if (kind == DataSourceKind) {
        const ZData::IDataSource* face = entry->GetDataSource();
        // Data sets can be listed only for measurement columns, so other sources end here without
        // a log entry.
        if (face == nullptr || !IsMeasurementSourceType(face->GetDataSourceType()))
            return;
        auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(entry->GetDataSource());
        if (measurement == nullptr)
            return;
        QList<QUuid> ids;
        // The data group type is used only at this point of the walk; it limits which sets are
        // listed, not which columns.
        measurement->GetDataSetIDsOfGroupType(ids, walk.dataGroupType);
        for (const QUuid& id : ids)
            entry->AddEntry(DataSetKind)->SetDataSet(measurement->GetDataSet(id));
        return;
    }
    // These parents accept a data-set request silently and add nothing, while the remaining kinds
    // are logged as unexpected.
    switch (kind) {
    case CalculationsKind:
    case UserEnteredHeaderKind:
    case CalculationsHeaderKind:
    case CalculatedColumnsHeaderKind:
    case VideoHeaderKind:
    case SnapshotVideoHeaderKind:
    case SenseAndControlHeaderKind:
        return;
    default:
        LogUnexpectedKind(kind, true);
    }
}

bool ZDataRepository::HasSingleValueForSummary(const ZDataSummary* entry, const SummaryWalk& walk, int which) const
{
    for (const ZDataSource* source : m_dataSources) {
        if (!walk.PassesBuilderMode(source) ||
            !SourceMatchesSummaryFilter(entry, source, walk.genericType, walk.unit) ||
            static_cast<int>(source->GetDataSourceType()) != which)
            continue;
        // Constants count at once, but an immediate calculation counts only if its formula reads
        // no other data.
        if (which == ZDataSourceType::ExperimentalConstant || !DependsOnData(source))
            return true;
    }
    return false;
}

void ZDataRepository::BuildCalculationsGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                             const SummaryWalk& walk)
{
    // The group is added before a source is looked for, so it can stay empty. The
    // immediate-calculation and single-value groups are added only after HasSingleValueForSummary
    // has found a candidate.
    ZDataSummary* group = entry->AddEntry(CalculationsKind);
    for (ZDataSource* source : m_dataSources) {
        if (!walk.PassesBuilderMode(source) || walk.Excludes(source))
            continue;
        const quint32 type = source->GetDataSourceType();
        // An immediate calculation must depend on data to appear here, whereas model ranges and
        // calculated columns are taken as they are.
        const bool listed = (type == ZDataSourceType::ImmediateCalculation && DependsOnData(source)) ||
                            type == ZDataSourceType::ModelRange || type == ZDataSourceType::Calculation;
        if (listed && (walk.genericType == -1 || source->GetGenericType() == walk.genericType))
            AddSourceEntry(group, source, request, walk);
    }
}

void ZDataRepository::BuildImmediateCalculationGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                                     const SummaryWalk& walk)
{
    // The search uses the parent entry, since the new group does not exist yet.
    if (!HasSingleValueForSummary(entry, walk, ZDataSourceType::ImmediateCalculation))
        return;
    ZDataSummary* group = entry->AddEntry(ImmediateCalculationsKind);
    for (ZDataSource* source : m_dataSources)
        if (walk.PassesBuilderMode(source) && !walk.Excludes(source) &&
            source->GetDataSourceType() == ZDataSourceType::ImmediateCalculation && !DependsOnData(source))
            AddSourceEntry(group, source, request, walk);
}

void ZDataRepository::BuildSingleValueGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                            const SummaryWalk& walk)
{
    // Each group is made when a source of its own kind passes: immediate
    // calculations are not hidden for want of a constant.
    const bool constants = request->GetKind() == ConstantsKind;
    const int type = constants ? ZDataSourceType::ExperimentalConstant : ZDataSourceType::ImmediateCalculation;
    if (!HasSingleValueForSummary(entry, walk, type))
        return;
    ZDataSummary* group = entry->AddEntry(request->GetKind());
    for (ZDataSource* source : m_dataSources) {
        // The exclusion list applies to calculations but not to constants, so a constant is listed
        // even when its generic type is excluded.
        if (static_cast<int>(source->GetDataSourceType()) != type || !walk.PassesBuilderMode(source) ||
            !SourceMatchesSummaryFilter(entry, source, walk.genericType, walk.unit) ||
            (!constants && walk.Excludes(source)))
            continue;
        AddSourceEntry(group, source, request, walk);
    }
}

void ZDataRepository::BuildVideoAnalysisGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                              const SummaryWalk& walk)
{
    ZDataSummary* group = entry->AddEntry(VideoAnalysisKind);
    for (int index = 0; index < request->GetChildCount(); ++index) {
        const ZDataSummaryDefinition* child = request->GetChild(index);
        if (child->GetKind() == AnalysisObjectKind) {
            AddAnalysisObjectEntries(group, child, walk);
            continue;
        }
        // The new entry takes the kind of the child request, and the recursion then reads that
        // request's own children. A data-source request below a child therefore sees the child's
        // kind as its parent, not kind 23.
        ConstructDataSummaryGroup(group->AddEntry(child->GetKind()), child, walk.mode, walk.dataGroupType,
                                  walk.genericType, walk.unit, walk.excludedGenericTypes);
    }
}

void ZDataRepository::AddAnalysisObjectEntries(ZDataSummary* group, const ZDataSummaryDefinition* request,
                                               const SummaryWalk& walk)
{
    // Objects decided already: the first listable column of an object looks
    // at all its later ones, so none of them can change the answer.
    QList<void*> decided;
    for (int index = 0; index < m_dataSources.size(); ++index) {
        ZDataSource* source = m_dataSources[index];
        void* object = AnalysisObjectOf(source);
        // A column that is not listable is skipped without marking its object as decided, so a
        // later listable column can still bring the object in.
        if (object == nullptr || decided.contains(object) || !IsListableVideoAnalysis(source, walk))
            continue;
        decided.append(object);
        // An object is listed for the filter's type when any of its columns,
        // this one or a later one, has it.
        bool matches = false;
        // Starting at the current column loses nothing, because earlier columns of this object
        // were not listable. Example: an object has two listable columns of types 3 and 5 and the
        // filter asks for 5. The first column fails, the second matches, and the object is listed
        // once; on reaching the second column, the outer loop finds it decided.
        for (int later = index; later < m_dataSources.size() && !matches; ++later) {
            ZDataSource* column = m_dataSources[later];
            matches = AnalysisObjectOf(column) == object && IsListableVideoAnalysis(column, walk) &&
                      (walk.genericType == -1 || column->GetGenericType() == walk.genericType);
        }
        if (!matches)
            continue;
        ZDataSummary* child = group->AddEntry(AnalysisObjectKind);
        // The object is stored the way a camera is, and the entry's kind determines which of the
        // two it means.
        child->SetHardwareItem(object);
        ConstructDataSummaryGroup(child, request, walk.mode, walk.dataGroupType, walk.genericType, walk.unit,
                                  walk.excludedGenericTypes);
    }
}

void ZDataRepository::BuildHiddenVideoAnalysisEntries(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                                      const SummaryWalk& walk)
{
    const SummaryGroupHeader* header = entry->GetGroupHeader();
    const ZDataSummary* owner = header != nullptr ? header->owner : nullptr;
    // Only a hidden-sources group placed directly under an analysis object is filled. Under
    // another parent the group entry remains, but without sources.
    if (owner == nullptr || owner->GetKind() != AnalysisObjectKind || owner->GetKind6Item() == nullptr)
        return;
    for (ZDataSource* source : m_dataSources) {
        // The walk carries mode 1 when it comes through a hidden-sources request, so PassesMode
        // admits columns that are invisible but not marked hidden. The owner's object then narrows
        // them to that object.
        if (source->GetDataSourceType() != ZDataSourceType::VideoAnalysis || !walk.PassesMode(source) ||
            walk.Excludes(source) || AnalysisObjectOf(source) != owner->GetKind6Item() ||
            (walk.genericType != -1 && source->GetGenericType() != walk.genericType))
            continue;
        AddSourceEntry(entry, source, request, walk);
    }
}

void ZDataRepository::BuildParameterGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request) const
{
    // The request's kind is translated into the group number that the parameter manager expects,
    // and the same number is stored with each parameter entry.
    const int groupKind = request->GetKind() == TrialParameterGroupKind ? TrialParameterGroup : RunParameterGroup;
    // Added before the manager is checked, so the group appears, empty, even when there is no
    // manager.
    ZDataSummary* group = entry->AddEntry(request->GetKind());
    const ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr)
        return;
    QList<QUuid> ids;
    manager->GetDataParameterIDs(groupKind, ids);
    for (const QUuid& id : ids) {
        int parameterGroup = 0;
        int attributes = 0;
        QString name;
        // Parameters whose details cannot be read are skipped, and so are those with the header
        // bit, which are shown as columns under the parameter header.
        if (manager->GetDataParameterInfo(id, parameterGroup, name, attributes) != 0 || (attributes & ListedByHeaderBit) != 0)
            continue;
        group->AddEntry(ParameterKind)->SetParameter(
            std::make_unique<SummaryParameter>(SummaryParameter{name, groupKind, id}));
    }
}

void ZDataRepository::FillStandardSummaryDefinition(ZDataSummaryDefinition* definition)
{
    if (definition == nullptr)
        return;
    // Clearing first makes the method repeatable: calling it again does not double the requests.
    // Their order here becomes the order of the entries in the summary.
    definition->Clear();
    definition->AddChild(FreeSensorKind)->AddChild(DataSourceKind);
    definition->AddChild(SpecialSensorKind)->AddChild(DataSourceKind);
    // Here AddChild is chained to go one level deeper, so analysis stands for the object request,
    // not the group. Below each object come its regular columns first and then the hidden-sources
    // group.
    ZDataSummaryDefinition* analysis = definition->AddChild(VideoAnalysisKind)->AddChild(AnalysisObjectKind);
    analysis->AddChild(DataSourceKind);
    analysis->AddChild(HiddenSourcesKind)->AddChild(DataSourceKind);
    definition->AddChild(UserEnteredHeaderKind)->AddChild(DataSourceKind);
    definition->AddChild(SenseAndControlHeaderKind)->AddChild(DataSourceKind);
    ZDataSummaryDefinition* calculations = definition->AddChild(CalculationsHeaderKind);
    // These three need no data-source request beneath them, since their builders list the sources
    // themselves.
    for (int kind : {CalculationsKind, ImmediateCalculationsKind, ConstantsKind})
        calculations->AddChild(kind);
    definition->AddChild(HistogramHeaderKind)->AddChild(DataSourceKind);
    definition->AddChild(ClockHeaderKind)->AddChild(DataSourceKind);
}

bool ZDataRepository::RefreshSummaryItems(int value, const ISummaryItemCollection* collection)
{
    if (collection == nullptr)
        return false;
    // The count is read once before the updates, so items that an Update adds are not reached in
    // this pass. Null items are passed over.
    const int count = collection->GetCount(value);
    for (int index = 0; index < count; ++index)
        if (ISummaryItem* item = collection->GetItem(index))
            item->Update();
    return false;
}
