/*
 * Manages the aggregate data sets of a parameter column: makes and numbers them, edits their
 * members, and writes them to and reads them from XML. The aggregates live in the column that
 * AggregateColumn returns; the state kept here is the highest group number used. An edit looks its
 * aggregate up by id, gives NoDataParameterInformation when that fails, and otherwise hands the
 * work to the ZAggregateDataSet. Creation and loading build the aggregate through
 * ParameterDataSets and pass it to the column's AddOwnAggregate. Loading raises the group number,
 * so aggregates created later are numbered above the loaded ones.
 */
#include "data/parameters/ParameterAggregateOwner.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/ParameterColumnNames.h"
#include "data/parameters/ParameterDataSets.h"
#include "data/parameters/ZAggregateDataSet.h"

#include <QtCore/QMap>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Every member through one operation; the last failure, or NoError.
template <class Operation>
ZDataResultCode ForEachMember(const QList<QUuid>& members, Operation operation)
{
    // A failure does not stop the loop, so the members after it are still processed. Results
    // NoError, InvalidValue, NoError give InvalidValue, and an empty list gives NoError.
    ZDataResultCode last = ZDataResultCode::NoError;
    for (const QUuid& member : members) {
        const ZDataResultCode result = operation(member);
        if (result != ZDataResultCode::NoError)
            last = result;
    }
    return last;
}

}  // namespace

// Null both for an unknown id and for an id that belongs to a data set of another kind, so callers
// need just one check.
ZAggregateDataSet* ParameterAggregateOwner::FindAggregate(const QUuid& id) const
{
    ZDataSet* dataSet = AggregateColumn().GetDataSetByID(id);
    return dataSet != nullptr ? dataSet->AsAggregateDataSet() : nullptr;
}

ZAggregateDataSet* ParameterAggregateOwner::MakeAggregate(const QUuid& id, int groupNumber, bool flag)
{
    ZDataMeasurement& column = AggregateColumn();
    // A caller that passes a null id can read the new one from the aggregate's GetDataSetID, as
    // CreateAggregateDataSet does for its token.
    const QUuid aggregateID = id.isNull() ? ZExperimentUIDManager::Instance().CreateUID() : id;
    ZAggregateDataSet* aggregate = ParameterDataSets::MakeAggregateDataSet(&column, aggregateID, groupNumber,
                                                                           column.GetEUID(), AggregateSourceType());
    if (aggregate != nullptr)
        aggregate->SetCreationFlag(!flag);
    return aggregate;
}

ZDataToken ParameterAggregateOwner::CreateAggregateDataSet(const QUuid& id, bool flag)
{
    // The number is taken before the attempt, so a failed creation still uses it up: with a count
    // of 2, a failure followed by a success gives the new aggregate number 4.
    ++m_groupCount;
    ZAggregateDataSet* aggregate = MakeAggregate(id, m_groupCount, flag);
    if (aggregate == nullptr)
        return ZDataToken(QUuid(), QUuid(), 0, -1);
    AddOwnAggregate(aggregate);
    ZDataToken token = AggregateColumn().GetDataToken();
    token.SetDataSetID(aggregate->GetDataSetID());
    return token;
}

ZDataResultCode ParameterAggregateOwner::DeleteAggregateDataSet(const QUuid& id)
{
    ZDataMeasurement& column = AggregateColumn();
    if (column.GetDataSetByID(id) == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    // The qualified name calls the base version directly, so an override of DeleteDataSet in the
    // column's class is bypassed.
    column.ZDataMeasurement::DeleteDataSet(id, false);
    return ZDataResultCode::NoError;
}

ZDataResultCode ParameterAggregateOwner::SetAggregateRowPerRun(const QUuid& id, bool oneRowPerRun)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    aggregate->SetOneRowPerRun(oneRowPerRun);
    return ZDataResultCode::NoError;
}

ZDataResultCode ParameterAggregateOwner::AddToAggregate(const QUuid& id, const QUuid& member)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->AddContainedDataSet(member)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ParameterAggregateOwner::AddListToAggregate(const QUuid& id, const QList<QUuid>& members)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    return ForEachMember(members, [aggregate](const QUuid& member) { return aggregate->AddContainedDataSet(member); });
}

ZDataResultCode ParameterAggregateOwner::AddGroupToAggregate(const QUuid& id, int groupType)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    // A trial column ignores groupType.
    if (GathersTrials())
        return aggregate->AddAllTrials();
    QMap<int, QUuid> numbers;
    // Monitor data sets are filtered out. The map is keyed by group number, so the members join in
    // ascending order of that number.
    AggregateColumn().BuildGroupNumberMap(numbers, groupType, ZDataMeasurement::NotMonitorFilter);
    // A group type without data sets has to be caught here, since ForEachMember would return
    // NoError for an empty list.
    if (numbers.isEmpty())
        return ZDataResultCode::AggregateDataSetNotFound;
    return ForEachMember(numbers.values(),
                         [aggregate](const QUuid& member) { return aggregate->AddContainedDataSet(member); });
}

