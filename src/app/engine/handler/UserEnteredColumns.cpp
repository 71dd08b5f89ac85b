/*
 * Creates user-entered columns, adds data sets to them and puts data sets back after runs were
 * deleted. Whether a column tracks runs decides the group its data sets are numbered in, run or
 * free, and the word used for their names. A second setting, whether data sets go with deleted
 * runs, decides which columns are collected for restoring; a caller collects that list, deletes
 * runs, and then hands the same list to one of the restore functions. All columns belong to the
 * repository, and the pointers handed out here are borrowed.
 */
#include "app/engine/handler/UserEnteredColumns.h"

#include "core/text/StringTable.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/ZDataSummary.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZNamespaceFactory.h"
#include "data/values/ZNumberedObjectID.h"

#include <algorithm>

namespace {

constexpr int kAutomaticDataType = 3;
constexpr int kUserUnitReason = 0;
constexpr int kRunNameTemplateString = 20202;

// Fills in the number of the first set, which is always 1: "Trial %1" gives "Trial 1", and an
// empty name gives "Run 1" or "Set 1". A name without "%1" is used as it stands.
QString FirstSetName(const QString& firstSetName, bool tracksRuns)
{
    QString name = firstSetName;
    if (name.isEmpty())
        name = tracksRuns ? QStringLiteral("Run %1") : QStringLiteral("Set %1");
    name.replace(QLatin1String("%1"), QLatin1String("1"));
    return name;
}

// Keyed-in numbers show two decimals rather than none.
void GiveTwoFixedDecimals(ZData::IDataMeasurement& measurement)
{
    // The formatter is a copy, so the change takes effect only through SetNumberFormatter. Any
    // other output mode, or a number of decimals already above zero, is left alone.
    ZNumberFormatter formatter = measurement.GetNumberFormatter();
    if (formatter.GetOutputFormatMode() == ZNumberFormatter::kFixedDecimals && formatter.GetFixedDecimals() == 0) {
        formatter.SetFixedDecimals(2);
        measurement.SetNumberFormatter(formatter);
    }
}

}  // namespace

ZData::IDataMeasurement* CreateUserEnteredMeasurementWithFirstSet(const QString& name, const QString& unitText,
                                                                  bool tracksRuns, bool newSetTakesPriorData,
                                                                  bool protectFromRunDeletion,
                                                                  const QString& firstSetName, const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return nullptr;
    // The token is only a handle; the column is fetched again by its EUID. The cast after that
    // makes sure it is a user-entered column before any setting is touched.
    const ZDataToken token = repository->CreateUserEnteredMeasurement(name, kAutomaticDataType, tracksRuns, euid);
    ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(token.GetEUID());
    auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement);
    if (userEntered == nullptr)
        return nullptr;
    const int firstGroup = tracksRuns ? ZDataMeasurement::RunGroupType : ZUserEnteredDataMeasurement::FreeGroupType;
    // Looked up in the group this column will use, so a run-tracking column is tested for a run
    // data set and any other for a free one. This avoids a second first set on a column that
    // already has one.
    const bool hasFirstSet = measurement->GetDataReadForDataGroup(firstGroup) != nullptr;
    measurement->SetCustomUnitString(unitText, kUserUnitReason);
    GiveTwoFixedDecimals(*measurement);
    userEntered->SetDataSetCreationFollowsRuns(tracksRuns);
    // The parameter and the setting are opposites: a protected column does not follow run
    // deletion. CollectNonProtectedUserEnteredMeasurements reads this same flag, so a protected
    // column is never in its list.
    userEntered->SetDataSetDeletionFollowsRuns(!protectFromRunDeletion);
    userEntered->SetNewDataSetCopiesPriorDataSet(newSetTakesPriorData);
    // Runs after the settings above, so the column is already configured when its first data set
    // is made.
    if (!hasFirstSet) {
        QUuid dataSetId;
        userEntered->CreateNextDataSet(dataSetId, FirstSetName(firstSetName, tracksRuns));
    }
    return measurement;
}

QString RunNameTemplate()
{
    const QString text = StringTable::GetString(kRunNameTemplateString);
    if (text.isEmpty())
        return QStringLiteral("Run %1");
    // Turns a printf-style placeholder into the one QString::arg understands: "Run %d" becomes
    // "Run %1", and arg(1) then yields "Run 1". The copy is needed because replace works in place
    // and text is const.
    return QString(text).replace(QLatin1String("%d"), QLatin1String("%1"));
}

