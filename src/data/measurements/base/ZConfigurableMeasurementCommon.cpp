/*
 * Makes the data sets of a measurement whose value kind and independent variable come from its
 * settings. Three of the creation methods settle an id, and a name where one is wanted, then meet
 * in CreateValueDataSet, which builds two storages and hands the finished set to the base class to
 * store and announce. Loading works the other way round and reads the settings back from the
 * stored data sets.
 */
#include "data/measurements/base/ZConfigurableMeasurementCommon.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/MeasurementConstants.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"

#include <QtCore/QList>

#include <memory>

namespace {
constexpr int kNumericType = 1;
constexpr int kTextType = 2;
}  // namespace

ZConfigurableMeasurementCommon::ZConfigurableMeasurementCommon(const QUuid& euid, int genericType, int dataGroup,
                                                               const Settings& settings, bool savedWithWorkbook)
    : ZDataMeasurement(euid), m_genericType(genericType), m_settings(settings)
{
    SetDataGroup(dataGroup);
    SetPersistent(savedWithWorkbook);
}

ZConfigurableMeasurementCommon::ZConfigurableMeasurementCommon() : ZDataMeasurement(QUuid())
{
    SetDataGroup(NoDataGroupType);
    SetPersistent(false);
}

bool ZConfigurableMeasurementCommon::RefusesAnotherDataSet() const
{
    return m_settings.singleDataSet && !DataSets().isEmpty();
}

void ZConfigurableMeasurementCommon::CreateValueDataSet(const QUuid& id, const QString& name, int number)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // Tested before any storage is made, so a refused call has nothing to release.
    if (RefusesAnotherDataSet() || repository == nullptr)
        return;
    std::unique_ptr<IDataStorage> independent(
        repository->CreateDataCache(kNumericValues, 0, kCacheEpsilon, false, false));
    std::unique_ptr<IDataStorage> dependent(
        repository->CreateDataCache(m_settings.valueKind, 0, kCacheEpsilon, false, false));
    // If just one storage was made, its unique_ptr frees it on this return.
    if (!independent || !dependent)
        return;
    // release() gives up both storages in the same expression that hands them to the new data set.
    auto* dataSet = new ZDataSet(id, number, GetDataGroup(), false, m_settings.independentVariableType,
                                 independent.release(), dependent.release(), this);
    if (!name.isEmpty())
        dataSet->SetName(name);
    AddDataSetInternal(dataSet);
}

void ZConfigurableMeasurementCommon::CreateDataSetWithID(QUuid& dataSetId)
{
    if (dataSetId.isNull())
        dataSetId = ZExperimentUIDManager::Instance().CreateUID();
    CreateValueDataSet(dataSetId, QString(), 0);
}

void ZConfigurableMeasurementCommon::CreateNamedDataSet(QUuid& dataSetId, const QString& nameTemplate, int number)
{
    // Checked before an id is drawn, so a refused call leaves dataSetId as the caller passed it.
    if (RefusesAnotherDataSet())
        return;
    if (dataSetId.isNull())
        dataSetId = ZExperimentUIDManager::Instance().CreateUID();
    // Every occurrence of the placeholder is replaced; a template without one is used unchanged,
    // whatever the number.
    const QString name = nameTemplate.contains(kNumberPlaceholder)
                             ? QString(nameTemplate).replace(kNumberPlaceholder, QString::number(number))
                             : nameTemplate;
    CreateValueDataSet(dataSetId, name, number);
}

void ZConfigurableMeasurementCommon::CreateRunDataSet(QUuid& dataSetId, int runNumber)
{
    // Cleared first so that each early return reports a null id; the run's id is written only once
    // its data set is found.
    dataSetId = QUuid();
    const ZData::IDataParameterControl* manager = ZData::IRepository::GetDataParameterManager();
    // The sign is tested before the cast: -1 as unsigned would be 4294967295 and be looked up as a
    // run number.
    if (GetDataGroup() != RunGroupType || m_settings.tracksRuns || manager == nullptr || runNumber < 0 ||
        !manager->RunNumberExists(unsigned(runNumber)))
        return;
    const QUuid runId = manager->GetRunIDForRunNumber(unsigned(runNumber));
    CreateValueDataSet(runId, QString(), runNumber);
    // CreateValueDataSet returns nothing, so looking the id up is how a refusal or a failed
    // storage is noticed.
    if (GetDataSetByID(runId) == nullptr)
        return;
    dataSetId = runId;
    if (runId == GetReplayDataSetID())
        ZDataMeasurement::AttachReplayTimer(runId, GetReplayTimer());
}

void ZConfigurableMeasurementCommon::CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                                                   int independentVariableType)
{
    if (!m_settings.singleDataSet)
        ZDataMeasurement::CreateDataSet(dataSetId, name, dataGroupNumber, independentVariableType);
}

bool ZConfigurableMeasurementCommon::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataMeasurement::LoadFromXml(element);
    SetPersistent(true);
    const int count = GetDataSetCount(NotMonitorFilter);
    if (count <= 0)
        return loaded;
    // The map is ordered by id.
    const ZDataSet* first = DataSets().first();
    m_settings.valueKind = first->GetDependentValueKind();
    // Any kind other than kNumericValues is taken as text.
    m_settings.valueType = m_settings.valueKind == kNumericValues ? kNumericType : kTextType;
    m_settings.independentVariableType = first->GetIndependentVariableType();
    m_settings.independentVariable = m_settings.independentVariableType;
    m_settings.singleDataSet = count == 1;
    return loaded;
}
