#include "data/parameters/ZDataParameterMeasurement.h"

#include "data/parameters/ZAggregateDataSet.h"

#include <QtCore/QMap>

#include <utility>

ZDataToken ZDataParameterMeasurement::CreateAggregateDataSet(const QUuid& id, bool flag)
{
    ++m_aggregateCounter;
    ZAggregateDataSet* aggregate = CreateAggregateDataSetObject(id, m_aggregateCounter, flag);
    if (aggregate == nullptr)
        return ZDataToken(QUuid(), QUuid(), 0, -1);
    AddOwnDataSet(aggregate);
    ZDataToken token = GetDataToken();
    token.SetDataSetID(aggregate->GetDataSetID());
    return token;
}

ZDataResultCode ZDataParameterMeasurement::DeleteAggregateDataSet(const QUuid& id)
{
    if (GetDataSetByID(id) == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    ZDataMeasurement::DeleteDataSet(id, false);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataParameterMeasurement::SetAggregateRowPerRun(const QUuid& id, bool oneRowPerRun)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    aggregate->SetOneRowPerRun(oneRowPerRun);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataParameterMeasurement::AddToAggregate(const QUuid& id, const QUuid& member)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->AddContainedDataSet(member)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ZDataParameterMeasurement::AddListToAggregate(const QUuid& id, const QList<QUuid>& members)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    ZDataResultCode last = ZDataResultCode::NoError;
    for (const QUuid& member : members) {
        const ZDataResultCode result = aggregate->AddContainedDataSet(member);
        if (result != ZDataResultCode::NoError)
            last = result;
    }
    return last;
}

ZDataResultCode ZDataParameterMeasurement::AddGroupToAggregate(const QUuid& id, int groupType)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    if (IsTrialColumn())
        return aggregate->AddAllTrials();
    QMap<int, QUuid> numbers;
    BuildGroupNumberMap(numbers, groupType, NotMonitorFilter);
    if (numbers.isEmpty())
        return ZDataResultCode::AggregateDataSetNotFound;
    ZDataResultCode last = ZDataResultCode::NoError;
    for (const QUuid& member : std::as_const(numbers)) {
        const ZDataResultCode result = aggregate->AddContainedDataSet(member);
        if (result != ZDataResultCode::NoError)
            last = result;
    }
    return last;
}

ZDataResultCode ZDataParameterMeasurement::RemoveFromAggregate(const QUuid& id, const QUuid& member, bool keep)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->RemoveContainedDataSet(member, keep)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ZDataParameterMeasurement::RemoveListFromAggregate(const QUuid& id, const QList<QUuid>& members,
                                                                   bool keep)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    if (members.isEmpty())
        return ZDataResultCode::TextReadNotSupported;
    ZDataResultCode last = ZDataResultCode::NoError;
    for (const QUuid& member : members) {
        const ZDataResultCode result = aggregate->RemoveContainedDataSet(member, keep);
        if (result != ZDataResultCode::NoError)
            last = result;
    }
    return last;
}

ZDataResultCode ZDataParameterMeasurement::ClearAggregate(const QUuid& id)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->RemoveAllContainedDataSets()
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ZDataParameterMeasurement::RestoreToAggregate(const QUuid& id, const QUuid& member)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->RestoreContainedDataSet(member)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ZDataParameterMeasurement::RefreshInAggregate(const QUuid& id, const QUuid& member)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->UpdateContainedDataSet(member)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ZDataParameterMeasurement::SetAggregateNotSaved(const QUuid& id, bool notSaved)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    aggregate->SetNotSaved(notSaved);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZDataParameterMeasurement::AggregateContains(const QUuid& id, const QUuid& member)
{
    const ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr && aggregate->ContainsDataSet(member) ? ZDataResultCode::NoError
                                                                     : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ZDataParameterMeasurement::SetAggregateMembers(const QUuid& id, const QList<QUuid>& members)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    aggregate->SetContainedDataSetIDs(members);
    return ZDataResultCode::NoError;
}
