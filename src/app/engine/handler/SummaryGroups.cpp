/*
 * Turns the repository's data summaries into JSON group objects and appends them to the caller's
 * array, in the order time, index, sensors. Each kind of group comes from its own two-level
 * summary: groups on top, their data-source entries below. Time and index share one path, which
 * accepts a summary only when it has a single group, while sensor groups are built one by one from
 * the hardware sensor of each top-level entry. In both cases the entries below are reduced to the
 * measurement sources before they are written.
 */
#include "app/engine/handler/SummaryGroups.h"

#include "app/engine/handler/PageJsonBuilders.h"
#include "core/text/StringTable.h"
#include "data/analysis/ZDataSummary.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/ZHWResourceInfo.h"

namespace {

constexpr int kSensorGroupKind = 2;
constexpr int kIndexGroupKind = 14;
constexpr int kTimeGroupKind = 15;
constexpr int kListVisibleAndInvisible = 2;
constexpr int kNoFilter = -1;
constexpr int kHiddenFromSummariesSensorGroup = 30;

constexpr int kTimeGroupTitleString = 20311;
constexpr int kIndexGroupTitleString = 17040;
constexpr int kTimeCategory = 1002;
constexpr int kIndexCategory = 1006;

void ConstructSummary(ZData::IRepository& repository, ZDataSummary& summary, int groupKind, int genericFilter,
                      const QList<int>& excluded)
{
    ZDataSummaryDefinition definition;
    // AddChild returns the node it added, so the chained call nests data sources under the group
    // kind. The readers below count on exactly this depth: GetChildSummary once for a group, and
    // once more for an entry with a data source.
    definition.AddChild(groupKind)->AddChild(ZDataSummaryDefinition::DataSourceKind);
    repository.ConstructDataSummary(&summary, &definition, kListVisibleAndInvisible, ZDataGroupType::Run, genericFilter,
                                    kNoFilter, excluded);
}

QString GroupTitle(int stringId, const char* measurementTag)
{
    const QString title = StringTable::GetString(stringId);
    // An empty string table entry falls back to the translated measurement name, so the group
    // still gets a title from the hardware resources.
    if (!title.isEmpty())
        return title;
    return ZHWResourceInfo::Instance().TranslateMeasurementName(QString::fromLatin1(measurementTag));
}

// The measurement objects of a group's data-source entries; keep, when not
// null, is the one EUID that stays.
JsonArray MeasurementObjects(const ZDataSummary& group, const QUuid* keep)
{
    JsonArray measurements;
    for (int index = 0; index < group.GetChildCount(); ++index) {
        ZData::IDataSource* source = group.GetChildSummary(index)->GetDataSource();
        // Entries without a data source, and sources that are no measurements, are left out, so a
        // group can end up with an empty array and still be listed.
        if (source == nullptr || !IsMeasurementSourceType(source->GetDataSourceType()))
            continue;
        if (keep != nullptr && source->GetEUID() != *keep)
            continue;
        JsonObject measurement;
        BuildMeasurementJsonUnqualified(measurement, *source, MeasurementHasRuns(*source));
        measurements.emplace_back(std::move(measurement));
    }
    return measurements;
}

// A time or index group, only when the summary holds exactly one group.
void AppendIndependentGroup(JsonArray& out, ZData::IRepository& repository, int groupKind, const QUuid* keep,
                            const QString& title, int category)
{
    ZDataSummary summary;
    ConstructSummary(repository, summary, groupKind, kNoFilter, {});
    if (summary.GetChildCount() != 1)
        return;
    JsonObject group;
    FillSummaryGroupObject(group, MeasurementObjects(*summary.GetChildSummary(0), keep), title, category);
    out.emplace_back(std::move(group));
}

}  // namespace

void AppendSensorSummaryGroups(JsonArray& out, const SensorSummaryOptions& options)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    if (options.withTime) {
        const QUuid masterTime = repository->GetMasterTimeToken().GetEUID();
        // The pointer is the filter: null lets every time measurement through, while the address
        // of masterTime keeps only the entry with that EUID. masterTime is a local copy that
        // outlives the call.
        AppendIndependentGroup(out, *repository, kTimeGroupKind, options.allTimeMeasurements ? nullptr : &masterTime,
                               GroupTitle(kTimeGroupTitleString, "Time"), kTimeCategory);
    }
    if (options.withIndex) {
        const QUuid masterIndex = repository->GetMasterIndexToken().GetEUID();
        AppendIndependentGroup(out, *repository, kIndexGroupKind, &masterIndex,
                               GroupTitle(kIndexGroupTitleString, "Index"), kIndexCategory);
    }
    if (!options.withSensors)
        return;
    ZDataSummary summary;
    ConstructSummary(*repository, summary, kSensorGroupKind, options.genericFilter, options.excludedTypes);
    const ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
    for (int index = 0; index < summary.GetChildCount(); ++index) {
        const ZDataSummary& entry = *summary.GetChildSummary(index);
        Drosk::ISensor* sensor = entry.GetSensor();
        // This test is skipped when disconnected sensors are wanted. An entry without a sensor is
        // still dropped by the next test, because BuildSensorJson is given a dereferenced sensor.
        if (!options.withDisconnected && (sensor == nullptr || !sensor->IsConnected()))
            continue;
        if (sensor == nullptr || datasheets.IsSensorInGroup(sensor->GetId(), kHiddenFromSummariesSensorGroup))
            continue;
        JsonObject group;
        BuildSensorJson(group, *sensor);
        group["measurements"] = MeasurementObjects(entry, nullptr);
        out.emplace_back(std::move(group));
    }
}
