/*
 * Ties a cross-run column to the measurement it summarises, which it knows by id only. The column
 * keeps no data sets of its own: lookups go to the source, and PlanDataSets picks the source's
 * mean or deviation data set as the target. SetRunGroups installs the expression that computes the
 * values.
 */
#include "data/calculated/ZCrossRunMeasurement.h"

#include "data/calculated/ZCrossRunCalculationExpression.h"
#include "data/datasets/IDataInfo.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/values/DataSourceTypes.h"

ZCrossRunMeasurement::ZCrossRunMeasurement(const QUuid& euid, const QUuid& sourceId, int dataGroup)
    : ZCalculationMeasurement(euid), m_sourceId(sourceId), m_computesMean(dataGroup != StandardDeviationGroup)
{
    // Must be set before SetRunGroups makes an expression, since that copies the group when
    // constructed.
    SetDataGroup(dataGroup);
    if (const ZDataMeasurement* source = GetSourceMeasurement())
        SetDefaultUnit(source->GetDefaultUnit());
    SetHidden(true);
    SetPersistent(false);
}

ZCrossRunMeasurement::~ZCrossRunMeasurement()
{
    // The calculation reads the expression: both go before it does.
    SetExpression(nullptr, false, false);
}

int ZCrossRunMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::CrossRunCalculation;
}

ZDataMeasurement* ZCrossRunMeasurement::GetSourceMeasurement() const
{
    // Looked up afresh at each call, so no pointer to the source is kept. Null without a
    // repository, or when the id does not lead to a measurement; callers have to check.
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr ? dynamic_cast<ZDataMeasurement*>(repository->GetDataSource(m_sourceId)) : nullptr;
}

ZDataSet* ZCrossRunMeasurement::GetDataSetByID(const QUuid& dataSetId) const
{
    ZDataMeasurement* source = GetSourceMeasurement();
    return source != nullptr ? source->GetDataSetByID(dataSetId) : nullptr;
}

void ZCrossRunMeasurement::CreateDataSetWithStorages(QUuid& outId, int, int, const QUuid&, const QString&, int,
                                                     bool, IDataStorage* independentStorage,
                                                     IDataStorage* dependentStorage, const QString&)
{
    // The storages were handed over; nothing takes them here.
    delete independentStorage;
    delete dependentStorage;
    outId = QUuid();
}

void ZCrossRunMeasurement::SetRunGroups(const QVector<int>& groupNumbers)
{
    if (groupNumbers != m_runGroups)
        m_runGroups = groupNumbers;
    // A new expression is made even for an unchanged list. The groups are stored first because the
    // expression reads them back through the column.
    auto expression = std::make_unique<ZCrossRunCalculationExpression>(*this);
    SetExpression(expression.get(), true, false);
    // The old expression goes only once the column has let go of it.
    m_crossRunExpression = std::move(expression);
}

void ZCrossRunMeasurement::SetRunGroupIncluded(int groupNumber, bool include)
{
    // Changes the list only; the installed expression stays. A group is never entered twice, and a
    // new one goes last: including 2 in {1, 3} gives {1, 3, 2}, which is also the order of the
    // inputs.
    const int at = m_runGroups.indexOf(groupNumber);
    if (include && at < 0)
        m_runGroups.append(groupNumber);
    else if (!include && at >= 0)
        m_runGroups.remove(at);
}

bool ZCrossRunMeasurement::PlanCrossRunDataSet(QUuid& dataSetId, int& groupType, int& groupNumber) const
{
    ZDataMeasurement* source = GetSourceMeasurement();
    if (source == nullptr)
        return false;
    const int number = m_computesMean ? MeanGroupNumber : StandardDeviationGroupNumber;
    // The target must already exist in the source; nothing is created here, and on false the
    // output arguments are left untouched.
    ZData::IDataInfo* target = source->FindDataSetByGroupDirect(GetDataGroup(), number);
    if (target == nullptr)
        return false;
    dataSetId = target->GetDataSetID();
    groupType = GetDataGroup();
    groupNumber = number;
    return true;
}

void ZCrossRunMeasurement::PlanDataSets(bool)
{
    PlannedDataSet target;
    if (PlanCrossRunDataSet(target.id, target.groupType, target.groupNumber))
        SetPlannedDataSets({target});
    else
        SetPlannedDataSets({});
}
