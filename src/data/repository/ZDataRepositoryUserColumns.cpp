/*
 * Gathers the run numbers held by sensor columns and creates user-entered, sense-and-control and
 * configurable columns. Each creation settles the column's id, builds the object and hands it with
 * its name to RegisterNewMeasurement, whose token goes back to the caller.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/base/ZConfigurableMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZSenseAndControlMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <algorithm>

namespace {

// Fixed for columns made by CreateUserEnteredMeasurement; CreateUserEnteredMeasurementOfKind takes
// an independentType from its caller instead.
constexpr int kRowIndexVariable = 2;

// Keeps an id the caller supplies and makes one only for a null id, so passing QUuid() is the way
// to ask for a new id.
QUuid OrNewId(const QUuid& id)
{
    return id.isNull() ? ZExperimentUIDManager::Instance().CreateUID() : id;
}

}  // namespace

QVector<int> ZDataRepository::GetSensorRunNumbers() const
{
    QVector<int> numbers;
    for (ZDataSource* source : m_dataSources) {
        // Deleted columns stay in m_dataSources, so they have to be skipped here.
        if (source->IsDeleted() || !IsSensorSourceType(source->GetDataSourceType()))
            continue;
        if (const ZDataMeasurement* sensor = GetDataMeasurementObject(source->GetDataSourceInterface()))
            sensor->GetDataSetsForGroups(numbers, ZDataMeasurement::NotMonitorFilter);
    }
    // Numbers arrive column by column: 1, 3 from one sensor and 2 from the next become 1, 2, 3.
    // Sorting removes no duplicates, so a number is listed as often as it was added.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

ZDataToken ZDataRepository::CreateUserEnteredMeasurement(const QString& name, int dataType, bool tracksRuns,
                                                         const QUuid& id)
{
    return RegisterNewMeasurement(
        name, new ZUserEnteredDataMeasurement(OrNewId(id), dataType, kRowIndexVariable, tracksRuns));
}

ZDataToken ZDataRepository::CreateUserEnteredMeasurementWithNewId(const QString& name, int dataType, bool tracksRuns)
{
    return CreateUserEnteredMeasurement(name, dataType, tracksRuns, QUuid());
}

ZDataToken ZDataRepository::CreateUserEnteredMeasurementOfKind(const QString& name, int valueKind,
                                                               int independentType, bool tracksRuns)
{
    // The empty ByStorageKind tag picks the constructor. Without it the arguments have the same
    // types as in CreateUserEnteredMeasurement, and valueKind would be taken as a dataType.
    return RegisterNewMeasurement(name, new ZUserEnteredDataMeasurement(ZUserEnteredDataMeasurement::ByStorageKind{},
                                                                        OrNewId(QUuid()), valueKind, independentType,
                                                                        tracksRuns));
}

ZDataToken ZDataRepository::CreateSenseAndControlMeasurement(const QString& name, int dataType, int independentType,
                                                             int naturalIndependentType, const QUuid& id)
{
    return RegisterNewMeasurement(
        name, new ZSenseAndControlMeasurement(OrNewId(id), dataType, independentType, naturalIndependentType));
}

ZDataToken ZDataRepository::CreateConfigurableMeasurement(const QString& name, int genericType, int dataGroupType,
                                                          int valueKind, int valueType, int independentVariableType,
                                                          int independentVariable, bool singleDataSet,
                                                          bool tracksRuns, bool savedWithWorkbook)
{
    // Filled by position: the first four values are all int and the last two bool, so swapping
    // neighbours still compiles but sets up the wrong column. Keep the order in step with the
    // Settings struct.
    const ZConfigurableMeasurement::Settings settings{valueKind,           valueType,     independentVariableType,
                                                      independentVariable, singleDataSet, tracksRuns};
    return RegisterNewMeasurement(name, new ZConfigurableMeasurement(OrNewId(QUuid()), genericType, dataGroupType,
                                                                     settings, savedWithWorkbook));
}