ZDataResultCode ParameterAggregateOwner::RemoveFromAggregate(const QUuid& id, const QUuid& member, bool keep)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->RemoveContainedDataSet(member, keep)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ParameterAggregateOwner::RemoveListFromAggregate(const QUuid& id, const QList<QUuid>& members,
                                                                 bool keep)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    // Checked after the lookup, so an unknown id with an empty list still gives
    // NoDataParameterInformation.
    if (members.isEmpty())
        return ZDataResultCode::TextReadNotSupported;
    return ForEachMember(members, [aggregate, keep](const QUuid& member) {
        return aggregate->RemoveContainedDataSet(member, keep);
    });
}

ZDataResultCode ParameterAggregateOwner::ClearAggregate(const QUuid& id)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->RemoveAllContainedDataSets()
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ParameterAggregateOwner::RestoreToAggregate(const QUuid& id, const QUuid& member)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->RestoreContainedDataSet(member)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ParameterAggregateOwner::RefreshInAggregate(const QUuid& id, const QUuid& member)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr ? aggregate->UpdateContainedDataSet(member)
                                : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ParameterAggregateOwner::SetAggregateNotSaved(const QUuid& id, bool notSaved)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    aggregate->SetNotSaved(notSaved);
    return ZDataResultCode::NoError;
}

ZDataResultCode ParameterAggregateOwner::AggregateContains(const QUuid& id, const QUuid& member)
{
    // A missing aggregate and a data set that is not a member give the same code, so the caller
    // cannot tell them apart.
    const ZAggregateDataSet* aggregate = FindAggregate(id);
    return aggregate != nullptr && aggregate->ContainsDataSet(member) ? ZDataResultCode::NoError
                                                                     : ZDataResultCode::NoDataParameterInformation;
}

ZDataResultCode ParameterAggregateOwner::SetAggregateMembers(const QUuid& id, const QList<QUuid>& members)
{
    ZAggregateDataSet* aggregate = FindAggregate(id);
    if (aggregate == nullptr)
        return ZDataResultCode::NoDataParameterInformation;
    aggregate->SetContainedDataSetIDs(members);
    return ZDataResultCode::NoError;
}

void ParameterAggregateOwner::SaveAggregates(QDomElement& element) const
{
    const ZDataMeasurement& column = AggregateColumn();
    QMap<int, QUuid> numbers;
    column.BuildGroupNumberMap(numbers, AggregateGroupType, ZDataMeasurement::AllDataSetsFilter);
    QDomDocument document = element.ownerDocument();
    for (const QUuid& id : std::as_const(numbers)) {
        ZDataSet* dataSet = column.GetDataSetByID(id);
        const ZAggregateDataSet* aggregate = dataSet != nullptr ? dataSet->AsAggregateDataSet() : nullptr;
        // An aggregate that is not regular is left out of the XML, so a later load does not bring
        // it back.
        if (aggregate == nullptr || !aggregate->IsRegularDataSet())
            continue;
        QDomElement child = document.createElement(ParameterColumnNames::DataSet);
        aggregate->SaveToXml(child);
        element.appendChild(child);
    }
}

void ParameterAggregateOwner::LoadAggregates(const QDomElement& element)
{
    for (QDomElement child = element.firstChildElement(ParameterColumnNames::DataSet); !child.isNull();
         child = child.nextSiblingElement(ParameterColumnNames::DataSet)) {
        // Built with a null id and number 0, to be filled in by LoadFromXml. MakeAggregate would
        // replace the null id with a new one, and the null check below could then no longer reject
        // an element without an id.
        std::unique_ptr<ZAggregateDataSet> aggregate(ParameterDataSets::MakeAggregateDataSet(
            &AggregateColumn(), QUuid(), 0, AggregateColumn().GetEUID(), AggregateSourceType()));
        if (!aggregate || !aggregate->LoadFromXml(child) || aggregate->GetDataSetID().isNull())
            continue;
        // With a count of 2, a loaded number 5 raises it to 5 and the next created aggregate gets
        // 6; a loaded number 1 changes nothing.
        m_groupCount = std::max(m_groupCount, static_cast<int>(aggregate->GetDataGroupNumber()));
        // Until this release the unique_ptr owns the aggregate, so one rejected by the continue
        // above is destroyed.
        AddOwnAggregate(aggregate.release());
    }
}