QList<ZData::IDataMeasurement*> CollectNonProtectedUserEnteredMeasurements()
{
    QList<ZData::IDataMeasurement*> measurements;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return measurements;
    ZDataSummaryDefinition definition;
    // Data sources sit directly at the top level here, with no group above them, so one loop
    // reaches them all.
    definition.AddChild(ZDataSummaryDefinition::DataSourceKind);
    ZDataSummary summary;
    repository->ConstructDataSummary(&summary, &definition, 2, 1, -1, -1, {});
    for (int index = 0; index < summary.GetChildCount(); ++index) {
        ZData::IDataSource* source = summary.GetChildSummary(index)->GetDataSource();
        if (source == nullptr || source->GetDataSourceType() != ZDataSourceType::UserEnteredData)
            continue;
        auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(source);
        auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(source);
        // Both casts must succeed for a column to enter the list. Callers that cast an element to
        // the user-entered interface again can therefore count on a result.
        if (measurement != nullptr && userEntered != nullptr && userEntered->GetDataSetDeletionFollowsRuns())
            measurements.append(measurement);
    }
    return measurements;
}

void RestoreUserEnteredDataSets(const QList<ZData::IDataMeasurement*>& measurements)
{
    // The name is built once and shared, since each column gets the same number 1.
    const QString name = RunNameTemplate().arg(1);
    for (ZData::IDataMeasurement* measurement : measurements) {
        if (auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement)) {
            QUuid dataSetId;
            userEntered->CreateDataSetForNumber(dataSetId, name, 1);
        }
    }
}

// One empty column is enough to give the whole list a data set of number 1, and the search stops
// there, so the restore runs at most once per call. An empty list answers false.
bool RestoreWhenOneLostAllDataSets(const QList<ZData::IDataMeasurement*>& measurements)
{
    for (const ZData::IDataMeasurement* measurement : measurements) {
        if (measurement->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter) == 0) {
            RestoreUserEnteredDataSets(measurements);
            return true;
        }
    }
    return false;
}

ZData::IDataMeasurement* UserEnteredMeasurement(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !euid.isNull() ? repository->GetSourceWithDataSets(euid) : nullptr;
    // The type alone is not enough: the cast is tested too, so callers may use the user-entered
    // interface of a non-null result.
    return measurement != nullptr && measurement->GetDataSourceType() == ZDataSourceType::UserEnteredData &&
                   dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement) != nullptr
               ? measurement
               : nullptr;
}

ZData::IDataInfo* CreateNextUserEnteredDataSet(const QUuid& euid)
{
    ZData::IDataMeasurement* measurement = UserEnteredMeasurement(euid);
    // A dynamic_cast of null gives null, so the one test below covers an unknown column as well.
    auto* userEntered = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement);
    if (userEntered == nullptr)
        return nullptr;
    const bool tracksRuns = measurement->TracksRuns();
    const int group = tracksRuns ? ZDataMeasurement::RunGroupType : ZUserEnteredDataMeasurement::FreeGroupType;
    QList<ZData::IDataInfo*> dataSets;
    measurement->GetDataSetsOfGroupType(dataSets, ZDataMeasurement::AllDataSetsFilter);
    // The next number is one above the highest in use, so gaps are not filled: runs 1, 2 and 4
    // lead to 5. A column without data sets in its group starts at 1.
    int highest = 0;
    for (const ZData::IDataInfo* dataSet : dataSets) {
        // The query returned the data sets of all groups. Numbers from the other group must not
        // count, or a free set 7 would push the next run to 8.
        if (dataSet->GetDataGroupType() == group)
            highest = std::max(highest, dataSet->GetDataGroupNumber());
    }
    const QString nameSpace = tracksRuns ? QStringLiteral("Run") : QStringLiteral("Set");
    Namespaces::ZNamespaceFactory* names = Namespaces::ZNamespaceFactory::Instance();
    // Without a name factory the data set is still made, with an empty name passed on.
    const QString name = names != nullptr ? names->MakeName(ZNumberedObjectID(nameSpace, highest + 1)) : QString();
    QUuid dataSetId;
    userEntered->CreateNextDataSet(dataSetId, name);
    // The id stays null when nothing was created, which is how the failure is noticed here.
    return dataSetId.isNull() ? nullptr : measurement->GetDataSet(dataSetId);
}
